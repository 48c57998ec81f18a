#include "tree_manifest.h"

#include <filesystem>

#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

bool ReadTreeManifest(const std::string& tree, int version, manifest::Manifest* out, bool* present,
                      std::string* error) {
  const fs::path path = fs::u8path(tree) / "lists" / (std::to_string(version) + ".manifest");
  std::string text, why;
  *present = ReadPathFile(path, &text);
  if (!*present) return true;
  std::string_view body;
  crypto::Signature signature{};
  if (manifest::SplitSigned(text, &body, &signature, &why) && manifest::ParseBody(body, out, &why)) return true;
  *error = Utf8Path(path) + " cannot be read (" + why + ")";
  return false;
}

}  // namespace patchset
