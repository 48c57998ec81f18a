// Any bytes as an option access file, as its compressed data behind a valid
// header, and as a decompressed option record.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/option_file.h"

namespace {

constexpr std::uint32_t kCode = 0x1234567;

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  option_file::Record record;
  (void)option_file::ParseFile(data, size, kCode, record);
  (void)option_file::DecodeRecord(data, size, record);
  // The same bytes as the packed data of a file whose header is right, so
  // that decompression and the record are reached.
  std::string file;
  PutU32(file, option_file::kSignature);
  PutU32(file, 0);
  PutU32(file, static_cast<std::uint32_t>(crc32(kCode, data, static_cast<uInt>(size))));
  PutU32(file, static_cast<std::uint32_t>(size));
  file.append(reinterpret_cast<const char*>(data), size);
  (void)option_file::ParseFile(reinterpret_cast<const unsigned char*>(file.data()), file.size(), kCode, record);
  return 0;
}
