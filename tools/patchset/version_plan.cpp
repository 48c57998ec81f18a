/*
 * Works out which rows and delete lines a new version needs. CollectShipped first gathers every
 * path known from the lists, the delete list and the previous client, and CheckCurrentNames uses
 * that to refuse names that clash. The rows for current files, the removal rows and the delete
 * list are then planned separately into one VersionPlan. Paths are compared by their `fold`, while
 * the rows and delete lines written out keep their own spelling.
 */
#include "version_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace patchset {

namespace {

const char kVersionFileFold[] = "online/vsn.dat";

// "a/b/c.dat" -> {"a", "a/b"}.
std::vector<std::string> FolderPrefixes(const std::string& fold) {
  std::vector<std::string> out;
  for (size_t i = fold.find('/'); i != std::string::npos; i = fold.find('/', i + 1)) out.push_back(fold.substr(0, i));
  return out;
}

bool IsFolderLine(const std::string& line) { return !line.empty() && line.back() == '\\'; }

// Everything the tree and the previous client tell about shipped paths.
struct Shipped {
  // May hold duplicates and several spellings of one file; PlanDeleteList drops exact duplicates
  // but keeps each spelling.
  std::vector<std::string> install_paths;  // exact bytes, files and folder lines
  std::set<std::string> file_folds;
  std::set<std::string> folder_folds;
};

Shipped CollectShipped(const PlanInput& in) {
  Shipped s;
  auto add_file = [&](const std::string& bytes) {
    ClientPath p = ClientPathFromInstallPath(bytes, *in.code_page);
    s.install_paths.push_back(bytes);
    s.file_folds.insert(p.fold);
    for (const std::string& f : FolderPrefixes(p.fold)) s.folder_folds.insert(f);
  };
  for (const auto& [version, rows] : in.history->lists) {
    for (const ListedRow& r : rows) add_file(r.InstallPath());
  }
  for (const std::string& line : in.history->delete_lines) {
    if (!IsFolderLine(line)) {
      add_file(line);
      continue;
    }
    s.install_paths.push_back(line);
    std::string fold = ClientPathFromInstallPath(line, *in.code_page).fold;
    // Drops the separator at the end, so that the folder is stored in the same form as
    // FolderPrefixes gives: "a/b", not "a/b/".
    fold.pop_back();
    s.folder_folds.insert(fold);
    for (const std::string& f : FolderPrefixes(fold)) s.folder_folds.insert(f);
  }
  if (in.previous) {
    for (const ClientFile& f : *in.previous) add_file(f.path.InstallPath());
  }
  return s;
}

bool CheckCurrentNames(const PlanInput& in, const Shipped& shipped, std::string* error) {
  std::map<std::string, const ClientFile*> by_fold;
  std::set<std::string> folders;
  for (const ClientFile& f : *in.current) {
    auto [it, fresh] = by_fold.emplace(f.path.fold, &f);
    if (!fresh) {
      *error = "\"" + it->second->path.utf8 + "\" and \"" + f.path.utf8 +
               "\" differ only in letter case: they are one file on Windows";
      return false;
    }
    for (const std::string& p : FolderPrefixes(f.path.fold)) folders.insert(p);
  }
  // A second pass, because a folder may only become known from a file later in the list: "data"
  // followed by "Data/x.txt" clashes, and the first pass has not seen the folder when it reaches
  // "data".
  for (const ClientFile& f : *in.current) {
    if (folders.count(f.path.fold)) {
      *error = "\"" + f.path.utf8 + "\" is a file and, in another spelling, a folder: they are one name on Windows";
      return false;
    }
    if (shipped.folder_folds.count(f.path.fold)) {
      *error = "\"" + f.path.utf8 +
               "\" was a folder in an earlier version: the launcher cannot turn a folder into a file "
               "(publish the file under another name)";
      return false;
    }
  }
  return true;
}

// What became of a file since the previous client; nothing when unchanged.
struct ChangeFinder {
  // Both references must outlive the finder, and `before` points into the previous client's
  // vector, which must not change meanwhile.
  const PlanInput& in;
  const Shipped& shipped;
  std::map<std::string, const ClientFile*> before;
  std::set<std::string> deleted;

  ChangeFinder(const PlanInput& input, const Shipped& s) : in(input), shipped(s) {
    if (in.previous) {
      for (const ClientFile& f : *in.previous) before[f.path.fold] = &f;
    }
    for (const std::string& line : in.history->delete_lines)
      deleted.insert(ClientPathFromInstallPath(line, *in.code_page).fold);
  }

