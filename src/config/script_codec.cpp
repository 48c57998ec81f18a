/*
 * Compresses and decompresses blocks of data with LZO or zlib, chosen by method number, and maps
 * both libraries' results to one set of codes. Decode checks the checksum of the compressed bytes
 * first and then demands exactly the expected output length. Encode does not compute a checksum;
 * Checksum does that separately, over the compressed bytes and with the same method and key that
 * Decode will get.
 */
#include "config/script_codec.h"

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <memory>
#include <new>

#include "config/container_format.h"

namespace script_codec {

namespace {

// The static runs lzo_init once, even with several threads, and keeps its result for later calls.
bool LzoReady() {
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

// `produced` goes in as the capacity and comes back as the bytes written. Too much output is an
// overrun and maps to kBufferTooSmall, while too little counts as corrupt data.
int DecodeLzo(const unsigned char* in, std::size_t in_length, unsigned char* out, std::size_t out_length) {
  if (!LzoReady()) return kOtherError;
  lzo_uint produced = out_length;
  int r = lzo1x_decompress_safe(in, in_length, out, &produced, nullptr);
  if (r != LZO_E_OK) return MapLzoResult(r);
  return produced == out_length ? kOk : kCorruptData;
}

int DecodeZlib(const unsigned char* in, std::size_t in_length, unsigned char* out, std::size_t out_length) {
  uLongf produced = static_cast<uLongf>(out_length);
  int r = uncompress(out, &produced, in, static_cast<uLong>(in_length));
  if (r != Z_OK) return MapZlibResult(r);
  return produced == out_length ? kOk : kCorruptData;
}

}  // namespace

int MapLzoResult(int r) {
  switch (r) {
    case LZO_E_OK: return kOk;
    case LZO_E_INPUT_OVERRUN:
    case LZO_E_LOOKBEHIND_OVERRUN:
    case LZO_E_INPUT_NOT_CONSUMED:
    case LZO_E_EOF_NOT_FOUND:
    case LZO_E_ERROR: return kCorruptData;
    case LZO_E_INVALID_ARGUMENT: return kInvalidArgument;
    case LZO_E_OUT_OF_MEMORY: return kNoMemory;
    case LZO_E_OUTPUT_OVERRUN: return kBufferTooSmall;
    default: return kOtherError;
  }
}

int MapZlibResult(int r) {
  switch (r) {
    case Z_OK: return kOk;
    case Z_DATA_ERROR: return kCorruptData;
    case Z_STREAM_ERROR: return kInvalidArgument;
    case Z_MEM_ERROR: return kNoMemory;
    case Z_BUF_ERROR: return kBufferTooSmall;
    default: return kOtherError;
  }
}

// Largest compressed size allowed for `size` plain bytes. For 4096 bytes LZO gets 4096 + 256 + 67
// = 4419, and zlib 4096 + 1 + 0 + 11 = 4108.
std::size_t InputBound(std::uint32_t method, std::uint64_t size) {
  if (method == container::kMethodLzo) return size + size / 16 + 67;
  return size + size / 4096 + size / 16384 + 11;
}

// The key is the CRC's starting value, so the same bytes under another key give another checksum.
std::uint32_t Checksum(std::uint32_t method, std::uint32_t key, const unsigned char* data, std::size_t length) {
  if (method == container::kMethodLzo) return lzo_crc32(key, data, length);
  return static_cast<std::uint32_t>(crc32(key, data, static_cast<uInt>(length)));
}

int Decode(std::uint32_t method, std::uint32_t key, std::uint32_t checksum, const unsigned char* in,
           std::size_t in_length, unsigned char* out, std::size_t out_length) {
  if (!in || !out || (method != container::kMethodLzo && method != container::kMethodZlib)) {
    return kInvalidArgument;
  }
  // Checked before decompression, so a wrong key or damaged data is reported as a mismatch and not
  // as a decoder error.
  if (Checksum(method, key, in, in_length) != checksum) return kChecksumMismatch;
  return method == container::kMethodLzo ? DecodeLzo(in, in_length, out, out_length)
                                         : DecodeZlib(in, in_length, out, out_length);
}

int Encode(std::uint32_t method, const unsigned char* in, std::size_t length, std::vector<unsigned char>& out) {
  // Gives the compressors a valid pointer when empty input comes as null; the length must then be
  // 0.
  static const unsigned char kEmpty = 0;
  if (!in) in = &kEmpty;
  if (method == container::kMethodLzo) {
    if (!LzoReady()) return kOtherError;
    // The nothrow form lets a failed allocation come back as kNoMemory instead of an exception.
    std::unique_ptr<unsigned char[]> work(new (std::nothrow) unsigned char[LZO1X_1_MEM_COMPRESS]);
    if (!work) return kNoMemory;
    // lzo1x_1_compress does not check the output capacity, so the buffer must hold the worst case
    // beforehand; it is cut to the real size afterwards.
    out.resize(InputBound(method, length));
    lzo_uint produced = out.size();
    int r = lzo1x_1_compress(in, length, out.data(), &produced, work.get());
    if (r != LZO_E_OK) return MapLzoResult(r);
    out.resize(produced);
    return kOk;
  }
  if (method != container::kMethodZlib) return kInvalidArgument;
  uLongf produced = compressBound(static_cast<uLong>(length));
  out.resize(produced);
  int r = compress2(out.data(), &produced, in, static_cast<uLong>(length), Z_BEST_COMPRESSION);
  if (r != Z_OK) return MapZlibResult(r);
  out.resize(produced);
  // The reader sizes its input buffer by its own bound; never write past it.
  return produced <= InputBound(method, length) ? kOk : kBufferTooSmall;
}

}  // namespace script_codec
