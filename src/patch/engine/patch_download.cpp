// Download of one patch archive, resumable: the bytes go to "<archive>.tmp"
// behind a header of the entry version and the full length (8 bytes, or 16
// for an archive of 4 GiB or more: transfer_header.h). A later attempt for
// the same version asks only for the rest.
// The digests are taken as the bytes arrive, and a finished transfer file
// becomes the archive by a rename, header and all: a ZIP reader finds its
// directory from the end and skips leading bytes, so no byte is copied.
#include <cstdio>
#include <cstring>

#include "config/run_text.h"
#include "patch/archive/archive_hasher.h"
#include "patch/archive/transfer_header.h"
#include "patch/delivery/range_header.h"
#include "patch/delivery/room.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"
#include "platform/durable_file.h"
#include "platform/file_system.h"

namespace {

constexpr int kRangeNotSatisfiable = 416;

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

// Mirrors are asked once each within one call, so N mirrors that all fail
// cost N tries, not three each; a server alone is tried again by its
// caller, as it always was.
int CHTTPDownloader::ArchiveAttempts(const std::string& address) const {
  return room_->mirrors().Count(address) > 1 ? 1 : kSingleServerAttempts;
}

// Every failure of a mirror (no answer, an error page, a transfer that
// breaks off, goes silent or trickles, a wrong length, an archive that
// fails its check) hands the archive to the next mirror, the failed one
// going last for the rest of the run. The part a broken transfer kept is
// resumed from the next mirror: all serve the same bytes, and the whole is
// checked at the end. Only the last try's failure is told.
int CHTTPDownloader::DownloadPatchFile(const char* address, const char* name, PatchFileEntry* entry) {
  // A bound file waits for the plan holding no slot: the plan's own
  // fetches need slots.
  if (entry && chunked_.Bound(entry) && !AwaitChunkPlan()) return kDownloadFailed;
  delivery::Room::Lease lease(*room_, true);
  const int slot = lease.index();
  if (entry) room_->ledger().Begin(entry, entry->fileName, entry->archiveBytes);
  // A file the client holds an earlier copy of is built from it and a
  // delta; else one that most of the client already holds from its chunks;
  // when neither is had it is fetched whole, as every other file is.
  for (int (CHTTPDownloader::*build)(PatchFileEntry*) : {&CHTTPDownloader::BuildFromDelta,
                                                         &CHTTPDownloader::BuildChunkedFile}) {
    switch ((this->*build)(entry)) {
      case 1:
        DeliveredWhole(entry);
        return kDownloadDone;
      case -1: return kDownloadFailed;
      default: break;
    }
  }
  const std::string wanted = address ? address : "";
  // The order is taken once: other transfers change what the run knows
  // of the mirrors meanwhile, and every mirror must be asked once.
  const std::vector<std::string> order = room_->mirrors().Candidates(wanted);
  int result = kDownloadFailed;
  for (std::size_t t = 0; t < order.size(); ++t) {
    const std::string& url = order[t];
    const bool last = t + 1 == order.size();
    result = DownloadFromMirror(url, wanted, name, entry, slot, last);
    if (result == kDownloadDone) {
      DeliveredWhole(entry);
      return result;
    }
    if (result == kDownloadFailed && !last) return result;  // told already: not the mirror's fault
    room_->mirrors().Failed(url);
    if (Stopped()) return kDownloadFailed;
    if (!last && owner_) {
      owner_->LogDiagnostic(result == kTryNextMirror
                                ? std::string("mirror served an archive that fails its check, trying the next: ") + name
                                : "mirror failed, trying the next: " + url);
    }
  }
  return result == kTryNextMirror ? kDownloadFailed : result;
}

int CHTTPDownloader::DownloadFromMirror(const std::string& url, const std::string& wanted, const char* name,
                                        PatchFileEntry* entry, int slot, bool last) {
  if (!entry || !name || !patchpath::IsSafeFolder(entry->folder) ||
      !patchpath::IsSafeRelative(patchpath::FolderPart(entry->folder) + name)) {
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
  transferfile::Header h = transferfile::ReadHeader(transfer);
  if (ReuseFinishedArchive(archive, transfer, transferfile::IsComplete(h, entry->version), entry))
    return kDownloadDone;
  // A whole transfer file that failed its check is gone; one that never
  // was whole is resumed below.
  bool resume = transferfile::CanResume(h, entry->version);
  std::int64_t offset = resume ? transferfile::ResumeOffset(h) : 0;
  // One request: a resume sends its range with the first GET.
  const std::string range = resume ? delivery::RangeHeader(offset) : std::string();
  platform::HttpTransport::OpenResult opened = OpenOneMirror(url, [&](platform::HttpTransport& t, const std::string& u) {
    return resume ? t.OpenWithHeader(u, range) : t.Open(u);
  }, slot, wanted, offset);
  if (opened != platform::HttpTransport::OpenResult::kOk) {
    // Nothing arrived: the transfer file, header and part, stays as it is
    // for the next attempt. The last mirror's failure is told as a
    // single server's always was.
    CloseInternetHandles(slot);
    if (last) engine::ShowNotice(GetRunText(opened == platform::HttpTransport::OpenResult::kSessionFailed ? 12 : 55));
    return kDownloadQueryFailed;
  }
  platform::HttpTransport& t = Transport(slot);
  if (t.Status() >= 400) {
    // An error page is not the archive. Only a range the server cannot
    // satisfy makes the part kept useless; after any other error (a server
    // busy or briefly without the file) the next attempt resumes it.
    if (resume && t.Status() == kRangeNotSatisfiable) ForceDeleteFile(transfer);
    CloseInternetHandles(slot);
    return kDownloadReadFailed;
  }
  // Any answer that does not continue the part carries the whole archive.
  resume = resume && transferfile::ContinuesAt(t.Status(), t.ContentRange(), offset);
  std::int64_t length = resume ? h.archive_length : (t.ContentLength() < 0 ? 0 : t.ContentLength());
  ArchiveHasher hasher(verifier_.Enabled());
  patchfs::File out = OpenTransferFile(transfer, resume ? h.size : 0, entry->version, length, &hasher);
  if (!out) {
    t.Drop();
    TellWriteFailure(0);
    return kDownloadFailed;
  }
  std::int64_t received = 0;
  int result = ReceiveBody(slot, entry, out.get(), &hasher, resume ? offset : 0, &received);
  // The last bytes reach the disk only as the file closes: a drive that
  // fills then would leave the archive short, refused as a bad download.
  const bool closed = std::fclose(out.release()) == 0;
  if (result != kDownloadDone) return result;
  if (!closed) {
    CloseInternetHandles(slot);
    TellWriteFailure(0);
    return kDownloadFailed;
  }
  std::int64_t expected = t.ContentLength();
  if (expected >= 0 && received < expected) {  // the connection ended early; resume later
    CloseInternetHandles(slot);
    return kDownloadReadFailed;
  }
  CloseInternetHandles(slot);
  // A server that gave no length left 0 in the header; the archive kept
  // must say its length, so that a later run can reuse it.
  std::int64_t body = static_cast<std::int64_t>(hasher.Digest().size);
  if (body != length) WriteHeaderLength(transfer, transferfile::HeaderSize(entry->version, length), body);
  return FinishArchive(transfer, archive, entry, &hasher, last);
}

// A short header cannot take a length of 4 GiB or more: it keeps 0, so a
// later run fetches the archive again rather than take it for another.
void CHTTPDownloader::WriteHeaderLength(const std::string& transfer, std::int64_t header_size, std::int64_t length) {
  transferfile::LengthField field;
  if (!transferfile::PutLength(header_size, length, &field)) return;
  patchfs::File f = patchfs::Open(transfer, "r+b");
  if (f && std::fseek(f.get(), static_cast<long>(field.offset), SEEK_SET) == 0)
    std::fwrite(field.bytes, 1, field.size, f.get());
}

// The transfer file, ready for the body: appended to on a resume (the part
// kept, behind its header of `kept_header` bytes, is hashed first, the one
// time it is read), else new with its header.
patchfs::File CHTTPDownloader::OpenTransferFile(const std::string& transfer, std::int64_t kept_header,
                                                std::int32_t version, std::int64_t length, ArchiveHasher* hasher) {
  if (kept_header > 0) {
    if (!hasher->UpdateFromFile(transfer, kept_header)) return nullptr;
    return patchfs::Open(transfer, "ab");
  }
  patchfs::File out = patchfs::Open(transfer, "wb");
  unsigned char header[transferfile::kMaxHeaderSize];
  const std::size_t size = transferfile::PutHeader(header, version, length);
  if (out && std::fwrite(header, 1, size, out.get()) != size) return nullptr;
  return out;
}

// An archive left whole by an earlier run (or a transfer file that got all
// of it before the run ended): checked against its manifest (or, on an
// unsigned tree, its list digest) and counted as done at once. What no
// longer verifies is deleted and fetched.
bool CHTTPDownloader::ReuseFinishedArchive(const std::string& archive, const std::string& transfer,
                                           bool from_transfer, PatchFileEntry* entry) {
  const std::string& found = from_transfer ? transfer : archive;
  if (!from_transfer && !patchfs::Exists(archive)) return false;
  // An archive that an older launcher stripped of its header starts with
  // the ZIP signature; one kept by this launcher still has it.
  const transferfile::Header h = transferfile::ReadHeader(found);
  bool has_header = from_transfer || transferfile::IsComplete(h, entry->version);
  std::int64_t offset = has_header ? h.size : 0;
  ArchiveHasher hasher(verifier_.Enabled());
  bool good = hasher.UpdateFromFile(found, offset) &&
              (verifier_.Enabled() ? verifier_.ArchiveDigestMatches(*entry, hasher.Digest())
                                   : hasher.ListDigest() == entry->archiveDigest);
  if (!good) {
    ForceDeleteFile(found);
    return false;
  }
  if (from_transfer) platform::MoveFileOver(transfer, archive);
  else ForceDeleteFile(transfer);
  entry->state |= kEntryDownloaded;
  Delivered(entry, hasher.Digest().size);
  return true;
}

int CHTTPDownloader::ReceiveBody(int slot, const PatchFileEntry* entry, std::FILE* out, ArchiveHasher* hasher,
                                 std::int64_t done, std::int64_t* received) {
  platform::HttpTransport& t = Transport(slot);
  char* buffer = TransferBuffer(slot);
  for (;;) {
    std::uint32_t available = 0, got = 0;
    if (!t.QueryAvailable(&available)) {
      CloseInternetHandles(slot);
      return kDownloadQueryFailed;
    }
    // The whole buffer is offered, not only what was reported available,
    // so a fast link is read in large blocks.
    if (!t.Read(buffer, kTransferBufferSize, &got)) {
      CloseInternetHandles(slot);
      return kDownloadReadFailed;
    }
    if (got == 0) return kDownloadDone;
    // The part written stays for the next run to resume.
    if (std::fwrite(buffer, 1, got, out) != got) {
      t.Drop();
      TellWriteFailure(got);
      return kDownloadFailed;
    }
    hasher->Update(buffer, got);
    done += got;
    *received += got;
    Delivered(entry, static_cast<std::uint64_t>(done));
    YieldStep();
    if (Stopped()) {
      CloseInternetHandles(slot);
      return kDownloadFailed;
    }
  }
}

int CHTTPDownloader::FinishArchive(const std::string& transfer, const std::string& archive, PatchFileEntry* entry,
                                   ArchiveHasher* hasher, bool last) {
  bool digest_matches = hasher->ListDigest() == entry->archiveDigest;
  // The archive is checked against its manifest before anything opens it.
  if (digest_matches && CheckArchiveDigest(*entry, hasher->Digest())) {
    if (platform::MoveFileOver(transfer, archive) != platform::ReplaceResult::kOk) {
      engine::ShowNotice("An exception occured while writing to the download file\n");
      return kDownloadFailed;
    }
    entry->state |= kEntryDownloaded;
    return kDownloadDone;
  }
  ForceDeleteFile(transfer);
  ForceDeleteFile(archive);
  if (!last) return kTryNextMirror;
  if (!digest_matches) {
    engine::ShowNotice(GetRunText(52));
    return kDownloadFailed;
  }
  return Unverified();
}
