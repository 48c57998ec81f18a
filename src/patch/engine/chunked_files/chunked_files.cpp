#include "patch/engine/chunked_files/chunked_files.h"

#include "patch/engine/chunked_files/index_fetch.h"

#include "patch/delivery/room.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"
#include "platform/file_system.h"
#include "platform/positional_file.h"

namespace {

std::string ClientPath(const PatchFileEntry& e) { return patchpath::FolderPart(e.folder) + e.fileName; }

const manifest::ChunkBinding* BindingOf(const manifest::Manifest& m, const std::string& client_path) {
  const std::string want = patchpath::ToLowerAnsi(client_path);
  for (const manifest::ChunkBinding& b : m.chunks)
    if (patchpath::ToLowerAnsi(b.file_path) == want) return &b;
  return nullptr;
}

// The size of a local file without reading it; -1 when it cannot be opened.
std::int64_t FileSize(const std::string& path) {
  platform::PositionalFile file;
  return file.Open(path, platform::PositionalFile::Mode::kRead) ? file.Size() : -1;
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
  near_seeds_.clear();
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

bool ChunkedFiles::Replan(const PatchFileEntry* entry, const std::function<bool()>& stop, std::string* why) {
  Job* job = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(entry);
    if (it == jobs_.end()) return false;
    job = it->second.get();
  }
  chunks::PlanInputs in;
  in.partial_path = job->output;  // what the first build wrote stays
  in.seeds = near_seeds_;         // numbered as seeds_, the others passed over
  in.stop = stop;
  chunks::BuildPlan plan;
  if (!chunks::PlanBuild(job->index, in, &plan, why)) return false;
  if (!plan.worth_it) {
    *why = "most of it is missing";
    return false;
  }
  job->plan = std::move(plan);
  return true;
}

const ChunkedFiles::Job* ChunkedFiles::Find(const PatchFileEntry* entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(entry);
  return it == jobs_.end() ? nullptr : it->second.get();
}

// The index is small beside its file, but it is read whole: no more than
// its binding's size is taken, and it must be the bound one to the byte.
bool ChunkedFiles::FetchIndex(const manifest::ChunkBinding& binding, const manifest::ChunkBinding* base,
                              const Context& ctx, chunks::ChunkIndex* index, std::string* why) {
  chunked::IndexSources sources;
  sources.temporary_chunks = ctx.temporary_folder + "chunks\\";
  sources.known_folder = ctx.known_folder;
  sources.file_bases = ctx.file_bases;
  sources.room = ctx.room;
  sources.stop = ctx.stop;
  std::string text;
  return chunked::IndexText(binding, base, sources, &text, why) && chunks::ParseIndex(text, index, why) != 0;
}

// Every bound file the client holds may give chunks to any other, so the
// files to build are planned together: their indexes first, then where
// their chunks lie (by the known indexes of the local files, else by one
// scan of the files no trusted manifest describes, each read once however
// many are built), then each file's plan.
int ChunkedFiles::Plan(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads,
                       const Context& ctx) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
    seeds_.clear();
    near_seeds_.clear();
  }
  if (newest.chunks.empty()) return 1;
  // The installed version's bindings are the bases of the new indexes'
  // deltas, and then of the plans.
  Sources sources;
  if (ctx.installed) sources.installed = ctx.installed();
  if (ctx.stop && ctx.stop()) return 0;
  Pending pending;
  if (!FetchIndexes(newest, sources.installed ? &*sources.installed : nullptr, downloads, ctx, &pending)) return 0;
  if (pending.empty()) return 1;
  if (!FindSources(newest, pending, ctx, &sources)) return 0;
  for (auto& [entry, job] : pending) {
    job->output = OutputPath(ctx.temporary_folder, *entry);
    Verdict verdict = Verdict::kWhole;
    if (!PlanOne(*entry, pending, ctx, &sources, job.get(), &verdict)) return 0;
    if (verdict != Verdict::kPlanned) {
      if (ctx.stop && ctx.stop()) return 0;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_[entry] = std::move(job);
  }
  return 1;
}

