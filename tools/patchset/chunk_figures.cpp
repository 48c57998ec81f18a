/*
 * Estimates what a player at each starting version would fetch through the chunk store. ChunkCosts
 * reads the published chunks, cuts each large enough file of the new version, and then for each
 * starting version has LocalChunks collect what the player holds and CostFor compare it with the
 * cut files. The cut files serve all starting versions, so the client is read and hashed once.
 * AddDryRunChunkCosts runs this for a signed dry run and appends the resulting text to the report.
 */
#include "chunk_figures.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

#include "chunk_store/file_chunks.h"
#include "chunk_store/published_chunks.h"
#include "patch/chunk_format/chunk_codec.h"
#include "patch/chunk_format/chunk_index.h"
#include "patch_set_builder.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// The launcher fetches a file whole when more than this share of it is missing.
constexpr double kMostlyMissing = 0.6;

using ChunkSet = std::set<crypto::Sha256Digest>;

struct CutChunk {
  crypto::Sha256Digest sha256{};
  std::uint32_t length = 0;
  std::uint32_t stored = 0;  // as a pack holds it, published or about to be
};

// A file of the new version as the store would index it.
struct CutFile {
  std::string key;  // the engine's, to match list rows
  // Matches the file_path of a manifest's chunk binding, by which LocalChunks keys its sets.
  std::string install_path;
  std::uint64_t size = 0;
  std::vector<CutChunk> chunks;
  std::uint64_t index_bytes = 0;
};

// Measures an index by formatting one with default entries, which holds as long as the formatted
// size depends on the two counts alone.
std::uint64_t IndexBytes(std::size_t packs, std::size_t chunk_count) {
  chunks::ChunkIndex index;
  index.packs.resize(packs);
  index.chunks.resize(chunk_count);
  return chunks::FormatIndex(index).size();
}

bool Cut(const ClientFile& f, const PublishedChunks& published, const CodePage& cp, CutFile* out,
         std::string* error) {
  std::unique_ptr<std::istream> in = f.Open();
  std::set<std::pair<crypto::Sha256Digest, std::uint64_t>> packs;
  bool new_pack = false;
  // Keeps an entry for every occurrence, repeats included, because a real index also has one entry
  // per occurrence. A chunk the store lacks is encoded only to learn its stored size; the bytes
  // are then dropped.
  auto add = [&](std::string_view chunk, std::string*) {
    CutChunk c;
    c.sha256 = crypto::Sha256Of(chunk);
    c.length = static_cast<std::uint32_t>(chunk.size());
    if (const ChunkPlace* place = published.Find(c.sha256)) {
      c.stored = place->stored_length;
      const chunks::PackRef& pack = published.packs[place->pack];
      packs.emplace(pack.sha256, pack.size);
    } else {
      std::string stored;
      chunks::EncodeChunk(chunk, &stored);
      c.stored = static_cast<std::uint32_t>(stored.size());
      new_pack = true;
    }
    out->chunks.push_back(c);
    return true;
  };
  manifest::FileDigest whole;
  if (!*in || !ForEachChunk(*in, chunks::ChunkerParams(), add, &whole, error)) {
    *error = "cannot cut " + f.path.utf8 + " into chunks" + (error->empty() ? "" : ": " + *error);
    return false;
  }
  out->key = cp.EngineKey(f.path.folder + f.path.file);
  out->install_path = f.path.InstallPath();
  out->size = whole.size;
  // All new chunks of a file share one new pack, so they add one however many there are: chunks
  // found in two published packs plus five new ones make 3 packs.
  out->index_bytes = IndexBytes(packs.size() + (new_pack ? 1 : 0), out->chunks.size());
  return true;
}

// The chunks each version's players hold at each path, by that version's
// manifest's bindings (an unsigned version or an unbound file: none known).
bool LocalChunks(const std::string& tree, int version, std::map<std::string, ChunkSet>* out, std::string* error) {
  const fs::path root = fs::u8path(tree);
  std::string text, why;
  if (!ReadPathFile(root / "lists" / (std::to_string(version) + ".manifest"), &text)) return true;
  manifest::Manifest m;
  // The body ends before the signature line; end + 1 keeps the newline that closes its last line.
  const size_t end = text.find("\nsignature\t");
  if (end == std::string::npos || !manifest::ParseBody(std::string_view(text).substr(0, end + 1), &m, &why)) {
    *error = "lists/" + std::to_string(version) + ".manifest does not read: " + why;
    return false;
  }
  for (const manifest::ChunkBinding& b : m.chunks) {
    std::string bytes;
    chunks::ChunkIndex index;
    if (!ReadPathFile(root / "files" / fs::path(b.index_path), &bytes) || !chunks::ParseIndex(bytes, &index, &why))
      continue;  // the launcher would fetch this file whole; it seeds nothing
    ChunkSet& set = (*out)[b.file_path];
    for (const chunks::ChunkEntry& c : index.chunks) set.insert(c.sha256);
  }
  return true;
}

