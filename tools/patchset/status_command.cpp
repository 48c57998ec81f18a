#include "status_command.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "command_args.h"
#include "command_run.h"
#include "tree_history.h"
#include "tree_root.h"
#include "tree_writer.h"
#include "unfinished_publication.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

bool ReadOptions(int argc, char** argv, StatusOptions* o, std::string* error) {
  CommandArgs args;
  if (!args.Read(argc, argv, 2, {"--tree"}, error)) return false;
  o->tree = args.One("--tree");
  o->now = static_cast<std::int64_t>(std::time(nullptr));
  if (!o->tree.empty()) return true;
  *error = "status needs --tree ROOT";
  return false;
}

bool HasManifest(const fs::path& root, int version) {
  std::error_code ec;
  return fs::is_regular_file(root / "lists" / (std::to_string(version) + ".manifest"), ec);
}

// Manifests whose list never appeared: what a publication stopped before
// its list leaves.
std::vector<std::string> ManifestsWithoutList(const fs::path& root, const TreeHistory& history) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(root / "lists", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8Path(it->path().filename());
    const size_t dot = name.find(".manifest");
    if (dot == std::string::npos || dot == 0 || dot + 9 != name.size()) continue;
    const std::string number = name.substr(0, dot);
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
    if (!history.lists.count(std::stoi(number))) out.push_back("lists/" + name);
  }
  return out;
}

// Files a write was stopped in the middle of (see tree_writer.h): never
// read by a launcher, never to be uploaded.
std::vector<std::string> PartFiles(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".part")
      out.push_back(Utf8Path(it->path().lexically_relative(root)));
  }
  return out;
}

void ListWarnings(const fs::path& root, const TreeHistory& history, bool has_record, std::vector<std::string>* out) {
  std::vector<int> unsigned_lists;
  for (const auto& entry : history.lists) {
    if (!HasManifest(root, entry.first)) unsigned_lists.push_back(entry.first);
  }
  const bool any_manifest = unsigned_lists.size() < history.lists.size();
  if (!has_record && !any_manifest && !history.lists.empty()) {
    out->push_back("the tree is unsigned (no manifests, no lists/latest): launchers built with a key refuse it; "
                   "publish with --sign-key");
  } else if (!has_record && any_manifest) {
    out->push_back("the tree has manifests but no lists/latest: launchers built with a key refuse every update "
                   "until a signed publication or refresh writes it");
  }
  if (has_record || any_manifest) {
    for (int v : unsigned_lists)
      out->push_back("lists/" + std::to_string(v) + " has no manifest: launchers built with a key refuse the tree");
  }
  UnfinishedPublication unfinished;
  std::string why;
  if (!ReadUnfinished(Utf8Path(root), &unfinished, &why)) out->push_back(why);
  if (unfinished.present)
    out->push_back("an earlier run stopped before it finished publishing version " +
                   std::to_string(unfinished.version) + ": run the same publication again to complete it, and "
                   "upload nothing until then");
  for (const std::string& m : ManifestsWithoutList(root, history))
    out->push_back(m + " has no list: a publication stopped before its list; rerun it");
  for (const std::string& p : PartFiles(root))
    out->push_back(p + " is a partly written file: a publication or refresh was stopped; rerun it, and do not "
                   "upload this file");
}

std::string VersionsLine(const TreeHistory& history) {
  if (history.lists.empty()) return "versions: none published\n";
  std::string text = "newest: " + std::to_string(history.Newest()) + "\nversions:";
  for (const auto& entry : history.lists) text += " " + std::to_string(entry.first);
  return text + "\n";
}

}  // namespace

int Status(const StatusOptions& o, std::string* report, std::string* error) {
  const fs::path root = fs::u8path(o.tree);
  std::error_code ec;
  TreeHistory history;
  if (!fs::is_directory(root, ec)) {
    *error = "cannot read the tree " + o.tree + ": no such folder";
    return 0;
  }
  if (!ReadTreeHistory(o.tree, &history, error)) return 0;
  std::string lines = "tree: " + o.tree + "\n" + VersionsLine(history);
  std::vector<std::string> warnings;
  trust::Root top;
  std::string why;
  const bool roots_step = ReadTreeRoot(o.tree, o.built_in, &top, &why);
  if (roots_step) {
    lines += "root: " + std::to_string(top.version) +
             (top.version == 1 ? " (as deploy/deployment.ini builds the launchers)\n"
                               : " (" + RootPath(top.version) + ")\n");
  } else {
    warnings.push_back(why);
  }
  RecordView view;
  view.tree = &o.tree;
  view.root = roots_step ? &top : nullptr;
  for (const auto& entry : history.lists) view.listed.push_back(entry.first);
  view.now = o.now;
  ReportRecord(view, &lines, &warnings);
  ListWarnings(root, history, fs::exists(root / "lists" / "latest", ec), &warnings);
  for (const std::string& w : warnings) lines += "warning: " + w + "\n";
  if (warnings.empty()) lines += "no warnings\n";
  *report = lines;
  return 1;
}

int StatusCommand(int argc, char** argv) { return RunCommand<StatusOptions>(argc, argv, ReadOptions, Status); }

}  // namespace patchset
