// Any bytes as a version index: read whole under a key, and as a body on
// its own (the reader the launcher reaches once the signatures verified).
// A body that reads must come back the same through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patch/trust/version_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  trust::VersionIndex out;
  std::string why;
  (void)trust::ReadVerifiedIndex(text, trust::KeyList(1), 1, &out, &why);
  // What the writer makes of a body that reads must read back the same
  // (the reader takes upper-case digests, the writer writes lower case).
  trust::VersionIndex read;
  if (trust::ParseIndexBody(text, &read, &why)) {
    const std::string written = trust::FormatIndexBody(read);
    trust::VersionIndex again;
    if (!trust::ParseIndexBody(written, &again, &why) || again.manifests != read.manifests ||
        trust::FormatIndexBody(again) != written)
      std::abort();
  }
  return 0;
}
