/*
 * Turns an option record into a small checksummed file and back. Building runs EncodeRecord, then
 * zlib, then puts a 16-byte header in front; parsing checks the header and the checksum before it
 * decompresses and calls DecodeRecord. Both directions must agree on field order, on little-endian
 * 32-bit numbers and on the code that seeds the checksum.
 */
#include "config/option_file.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace option_file {

namespace {

// Compressed records of at most 3116 bytes stay far below this.
constexpr std::uint32_t kMaxDataBytes = 64 * 1024;
constexpr std::size_t kHeaderBytes = 16;

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const unsigned char* p) {
  // The top byte is widened to unsigned first, because as an int a value of 128 or more shifted by
  // 24 would reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// Writes a 32-bit byte count and then the bytes without a NUL; a text over the limit leaves `out`
// as it was.
bool PutText(std::string& out, const std::string& text, std::size_t limit) {
  if (text.size() > limit) return false;
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  return true;
}

// A bounds-checked cursor over the record: every read past the end fails
// and keeps failing.
class RecordReader {
 public:
  RecordReader(const unsigned char* data, std::size_t length) : data_(data), length_(length) {}
  bool U32(std::uint32_t& v) {
    // pos_ never passes length_, so the subtraction cannot wrap. Comparing what is left also
    // avoids an overflow that pos_ + 4 could have.
    if (!ok_ || length_ - pos_ < 4) return ok_ = false;
    v = GetU32(data_ + pos_);
    pos_ += 4;
    return true;
  }
  bool I32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool Text(std::string& text, std::size_t limit) {
    std::uint32_t n = 0;
    // The count comes from the data, so it is held against both the limit and the remaining bytes
    // before anything is copied.
    if (!U32(n) || n > limit || length_ - pos_ < n) return ok_ = false;
    text.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  bool Flag(bool& flag) {
    std::uint32_t v = 0;
    if (!U32(v)) return false;
    flag = v != 0;
    return true;
  }

 private:
  const unsigned char* data_;
  std::size_t length_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

bool EncodeRecord(const Record& r, std::string& out) {
  out.clear();
  // Each flag takes four bytes, and its fields follow only when it is set, so later offsets vary.
  // DecodeRecord has to read in exactly this order.
  PutU32(out, r.has_server);
  if (r.has_server && !PutText(out, r.server, kMaxAddressBytes)) return false;
  PutU32(out, r.has_file_server);
  if (r.has_file_server && !PutText(out, r.file_server, kMaxAddressBytes)) return false;
  PutU32(out, r.has_texts);
  for (int i = 0; r.has_texts && i < 4; ++i) {
    if (!PutText(out, r.texts[i], kMaxTextBytes)) return false;
  }
  PutU32(out, r.has_service);
  if (r.has_service) {
    PutU32(out, static_cast<std::uint32_t>(r.group));
    PutU32(out, static_cast<std::uint32_t>(r.nation));
    PutU32(out, static_cast<std::uint32_t>(r.type));
  }
  for (std::uint32_t v : {r.client_version, r.lc_setting, r.cl_bits, r.sv_bits}) PutU32(out, v);
  // The limits on single texts do not ensure this: with every part present and every text at its
  // limit the record would take 3134 bytes, over the 3116 allowed.
  return out.size() <= kMaxRecordBytes;
}

bool DecodeRecord(const unsigned char* data, std::size_t length, Record& r) {
  // Clears values left from an earlier use. After a failure the record may hold the fields read up
  // to that point, so it should be used only when the result is true.
  r = Record{};
  if (!data || length > kMaxRecordBytes) return false;
  RecordReader in(data, length);
  if (!in.Flag(r.has_server) || (r.has_server && !in.Text(r.server, kMaxAddressBytes))) return false;
  if (!in.Flag(r.has_file_server) || (r.has_file_server && !in.Text(r.file_server, kMaxAddressBytes))) return false;
  if (!in.Flag(r.has_texts)) return false;
  for (int i = 0; r.has_texts && i < 4; ++i) {
    if (!in.Text(r.texts[i], kMaxTextBytes)) return false;
  }
  if (!in.Flag(r.has_service)) return false;
  if (r.has_service && (!in.I32(r.group) || !in.I32(r.nation) || !in.I32(r.type))) return false;
  return in.U32(r.client_version) && in.U32(r.lc_setting) && in.U32(r.cl_bits) && in.U32(r.sv_bits);
}

bool BuildFile(const Record& record, std::uint32_t code, std::string& bytes) {
  std::string plain;
  if (!EncodeRecord(record, plain)) return false;
  uLongf packed_size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(plain.data()),
                static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  bytes.clear();
  // Header words stand at offsets 0, 4, 8 and 12: signature, a zero that ParseFile does not read,
  // checksum and compressed size.
  PutU32(bytes, kSignature);
  PutU32(bytes, 0);
  PutU32(bytes, static_cast<std::uint32_t>(crc32(code, packed.data(), static_cast<uInt>(packed_size))));
  PutU32(bytes, static_cast<std::uint32_t>(packed_size));
  bytes.append(reinterpret_cast<const char*>(packed.data()), packed_size);
  return true;
}

bool ParseFile(const unsigned char* data, std::size_t length, std::uint32_t code, Record& record) {
  if (!data || length < kHeaderBytes || GetU32(data) != kSignature) return false;
  std::uint32_t checksum = GetU32(data + 8);
  std::uint32_t size = GetU32(data + 12);
  // The length was checked to be at least 16 above, so this subtraction cannot wrap. Bytes after
  // the stated size are ignored.
  if (size == 0 || size > kMaxDataBytes || size > length - kHeaderBytes) return false;
  const unsigned char* packed = data + kHeaderBytes;
  if (static_cast<std::uint32_t>(crc32(code, packed, size)) != checksum) return false;
  // The buffer is exactly as large as the largest record, so data that expands beyond it makes
  // uncompress fail.
  unsigned char plain[kMaxRecordBytes];
  uLongf plain_size = sizeof plain;
  if (uncompress(plain, &plain_size, packed, size) != Z_OK) return false;
  return DecodeRecord(plain, plain_size, record);
}

bool ReadFile(const std::string& path, std::uint32_t code, Record& record) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Room for the header and the largest accepted data, 65552 bytes in all, which bounds the read
  // however long the file is.
  std::vector<unsigned char> bytes(kHeaderBytes + kMaxDataBytes);
  std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return ParseFile(bytes.data(), n, code, record);
}

}  // namespace option_file
