// Any bytes as a version index: read whole under a key, and as a body on
// its own (the reader the launcher reaches once the signatures verified).
// A body that reads must come back the same from the writer.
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
  trust::VersionIndex read;
  if (trust::ParseIndexBody(text, &read, &why)) {
    if (trust::FormatIndexBody(read) != text) std::abort();
  }
  return 0;
}
