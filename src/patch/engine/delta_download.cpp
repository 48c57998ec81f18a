// The engine's side of binary deltas: a changed file whose installed copy
// (or, for a file moved, the copy under its old name) is the base of a
// delta the signed manifest binds is built from that copy and the delta
// alone, before the chunk path or the archive is tried. The
// base is checked against its signed digest as it is read (a damaged or
// player-changed file has another digest, and the file takes another way),
// the result against the row's size and digest.
#include <cstdio>

#include "patch/delta/zstd_delta.h"
#include "patch/engine/chunked_files/chunked_files.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/write_failure.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"
#include "platform/file_system.h"

namespace {

// The delta whose base is the file at `path`: the file is read only when
// one of them has its size.
const manifest::DeltaBinding* BaseAt(const std::string& path, const std::vector<manifest::DeltaBinding>& deltas) {
  const std::int64_t size = manifest::FileSize(path);
  bool sized = false;
  for (const manifest::DeltaBinding& d : deltas) sized = sized || static_cast<std::int64_t>(d.base.size) == size;
  manifest::FileDigest got;
  if (!sized || !manifest::DigestFile(path, &got)) return nullptr;
  for (const manifest::DeltaBinding& d : deltas) {
    if (d.base == got) return &d;
  }
  return nullptr;
}

}  // namespace

// A file moved or renamed has its base at the old name, which the delete
// list of the patch removes once the patch is in: the file's own path is
// tried first, then every file the list names.
std::vector<std::string> CHTTPDownloader::BaseCandidates(const PatchFileEntry& entry,
                                                         const std::vector<std::string>& leaving) {
  const std::string install = InstallFolder();
  std::vector<std::string> candidates = {ChunkedFiles::InstalledPath(install, entry)};
  for (const std::string& file : leaving) candidates.push_back(patchpath::WithBackslash(install) + file);
  return candidates;
}

const manifest::DeltaBinding* CHTTPDownloader::HeldBase(const PatchFileEntry& entry,
                                                        const std::vector<manifest::DeltaBinding>& deltas,
                                                        std::string* base_path) {
  for (const std::string& path : BaseCandidates(entry, leaving_files_)) {
    if (const manifest::DeltaBinding* d = BaseAt(path, deltas)) {
      *base_path = path;
      return d;
    }
  }
  return nullptr;
}

// Whether a local file has the size of one of the entry's delta bases: such
// a file is built from its delta, and its chunk index is not fetched.
bool CHTTPDownloader::DeltaLikely(const PatchFileEntry& entry, const std::vector<std::string>& leaving) {
  std::vector<manifest::DeltaBinding> deltas;
  manifest::FileDigest result;
  if (!verifier_.DeltasFor(entry, &deltas, &result)) return false;
  for (const std::string& path : BaseCandidates(entry, leaving)) {
    const std::int64_t size = manifest::FileSize(path);
    for (const manifest::DeltaBinding& d : deltas) {
      if (static_cast<std::int64_t>(d.base.size) == size) return true;
    }
  }
  return false;
}

bool CHTTPDownloader::FetchDelta(const manifest::DeltaBinding& d, const std::string& path) {
  std::vector<std::string> addresses;
  for (const std::string& base : FileBases()) addresses.push_back(base + "/" + d.delta_path);
  patchfs::File out;
  auto sink = [&](const char* data, std::size_t size) {
    if (!data) {
      out.reset();
      out = patchfs::Open(path, "wb");
      return static_cast<bool>(out);
    }
    return std::fwrite(data, 1, size, out.get()) == size;
  };
  auto take = [&](const std::string&) {
    const bool closed = std::fclose(out.release()) == 0;
    manifest::FileDigest got;
    return closed && manifest::DigestFile(path, &got) && got == d.delta;
  };
  delivery::Room::Small got =
      room_->FetchFirst(addresses, static_cast<std::size_t>(d.delta.size), take, [this] { return Stopped(); }, sink);
  out.reset();
  if (got.failure == delivery::Failure::kNone) return true;
  if (owner_ && got.failure != delivery::Failure::kStopped)
    owner_->LogDiagnostic("delta " + d.delta_path + " not fetched: " + got.why);
  return false;
}

int CHTTPDownloader::BuildFromDelta(PatchFileEntry* entry) {
  std::vector<manifest::DeltaBinding> deltas;
  manifest::FileDigest result;
  if (!entry || !verifier_.DeltasFor(*entry, &deltas, &result)) return 0;
  std::string installed;
  const manifest::DeltaBinding* d = HeldBase(*entry, deltas, &installed);
  if (!d) return 0;
  MakeWorkFolders(entry->folder);
  const std::string output = ChunkedFiles::OutputPath(TemporaryFolder(), *entry);
  const std::string delta_path = output + ".delta";
  // What the ledger counts for it: its delta, not its archive.
  const std::uint64_t whole = entry->archiveBytes;
  entry->archiveBytes = d->delta.size;
  room_->ledger().Plan(entry, d->delta.size);
  std::string why = "the delta could not be fetched";
  delta::ApplyResult built = delta::ApplyResult::kBadDelta;
  if (FetchDelta(*d, delta_path)) {
    Delivered(entry, d->delta.size);
    built = delta::ApplyDelta({installed, delta_path, output, result.size, result.sha256}, &why);
  }
  patchfs::RemoveFile(delta_path);
  if (Stopped()) return -1;
  if (built != delta::ApplyResult::kBuilt) {
    // The archive would meet the same drive: the patch stops and says why.
    if (built == delta::ApplyResult::kWriteFailed) {
      if (!engine::ShowIfDiskFull(InstallFolder(), result.size)) engine::ShowError(engine::TemporaryFolderText(output));
      return -1;
    }
    if (owner_) owner_->LogDiagnostic(std::string("not building ") + entry->fileName + " from a delta: " + why);
    entry->archiveBytes = whole;
    room_->ledger().Plan(entry, whole);
    return 0;
  }
  if (owner_) owner_->LogDiagnostic(std::string("built ") + entry->fileName + " from a delta of " +
                                    std::to_string(d->delta.size) + " bytes");
  patchfs::StartWriteBackAt(output);
  entry->extracted = result;
  entry->extractedHashed = true;
  entry->state = kEntryExtracted;
  return 1;
}
