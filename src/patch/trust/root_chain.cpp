/*
 * Builds the chain of roots from the built-in one, taking each further root through Step, which
 * checks it against the current top. The usual order is LoadStoredChain, WalkStoredChain,
 * FollowRoots, then SaveChain. Step extends the parsed roots and the stored text together, so the
 * text matches the roots after the first.
 */
#include "patch/trust/root_chain.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/durable_file.h"
#include "platform/folders.h"

namespace trust {
namespace {

constexpr std::string_view kRootStart = "tolmark-root\t1\n";
// A stored root far above what the server's chain could fill in is
// refused rather than fetched for.
constexpr std::uint32_t kMaxMissingRoots = 256;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The stored texts, each beginning where a root begins a line.
std::vector<std::string_view> SplitChain(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    // The search includes the newline before the marker, and that newline stays with the earlier
    // text. The pieces therefore join back to the exact stored bytes, which the signatures cover.
    std::size_t next = text.find(std::string("\n") + std::string(kRootStart), start);
    std::size_t end = next == std::string_view::npos ? text.size() : next + 1;
    out.push_back(text.substr(start, end - start));
    start = end;
  }
  return out;
}

// The version a text claims, read without any check: where the walk must
// arrive. 0 when it names none.
std::uint32_t ClaimedVersion(std::string_view text) {
  Root r;
  std::string_view body;
  std::vector<KeySignature> signatures;
  std::string why;
  return ParseRoot(text, &r, &body, &signatures, &why) ? r.version : 0;
}

// Leaves the chain untouched when the root is refused.
bool Step(RootChain* chain, std::string_view text, std::string* why) {
  Root next;
  if (!StepRoot(chain->Top(), text, &next, why)) return false;
  chain->roots.push_back(std::move(next));
  chain->text.append(text.data(), text.size());
  return true;
}

bool FillGap(RootChain* chain, std::uint32_t below, const RootFetch& fetch, std::string* why) {
  // With the top at 1 and `below` at 4 this fetches 2 and 3, leaving 4 to the stored text. Here an
  // HTTP error is a failure, because the stored root cannot be reached without the missing one.
  while (chain->Top().version + 1 < below) {
    std::string fetched;
    if (fetch(chain->Top().version + 1, &fetched, why) != FetchResult::kOk) return false;
    if (!Step(chain, fetched, why)) return false;
  }
  return true;
}

}  // namespace

const Root* RootChain::Find(std::uint32_t version) const {
  for (const Root& r : roots)
    if (r.version == version) return &r;
  return nullptr;
}

int WalkStoredChain(const Root& built_in, std::string_view stored, const RootFetch& fetch, RootChain* out,
                    std::string* why) {
  RootChain chain;
  chain.roots.push_back(built_in);
  for (std::string_view text : SplitChain(stored)) {
    std::uint32_t claimed = ClaimedVersion(text);
    std::string reason;
    // The first comparison must come first: the versions are unsigned, so a lower claim would wrap
    // in the subtraction. It also refuses repeats and the 0 of an unreadable text.
    bool gap_ok = claimed > chain.Top().version && claimed - chain.Top().version <= kMaxMissingRoots &&
                  FillGap(&chain, claimed, fetch, &reason);
    if (!gap_ok || !Step(&chain, text, &reason)) {
      *why = "the stored root of trust is not reached by the signed chain from the built-in root" +
             (reason.empty() ? std::string() : " (" + reason + ")");
      return 0;
    }
  }
  *out = std::move(chain);
  return 1;
}

int FollowRoots(const RootFetch& fetch, RootChain* chain, bool* grew, std::string* why) {
  *grew = false;
  // Reaching the step limit is a success, though newer roots may remain.
  for (int step = 0; step < kMaxRootSteps; ++step) {
    std::string fetched;
    FetchResult got = fetch(chain->Top().version + 1, &fetched, why);
    if (got == FetchResult::kHttpError) return 1;  // no newer root
    if (got != FetchResult::kOk) return 0;
    // Tested before the step, so that the roots added here keep the text within what
    // LoadStoredChain will read back.
    if (chain->text.size() + fetched.size() > kChainLimit) {
      *why = "the chain of roots grew past " + std::to_string(kChainLimit) + " bytes";
      return 0;
    }
    // Roots added before a failure stay in the chain, and `grew` stays true, although the result
    // is 0.
    if (!Step(chain, fetched, why)) return 0;
    *grew = true;
  }
  return 1;
}

int LoadStoredChain(const std::string& install, std::string* text, std::string* why) {
  text->clear();
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(platform::NativePath(install + kRootFile).c_str(), "rb"));
  if (!f) {
    // No file gives an empty text, which WalkStoredChain turns into the built-in root alone.
    if (errno == ENOENT) return 1;
    *why = "the stored root of trust cannot be read";
    return 0;
  }
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f.get())) > 0) {
    text->append(block, n);
    if (text->size() > kChainLimit) {
      *why = "the stored root of trust is larger than " + std::to_string(kChainLimit) + " bytes";
      return 0;
    }
  }
  // A file that exists but is empty is refused, as its text would otherwise look like a first run.
  if (std::ferror(f.get()) || text->empty()) {
    *why = "the stored root of trust cannot be read";
    return 0;
  }
  return 1;
}

// The built-in root is not part of the text, so a chain holding nothing else would write an empty
// file, which LoadStoredChain refuses. Save after the chain has grown.
bool SaveChain(const std::string& install, const RootChain& chain) {
  return platform::WriteFileDurably(install + kRootFile, chain.text.data(), chain.text.size());
}

}  // namespace trust
