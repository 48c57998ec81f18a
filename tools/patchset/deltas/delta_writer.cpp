/*
 * Makes a zstd delta for each pair of a changed file and a copy that players may hold, and returns
 * the bindings for the manifest. WriteDeltas picks the pairs and counts the outcomes; MakeOne
 * extracts the base to a scratch file, makes the delta within its byte budget, and places it in
 * the store under its digest. A delta that does not pay is counted and passed over, while a
 * failure stops the whole run.
 */
#include "deltas/delta_writer.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "chunk_store/immutable_file.h"
#include "deltas/delta_budget.h"
#include "patch/delta/zstd_delta.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// Scratch files lie in the store's folder, on the tree's drive (a base may
// be gigabytes), under names that end ".part": never uploaded, never read
// by a launcher.
struct Scratch {
  fs::path path;
  explicit Scratch(fs::path p) : path(std::move(p)) {}
  // Runs on every way out of MakeOne. The error code keeps remove from throwing, and a file that
  // was not made or is already gone is no error.
  ~Scratch() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

enum class Made { kBound, kNotWorth, kFailed };

Made MakeOne(const DeltaInput& in, const DeltaTarget& t, const DeltaBase& base, int n,
             manifest::DeltaBinding* out, bool* existed, std::string* error) {
  // Past one zstd window no delta can be made: the base is not even read back.
  if (delta::WindowLogFor(base.file.size, t.file.size) == 0) return Made::kNotWorth;
  const fs::path store = fs::u8path(in.tree) / "files" / ".deltas";
  std::error_code ec;
  fs::create_directories(store, ec);
  // WriteDeltas raises n before each call, so the scratch names differ from pair to pair within
  // one run.
  Scratch reference(store / ("base-" + std::to_string(n) + ".part"));
  Scratch made(store / ("delta-" + std::to_string(n) + ".part"));
  if (!in.extract(base, Utf8Path(reference.path), error)) return Made::kFailed;
  delta::MakeOptions options;
  // The budget is the cheaper of the archive and the chunk path, less a sixteenth and one byte: a
  // cost of 1600 gives 1600 - 100 - 1 = 1499.
  options.budget = DeltaBudget(in.tree, t, base);
  std::string why;
  delta::MakeResult r = delta::MakeDelta(Utf8Path(reference.path), t.source, Utf8Path(made.path), options, &why);
  // The high level's parser loses on some data what the faster one keeps.
  if (r == delta::MakeResult::kOverBudget && delta::LevelFor(t.file.size) > 9) {
    options.level = 9;
    r = delta::MakeDelta(Utf8Path(reference.path), t.source, Utf8Path(made.path), options, &why);
  }
  switch (r) {
    case delta::MakeResult::kMade: break;
    case delta::MakeResult::kOverBudget:
    case delta::MakeResult::kTooLarge: return Made::kNotWorth;
    case delta::MakeResult::kFailed: *error = "cannot make a delta of " + t.source + ": " + why; return Made::kFailed;
  }
  std::uint64_t size = 0;
  crypto::Sha256Digest sha{};
  // The digest can be taken only now that the delta is complete, and both its name in the store
  // and its binding come from it.
  if (!DigestFile(made.path, &size, &sha)) {
    *error = "cannot read " + Utf8Path(made.path);
    return Made::kFailed;
  }
  out->file_path = t.install_path;
  out->base = base.file;
  out->delta = {size, sha};
  out->delta_path = manifest::DeltaPath(sha);
  // Whether this path exists has to be asked before the placing below, after which a new delta
  // could not be told from one the tree already had.
  const fs::path final_path = fs::u8path(in.tree) / "files" / fs::u8path(out->delta_path);
  *existed = fs::exists(final_path, ec);
  return PlaceImmutableFile(made.path, final_path, size, sha, error) ? Made::kBound : Made::kFailed;
}

}  // namespace

bool WriteDeltas(const DeltaInput& in, const std::vector<DeltaTarget>& targets,
                 std::vector<manifest::DeltaBinding>* out, DeltaFigures* figures, std::string* error) {
  out->clear();
  *figures = DeltaFigures();
  int n = 0;
  for (const DeltaTarget& t : targets) {
    if (t.file.size < in.threshold) continue;
    auto it = in.bases->find(t.install_path);
    if (it == in.bases->end()) continue;
    for (const DeltaBase& base : it->second) {
      // An empty copy has no bytes a delta could draw on.
      if (base.file.size == 0) continue;
      manifest::DeltaBinding d;
      bool existed = false;
      switch (MakeOne(in, t, base, ++n, &d, &existed, error)) {
        case Made::kFailed: return false;
        // This continue belongs to the loop over the bases, so it skips the counting and binding
        // below the switch and tries the next copy.
        case Made::kNotWorth: ++figures->not_worth; continue;
        case Made::kBound: break;
      }
      ++(existed ? figures->kept : figures->written);
      figures->bytes += d.delta.size;
      out->push_back(std::move(d));
    }
  }
  return true;
}

// Empty when no pair was tried, so the report gains no line.
std::string DeltaFiguresText(const DeltaFigures& f) {
  if (f.written + f.kept + f.not_worth == 0) return "";
  return "deltas: " + std::to_string(f.written + f.kept) + " bound (" + std::to_string(f.written) + " new, " +
         std::to_string(f.bytes) + " bytes), " + std::to_string(f.not_worth) +
         " not written (no smaller than the archive or the chunks)\n";
}

}  // namespace patchset
