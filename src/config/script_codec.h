// The two member codecs of the script containers (LZO1X and zlib) behind one
// error mapping, so the container code never sees a library's own codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace script_codec {

inline constexpr int kOk = 0;
inline constexpr int kChecksumMismatch = -9994;
inline constexpr int kCorruptData = -9995;
inline constexpr int kInvalidArgument = -9996;
inline constexpr int kNoMemory = -9997;
inline constexpr int kBufferTooSmall = -9998;
inline constexpr int kOtherError = -9999;

// The library codes, mapped.
int MapLzoResult(int lzo_result);
int MapZlibResult(int zlib_result);

// Largest compressed size a member of `size` bytes may have.
std::size_t InputBound(std::uint32_t method, std::uint64_t size);
// CRC-32 of `data` with `key` as the starting running value.
std::uint32_t Checksum(std::uint32_t method, std::uint32_t key, const unsigned char* data, std::size_t length);

// Checks the checksum, then decompresses exactly `out_length` bytes.
int Decode(std::uint32_t method, std::uint32_t key, std::uint32_t checksum, const unsigned char* in,
           std::size_t in_length, unsigned char* out, std::size_t out_length);
// Compresses for a container (LZO1X-1 or zlib at its best level).
int Encode(std::uint32_t method, const unsigned char* in, std::size_t length, std::vector<unsigned char>& out);

}  // namespace script_codec
