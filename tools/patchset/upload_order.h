// "tolmark-patchset upload-order": the files of a tree in an order in which
// uploading them one after another never shows a launcher a file that
// refers to one not uploaded yet. Immutable files go first, each after
// what it refers to (archives and packs, then chunk indexes, lists, the
// notice copies, manifests, version indexes, roots); then the two notices
// that change with each version; lists/latest, which makes the rest count,
// last.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "patch/trust/root.h"

namespace patchset {

// How a file may be cached and when it goes up: for good (a root too, but
// it goes up just before the record, since launchers take a new root as
// soon as they see it), or briefly (it changes in place).
enum class UploadKind { kImmutable, kRoot, kMutable, kRecord };

struct UploadFile {
  std::string path;  // relative to the tree, "/" separated
  UploadKind kind = UploadKind::kImmutable;
};

// Every file of `tree` in upload order, but partly written ones ("*.part",
// left by a stopped run), which go to `skipped`.
bool PlanUpload(const std::string& tree, std::vector<UploadFile>* files, std::vector<std::string>* skipped,
                std::string* error);

// The files a launcher could reach through the record `record_text` when it
// was the tree's: everything its version index names, down to archives,
// chunk indexes and packs, the roots up to its root, the version indexes
// older than its own, the notices while they are as its newest manifest
// describes them, and the record itself while the tree still holds it.
bool FilesOfRecord(const std::string& tree, const std::string& record_text, std::set<std::string>* out,
                   std::uint64_t* sequence, std::string* error);

const char* KindName(UploadKind kind);

struct UploadOrderOptions {
  std::string tree;
  bool kinds = false;                          // --kind: a kind column before each path
  std::optional<std::uint64_t> since_sequence;  // --since-sequence N
  std::string since_record;                    // --since-record FILE
  trust::Root built_in;
};

int UploadOrder(const UploadOrderOptions& o, std::string* report, std::string* error);
int UploadOrderCommand(int argc, char** argv);

}  // namespace patchset
