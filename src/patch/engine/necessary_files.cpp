// Which rows are really needed: a file listed by several newer versions is
// taken from the newest one only.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <unordered_set>

#include "config/run_text.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/step_yield.h"
#include "patch/engine/supersede_index.h"
#include "patch/paths/patch_paths.h"

namespace {

// The list reader refuses such rows already; entries made otherwise are
// held to the same rule here, before any of them is measured.
bool IsAcceptableRow(const PatchFileEntry& e) {
  return patchpath::RowRefusal(e.folder, e.fileName, e.archiveName) == nullptr;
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
  ceilings_.clear();
  file_base_ = base ? base : "";
  MeasureOnEverySlot(*lists, base);
  for (size_t i = 0; i < lists->size(); ++i) {
    auto& entries = (*lists)[i]->entries;
    for (size_t row = 0; row < entries.size(); ++row) {
      PatchFileEntry& entry = *entries[row];
      Status(0, GetRunText(69));
      YieldStep();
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
  std::string address = ArchiveAddressOf(entry, base);
  auto known = measured_.find(address);
  std::uint64_t added = 0;
  if (known != measured_.end()) {
    added = known->second;
  } else {
    // A signed manifest gives the size: no request at all, and the most
    // that any transfer of the archive may bring.
    if (verifier_.ArchiveSize(version, row, &added)) ceilings_.emplace(address, added);
    else added = MeasureAddress(address);
    measured_.emplace(address, added);
  }
  entry.archiveBytes = added;
  std::uint64_t total = owner_ ? owner_->AddTotalDownloadBytes(added) : added;
  char text[1024];
  std::snprintf(text, sizeof text, "[%" PRIu64 " / %s]", total, entry.fileName);
  Status(1, text);
}

// The sizes that no manifest gives are asked before the rows are walked,
// on every transfer slot at once: on a distant link each HEAD costs a round
// trip, and the slots' connections wait in turn otherwise.
void CHTTPDownloader::MeasureOnEverySlot(const VersionFileLists& lists, const char* base) {
  if (room_->slots() <= 1) return;
  std::vector<std::string> addresses;
  std::unordered_set<std::string> seen;
  for (const auto& list : lists) {
    for (size_t row = 0; row < list->entries.size(); ++row) {
      const PatchFileEntry& e = *list->entries[row];
      std::uint64_t size = 0;
      if (!IsAcceptableRow(e) || verifier_.ArchiveSize(list->version, static_cast<std::int32_t>(row), &size)) continue;
      std::string address = ArchiveAddressOf(e, base);
      if (seen.insert(address).second) addresses.push_back(address);
    }
  }
  if (addresses.size() < 2) return;
  std::vector<std::uint64_t> sizes(addresses.size());
  std::size_t taken = RunOnSlots(addresses.size(), [&](std::size_t k) { sizes[k] = MeasureAddress(addresses[k]); });
  // What a stop left unmeasured is measured row by row as before.
  for (size_t k = 0; k < taken; ++k) measured_.emplace(addresses[k], sizes[k]);
}

std::size_t CHTTPDownloader::RunOnSlots(std::size_t count, const std::function<void(std::size_t)>& job) {
  return room_->ForEach(count, job, [this] { return Stopped(); });
}

std::string CHTTPDownloader::ArchiveAddressOf(const PatchFileEntry& entry, const char* base) {
  // Measured at the address the download step will fetch (slashes, lower case).
  return std::string(base ? base : "") + patchpath::ToSlashes(entry.folder) + patchpath::ToLowerAnsi(entry.archiveName);
}

std::uint64_t CHTTPDownloader::MeasureAddress(const std::string& address, int slot) {
  delivery::Room::Lease lease(*room_);
  slot = lease.index();
  if (!OpenAddress(address.c_str(), true, slot)) return 0;
  platform::HttpTransport& t = Transport(slot);
  std::uint64_t added = 0;
  std::int64_t length = t.ContentLength();
  bool error_page = t.Status() >= 400;  // not the archive: its size counts for nothing
  if (!error_page && length >= 0) {
    added = static_cast<std::uint64_t>(length);
  } else if (!error_page && OpenAddress(address.c_str(), false, slot)) {
    char* discard = TransferBuffer(slot);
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
    YieldStep();
    for (auto& entry : list->entries) {
      YieldStep();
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
    YieldStep();
    if (!entry->IsListedOnly() && !(entry->state & kEntrySuperseded)) download_list_.push_back(entry);
  }
  return PlanChunkedFiles();
}