// A known file is not read, and one known only by the manifest waits in
// reserve for a file that needs it; what no index describes is scanned.
int ChunkedFiles::FindSources(const manifest::Manifest& newest, const Pending& pending, const Context& ctx,
                              Sources* out) {
  const std::optional<manifest::Manifest>& installed = out->installed;
  out->seeds = ListSeeds(newest, installed ? &*installed : nullptr, pending, ctx);
  if (!KnowSeeds(&out->seeds, true, ctx)) return 0;
  out->to_scan.assign(seeds_.size(), std::string());
  std::size_t known = 0, reserve = 0;
  for (std::size_t i = 0; i < out->seeds.size(); ++i) {
    const Seed& seed = out->seeds[i];
    known += seed.index ? 1 : 0;
    reserve += seed.known && !seed.nearby ? 1 : 0;
    if (!seed.index && !(seed.known && !seed.nearby)) out->to_scan[i] = seeds_[i];
  }
  out->reserve_asked = reserve == 0;
  if (ctx.log && installed) {
    ctx.log("planning from the indexes of version " + std::to_string(installed->version) + ": " +
            std::to_string(known) + " local files known unread, " + std::to_string(reserve) + " kept in reserve");
  }
  return 1;
}

int ChunkedFiles::PlanOne(const PatchFileEntry& entry, const Pending& pending, const Context& ctx, Sources* sources,
                          Job* job, Verdict* verdict) const {
  chunks::ChunkLocator* located = Locate(job->index.params, pending, sources->seeds, sources->to_scan, ctx,
                                         &sources->scans);
  if (!located) return 0;
  *verdict = PlanJob(entry, located, ctx, job);
  if (*verdict == Verdict::kMostlyMissing && !sources->reserve_asked) {
    // The rest of the known files, for a file the nearer ones do not make.
    sources->reserve_asked = true;
    if (!KnowSeeds(&sources->seeds, false, ctx)) return 0;
    for (auto& [params, locator] : sources->scans)
      for (std::size_t i = 0; i < sources->seeds.size(); ++i)
        if (const auto& index = sources->seeds[i].index)
          chunks::RecordKnown(*index, static_cast<std::uint32_t>(i), locator.get());
    *verdict = PlanJob(entry, located, ctx, job);
  }
  if (*verdict == Verdict::kMostlyMissing) TellMostlyMissing(entry, ctx);
  return 1;
}

// The newest manifest's bound files first (the numbers they always had),
// then the installed version's and the ones the delete list removes; each
// client path once.
std::vector<ChunkedFiles::Seed> ChunkedFiles::ListSeeds(const manifest::Manifest& newest,
                                                        const manifest::Manifest* installed, const Pending& pending,
                                                        const Context& ctx) {
  std::vector<std::string> paths;
  std::set<std::string> seen;
  auto add = [&](const std::string& path) {
    if (seen.insert(patchpath::ToLowerAnsi(path)).second) paths.push_back(path);
  };
  for (const manifest::ChunkBinding& b : newest.chunks) add(b.file_path);
  if (installed)
    for (const manifest::ChunkBinding& b : installed->chunks) add(b.file_path);
  for (const std::string& path : ctx.leaving) add(path);
  std::set<std::string> nearby;
  for (const auto& [entry, job] : pending) nearby.insert(patchpath::ToLowerAnsi(ClientPath(*entry)));
  for (const std::string& path : ctx.leaving) nearby.insert(patchpath::ToLowerAnsi(path));
  std::vector<Seed> seeds(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    seeds_.push_back(ctx.install_folder + paths[i]);
    if (installed) seeds[i].known = BindingOf(*installed, paths[i]);
    seeds[i].nearby = nearby.count(patchpath::ToLowerAnsi(paths[i])) != 0;
    near_seeds_.push_back(seeds[i].nearby ? seeds_.back() : std::string());
  }
  return seeds;
}

int ChunkedFiles::KnowSeeds(std::vector<Seed>* seeds, bool nearby, const Context& ctx) const {
  std::vector<std::size_t> wanted;
  for (std::size_t i = 0; i < seeds->size(); ++i)
    if ((*seeds)[i].known && (*seeds)[i].nearby == nearby && !(*seeds)[i].index) wanted.push_back(i);
  if (wanted.empty() || !ctx.room) return 1;
  std::vector<std::unique_ptr<chunks::ChunkIndex>> got(wanted.size());
  auto fetch = [&](std::size_t k) {
    auto index = std::make_unique<chunks::ChunkIndex>();
    std::string why;
    if (FetchIndex(*(*seeds)[wanted[k]].known, nullptr, ctx, index.get(), &why)) got[k] = std::move(index);
  };
  std::size_t taken = ctx.room->ForEach(wanted.size(), fetch, ctx.stop);
  if (taken < wanted.size() && ctx.stop && ctx.stop()) return 0;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    Seed& seed = (*seeds)[wanted[k]];
    // A file of another size than its version's is not what that index
    // describes (changed, cut short, or gone): only its bytes can tell.
    if (got[k] && FileSize(seeds_[wanted[k]]) == static_cast<std::int64_t>(got[k]->file_size)) seed.index = std::move(got[k]);
  }
  return 1;
}

