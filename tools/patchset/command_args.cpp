#include "command_args.h"

namespace patchset {

bool CommandArgs::Read(int argc, char** argv, int first, const std::set<std::string>& known, std::string* error) {
  for (int i = first; i < argc; i += 2) {
    const std::string name = argv[i];
    if (!known.count(name)) {
      *error = "unknown option " + name;
      return false;
    }
    if (i + 1 >= argc) {
      *error = name + " needs a value";
      return false;
    }
    values_[name].push_back(argv[i + 1]);
  }
  return true;
}

const std::vector<std::string>& CommandArgs::All(const std::string& name) const {
  static const std::vector<std::string> kNone;
  auto it = values_.find(name);
  return it == values_.end() ? kNone : it->second;
}

std::string CommandArgs::One(const std::string& name) const {
  const std::vector<std::string>& all = All(name);
  return all.empty() ? std::string() : all.back();
}

}  // namespace patchset
