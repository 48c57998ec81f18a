#include "patch/archive/zip_member_reader.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

std::uint64_t Le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The sizes of the ZIP64 extra field: the uncompressed one first, then the
// compressed one, each present only where the header's 32-bit field says
// 0xFFFFFFFF (the caller's values stand for the others).
bool Zip64Sizes(const char* extra, std::size_t size, std::uint64_t* uncompressed, std::uint64_t* compressed) {
  const auto* p = reinterpret_cast<const unsigned char*>(extra);
  for (std::size_t at = 0; at + 4 <= size;) {
    const std::uint64_t id = Le(p + at, 2), length = Le(p + at + 2, 2);
    if (at + 4 + length > size) return false;
    if (id == kZip64Extra) {
      std::uint64_t used = 0;
      for (std::uint64_t* value : {uncompressed, compressed}) {
        if (*value != kMax32) continue;
        if (used + 8 > length) return false;
        *value = Le(p + at + 4 + used, 8);
        used += 8;
      }
      return true;
    }
    at += 4 + length;
  }
  return false;
}

}  // namespace

struct ZipMemberReader::Inflater {
  z_stream stream{};
  bool started = false;
  bool ended = false;
  bool input_done = false;
  std::vector<char> input = std::vector<char>(1 << 16);
  std::uint32_t crc = 0;
  std::uint64_t out = 0;
  std::uint64_t at = 0;    // where the deflated bytes read from the source go on
  std::uint64_t left = 0;  // and how many there are still
  ~Inflater() {
    if (started) inflateEnd(&stream);
  }
};

ZipMemberReader::ZipMemberReader(void* archive, const unz_file_info64& info, const char* extra,
                                 std::size_t extra_size, RawSource source)
    : archive_(archive), crc_wanted_(static_cast<std::uint32_t>(info.crc)), size_(info.uncompressed_size) {
  std::uint64_t uncompressed = info.uncompressed_size, compressed = info.compressed_size;
  // Windows' minizip has already taken the field, and its sizes are not 0xFFFFFFFF.
  const bool deflated_big = info.compression_method == Z_DEFLATED && info.compressed_size == kMax32;
  raw_ = info.uncompressed_size == kMax32 && info.compression_method == Z_DEFLATED &&
         (info.compressed_size < kMax32 || (deflated_big && source)) &&
         Zip64Sizes(extra, extra_size, &uncompressed, &compressed);
  if (!raw_) return;
  size_ = uncompressed;
  compressed_ = compressed;
  if (deflated_big) source_ = std::move(source);
}

ZipMemberReader::~ZipMemberReader() = default;

int ZipMemberReader::Open() {
  if (!raw_) return unzOpenCurrentFile(archive_);
  int method = 0, level = 0;
  const int err = unzOpenCurrentFile2(archive_, &method, &level, 1);
  if (err != UNZ_OK) return err;
  inflater_ = std::make_unique<Inflater>();
  inflater_->at = unzGetCurrentFileZStreamPos64(archive_);
  inflater_->left = compressed_;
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
    if (s.avail_in == 0 && !in.input_done) {
      const int n = ReadInput();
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

int ZipMemberReader::ReadInput() {
  Inflater& in = *inflater_;
  if (!source_) return unzReadCurrentFile(archive_, in.input.data(), static_cast<unsigned>(in.input.size()));
  const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(in.input.size(), in.left));
  if (want == 0) return 0;
  const long n = source_(in.at, in.input.data(), want);
  if (n <= 0) return UNZ_ERRNO;  // the archive ends before its member does
  in.at += static_cast<std::uint64_t>(n);
  in.left -= static_cast<std::uint64_t>(n);
  return static_cast<int>(n);
}

int ZipMemberReader::Close() {
  const int err = unzCloseCurrentFile(archive_);
  if (!raw_) return err;
  const bool whole = inflater_ && inflater_->ended && inflater_->out == size_ && inflater_->crc == crc_wanted_;
  inflater_.reset();
  return whole ? err : UNZ_CRCERROR;
}
