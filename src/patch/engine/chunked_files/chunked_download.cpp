// The engine's side of files built from chunks: planning them once the
// download list is known, and building one in place of its archive's
// transfer, on the slot that transfer holds.
#include <algorithm>
#include <limits>

#include "patch/chunk_assembly/chunk_builder.h"
#include "patch/engine/chunked_files/known_metadata.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/write_failure.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"

std::vector<std::string> CHTTPDownloader::FileBases() {
  // Under each mirror in turn, those that failed this run last.
  const std::string probe = file_base_ + "/.chunks";
  std::vector<std::string> bases;
  for (const std::string& candidate : room_->mirrors().Candidates(probe))
    bases.push_back(candidate.substr(0, candidate.size() - std::string("/.chunks").size()));
  return bases;
}

// The plan is made beside the transfers: fetching indexes and reading the
// client's bound files takes round trips and disk time, and the files
// that have no index need none of it. A transfer of a bound file waits for
// the plan before it starts.
int CHTTPDownloader::PlanChunkedFiles() {
  AwaitChunkPlan();
  chunked_.Clear();
  // Listed once a patch: every transfer that looks for a moved file's
  // delta base asks for them.
  leaving_files_ = LeavingFiles();
  const std::vector<std::string>& leaving = leaving_files_;
  const manifest::Manifest* newest = verifier_.Enabled() ? verifier_.NewestManifest() : nullptr;
  if (!newest || newest->chunks.empty()) return 1;
  plan_list_.clear();
  for (PatchFileEntry* entry : download_list_) {
    if (!DeltaLikely(*entry, leaving)) plan_list_.push_back(entry);
  }
  chunked_.Bind(*newest, plan_list_);
  const bool any_bound = std::any_of(plan_list_.begin(), plan_list_.end(),
                                     [this](const PatchFileEntry* e) { return chunked_.Bound(e); });
  if (!any_bound) return 1;
  ChunkedFiles::Context ctx;
  ctx.installed = [this] { return InstalledManifest(); };
  ctx.leaving = leaving;
  ctx.install_folder = InstallFolder();
  ctx.temporary_folder = TemporaryFolder();
  if (installed_version_ > 0) ctx.known_folder = known::Folder(patchpath::WithBackslash(InstallFolder()));
  ctx.file_bases = FileBases();
  ctx.room = room_;
  ctx.stop = [this] { return Stopped(); };
  ctx.log = [this](const std::string& text) {
    if (owner_) owner_->LogDiagnostic(text);
  };
  chunk_plan_ = std::async(std::launch::async, [this, newest, ctx] {
    return chunked_.Plan(*newest, plan_list_, ctx);
  }).share();
  return 1;
}

// Fetched on the plan's thread while the transfers run, so it is checked
// without the verifier keeping it. A version the trusted index does not
// name, or a manifest no mirror serves as it names it, leaves the client
// to be read. Kept beside the chunk indexes, a rerun after a stop reads it
// from there (checked again) instead of fetching it.
std::optional<manifest::Manifest> CHTTPDownloader::InstalledManifest() {
  const std::int32_t version = installed_version_;
  if (version <= 0 || !verifier_.Enabled() || !verifier_.MayName(version)) return std::nullopt;
  if (const manifest::Manifest* accepted = verifier_.ManifestOf(version)) return *accepted;
  manifest::Manifest m;
  std::string why, text;
  if (HeldManifest(version, &text) && verifier_.ReadManifest(version, text, &m, &why)) return m;
  auto accept = [&](const std::string& body) { return verifier_.ReadManifest(version, body, &m, &why); };
  const std::string address = list_base_ + "/" + std::to_string(version) + ".manifest";
  delivery::Room::Small got = room_->FetchSmall(address, PatchVerifier::kManifestLimit, accept, [this] { return Stopped(); });
  if (got.failure == delivery::Failure::kNone) {
    known::KeepPlain(TemporaryFolder() + "chunks\\", known::ManifestName(version), got.body);
    return m;
  }
  if (owner_ && !Stopped()) {
    owner_->LogDiagnostic("no trusted manifest of the installed version " + std::to_string(version) +
                          ": the local files are read to plan (" + (why.empty() ? got.why : why) + ")");
  }
  return std::nullopt;
}

int CHTTPDownloader::AwaitChunkPlan() {
  if (!chunk_plan_.valid()) return 1;
  int planned = chunk_plan_.get();
  return planned;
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
  if (!chunked_.Bound(entry)) return 0;
  if (!AwaitChunkPlan()) return -1;  // stopped while planning
  const ChunkedFiles::Job* job = chunked_.Find(entry);
  if (!job) return 0;
  // What the ledger counts for it: its ranges, not its archive.
  const std::uint64_t whole = entry->archiveBytes;
  entry->archiveBytes = job->plan.fetch_bytes;
  room_->ledger().Plan(entry, job->plan.fetch_bytes);
  MakeWorkFolders(entry->folder);
  std::uint64_t before = 0, fetched = 0;  // by the builds before this one, and in all
  chunks::BuildInputs in;
  in.index = &job->index;
  in.plan = &job->plan;
  in.seeds = chunked_.Seeds();
  in.output_path = job->output;
  in.base_urls = FileBases();
  in.mirrors = &room_->mirrors();
  in.transports = {&Transport()};  // the slot this transfer holds
  in.progress = [this, entry, &before, &fetched](std::uint64_t now) {
    fetched = before + now;
    Delivered(entry, fetched);
    YieldStep();
  };
  in.stop = [this] { return Stopped(); };
  std::string why;
  chunks::BuildFailure failure = chunks::BuildFailure::kNone;
  bool built = chunks::BuildFile(in, &why, &failure);
  // A local file that is not what its version's index says is read after
  // all, and the file built again from what the first build left.
  if (!built && failure == chunks::BuildFailure::kLocalChanged && !Stopped()) {
    if (owner_) owner_->LogDiagnostic(std::string("planning ") + entry->fileName + " again: " + why);
    if (chunked_.Replan(entry, in.stop, &why)) {
      if (owner_) {
        owner_->LogDiagnostic(std::string("building ") + entry->fileName + " from chunks again: " +
                              std::to_string(job->plan.fetch_bytes) + " bytes to fetch");
      }
      before = fetched;
      entry->archiveBytes = before + job->plan.fetch_bytes;
      room_->ledger().Plan(entry, entry->archiveBytes);
      built = chunks::BuildFile(in, &why, &failure);
    }
  }
  if (!built) {
    if (Stopped()) return -1;
    if (failure == chunks::BuildFailure::kOutput) return StopForOutput(*entry, *job, why);
    if (owner_) owner_->LogDiagnostic(std::string("fetching ") + entry->fileName + " whole: " + why);
    chunked_.Drop(entry);
    entry->archiveBytes = whole;  // fetched whole after all: counted as such
    room_->ledger().Plan(entry, whole);
    return 0;
  }
  patchfs::StartWriteBackAt(job->output);  // on its way to the disk behind the rest of the patch
  entry->extracted.size = job->index.file_size;
  entry->extracted.sha256 = job->index.file_sha256;
  entry->extractedHashed = true;
  entry->state = kEntryExtracted;
  return 1;
}
