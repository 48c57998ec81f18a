// The engine's side of files built from chunks: planning them once the
// download list is known, and building one in place of its archive's
// transfer, on the slot that transfer holds.
#include <limits>

#include "patch/chunks/build/chunk_builder.h"
#include "patch/engine_support.h"
#include "patch/http_downloader.h"
#include "patch/write_failure.h"

namespace {

// The download total counted each archive's size; a file built from chunks
// fetches its ranges instead. The counter takes only additions, so a
// smaller figure is added as its complement (unsigned addition wraps).
std::uint64_t Change(std::uint64_t from, std::uint64_t to) { return to - from; }

}  // namespace

std::vector<std::string> CHTTPDownloader::FileBases() {
  // Under each mirror in turn, those that failed this run last.
  const std::string probe = file_base_ + "/.chunks";
  std::vector<std::string> bases;
  for (const std::string& candidate : room_->mirrors().Candidates(probe))
    bases.push_back(candidate.substr(0, candidate.size() - std::string("/.chunks").size()));
  return bases;
}

int CHTTPDownloader::PlanChunkedFiles() {
  chunked_.Clear();
  const manifest::Manifest* newest = verifier_.Enabled() ? verifier_.NewestManifest() : nullptr;
  if (!newest || newest->chunks.empty()) return 1;
  ChunkedFiles::Context ctx;
  ctx.install_folder = InstallFolder();
  ctx.temporary_folder = TemporaryFolder();
  ctx.file_bases = FileBases();
  ctx.room = room_;
  ctx.stop = [this] { return Stopped(); };
  ctx.log = [this](const std::string& text) {
    if (owner_) owner_->LogDiagnostic(text);
  };
  if (!chunked_.Plan(*newest, download_list_, ctx)) return 0;
  for (PatchFileEntry* entry : download_list_) {
    const ChunkedFiles::Job* job = chunked_.Find(entry);
    if (!job) continue;
    if (owner_) owner_->AddTotalDownloadBytes(Change(entry->archiveBytes, job->plan.fetch_bytes));
    entry->archiveBytes = job->plan.fetch_bytes;  // what the ledger plans for it
  }
  return 1;
}

// The archive would be fetched into the same temporary folder on the same
// drive and meet the same end, after its whole body had crossed the
// network: the patch stops here and says why. The drive counts as full when
// it has less room left than the whole file takes (the file is written in
// pieces, the one that failed unknown here). The part built stays for the
// next run, whose plan keeps every chunk it finds in place.
int CHTTPDownloader::StopForOutput(const PatchFileEntry& entry, const ChunkedFiles::Job& job, const std::string& why) {
  if (owner_) owner_->LogDiagnostic(std::string("cannot build ") + entry.fileName + ": " + why);
  if (!engine::ShowIfDiskFull(InstallFolder(), job.index.file_size))
    engine::ShowError(engine::TemporaryFolderText(job.output));
  return -1;
}

int CHTTPDownloader::BuildChunkedFile(PatchFileEntry* entry) {
  const ChunkedFiles::Job* job = chunked_.Find(entry);
  if (!job) return 0;
  MakeWorkFolders(entry->folder);
  chunks::BuildInputs in;
  in.index = &job->index;
  in.plan = &job->plan;
  in.seeds = chunked_.Seeds();
  in.output_path = job->output;
  in.base_urls = FileBases();
  in.mirrors = &room_->mirrors();
  in.transports = {&Transport()};  // the slot this transfer holds
  in.progress = [this, entry](std::uint64_t fetched) {
    Delivered(entry, fetched);
    YieldStep();
  };
  in.stop = [this] { return Stopped(); };
  std::string why;
  chunks::BuildFailure failure = chunks::BuildFailure::kNone;
  if (!chunks::BuildFile(in, &why, &failure)) {
    if (Stopped()) return -1;
    if (failure == chunks::BuildFailure::kOutput) return StopForOutput(*entry, *job, why);
    if (owner_) owner_->LogDiagnostic(std::string("fetching ") + entry->fileName + " whole: " + why);
    chunked_.Drop(entry);
    return 0;
  }
  patchfs::StartWriteBackAt(job->output);  // on its way to the disk behind the rest of the patch
  entry->extracted.size = job->index.file_size;
  entry->extracted.sha256 = job->index.file_sha256;
  entry->extractedPending.reset();  // the build checked it already
  entry->extractedHashed = true;
  entry->state = kEntryExtracted;
  return 1;
}
