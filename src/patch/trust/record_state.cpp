/*
 * Turns a State into tab-separated lines and back, and loads or replaces the file that holds them.
 * The lines have no freedom of order: ParseState asks for each key where FormatState wrote it, so
 * the two must change together. Parsing fills a local State, and the caller's copy is set only
 * after the whole text has passed.
 */
#include "patch/trust/record_state.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "patch/trust/text_fields.h"
#include "platform/durable_file.h"
#include "platform/folders.h"

namespace trust {
namespace {

constexpr char kStateTag[] = "tolmark-trust-state";
constexpr std::size_t kStateLimit = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Takes one line off `rest` and demands exactly the given key and one number, so a missing,
// renamed or swapped line fails.
template <typename T>
bool Value(std::string_view* rest, const char* key, T* out) {
  std::string_view line;
  if (!NextLine(rest, &line)) return false;
  std::vector<std::string_view> f = SplitTabs(line);
  return f.size() == 2 && f[0] == key && ParseNumber(f[1], out);
}

bool Digest(std::string_view* rest, const char* key, crypto::Sha256Digest* out) {
  std::string_view line;
  if (!NextLine(rest, &line)) return false;
  std::vector<std::string_view> f = SplitTabs(line);
  return f.size() == 2 && f[0] == key && crypto::FromHex(f[1], out);
}

// Absent: true with `text` empty. Unreadable or too large: false.
bool ReadIfPresent(const std::string& path, std::string* text) {
  text->clear();
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(platform::NativePath(path).c_str(), "rb"));
  // Only ENOENT means absent. Another failure, such as denied access, must not pass for a first
  // run, which would forget the highest sequence trusted.
  if (!f) return errno == ENOENT;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f.get())) > 0) {
    text->append(block, n);
    if (text->size() > kStateLimit) return false;
  }
  // fread returns 0 at the end and on an error alike; without this test a half-read file would go
  // on to the parser.
  return !std::ferror(f.get());
}

}  // namespace

// Writes format 2 whatever was read, so a format-1 file is converted by its first save.
std::string FormatState(const State& s) {
  std::string out = std::string(kStateTag) + "\t2\n";
  out += "root\t" + std::to_string(s.root) + "\n";
  out += "keys\t" + crypto::ToHex(s.keys) + "\n";
  out += "sequence\t" + std::to_string(s.sequence) + "\n";
  out += "record\t" + crypto::ToHex(s.record) + "\n";
  out += "newest\t" + std::to_string(s.newest) + "\n";
  out += "issued\t" + std::to_string(s.issued) + "\n";
  out += "installed\t" + std::to_string(s.installed) + "\n";
  // Mirrors carry no count, so they come last and the reader takes them until the text ends.
  for (const std::string& m : s.mirrors) out += "mirror\t" + m + "\n";
  return out;
}

int ParseState(std::string_view text, State* out, std::string* why) {
  State s;
  std::string_view rest = text, line;
  bool ok = NextLine(&rest, &line);
  const bool v2 = ok && line == std::string(kStateTag) + "\t2";
  // The chain stops at the first bad line. Format 1 skips the keys and installed lines, leaving
  // those fields at their defaults.
  ok = ok && (v2 || line == std::string(kStateTag) + "\t1") && Value(&rest, "root", &s.root) &&
       (!v2 || Digest(&rest, "keys", &s.keys)) && Value(&rest, "sequence", &s.sequence) &&
       Digest(&rest, "record", &s.record) && Value(&rest, "newest", &s.newest) && Value(&rest, "issued", &s.issued) &&
       (!v2 || Value(&rest, "installed", &s.installed));
  // FormatState writes the keys line even when the keys are unknown, so a digest still at its
  // default is read back as unknown.
  s.keys_known = v2 && s.keys != crypto::Sha256Digest{};
  while (ok && NextLine(&rest, &line)) {
    std::vector<std::string_view> f = SplitTabs(line);
    ok = f.size() == 2 && f[0] == "mirror" && IsPlainBaseAddress(f[1]);
    if (ok) s.mirrors.emplace_back(f[1]);
  }
  // Text that NextLine did not take is damage too, and root versions start at 1.
  if (!ok || !rest.empty() || s.root == 0) {
    *why = "the stored trust state is damaged";
    return 0;
  }
  *out = std::move(s);
  return 1;
}

int LoadState(const std::string& install, State* out, std::string* why) {
  std::string text;
  if (!ReadIfPresent(install + kStateFile, &text)) {
    *why = "the stored trust state cannot be read";
    return 0;
  }
  if (text.empty()) {
    *out = State();
    return 1;
  }
  return ParseState(text, out, why);
}

bool SaveState(const std::string& install, const State& s) {
  std::string text = FormatState(s);
  return platform::WriteFileDurably(install + kStateFile, text.data(), text.size());
}

}  // namespace trust
