#include "tree_root.h"

#include <filesystem>

#include "deployment.h"
#include "patch/trust/built_in_root.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

bool DeploymentRoot(trust::Root* out, std::string* error) {
  if (trust::BuiltInRoot(deployment::kSigningPublicKey, out)) return true;
  *error = "deploy/deployment.ini holds a malformed key in [signing] or [trust]";
  return false;
}

bool ReadTreeRoot(const std::string& tree, const trust::Root& built_in, trust::Root* newest, std::string* error) {
  std::vector<trust::Root> chain;
  if (!ReadTreeRoots(tree, built_in, &chain, error)) return false;
  *newest = std::move(chain.back());
  return true;
}

bool ReadTreeRoots(const std::string& tree, const trust::Root& built_in, std::vector<trust::Root>* chain,
                   std::string* error) {
  std::vector<trust::Root> out{built_in};
  for (;;) {
    const trust::Root& top = out.back();
    const std::string rel = RootPath(top.version + 1);
    std::string text, why;
    if (!ReadPathFile(fs::u8path(tree) / rel, &text)) break;
    trust::Root next;
    if (!trust::StepRoot(top, text, &next, &why)) {
      *error = rel + " does not follow root " + std::to_string(top.version) + " (" + why +
               "); launchers refuse the tree while it lies there";
      return false;
    }
    out.push_back(std::move(next));
  }
  *chain = std::move(out);
  return true;
}

std::string RootPath(std::uint32_t version) { return "lists/root/" + std::to_string(version); }

std::string NewestRootLabel(const trust::Root& root) {
  return "root " + std::to_string(root.version) + ", the tree's newest root";
}

}  // namespace patchset
