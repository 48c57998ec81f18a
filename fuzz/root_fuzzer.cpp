// Any bytes as a root of trust: read whole, and as a root's body on its own
// (the reader the launcher reaches once the signatures have verified;
// verifying and counting signers is the library's work and has its own
// table test). A body that reads must come back the same from the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patch/trust/root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  trust::Root out;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  std::string why;
  if (trust::ParseRoot(text, &out, &body, &signatures, &why) && body.size() > text.size()) std::abort();
  trust::Root read;
  if (trust::ParseRootBody(text, &read)) {
    trust::Root again;
    if (!trust::ParseRootBody(trust::FormatRootBody(read), &again) || again.version != read.version ||
        !(again.root == read.root) || !(again.release == read.release) || !(again.timestamp == read.timestamp))
      std::abort();
  }
  return 0;
}
