/*
 * Reads one archive member through Open, Read until it returns 0, then Close, in one of two ways
 * chosen by the constructor. Ordinarily the calls go straight to minizip. A deflated member whose
 * size had to be taken from the ZIP64 extra field is opened raw instead: minizip delivers the
 * compressed bytes, zlib inflates them, and the running CRC and byte count are compared with the
 * expected values in Close.
 */
#include "patch/zip_member_reader.h"

#include <zlib.h>

#include <vector>

namespace {

constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

// Little-endian value of up to 8 bytes, built from the last byte down: 34 12 gives 0x1234.
std::uint64_t Le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The uncompressed size of the ZIP64 extra field: the first of its values,
// present because the header's 32-bit field says 0xFFFFFFFF.
bool Zip64Size(const char* extra, std::size_t size, std::uint64_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(extra);
  // Each entry is a two-byte id, a two-byte length and its data, so an entry of length 5 at offset
  // 0 is followed by the next at 9.
  for (std::size_t at = 0; at + 4 <= size;) {
    const std::uint64_t id = Le(p + at, 2), length = Le(p + at + 2, 2);
    if (at + 4 + length > size) return false;
    if (id == kZip64Extra && length >= 8) {
      *out = Le(p + at + 4, 8);
      return true;
    }
    at += 4 + length;
  }
  return false;
}

}  // namespace

struct ZipMemberReader::Inflater {
  z_stream stream{};
  // Set only after inflateInit2 succeeds, since the destructor may call inflateEnd only on an
  // initialised stream.
  bool started = false;
  bool ended = false;
  // Minizip has no more compressed bytes; ended, in contrast, means that inflate saw the end of
  // the deflate stream.
  bool input_done = false;
  std::vector<char> input = std::vector<char>(1 << 16);
  std::uint32_t crc = 0;
  std::uint64_t out = 0;
  ~Inflater() {
    if (started) inflateEnd(&stream);
  }
};

ZipMemberReader::ZipMemberReader(void* archive, const unz_file_info64& info, const char* extra,
                                 std::size_t extra_size)
    : archive_(archive), crc_wanted_(static_cast<std::uint32_t>(info.crc)), size_(info.uncompressed_size) {
  std::uint64_t zip64 = 0;
  // Windows' minizip has already taken the field, and its size is not 0xFFFFFFFF.
  raw_ = info.uncompressed_size == kMax32 && info.compressed_size < kMax32 && info.compression_method == Z_DEFLATED &&
         Zip64Size(extra, extra_size, &zip64);
  if (raw_) size_ = zip64;
}

ZipMemberReader::~ZipMemberReader() = default;

int ZipMemberReader::Open() {
  if (!raw_) return unzOpenCurrentFile(archive_);
  int method = 0, level = 0;
  const int err = unzOpenCurrentFile2(archive_, &method, &level, 1);
  if (err != UNZ_OK) return err;
  inflater_ = std::make_unique<Inflater>();
  // Negative window bits select bare deflate data without a zlib header, which is how ZIP stores
  // it.
  if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) return UNZ_INTERNALERROR;
  inflater_->started = true;
  return UNZ_OK;
}

int ZipMemberReader::Read(char* buffer, int size) {
  return raw_ ? ReadRaw(buffer, size) : unzReadCurrentFile(archive_, buffer, static_cast<unsigned>(size));
}

int ZipMemberReader::ReadRaw(char* buffer, int size) {
  Inflater& in = *inflater_;
  z_stream& s = in.stream;
  s.next_out = reinterpret_cast<Bytef*>(buffer);
  s.avail_out = static_cast<uInt>(size);
  while (s.avail_out > 0 && !in.ended) {
    // Refilled only when empty, because next_in points into this buffer; input left over when the
    // output fills up serves the next Read.
    if (s.avail_in == 0 && !in.input_done) {
      const int n = unzReadCurrentFile(archive_, in.input.data(), static_cast<unsigned>(in.input.size()));
      if (n < 0) return n;
      in.input_done = n == 0;
      s.next_in = reinterpret_cast<Bytef*>(in.input.data());
      s.avail_in = static_cast<uInt>(n);
    }
    // Output may still be held once the input is used up: inflate is
    // asked again, and only no progress without input is an error.
    const int err = inflate(&s, Z_SYNC_FLUSH);
    if (err == Z_STREAM_END) in.ended = true;
    else if (err == Z_BUF_ERROR && in.input_done) return Z_DATA_ERROR;  // the deflated bytes end early
    else if (err != Z_OK && err != Z_BUF_ERROR) return Z_DATA_ERROR;
  }
  const int n = size - static_cast<int>(s.avail_out);
  in.crc = static_cast<std::uint32_t>(crc32(in.crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(n)));
  in.out += static_cast<std::uint64_t>(n);
  return n;
}

int ZipMemberReader::Close() {
  const int err = unzCloseCurrentFile(archive_);
  if (!raw_) return err;
  // The end mark, size and CRC must all agree. If the output exactly filled the last buffer, ended
  // may still be false, and the further Read that returns 0 sets it.
  const bool whole = inflater_ && inflater_->ended && inflater_->out == size_ && inflater_->crc == crc_wanted_;
  inflater_.reset();
  return whole ? err : UNZ_CRCERROR;
}
