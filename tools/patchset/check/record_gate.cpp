/*
 * Runs the whole tree check with a proposed record laid over lists/latest, so the folder is judged
 * as it would stand with that record in place. Files the replaced record reaches are only
 * measured; the rest are hashed. Nothing is written to the tree: the caller gets true, or false
 * with a message.
 */
#include "record_gate.h"

#include <filesystem>
#include <set>

#include "local_source.h"
#include "tree_check.h"
#include "tree_writer.h"
#include "upload_order.h"

namespace fs = std::filesystem;

namespace patchset::check {
namespace {

// The message names the first few problems; `check --tree` prints them all.
constexpr std::size_t kProblemsNamed = 5;

}  // namespace

bool TreePassesWith(const std::string& tree, const std::string& record_text, const trust::Root& built_in,
                    std::int64_t now, std::string* error) {
  LocalSource source(tree);
  std::string replaced, ignored;
  std::set<std::string> gated;
  std::uint64_t sequence = 0;
  // A replaced record that cannot be followed leaves every file hashed.
  if (ReadPathFile(fs::u8path(tree) / "lists" / "latest", &replaced) &&
      FilesOfRecord(tree, replaced, &gated, &sequence, &ignored))
    source.MeasureOnly(std::move(gated));
  source.Overlay("lists/latest", record_text);
  TreeCheck c;
  c.built_in = built_in;
  c.now = now;
  // Findings keeps a reference to source, so the overlay and the measured set are in place before
  // the check starts.
  Findings f(source);
  CheckTree(f, c);
  const std::vector<std::string>& problems = f.problems();
  if (problems.empty()) return true;
  *error = "lists/latest not written: launchers would refuse the tree it names (" + std::to_string(problems.size()) +
           (problems.size() == 1 ? " problem" : " problems") + "):";
  // Eight problems give five lines and the closing hint; exactly five give no hint.
  for (std::size_t i = 0; i < problems.size() && i < kProblemsNamed; ++i) *error += "\n  " + problems[i];
  if (problems.size() > kProblemsNamed) *error += "\n  ... (tolmark-patchset check --tree names them all)";
  return false;
}

}  // namespace patchset::check