// The files a player at `from` must replace: rows of every newer list,
// listed-only rows aside, as DownloadFigures counts them.
std::set<std::string> ToReplace(const ChunkCostInput& in, int from) {
  // Lists are walked from old to new, so the latest row for a key decides. From version 5 with
  // lists 5, 6 and 7, only 6 and 7 count: a file added by 6 and listed-only in 7 is dropped again.
  std::set<std::string> keys;
  for (auto it = in.history->lists.upper_bound(from); it != in.history->lists.end(); ++it) {
    for (const ListedRow& r : it->second) {
      const std::string key = in.code_page->EngineKey(r.folder + r.file);
      if (r.ListedOnly()) keys.erase(key);
      else keys.insert(key);
    }
  }
  // The new version has no list in the history yet, so its rows come last and overrule the earlier
  // ones.
  for (const PublishedRow& r : in.next->rows) {
    const std::string key = in.code_page->EngineKey(r.folder + r.file);
    if (r.listed_only) keys.erase(key);
    else keys.insert(key);
  }
  return keys;
}

ChunkCost CostFor(const ChunkCostInput& in, int from, const std::vector<CutFile>& cut,
                  const std::map<std::string, ChunkSet>& local) {
  ChunkCost cost;
  cost.from_version = from;
  // Chunks are pooled over files, so one that moved from one file to another counts as held. Only
  // paths that were also cut for the new version contribute.
  ChunkSet have;
  for (const CutFile& f : cut) {
    auto it = local.find(f.install_path);
    if (it != local.end()) have.insert(it->second.begin(), it->second.end());
  }
  const std::set<std::string> replace = ToReplace(in, from);
  for (const CutFile& f : cut) {
    if (!replace.count(f.key)) continue;
    ChunkSet fetched;
    std::uint64_t missing = 0, stored = 0;
    for (const CutChunk& c : f.chunks) {
      // A chunk repeated inside a file is counted once, while f.size counts every copy. `fetched`
      // starts empty for each file, so a chunk that two files lack is counted in both.
      if (have.count(c.sha256) || !fetched.insert(c.sha256).second) continue;
      missing += c.length;
      stored += c.stored;
    }
    // For a file of 10,000,000 bytes, 5,000,000 missing is under the 6,000,000 limit and is built
    // from chunks; 7,000,000 is over it and is fetched whole. The test uses plain lengths, not
    // stored ones. An empty difference still costs the index.
    if (static_cast<double>(missing) > kMostlyMissing * static_cast<double>(f.size)) {
      ++cost.whole;
      continue;
    }
    ++cost.files;
    cost.pack_bytes += stored;
    cost.index_bytes += f.index_bytes;
  }
  return cost;
}

}  // namespace

bool ChunkCosts(const ChunkCostInput& in, std::vector<ChunkCost>* out, std::string* error) {
  out->clear();
  if (in.threshold == 0) return true;
  std::set<int> versions;
  for (const auto& entry : in.history->lists) versions.insert(entry.first);
  PublishedChunks published;
  if (!ReadPublishedChunks(in.tree, versions, &published, error)) return false;
  std::vector<CutFile> cut;
  for (const ClientFile& f : *in.files) {
    std::error_code ec;
    const std::uint64_t size = f.source.empty() ? f.generated.size() : fs::file_size(f.source, ec);
    if (ec || size < in.threshold) continue;
    cut.emplace_back();
    if (!Cut(f, published, *in.code_page, &cut.back(), error)) return false;
  }
  std::vector<int> from;
  // The first entry stands for players older than the first list: lists 5, 6 and 7 give 4, 5, 6
  // and 7. Without any list it is the version before the new one.
  from.push_back(in.history->lists.empty() ? in.next->version - 1 : in.history->lists.begin()->first - 1);
  for (int v : versions) from.push_back(v);
  for (int c : from) {
    // A first list or new version numbered 0 gives -1, which is no version to start from.
    if (c < 0) continue;
    std::map<std::string, ChunkSet> local;
    if (!LocalChunks(in.tree, c, &local, error)) return false;
    out->push_back(CostFor(in, c, cut, local));
  }
  return true;
}

// The byte total covers only the files built from chunks; files fetched whole are counted but
// their bytes are not included.
std::string ChunkCostsText(const std::vector<ChunkCost>& costs) {
  std::string text;
  for (const ChunkCost& c : costs) {
    text += "with the chunk store, a player at version " + std::to_string(c.from_version) + " fetches " +
            std::to_string(c.pack_bytes + c.index_bytes) + " bytes for " + std::to_string(c.files) +
            (c.files == 1 ? " file" : " files") + " built from chunks (" + std::to_string(c.pack_bytes) + " of packs, " +
            std::to_string(c.index_bytes) + " of indexes)";
    if (c.whole) text += "; " + std::to_string(c.whole) + " more fetched whole (mostly new)";
    text += "\n";
  }
  return text;
}

bool AddDryRunChunkCosts(const PatchSetOptions& o, const std::vector<ClientFile>& files, const PublishedVersion& next,
                         const TreeHistory& history, std::string* report, std::string* error) {
  if (!o.dry_run || o.sign_key.empty()) return true;  // only a signed publication has a store
  const CodePage cp(o.code_page);
  ChunkCostInput in;
  in.tree = o.tree;
  in.history = &history;
  in.next = &next;
  in.files = &files;
  in.code_page = &cp;
  in.threshold = o.chunk_threshold;
  std::vector<ChunkCost> costs;
  if (!ChunkCosts(in, &costs, error)) return false;
  *report += ChunkCostsText(costs);
  return true;
}

}  // namespace patchset
