// Which rows are really needed: a file listed by several newer versions is
// taken from the newest one only.
#include <cinttypes>
#include <cstdio>

#include "config/run_text.h"
#include "patch/engine_support.h"
#include "patch/http_downloader.h"
#include "patch/patch_paths.h"
#include "patch/supersede_index.h"

namespace {

bool IsAcceptableRow(const PatchFileEntry& e) {
  return e.fileName[0] != '\0' && patchpath::IsSafeRelative(e.archiveName) && patchpath::IsSafeRelative(e.fileName) &&
         patchpath::IsSafeFolder(e.folder);
}

}  // namespace

int CHTTPDownloader::CompareNecessaryFileList(VersionFileLists* lists, const char* base) {
  if (!lists) {
    engine::ShowError("CompareNecessaryFileList() Error");
    return 0;
  }
  // Every row of every list takes part in the index, bad ones included, so
  // the marks made before a bad row are the ones a row-by-row search makes.
  SupersedeIndex later(*lists, &engine::Yield);
  measured_.clear();
  for (size_t i = 0; i < lists->size(); ++i) {
    auto& entries = (*lists)[i]->entries;
    for (size_t row = 0; row < entries.size(); ++row) {
      PatchFileEntry& entry = *entries[row];
      Status(0, GetRunText(69));
      engine::Yield();
      if (!IsAcceptableRow(entry)) {
        engine::ShowError("FileList Error");
        return 0;
      }
      MeasureArchive(entry, base, (*lists)[i]->version, static_cast<std::int32_t>(row));
      if (later.IsSupersededLater(i, row)) entry.state = kEntrySuperseded;
    }
  }
  return 1;
}

// The server's Content-Length, asked with a HEAD request, gives the size
// without transferring the archive (closing an unread GET response makes
// WinINet drain the body to keep the connection). Only a server that
// reports no length has the body fetched, read and counted. An address
// named by several rows is asked once; each row still counts its size.
void CHTTPDownloader::MeasureArchive(PatchFileEntry& entry, const char* base, std::int32_t version,
                                     std::int32_t row) {
  // Measured at the address the download step will fetch (slashes, lower case).
  std::string address = std::string(base ? base : "") + patchpath::ToSlashes(entry.folder) +
                        patchpath::ToLowerAnsi(entry.archiveName);
  auto known = measured_.find(address);
  std::uint64_t added = 0;
  if (known != measured_.end()) {
    added = known->second;
  } else {
    // A signed manifest gives the size: no request at all.
    if (!verifier_.ArchiveSize(version, row, &added)) added = MeasureAddress(address);
    measured_.emplace(address, added);
  }
  entry.archiveBytes = added;
  std::uint64_t total = owner_ ? owner_->AddTotalDownloadBytes(added) : added;
  char text[1024];
  std::snprintf(text, sizeof text, "[%" PRIu64 " / %s]", total, entry.fileName);
  Status(1, text);
}

std::uint64_t CHTTPDownloader::MeasureAddress(const std::string& address) {
  if (!OpenAddress(address.c_str(), true)) return 0;
  platform::HttpTransport& t = Transport();
  std::uint64_t added = 0;
  std::int64_t length = t.ContentLength();
  bool error_page = t.Status() >= 400;  // not the archive: its size counts for nothing
  if (!error_page && length >= 0) {
    added = static_cast<std::uint64_t>(length);
  } else if (!error_page && OpenUrl(address.c_str())) {
    char* discard = TransferBuffer();
    std::uint32_t available = 0, got = 0;
    while (t.QueryAvailable(&available) && available > 0 && t.Read(discard, kTransferBufferSize, &got) && got > 0)
      added += got;
  }
  t.Close();
  return added;
}

int CHTTPDownloader::MakeResultList_NecessaryFile(VersionFileLists* lists) {
  if (!lists) {
    engine::ShowError("MakeResultList_NecessaryFile() Error");
    return 0;
  }
  for (auto& list : *lists) {
    engine::Yield();
    for (auto& entry : list->entries) {
      engine::Yield();
      if (entry->state & kEntryWanted) {
        entry->version = list->version;
        result_list_.push_back(entry.get());
      }
    }
  }
  return 1;
}

int CHTTPDownloader::FindNecessaryDownloadFile() {
  for (PatchFileEntry* entry : result_list_) {
    engine::Yield();
    if (!entry->IsListedOnly() && !(entry->state & kEntrySuperseded)) download_list_.push_back(entry);
  }
  return 1;
}
