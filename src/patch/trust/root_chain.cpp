/*
 * Finds the root a run starts from and moves it forward one version at a time through the caller's
 * fetch function. LoadStoredRoot gives the starting root, FollowRoots advances it and returns the
 * text of the last root taken, and SaveRoot writes such a text for a later run to load.
 */
#include "patch/trust/root_chain.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/durable_file.h"
#include "platform/folders.h"

namespace trust {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int FollowRoots(const RootFetch& fetch, Root* current, std::string* text, std::string* why) {
  text->clear();
  // Reaching the limit is a success: from version 1, one run gets to version 33 at most.
  for (int step = 0; step < kMaxRootSteps; ++step) {
    std::string fetched;
    FetchResult got = fetch(current->version + 1, &fetched, why);
    if (got == FetchResult::kHttpError) return 1;  // no newer root
    if (got != FetchResult::kOk) return 0;
    Root next;
    // A refusal keeps the steps already taken: if version 2 counts and version 3 does not, the
    // result is 0 with `current` and `text` at version 2.
    if (!StepRoot(*current, fetched, &next, why)) return 0;
    *current = std::move(next);
    *text = std::move(fetched);
  }
  return 1;
}

int LoadStoredRoot(const std::string& install, const Root& built_in, Root* out, std::string* why) {
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(platform::NativePath(install + kRootFile).c_str(), "rb"));
  if (!f) {
    if (errno != ENOENT) {
      *why = "the stored root cannot be read";
      return 0;
    }
    *out = built_in;
    return 1;
  }
  std::string text;
  // Reading stops once the text is past kRootLimit, and ParseRoot then refuses it for its size.
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f.get())) > 0 && text.size() <= kRootLimit) text.append(block, n);
  std::string_view body;
  std::vector<KeySignature> signatures;
  // ParseRoot fills `out` before the versions are compared, so after a 0 it may hold the refused
  // root and must not be used.
  if (!ParseRoot(text, out, &body, &signatures, why) || out->version <= built_in.version) {
    *why = "the stored root is damaged";
    return 0;
  }
  return 1;
}

bool SaveRoot(const std::string& install, const std::string& text) {
  return platform::WriteFileDurably(install + kRootFile, text.data(), text.size());
}

}  // namespace trust
