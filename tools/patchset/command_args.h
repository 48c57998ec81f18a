// The "--name value" pairs that follow a command's name.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace patchset {

class CommandArgs {
 public:
  // Reads argv[first..]; false with `error` for a name outside `known` or
  // a name without its value.
  bool Read(int argc, char** argv, int first, const std::set<std::string>& known, std::string* error);

  // Every value given for `name`, in order.
  const std::vector<std::string>& All(const std::string& name) const;
  // The last value given for `name`, "" when none.
  std::string One(const std::string& name) const;
  bool Has(const std::string& name) const { return values_.count(name) != 0; }

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

}  // namespace patchset