  std::optional<Change> Of(const ClientFile& f) const {
    // Without a previous client there is nothing to compare with, so every file gets a row: re-add
    // if the delete list names it, otherwise publish.
    if (!in.previous) return deleted.count(f.path.fold) ? Change::kReadd : Change::kPublish;
    auto it = before.find(f.path.fold);
    // Absent from the previous client but shipped at some earlier time means re-add; a path never
    // seen before is an add.
    if (it == before.end()) return shipped.file_folds.count(f.path.fold) ? Change::kReadd : Change::kAdd;
    // A new spelling alone, such as other letter case, counts as a change even when the content is
    // the same.
    if (it->second->path.utf8 != f.path.utf8 || !f.SameContent(*it->second)) return Change::kChange;
    return std::nullopt;
  }
};

void PlanCurrentRows(const PlanInput& in, const Shipped& shipped, VersionPlan* plan) {
  ChangeFinder changes(in, shipped);
  std::optional<PlannedRow> version_file;
  for (const ClientFile& f : *in.current) {
    PlannedRow row;
    row.path = f.path;
    row.file = &f;
    std::optional<Change> change = changes.Of(f);
    // An unchanged version file has an empty `change`, which compares unequal to kPublish and so
    // becomes kChange; an add or re-add of it is also recorded as kChange.
    if (f.path.fold == kVersionFileFold) {
      // In every list (a patch without it fails), and listed last.
      row.change = change == Change::kPublish ? Change::kPublish : Change::kChange;
      version_file = row;
    } else if (change) {
      row.change = *change;
      plan->rows.push_back(row);
    }
  }
  if (version_file) plan->rows.push_back(*version_file);
}

// A listed-only row for every spelling whose newest published row would
// still install a file this version no longer ships.
void PlanRemovalRows(const PlanInput& in, VersionPlan* plan) {
  std::set<std::string> current;
  for (const ClientFile& f : *in.current) current.insert(f.path.fold);
  std::map<std::string, const ListedRow*> newest;  // engine key -> newest row
  for (const auto& [version, rows] : in.history->lists) {
    // The map runs through versions in ascending order, so a later row replaces an earlier one
    // with the same key. The pointers refer to rows inside the history, which stays unmodified
    // during planning.
    for (const ListedRow& r : rows) newest[in.code_page->EngineKey(r.folder + r.file)] = &r;
  }
  std::vector<PlannedRow> removals;
  for (const auto& [key, row] : newest) {
    // Already withdrawn: if list 100 installs a file and list 101 has it as kind 3, the newest row
    // is the one from 101 and no further removal row is needed.
    if (row->ListedOnly()) continue;
    ClientPath p = ClientPathFromInstallPath(row->InstallPath(), *in.code_page);
    // The exact bytes of the old row are put back, so that the new row matches the key of the row
    // it supersedes.
    p.folder = row->folder;
    p.file = row->file;
    if (current.count(p.fold)) continue;
    PlannedRow r;
    r.change = Change::kRemove;
    r.path = p;
    removals.push_back(r);
  }
  // Placed in front, which leaves the version file as the last row.
  plan->rows.insert(plan->rows.begin(), removals.begin(), removals.end());
}

void PlanDeleteList(const PlanInput& in, const Shipped& shipped, VersionPlan* plan) {
  std::set<std::string> current;
  std::vector<std::string> current_folds;
  for (const ClientFile& f : *in.current) {
    current.insert(f.path.fold);
    current_folds.push_back(f.path.fold);
  }
  std::set<std::string> lines;
  for (const std::string& line : shipped.install_paths) {
    // A folder line's fold keeps its final separator here, so the prefix test below matches "a/b/"
    // against "a/b/c.dat" but not against "a/bc.dat".
    std::string fold = ClientPathFromInstallPath(line, *in.code_page).fold;
    if (IsFolderLine(line)) {
      // A folder line deletes every file in it: only for folders this version leaves empty.
      bool used = std::any_of(current_folds.begin(), current_folds.end(),
                              [&](const std::string& f) { return f.compare(0, fold.size(), fold) == 0; });
      if (!used) lines.insert(line);
    } else if (!current.count(fold)) {
      lines.insert(line);
    }
  }
  // The set has already sorted the lines and merged equal ones.
  plan->delete_lines.assign(lines.begin(), lines.end());
}

}  // namespace

const char* ChangeName(Change change) {
  switch (change) {
    case Change::kAdd: return "add";
    case Change::kChange: return "change";
    case Change::kReadd: return "re-add";
    case Change::kRemove: return "remove";
    case Change::kPublish: return "publish";
  }
  return "?";
}

bool PlanVersion(const PlanInput& in, VersionPlan* plan, std::string* error) {
  *plan = VersionPlan();
  Shipped shipped = CollectShipped(in);
  // Checked before any planning, so a refused version leaves the plan empty.
  if (!CheckCurrentNames(in, shipped, error)) return false;
  PlanCurrentRows(in, shipped, plan);
  PlanRemovalRows(in, plan);
  PlanDeleteList(in, shipped, plan);
  if (in.previous) {
    std::set<std::string> current;
    for (const ClientFile& f : *in.current) current.insert(f.path.fold);
    for (const ClientFile& f : *in.previous) {
      // Only for the report; the rows and delete lines do not depend on it.
      if (!current.count(f.path.fold)) plan->removed_utf8.push_back(f.path.utf8);
    }
  }
  return true;
}

}  // namespace patchset
