#include "unfinished_publication.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "old_record.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

const char kUnfinishedFolder[] = ".publishing";

namespace {

fs::path NotePath(const std::string& tree) { return fs::u8path(tree) / kUnfinishedFolder; }

bool ParseVersion(std::string text, int* out) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::atoi(text.c_str());
  return *out > 0;
}

}  // namespace

int ReadUnfinished(const std::string& tree, UnfinishedPublication* out, std::string* error) {
  *out = UnfinishedPublication();
  const fs::path note = NotePath(tree);
  std::string version;
  // The version file is written last and removed first: without it the
  // folder is a note still being written or already cleared.
  if (!ReadPathFile(note / "version", &version)) return 1;
  if (!ParseVersion(version, &out->version) || !ReadPathFile(note / "delete.txt", &out->delete_text) ||
      !ReadPathFile(note / "readme.txt", &out->readme)) {
    *error = Utf8Path(note) + " cannot be read: it is the note of a publication an earlier run did not finish";
    return 0;
  }
  out->present = true;
  return 1;
}

bool TakeUpUnfinished(const UnfinishedPublication& u, int version, TreeHistory* history, std::string* error) {
  if (!u.present) return true;
  if (u.version != version) {
    *error = "an earlier run stopped before it finished publishing version " + std::to_string(u.version) +
             " (it left " + kUnfinishedFolder + "/ in the tree): publish version " + std::to_string(u.version) +
             " again to complete it first";
    return false;
  }
  history->lists.erase(u.version);
  history->delete_lines = ParseDeleteLines(u.delete_text);
  history->readme = u.readme;
  return true;
}

bool ClearIfPublished(const std::string& tree, UnfinishedPublication* u, std::string* error) {
  OldRecord old;
  std::string ignored;
  if (!u->present || !ReadOldRecord(tree, &old, &ignored) || !old.present || old.newest != u->version) return true;
  if (!ClearUnfinished(tree, error)) return false;
  *u = UnfinishedPublication();
  return true;
}

bool NoteUnfinished(const std::string& tree, int version, std::string* error) {
  UnfinishedPublication u;
  if (!ReadUnfinished(tree, &u, error)) return false;
  if (u.present) return true;
  const fs::path root = fs::u8path(tree);
  const fs::path note = NotePath(tree);
  std::string delete_text, readme;
  ReadPathFile(root / "notice" / "delete.txt", &delete_text);
  ReadPathFile(root / "notice" / "readme.txt", &readme);
  return WriteTreeFile(note / "delete.txt", delete_text, error) && WriteTreeFile(note / "readme.txt", readme, error) &&
         WriteTreeFile(note / "version", std::to_string(version) + "\n", error);
}

bool ClearUnfinished(const std::string& tree, std::string* error) {
  const fs::path note = NotePath(tree);
  std::error_code ec;
  fs::remove(note / "version", ec);
  if (!ec) fs::remove_all(note, ec);
  if (!ec) return true;
  *error = "cannot remove " + Utf8Path(note) + " (" + ec.message() + "); the version is published";
  return false;
}

std::string UnfinishedRefusal(const UnfinishedPublication& u) {
  return "an earlier run stopped before it finished publishing version " + std::to_string(u.version) + " (it left " +
         kUnfinishedFolder + "/ in the tree): publish version " + std::to_string(u.version) +
         " again to complete it first";
}

}  // namespace patchset
