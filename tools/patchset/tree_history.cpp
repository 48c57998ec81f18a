#include "tree_history.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Steps past the newline, so a final newline adds no extra line, while an empty line inside
    // the text is kept: "a\n\nb" gives "a", "" and "b".
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == '\t') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != '\t') ++i;
    // A run of tabs counts as one separator, so empty fields vanish and later columns move left.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

bool ParseVersionNumber(const std::string& text, int* out) {
  if (text.empty() || text.size() > 10 || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > kHighestVersion) return false;
  *out = static_cast<int>(v);
  return true;
}

std::vector<ListedRow> ParseListRows(const std::string& text) {
  std::vector<ListedRow> rows;
  bool header = false;
  for (std::string line : SplitLines(text)) {
    if (line.empty() || line[0] == ';') continue;
    if (!header) {
      header = line[0] == '#';
      continue;
    }
    line = line.substr(0, line.find_first_of(";#"));
    std::vector<std::string> f = Fields(line);
    if (f.size() != 8) continue;
    ListedRow r;
    r.archive = f[1];
    r.file = f[2];
    r.folder = f[3];
    r.digest = static_cast<std::int32_t>(std::strtol(f[4].c_str(), nullptr, 10));
    r.kind = static_cast<std::int32_t>(std::strtol(f[7].c_str(), nullptr, 10));
    rows.push_back(r);
  }
  return rows;
}

std::vector<std::string> ParseDeleteLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(text)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool ReadTreeHistory(const std::string& tree, TreeHistory* history, std::string* error) {
  *history = TreeHistory();
  fs::path root = fs::u8path(tree);
  std::error_code ec;
  for (fs::directory_iterator it(root / "lists", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = Utf8Path(it->path().filename());
    int version = 0;
    if (!it->is_regular_file() || !ParseVersionNumber(name, &version)) continue;
    std::string text;
    if (!ReadPathFile(it->path(), &text)) {
      *error = "cannot read " + Utf8Path(it->path());
      return false;
    }
    history->lists[version] = ParseListRows(text);
  }
  std::string text;
  if (ReadPathFile(root / "notice" / "delete.txt", &text)) history->delete_lines = ParseDeleteLines(text);
  ReadPathFile(root / "notice" / "readme.txt", &history->readme);
  return true;
}

}  // namespace patchset
