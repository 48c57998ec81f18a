#include "command_args.h"

#include <cerrno>
#include <cstdlib>

namespace patchset {

std::string NeedOf(const std::string& name) {
  static const std::map<std::string, std::string> kNeeds = {
      {"--tree", "the patch tree's folder"},
      {"--files", "the folder of the client to publish"},
      {"--previous", "the folder of the client of the tree's newest version"},
      {"--notes", "a file of patch notes"},
      {"--codepage", "a code page: 1252, 949, 1250 to 1258, 874, 932, 936 or 950"},
      {"--version", "a version number from 1 to 2147483647"},
      {"--sign-key", "a secret key file made by keygen"},
      {"--release-key", "a secret key file made by keygen"},
      {"--timestamp-key", "a secret key file made by keygen"},
      {"--root-key", "a key: 64 hex digits or a secret key file"},
      {"--root-threshold", "a number of keys from 1 to the role's"},
      {"--release-threshold", "a number of keys from 1 to the role's"},
      {"--timestamp-threshold", "a number of keys from 1 to the role's"},
      {"--chunk-threshold", "a byte count, 0 for no chunks"},
      {"--delta-threshold", "a byte count"},
      {"--delta-versions", "a number of versions from 0 to 16"},
      {"--expires-days", "a number of days from 1 to 366"},
      {"--mirror", "a base address, http:// or https://"},
      {"--root", "a root file signed by root-sign"},
      {"--file", "a root file made by root-make"},
      {"--out", "a file to write"},
      {"--secret", "a file to write the secret key to"},
  };
  auto it = kNeeds.find(name);
  return it == kNeeds.end() ? "a value" : it->second;
}

bool CommandArgs::Read(int argc, char** argv, int first, const std::set<std::string>& known, std::string* error) {
  for (int i = first; i < argc; i += 2) {
    const std::string name = argv[i];
    if (!known.count(name)) {
      *error = name.rfind("--", 0) == 0 ? "unknown option " + name : "\"" + name + "\" is not an option";
      return false;
    }
    if (i + 1 >= argc) {
      *error = name + " needs " + NeedOf(name);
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

bool CommandArgs::Require(const std::string& command, const std::vector<std::string>& names,
                          std::string* error) const {
  for (const std::string& name : names) {
    if (Has(name) && !One(name).empty()) continue;
    *error = command + " needs " + name + ", " + NeedOf(name);
    return false;
  }
  return true;
}

bool CommandArgs::Number(const std::string& name, long long low, long long high, long long* out,
                         std::string* error, const std::string& need) const {
  if (!Has(name)) return true;
  const std::string text = One(name);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (!text.empty() && text[0] != '+' && text[0] != ' ' && *end == '\0' && errno == 0 && v >= low && v <= high) {
    *out = v;
    return true;
  }
  *error = name + " needs " + (need.empty() ? NeedOf(name) : need) + ", not \"" + text + "\"";
  return false;
}

}  // namespace patchset
