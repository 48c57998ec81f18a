#include "patch/chunked/chunked_files.h"

#include "patch/file_system.h"
#include "patch/manifest/file_digest.h"
#include "patch/patch_paths.h"
#include "patch/delivery/room.h"

namespace {

std::string ClientPath(const PatchFileEntry& e) { return patchpath::FolderPart(e.folder) + e.fileName; }

const manifest::ChunkBinding* BindingOf(const manifest::Manifest& m, const std::string& client_path) {
  const std::string want = patchpath::ToLowerAnsi(client_path);
  for (const manifest::ChunkBinding& b : m.chunks)
    if (patchpath::ToLowerAnsi(b.file_path) == want) return &b;
  return nullptr;
}

// Written plainly, not flushed: a rerun takes the kept index only when it
// is the bound one to the byte, so a copy a crash cut short is fetched
// again, and a flush per file cost more than all the fetches on a patch of
// many files.
void KeepIndex(const std::string& path, const std::string& text) {
  if (patchfs::File f = patchfs::Open(path, "wb")) std::fwrite(text.data(), 1, text.size(), f.get());
}

}  // namespace

std::string ChunkedFiles::OutputPath(const std::string& temporary_folder, const PatchFileEntry& entry) {
  return temporary_folder + ClientPath(entry);
}

std::string ChunkedFiles::InstalledPath(const std::string& install_folder, const PatchFileEntry& entry) {
  return install_folder + ClientPath(entry);
}

void ChunkedFiles::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.clear();
  seeds_.clear();
  bound_.clear();
}

void ChunkedFiles::Bind(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads) {
  for (PatchFileEntry* entry : downloads)
    if (BindingOf(newest, ClientPath(*entry))) bound_.insert(entry);
}

void ChunkedFiles::Drop(const PatchFileEntry* entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.erase(entry);
}

const ChunkedFiles::Job* ChunkedFiles::Find(const PatchFileEntry* entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(entry);
  return it == jobs_.end() ? nullptr : it->second.get();
}

// The index is small beside its file, but it is read whole: no more than
// its binding's size is taken, and it must be the bound one to the byte.
bool ChunkedFiles::FetchIndex(const manifest::ChunkBinding& binding, const Context& ctx, chunks::ChunkIndex* index,
                              std::string* why) {
  if (binding.index.size > chunks::kMaxIndexBytes) {
    *why = "its index is larger than a launcher reads";
    return false;
  }
  // An index an interrupted run fetched is kept beside its build: a rerun
  // takes it again when it is still the bound one, instead of fetching it.
  const std::string kept_folder = ctx.temporary_folder + "chunks\\";
  const std::string kept = kept_folder + crypto::ToHex(binding.index.sha256) + ".index";
  std::string text;
  if (manifest::ReadSmallFile(kept, static_cast<std::size_t>(binding.index.size), &text) &&
      manifest::DigestOf(text) == binding.index)
    return chunks::ParseIndex(text, index, why) != 0;
  if (!ctx.room) {
    *why = "no address to fetch its index from";
    return false;
  }
  std::vector<std::string> addresses;
  for (const std::string& base : ctx.file_bases) addresses.push_back(base + "/" + binding.index_path);
  // A mirror whose index is not the bound one is passed over like one that fails.
  delivery::Room::Small got = ctx.room->FetchFirst(
      addresses, static_cast<std::size_t>(binding.index.size),
      [&binding](const std::string& body) { return manifest::DigestOf(body) == binding.index; }, ctx.stop);
  if (got.failure != delivery::Failure::kNone) {
    *why = "its index could not be fetched: " + got.why;
    return false;
  }
  patchfs::CreateFolder(ctx.temporary_folder.substr(0, ctx.temporary_folder.size() - 1));
  patchfs::CreateFolder(kept_folder.substr(0, kept_folder.size() - 1));
  KeepIndex(kept, got.body);
  return chunks::ParseIndex(got.body, index, why) != 0;
}

