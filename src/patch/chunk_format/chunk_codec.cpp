#include "patch/chunk_format/chunk_codec.h"

#include <zstd.h>

#include <memory>

namespace chunks {
namespace {

// Measured per 16 KiB chunk on 78 MB of Windows DLLs, fonts, icons and
// bitmaps: stored size 41.1 % of raw at level 1, 39.8 % at 3, 38.0 % at 6,
// 37.9 % at 9, 36.0 % at 15, 35.7 % at 19, compressing at 244, 217, 96, 54,
// 11 and 4 MB/s; decoding ran at 450-850 MB/s whatever the level. Level 9 is
// the last step before the slow search modes: a first publication of a
// 2 GiB client takes about a minute rather than ten.
constexpr int kZstdLevel = 9;

struct CCtxFree {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// One context per thread, kept: making one costs more than a small chunk.
ZSTD_CCtx* Compressor() {
  thread_local std::unique_ptr<ZSTD_CCtx, CCtxFree> ctx(ZSTD_createCCtx());
  return ctx.get();
}
ZSTD_DCtx* Decompressor() {
  thread_local std::unique_ptr<ZSTD_DCtx, DCtxFree> ctx(ZSTD_createDCtx());
  return ctx.get();
}

bool Unzstd(std::string_view stored, std::size_t length, std::string* raw) {
  // One frame exactly, which names its own size: anything else is not what
  // the publisher wrote.
  if (ZSTD_findFrameCompressedSize(stored.data(), stored.size()) != stored.size()) return false;
  if (ZSTD_getFrameContentSize(stored.data(), stored.size()) != length) return false;
  ZSTD_DCtx* ctx = Decompressor();
  if (ctx == nullptr) return false;
  raw->resize(length);
  const std::size_t got = ZSTD_decompressDCtx(ctx, raw->data(), length, stored.data(), stored.size());
  return !ZSTD_isError(got) && got == length;
}

}  // namespace

Codec EncodeChunk(std::string_view raw, std::string* stored) {
  ZSTD_CCtx* ctx = Compressor();
  if (ctx != nullptr && !raw.empty()) {
    stored->resize(ZSTD_compressBound(raw.size()));
    const std::size_t size = ZSTD_compressCCtx(ctx, stored->data(), stored->size(), raw.data(), raw.size(), kZstdLevel);
    if (!ZSTD_isError(size) && size < raw.size()) {
      stored->resize(size);
      return Codec::kZstd;
    }
  }
  stored->assign(raw);
  return Codec::kStored;
}

bool DecodeChunk(const ChunkEntry& entry, std::string_view stored, std::string* raw) {
  if (stored.size() != entry.stored_length) return false;
  if (entry.codec == Codec::kStored) {
    if (stored.size() != entry.length) return false;
    raw->assign(stored);
  } else if (entry.codec != Codec::kZstd || !Unzstd(stored, entry.length, raw)) {
    return false;
  }
  return crypto::Sha256Of(*raw) == entry.sha256;
}

}  // namespace chunks
