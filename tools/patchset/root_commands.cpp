#include "root_commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "patch/trust/root.h"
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
  if (role->keys.empty() || a.threshold < 1 || a.threshold > static_cast<int>(role->keys.size())) {
    *error = std::string("the ") + name + " role needs keys and a threshold from 1 to their number";
    return false;
  }
  return true;
}

}  // namespace

int RootMake(int argc, char** argv) {
  std::string out;
  trust::Root root;
  RoleArgs roles[3];
  const char* names[3] = {"root", "release", "timestamp"};
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    bool known = a == "--out" || a == "--version";
    if (a == "--out") out = v;
    if (a == "--version") root.version = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
    for (int r = 0; r < 3; ++r) {
      if (a == std::string("--") + names[r] + "-key") roles[r].keys.push_back(v), known = true;
      if (a == std::string("--") + names[r] + "-threshold") roles[r].threshold = std::atoi(v.c_str()), known = true;
    }
    if (!known) return Fail("root-make: unknown option " + a);
  }
  if (out.empty() || root.version < 2) return Fail("root-make needs --out FILE and --version N (2 or above)");
  std::string error;
  if (!MakeRole(roles[0], names[0], &root.root, &error) || !MakeRole(roles[1], names[1], &root.release, &error) ||
      !MakeRole(roles[2], names[2], &root.timestamp, &error))
    return Fail(error);
  if (!WriteTreeFile(fs::u8path(out), trust::FormatRootBody(root), &error)) return Fail(error);
  std::printf("root %u written to %s, unsigned: sign it with root-sign\n", root.version, out.c_str());
  return 0;
}

}  // namespace patchset
