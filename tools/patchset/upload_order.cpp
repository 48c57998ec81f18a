#include "upload_order.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "tree_writer.h"
#include "unfinished_publication.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// The position of a kind of file in the upload: each refers only to kinds
// before it.
enum Rank {
  kOther,         // anything the launcher never reads: refers to nothing
  kArchive,       // files/...
  kPack,          // files/.chunks/<sha256>.pack
  kChunkIndex,    // files/.chunks/<sha256>.index: names its packs
  kList,          // lists/N: names archives
  kNoticeCopy,    // notice/delete.N.txt, notice/readme.N.txt
  kManifest,      // lists/N.manifest: names the list, copies, archives, chunk indexes
  kVersionIndex,  // lists/index/<sha256>: names manifests
  kRoot,          // lists/root/N: each signed by the one before
  kNotice,        // notice/delete.txt, notice/readme.txt: change with every version
  kRecord,        // lists/latest: names the roots, the index, every version
};

bool Digits(const std::string& s) {
  return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The number in a name like "delete.104.txt" or "104.manifest", -1 if none.
long long NumberIn(const std::string& s, const std::string& prefix, const std::string& suffix) {
  if (!StartsWith(s, prefix) || !EndsWith(s, suffix) || s.size() <= prefix.size() + suffix.size()) return -1;
  const std::string n = s.substr(prefix.size(), s.size() - prefix.size() - suffix.size());
  return Digits(n) ? std::stoll(n) : -1;
}

// The rank and, where versions order a kind, the version.
std::pair<Rank, long long> Classify(const std::string& p) {
  if (p == "lists/latest") return {kRecord, 0};
  if (p == "notice/delete.txt" || p == "notice/readme.txt") return {kNotice, 0};
  if (StartsWith(p, "files/.chunks/")) {
    if (EndsWith(p, ".pack")) return {kPack, 0};
    if (EndsWith(p, ".index")) return {kChunkIndex, 0};
    return {kOther, 0};
  }
  if (StartsWith(p, "files/")) return {kArchive, 0};
  if (StartsWith(p, "lists/index/")) return {kVersionIndex, 0};
  if (long long n = NumberIn(p, "lists/root/", ""); n >= 0) return {kRoot, n};
  if (long long n = NumberIn(p, "lists/", ""); n >= 0) return {kList, n};
  if (long long n = NumberIn(p, "lists/", ".manifest"); n >= 0) return {kManifest, n};
  if (long long n = NumberIn(p, "notice/delete.", ".txt"); n >= 0) return {kNoticeCopy, n};
  if (long long n = NumberIn(p, "notice/readme.", ".txt"); n >= 0) return {kNoticeCopy, n};
  return {kOther, 0};
}

UploadKind KindOf(Rank rank) {
  if (rank == kRecord) return UploadKind::kRecord;
  if (rank == kRoot) return UploadKind::kRoot;
  return rank == kNotice ? UploadKind::kMutable : UploadKind::kImmutable;
}

}  // namespace

const char* KindName(UploadKind kind) {
  switch (kind) {
    case UploadKind::kImmutable: return "immutable";
    case UploadKind::kRoot: return "root";
    case UploadKind::kMutable: return "mutable";
    case UploadKind::kRecord: return "record";
  }
  return "";
}

bool PlanUpload(const std::string& tree, std::vector<UploadFile>* files, std::vector<std::string>* skipped,
                std::string* error) {
  const fs::path root = fs::u8path(tree);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    *error = "cannot read the tree " + tree + ": no such folder";
    return false;
  }
  // A stopped publication has changed what launchers read but not yet
  // signed the record over it: uploading now would serve half of it.
  UnfinishedPublication unfinished;
  if (!ReadUnfinished(tree, &unfinished, error)) return false;
  if (unfinished.present) {
    *error = UnfinishedRefusal(unfinished);
    return false;
  }
  std::vector<std::tuple<Rank, long long, std::string>> order;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string rel = Utf8Path(it->path().lexically_relative(root));
    if (StartsWith(rel, std::string(kUnfinishedFolder) + "/")) continue;
    if (EndsWith(rel, ".part")) {
      skipped->push_back(rel);
      continue;
    }
    const auto [rank, number] = Classify(rel);
    order.emplace_back(rank, number, rel);
  }
  if (ec) {
    *error = "cannot read the tree " + tree + ": " + ec.message();
    return false;
  }
  std::sort(order.begin(), order.end());
  files->clear();
  for (const auto& [rank, number, rel] : order) files->push_back({rel, KindOf(rank)});
  return true;
}

}  // namespace patchset