// Every bound file the client holds may give chunks to any other, so the
// files to build are planned together: their indexes first, then one scan
// of the client's bound files for the chunks of them all (a file is read
// once however many are built), then each file's plan.
int ChunkedFiles::Plan(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads,
                       const Context& ctx) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
    seeds_.clear();
  }
  if (newest.chunks.empty()) return 1;
  for (const manifest::ChunkBinding& b : newest.chunks) seeds_.push_back(ctx.install_folder + b.file_path);
  Pending pending;
  if (!FetchIndexes(newest, downloads, ctx, &pending)) return 0;
  Scans scans;
  for (auto& [entry, job] : pending) {
    const chunks::ChunkLocator* scanned = ScanFor(job->index.params, pending, seeds_, ctx, &scans);
    if (!scanned) return 0;
    job->output = OutputPath(ctx.temporary_folder, *entry);
    if (!PlanJob(*entry, scanned, ctx, job.get())) {
      if (ctx.stop && ctx.stop()) return 0;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_[entry] = std::move(job);
  }
  return 1;
}

int ChunkedFiles::FetchIndexes(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads,
                               const Context& ctx, Pending* out) {
  struct Wanted {
    PatchFileEntry* entry;
    const manifest::ChunkBinding* binding;
    std::unique_ptr<Job> job = std::make_unique<Job>();
    bool fetched = false;
    std::string why;
  };
  std::vector<Wanted> wanted;
  for (PatchFileEntry* entry : downloads)
    if (const manifest::ChunkBinding* binding = BindingOf(newest, ClientPath(*entry))) wanted.push_back({entry, binding});
  auto fetch = [&](std::size_t i) {
    Wanted& w = wanted[i];  // the index reader refuses unusable parameters
    w.fetched = FetchIndex(*w.binding, ctx, &w.job->index, &w.why);
  };
  std::size_t taken = ctx.room ? ctx.room->ForEach(wanted.size(), fetch, ctx.stop) : 0;
  if (taken < wanted.size() && ctx.stop && ctx.stop()) return 0;
  // Told and kept in the order of the download list, whichever thread fetched what.
  for (Wanted& w : wanted) {
    if (!w.fetched) {
      if (ctx.log) ctx.log("fetching " + ClientPath(*w.entry) + " whole: " + w.why);
      continue;
    }
    out->emplace_back(w.entry, std::move(w.job));
  }
  return 1;
}

// The shared scan for the files cut with `params` (indexes written at one
// time share them; others get a scan of their own), made on first need.
const chunks::ChunkLocator* ChunkedFiles::ScanFor(const chunks::ChunkerParams& params, const Pending& pending,
                                                  const std::vector<std::string>& seeds, const Context& ctx,
                                                  Scans* scans) {
  for (const auto& [p, locator] : *scans)
    if (p == params) return locator.get();
  auto locator = std::make_unique<chunks::ChunkLocator>();
  for (const auto& [entry, job] : pending) {
    if (!(job->index.params == params)) continue;
    for (const chunks::ChunkEntry& c : job->index.chunks) locator->Want(c.sha256, c.length);
  }
  if (!chunks::ScanSeeds(params, seeds, ctx.stop, locator.get())) return nullptr;
  scans->emplace_back(params, std::move(locator));
  return scans->back().second.get();
}

bool ChunkedFiles::PlanJob(const PatchFileEntry& entry, const chunks::ChunkLocator* scanned, const Context& ctx,
                           Job* job) {
  chunks::PlanInputs in;
  in.partial_path = job->output;
  in.stop = ctx.stop;
  in.scanned = scanned;  // the seeds were scanned for every job at once
  std::string why;
  if (!chunks::PlanBuild(job->index, in, &job->plan, &why)) {
    if (ctx.log && !(ctx.stop && ctx.stop())) ctx.log("fetching " + ClientPath(entry) + " whole: " + why);
    return false;
  }
  if (!job->plan.worth_it) {
    if (ctx.log) ctx.log("fetching " + ClientPath(entry) + " whole: most of it is missing");
    return false;
  }
  if (ctx.log) {
    ctx.log("building " + ClientPath(entry) + " from chunks: " + std::to_string(job->plan.fetch_bytes) +
            " bytes to fetch in " + std::to_string(job->plan.ranges.size()) + " ranges");
  }
  return true;
}
