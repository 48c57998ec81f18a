// The files of a patch that are built from chunks instead of fetched whole.
// The newest signed manifest binds large files to chunk indexes; for every
// file that must change and has one, the index is fetched and checked
// against its binding, and a plan is made from what the client already
// holds (the file at its path, a build an earlier run left, the files the
// delete list removes after the patch, every other bound file of the
// client). A file whose plan is not worth it (most of it missing), or whose
// index cannot be had, is fetched whole as before.
//
// What a local file holds is known without reading it when the trusted
// manifest of the installed version binds it to an index: that index
// (fetched and checked like the newest ones, and only taken when its size
// is the file's) places its chunks, and the build checks each chunk it
// copies from there as it reads it. The files at the paths being built and
// the ones the delete list removes are asked first; the other known files
// only for a file those leave mostly missing. A local file no trusted
// manifest describes is read and cut as before.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "patch/chunk_assembly/build_plan.h"
#include "patch/chunk_assembly/local_chunks.h"
#include "patch/chunk_format/chunk_index.h"
#include "patch/engine/patch_entry.h"
#include "patch/manifest/manifest.h"

namespace delivery {
class Room;
}

class ChunkedFiles {
 public:
  struct Job {
    chunks::ChunkIndex index;
    chunks::BuildPlan plan;
    std::string output;              // where the file is built: its extraction path
  };

  // What planning needs from the engine.
  struct Context {
    std::string install_folder;  // both end with a backslash
    std::string temporary_folder;
    std::vector<std::string> file_bases;  // the file base, then the other mirrors' ones
    // The indexes come through the room, on its slots at once, so that many
    // small indexes cost their round trips in parallel.
    delivery::Room* room = nullptr;
    std::function<bool()> stop;
    std::function<void(const std::string&)> log;
    // The trusted manifest of the installed version, fetched on the plan's
    // thread once a file needs a plan; nothing (or no function): every
    // local file is read and cut.
    std::function<std::optional<manifest::Manifest>()> installed;
    // Client paths of the files the delete list removes once the patch is
    // installed: until then they are sources like any other.
    std::vector<std::string> leaving;
    // Where the installed version's indexes were kept by its patch
    // (patch/engine/chunked_files/known_metadata.h); empty for none.
    std::string known_folder;
  };

  // Forgets every job (a new patch or repair plans afresh).
  void Clear();
  // Notes which entries of `downloads` `newest` binds to an index, without
  // fetching anything: only those wait for the plan.
  void Bind(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads);
  bool Bound(const PatchFileEntry* entry) const { return bound_.count(entry) != 0; }
  // Plans every entry of `downloads` whose file `newest` binds to an index.
  // 0 only after a stop. Bound() is left as Bind() made it, so transfers
  // may ask it while the plan is made.
  int Plan(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads, const Context& ctx);
  // The entry's job, or null when it is fetched whole.
  const Job* Find(const PatchFileEntry* entry) const;
  // The local files every job was planned with (every bound file of the
  // client, the files the delete list removes), numbered as the plans'
  // copy sources number them.
  const std::vector<std::string>& Seeds() const { return seeds_; }
  // After a chunk path failed for good: the entry is fetched whole.
  void Drop(const PatchFileEntry* entry);
  // After the build found a local file other than its known index says:
  // the entry's plan made again from what its output holds and the bytes of
  // the files near it (at its path, removed by the delete list), read this
  // time. False (the entry to be fetched whole) when that is not worth it.
  // Only the entry's own transfer calls it, between its builds.
  bool Replan(const PatchFileEntry* entry, const std::function<bool()>& stop, std::string* why);

  // Where an entry's file is extracted to (and built): the temporary folder's
  // copy of its folder, and its name.
  static std::string OutputPath(const std::string& temporary_folder, const PatchFileEntry& entry);
  // Where the client holds it.
  static std::string InstalledPath(const std::string& install_folder, const PatchFileEntry& entry);

 private:
  using Pending = std::vector<std::pair<PatchFileEntry*, std::unique_ptr<Job>>>;
  using Scans = std::vector<std::pair<chunks::ChunkerParams, std::unique_ptr<chunks::ChunkLocator>>>;

  // One local file the plans may copy from, numbered as seeds_ numbers it.
  struct Seed {
    const manifest::ChunkBinding* known = nullptr;  // by the installed version's manifest
    bool nearby = false;  // at a path being built, or removed by the delete list
    std::unique_ptr<chunks::ChunkIndex> index;  // the known index, once fetched and fitting the file
  };
  enum class Verdict { kPlanned, kMostlyMissing, kWhole };
  // Where the plans find local chunks, filled in as they need it.
  struct Sources {
    std::optional<manifest::Manifest> installed;  // the seeds' bindings point into it
    std::vector<Seed> seeds;
    std::vector<std::string> to_scan;  // seeds_, but empty for the files not read
    Scans scans;
    bool reserve_asked = false;  // the known files not near any build
  };

  // `base`: the installed version's binding of the same file, or null.
  static bool FetchIndex(const manifest::ChunkBinding& binding, const manifest::ChunkBinding* base,
                         const Context& ctx, chunks::ChunkIndex* index, std::string* why);
  // The indexes of the entries that have one; 0 only after a stop.
  static int FetchIndexes(const manifest::Manifest& newest, const manifest::Manifest* installed,
                          const std::vector<PatchFileEntry*>& downloads, const Context& ctx, Pending* out);
  // Fills seeds_ and `out` (whose `installed` is already set); 0 only after a stop.
  int FindSources(const manifest::Manifest& newest, const Pending& pending, const Context& ctx, Sources* out);
  // The entry's plan in `verdict`; 0 only after a stop.
  int PlanOne(const PatchFileEntry& entry, const Pending& pending, const Context& ctx, Sources* sources,
              Job* job, Verdict* verdict) const;
  // Fills seeds_ and describes each of them.
  std::vector<Seed> ListSeeds(const manifest::Manifest& newest, const manifest::Manifest* installed,
                              const Pending& pending, const Context& ctx);
  // The known indexes of the seeds that are `nearby` (or the others); 0 only after a stop.
  int KnowSeeds(std::vector<Seed>* seeds, bool nearby, const Context& ctx) const;
  // Where the chunks of the files cut with `params` lie; null only after a stop.
  static chunks::ChunkLocator* Locate(const chunks::ChunkerParams& params, const Pending& pending,
                                      const std::vector<Seed>& seeds, const std::vector<std::string>& to_scan,
                                      const Context& ctx, Scans* scans);
  static Verdict PlanJob(const PatchFileEntry& entry, const chunks::ChunkLocator* scanned, const Context& ctx,
                         Job* job);
  static void TellMostlyMissing(const PatchFileEntry& entry, const Context& ctx);

  // Asked from every transfer once the plan is made; a job is dropped by
  // the transfer of its own entry.
  mutable std::mutex mutex_;
  std::map<const PatchFileEntry*, std::unique_ptr<Job>> jobs_;
  std::set<const PatchFileEntry*> bound_;
  std::vector<std::string> seeds_;
  std::vector<std::string> near_seeds_;  // seeds_ with only the nearby ones named
};
