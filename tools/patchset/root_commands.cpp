/*
 * Builds a new root of trust from command-line options and writes its body, unsigned, to the --out
 * file. RootMake reads the options in one pass, stopping at the first problem, then has MakeRole
 * turn each role's key arguments into public keys. Nothing is written until all three roles are
 * valid. Bad options end in a usage error, later failures in Fail with status 1.
 */
#include "root_commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "command_args.h"
#include "patch/trust/root.h"
#include "usage_error.h"
#include "signing.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

int Fail(const std::string& text) {
  std::fprintf(stderr, "tolmark-patchset: %s\n", text.c_str());
  return 1;
}

// A key given as 64 hexadecimal digits, or as a secret key file whose
// public half is meant.
bool ReadKey(const std::string& arg, crypto::PublicKey* out, std::string* error) {
  // Hexadecimal is tried first, so a key file whose own name is 64 hexadecimal digits would be
  // taken as the key itself; giving it with a directory avoids that.
  if (crypto::FromHex(arg, out)) return true;
  crypto::SecretSeed seed{};
  if (!signing::ReadSecretKey(arg, &seed, error)) return false;
  *out = crypto::PublicKeyOf(seed);
  return true;
}

struct RoleArgs {
  std::vector<std::string> keys;
  int threshold = 1;
};

bool MakeRole(const RoleArgs& a, const char* name, trust::Role* role, std::string* error) {
  role->threshold = a.threshold;
  for (const std::string& k : a.keys) {
    crypto::PublicKey key{};
    if (!ReadKey(k, &key, error)) return false;
    role->keys.push_back(key);
  }
  // More signatures than there are keys could never be gathered, so two keys with a threshold of 3
  // are refused, as is a role without keys.
  if (role->keys.empty() || a.threshold < 1 || a.threshold > static_cast<int>(role->keys.size())) {
    *error = std::string("the ") + name + " role needs keys and a threshold from 1 to their number";
    return false;
  }
  return true;
}

}  // namespace

int RootMake(int argc, char** argv) {
  trust::Root root;
  RoleArgs roles[3];
  const char* names[3] = {"root", "release", "timestamp"};
  CommandArgs args;
  std::string why;
  std::set<std::string> known = {"--out", "--version"};
  // Each role name yields two options, for example --release-key and --release-threshold, so these
  // names and the lookups in the loop below must be formed alike.
  for (const char* n : names) known.insert({std::string("--") + n + "-key", std::string("--") + n + "-threshold"});
  long long version = 0;
  const char kRootVersion[] = "the root's version, 2 or above";
  bool read = args.Read(argc, argv, 2, known, &why) && args.Require("root-make", {"--out"}, &why);
  if (read && !args.Has("--version")) {
    why = std::string("root-make needs --version, ") + kRootVersion;
    read = false;
  }
  // The upper bound is the largest 32-bit unsigned number, which keeps the later cast to
  // `root.version` exact. Version 1 is excluded because it is the root built into launchers.
  read = read && args.Number("--version", 2, 4294967295LL, &version, &why, kRootVersion);
  for (int r = 0; read && r < 3; ++r) {
    long long threshold = 1;
    // The 1000 is only a first limit on the number; MakeRole compares the threshold with the keys
    // really given.
    read = args.Number(std::string("--") + names[r] + "-threshold", 1, 1000, &threshold, &why);
    roles[r].keys = args.All(std::string("--") + names[r] + "-key");
    roles[r].threshold = static_cast<int>(threshold);
  }
  if (!read) return toolargs::UsageError("tolmark-patchset", why, 2);
  const std::string out = args.One("--out");
  root.version = static_cast<std::uint32_t>(version);
  std::string error;
  if (!MakeRole(roles[0], names[0], &root.root, &error) || !MakeRole(roles[1], names[1], &root.release, &error) ||
      !MakeRole(roles[2], names[2], &root.timestamp, &error))
    return Fail(error);
  if (!WriteTreeFile(fs::u8path(out), trust::FormatRootBody(root), &error)) return Fail(error);
  std::printf("root %u written to %s, unsigned: sign it with root-sign\n", root.version, out.c_str());
  return 0;
}

}  // namespace patchset
