// Download of one patch archive, resumable: the bytes go to "<archive>.tmp"
// behind an 8-byte header (entry version, full length, both 32-bit little
// endian). A later attempt for the same version asks only for the rest.
#include <cstdio>
#include <cstring>

#include "config/run_text.h"
#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/manifest/file_digest.h"
#include "patch/http_downloader.h"
#include "patch/patch_paths.h"

namespace {

void PutLe32(unsigned char* p, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::int32_t GetLe32(const unsigned char* p) {
  return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

struct TransferHeader {
  bool present = false;
  std::int32_t version = 0;
  std::int64_t archive_length = 0;  // as the header records it
  std::int64_t file_length = 0;     // the whole transfer file, header included
};

TransferHeader ReadTransferHeader(const std::string& path) {
  TransferHeader h;
  patchfs::File f = patchfs::Open(path, "rb");
  if (!f) return h;
  unsigned char raw[8] = {};
  size_t n = std::fread(raw, 1, sizeof raw, f.get());
  std::fseek(f.get(), 0, SEEK_END);
  h.present = true;
  h.version = n >= 4 ? GetLe32(raw) : 0;
  h.archive_length = n >= 8 ? static_cast<std::uint32_t>(GetLe32(raw + 4)) : 0;
  h.file_length = std::ftell(f.get());
  return h;
}

// A resumed answer continues exactly where the transfer file ends.
bool ContinuesAt(int status, const std::string& content_range, std::int64_t offset) {
  if (status != 206) return false;
  std::string expected = "bytes " + std::to_string(offset) + "-";
  return content_range.compare(0, expected.size(), expected) == 0;
}

bool IsOfEntry(const TransferHeader& h, const PatchFileEntry& entry) {
  return h.present && h.version == entry.version && h.archive_length > 0;
}

// A transfer file of this entry's version that holds part of the archive.
// One exactly as long as the archive (header included) starts again, as it
// always has.
bool CanResume(const TransferHeader& h, const PatchFileEntry& entry) {
  return IsOfEntry(h, entry) && h.file_length > 8 && h.file_length - 8 < h.archive_length &&
         h.file_length != h.archive_length;
}

// A transfer file that received the whole archive before the run ended.
bool IsComplete(const TransferHeader& h, const PatchFileEntry& entry) {
  return IsOfEntry(h, entry) && h.file_length - 8 == h.archive_length;
}

}  // namespace

std::string CHTTPDownloader::MakeWorkFolders(const char* folder) {
  std::string temp = TemporaryFolder();
  std::string base = temp.substr(0, temp.size() - 1);
  std::string work = temp;
  patchfs::CreateFolder(base);
  std::string text = folder;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    work = base + text.substr(0, i + 1);
    patchfs::CreateFolder(work);
  }
  return work;
}

int CHTTPDownloader::DownloadPatchFile(const char* address, const char* name, PatchFileEntry* entry) {
  if (!entry || !name || !patchpath::IsSafeFolder(entry->folder) || !patchpath::IsSafeRelative(name)) {
    engine::ShowError("FileList Error");
    return kDownloadFailed;
  }
  std::string work = MakeWorkFolders(entry->folder);
  if (!patchfs::CreateFolder(work)) {
    engine::ShowError("Failed in call to SetCurrentDirectory.");
    return kDownloadFailed;
  }
  std::string archive = work + name;
  std::string transfer = archive + ".tmp";
  // An archive that an earlier run completed and that still verifies is
  // not fetched again.
  if (ReuseFinishedArchive(archive, transfer, entry)) return kDownloadDone;
  TransferHeader h = ReadTransferHeader(transfer);
  bool resume = CanResume(h, *entry);
  std::int64_t offset = resume ? h.file_length - 8 : 0;
  if (resume) {
    // One request: the range goes with the first GET.
    char range[96];
    std::snprintf(range, sizeof range, "Range: bytes=%lld-", static_cast<long long>(offset));
    OpenAddressWithHeader(address, range);
  } else {
    OpenUrl(address);
  }
  platform::HttpTransport& t = Transport();
  if (t.Status() >= 400) {
    // An error page is not the archive; a refused range means the part
    // kept is of no use: the next attempt starts this archive afresh.
    if (resume) ForceDeleteFile(transfer);
    CloseInternetHandles();
    return kDownloadReadFailed;
  }
  // Any answer that does not continue the part carries the whole archive.
  resume = resume && ContinuesAt(t.Status(), t.ContentRange(), offset);
  std::int64_t length = resume ? h.archive_length : (t.ContentLength() < 0 ? 0 : t.ContentLength());
  if (engine::IsTooLarge(length)) {
    engine::ShowTooLarge(name);
    CloseInternetHandles();
    return kDownloadFailed;
  }

  patchfs::File out;
  std::int64_t done = 0;
  if (resume) {
    out = patchfs::Open(transfer, "ab");
    done = h.file_length;
  } else {
    out = patchfs::Open(transfer, "wb");
    unsigned char header[8];
    PutLe32(header, entry->version);
    PutLe32(header + 4, static_cast<std::int32_t>(length));
    if (out) std::fwrite(header, 1, sizeof header, out.get());
  }
  if (!out) {
    engine::ShowNotice("An exception occured while writing to the download file\n");
    return kDownloadFailed;
  }
  std::int64_t received = 0;
  int result = ReceiveBody(out.get(), done, length, &received);
  out.reset();
  if (result != kDownloadDone) return result;
  std::int64_t expected = t.ContentLength();
  if (expected >= 0 && received < expected) {  // the connection ended early; resume later
    CloseInternetHandles();
    return kDownloadReadFailed;
  }
  return FinishArchive(transfer, archive, entry);
}

// An archive left whole by an earlier run (or a transfer file that got all
// of it before the run ended): checked against its manifest (or, on an
// unsigned tree, its list digest) and counted as done at once. What no
// longer verifies is deleted and fetched.
bool CHTTPDownloader::ReuseFinishedArchive(const std::string& archive, const std::string& transfer,
                                           PatchFileEntry* entry) {
  bool from_transfer = IsComplete(ReadTransferHeader(transfer), *entry);
  if (from_transfer) StripTransferHeader(transfer, archive);
  if (!patchfs::Exists(archive)) return false;
  bool good = verifier_.Enabled() ? verifier_.ArchiveMatches(*entry, archive)
                                  : ComputeFileDigest(archive) == entry->archiveDigest;
  if (!good) {
    ForceDeleteFile(archive);
    if (from_transfer) ForceDeleteFile(transfer);
    return false;
  }
  ForceDeleteFile(transfer);
  entry->state |= kEntryDownloaded;
  std::int64_t size = manifest::FileSize(archive);
  if (owner_) owner_->ShowFileProgress("", size, size);
  return true;
}

int CHTTPDownloader::ReceiveBody(std::FILE* out, std::int64_t done, std::int64_t total, std::int64_t* received) {
  platform::HttpTransport& t = Transport();
  char* buffer = TransferBuffer();
  for (;;) {
    std::uint32_t available = 0, got = 0;
    if (!t.QueryAvailable(&available)) {
      CloseInternetHandles();
      return kDownloadQueryFailed;
    }
    // The whole buffer is offered, not only what was reported available,
    // so a fast link is read in large blocks.
    if (!t.Read(buffer, kTransferBufferSize, &got)) {
      CloseInternetHandles();
      return kDownloadReadFailed;
    }
    if (got == 0) return kDownloadDone;
    if (std::fwrite(buffer, 1, got, out) != got) {
      engine::ShowNotice("An exception occured while writing to the download file\n");
      return kDownloadFailed;
    }
    done += got;
    *received += got;
    if (owner_) owner_->ShowFileProgress("", done, total);
    engine::Yield();
    if (Stopped()) {
      CloseInternetHandles();
      return kDownloadFailed;
    }
  }
}

int CHTTPDownloader::FinishArchive(const std::string& transfer, const std::string& archive, PatchFileEntry* entry) {
  StripTransferHeader(transfer, archive);
  bool digest_matches = ComputeFileDigest(archive) == entry->archiveDigest;
  // The archive is checked against its manifest before anything opens it.
  if (digest_matches && verifier_.CheckArchive(*entry, archive)) {
    ForceDeleteFile(transfer);
    entry->state |= kEntryDownloaded;
    CloseInternetHandles();
    return kDownloadDone;
  }
  ForceDeleteFile(transfer);
  ForceDeleteFile(archive);
  CloseInternetHandles();
  if (!digest_matches) {
    engine::ShowNotice(GetRunText(52));
    return kDownloadFailed;
  }
  return Unverified();
}
