// Any bytes as a signed manifest. The signature line is looked for in the
// whole text; the body is read as the launcher reads it once the signature
// has verified (verifying is the library's own work, left out here so that
// every input reaches the reader). A body that reads must come back the
// same from the publisher's writer: the two sides agree on every field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patch/manifest/manifest.h"

namespace {

bool SameRows(const manifest::Manifest& a, const manifest::Manifest& b) {
  if (a.rows.size() != b.rows.size()) return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    const manifest::Row& x = a.rows[i];
    const manifest::Row& y = b.rows[i];
    if (x.archive_path != y.archive_path || !(x.archive == y.archive) || x.installs != y.installs) return false;
    if (x.installs && (x.file_path != y.file_path || !(x.file == y.file))) return false;
  }
  return true;
}

bool Same(const manifest::Manifest& a, const manifest::Manifest& b) {
  return a.version == b.version && a.list == b.list && a.delete_list == b.delete_list && a.readme == b.readme &&
         SameRows(a, b) && a.chunks == b.chunks && a.deltas == b.deltas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  std::string_view body;
  crypto::Signature signature{};
  if (manifest::SplitSigned(text, &body, &signature, &why) && body.size() > text.size()) std::abort();
  // The input as a body by itself, signed or not.
  manifest::Manifest read;
  if (!manifest::ParseBody(text, &read, &why)) return 0;
  const std::string written = manifest::FormatBody(read);
  manifest::Manifest again;
  if (!manifest::ParseBody(written, &again, &why) || !Same(read, again)) std::abort();
  return 0;
}
