// The "--name value" pairs that follow a command's name, and the one-line
// errors for them: "--tree needs the patch tree's folder".
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace patchset {

// What the option `name` takes, as its error line says it: "the patch
// tree's folder"; "a value" for a name the table lacks.
std::string NeedOf(const std::string& name);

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

  // False with "refresh needs --tree, the patch tree's folder" for the
  // first of `names` not given.
  bool Require(const std::string& command, const std::vector<std::string>& names, std::string* error) const;
  // The last value of `name` as a whole number from `low` to `high`;
  // `*out` is left alone when `name` is not given. False with
  // "--expires-days needs a number of days from 1 to 366, not \"x\"".
  // `need` says what it takes instead of NeedOf(name).
  bool Number(const std::string& name, long long low, long long high, long long* out, std::string* error,
              const std::string& need = "") const;

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

}  // namespace patchset
