// Any bytes as the delta of a manifest or chunk index, applied to the copy
// the client holds, as the launcher applies one a mirror served: it builds
// exactly the size asked for or nothing, and never reads or writes outside
// the reference and the result. The first two bytes are the size asked for
// (so the seed, whose frame builds 1200 bytes, starts 0xb0 0x04).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patch/delta/text_delta.h"

namespace {

std::string Reference() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "chunks\tdata\\file" + std::to_string(i) + ".pak\t.chunks/" +
                                       std::to_string(i * 7919) + ".index\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::string reference = Reference();
  const std::size_t wanted = data[0] | (std::size_t{data[1]} << 8);
  const std::string_view delta(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string built, why;
  if (delta::ApplyTextDelta(reference, delta, wanted, &built, &why) && built.size() != wanted) std::abort();
  return 0;
}
