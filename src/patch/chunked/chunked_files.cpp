#include "patch/chunked/chunked_files.h"

#include "patch/file_system.h"
#include "patch/manifest/file_digest.h"
#include "patch/patch_paths.h"
#include "patch/delivery/room.h"
#include "platform/positional_file.h"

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
  Pending pending;
  if (!FetchIndexes(newest, downloads, ctx, &pending)) return 0;
  if (pending.empty()) return 1;
  Sources sources;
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
  std::optional<manifest::Manifest>& installed = out->installed;
  if (ctx.installed) installed = ctx.installed();
  if (ctx.stop && ctx.stop()) return 0;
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
    if (FetchIndex(*(*seeds)[wanted[k]].known, ctx, index.get(), &why)) got[k] = std::move(index);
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