int ChunkedFiles::FetchIndexes(const manifest::Manifest& newest, const manifest::Manifest* installed,
                               const std::vector<PatchFileEntry*>& downloads, const Context& ctx, Pending* out) {
  struct Wanted {
    PatchFileEntry* entry;
    const manifest::ChunkBinding* binding;
    const manifest::ChunkBinding* base;
    std::unique_ptr<Job> job = std::make_unique<Job>();
    bool fetched = false;
    std::string why;
  };
  std::vector<Wanted> wanted;
  for (PatchFileEntry* entry : downloads) {
    const std::string path = ClientPath(*entry);
    if (const manifest::ChunkBinding* binding = BindingOf(newest, path))
      wanted.push_back({entry, binding, installed ? BindingOf(*installed, path) : nullptr});
  }
  auto fetch = [&](std::size_t i) {
    Wanted& w = wanted[i];  // the index reader refuses unusable parameters
    w.fetched = FetchIndex(*w.binding, w.base, ctx, &w.job->index, &w.why);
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

// The places of the chunks of the files cut with `params` (indexes written
// at one time share them; others get their own), found on first need: the
// known files' indexes first, then a scan of the rest for what those lack.
chunks::ChunkLocator* ChunkedFiles::Locate(const chunks::ChunkerParams& params, const Pending& pending,
                                           const std::vector<Seed>& seeds, const std::vector<std::string>& to_scan,
                                           const Context& ctx, Scans* scans) {
  for (const auto& [p, locator] : *scans)
    if (p == params) return locator.get();
  auto locator = std::make_unique<chunks::ChunkLocator>();
  for (const auto& [entry, job] : pending) {
    if (!(job->index.params == params)) continue;
    for (const chunks::ChunkEntry& c : job->index.chunks) locator->Want(c.sha256, c.length);
  }
  for (std::size_t i = 0; i < seeds.size(); ++i)
    if (seeds[i].index) chunks::RecordKnown(*seeds[i].index, static_cast<std::uint32_t>(i), locator.get());
  chunks::ChunkLocator rest;
  for (const auto& [entry, job] : pending) {
    if (!(job->index.params == params)) continue;
    for (const chunks::ChunkEntry& c : job->index.chunks)
      if (!locator->Find(c.sha256)) rest.Want(c.sha256, c.length);
  }
  if (!chunks::ScanSeeds(params, to_scan, ctx.stop, &rest)) return nullptr;
  for (const auto& [entry, job] : pending) {
    if (!(job->index.params == params)) continue;
    for (const chunks::ChunkEntry& c : job->index.chunks)
      if (const chunks::LocalChunk* where = rest.Find(c.sha256)) locator->Found(c.sha256, *where);
  }
  scans->emplace_back(params, std::move(locator));
  return scans->back().second.get();
}

ChunkedFiles::Verdict ChunkedFiles::PlanJob(const PatchFileEntry& entry, const chunks::ChunkLocator* scanned,
                                            const Context& ctx, Job* job) {
  chunks::PlanInputs in;
  in.partial_path = job->output;
  in.stop = ctx.stop;
  in.scanned = scanned;  // the seeds were located for every job at once
  std::string why;
  if (!chunks::PlanBuild(job->index, in, &job->plan, &why)) {
    if (ctx.log && !(ctx.stop && ctx.stop())) ctx.log("fetching " + ClientPath(entry) + " whole: " + why);
    return Verdict::kWhole;
  }
  if (!job->plan.worth_it) return Verdict::kMostlyMissing;
  if (ctx.log) {
    ctx.log("building " + ClientPath(entry) + " from chunks: " + std::to_string(job->plan.fetch_bytes) +
            " bytes to fetch in " + std::to_string(job->plan.ranges.size()) + " ranges");
  }
  return Verdict::kPlanned;
}

void ChunkedFiles::TellMostlyMissing(const PatchFileEntry& entry, const Context& ctx) {
  if (ctx.log) ctx.log("fetching " + ClientPath(entry) + " whole: most of it is missing");
}
