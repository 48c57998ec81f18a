/*
 * Makes and applies zstd deltas between two texts in memory, with the old text as the prefix the
 * new one is coded against. Both directions need the same reference bytes, and the window chosen
 * when making spans reference and target together. The frame has no checksum, so applying proves
 * the size only and the digest is left to the caller.
 */
#include "patch/delta/text_delta.h"

#include <zstd.h>

#include <memory>

#include "patch/delta/zstd_delta.h"

namespace delta {
namespace {

struct CCtxFree {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

bool Ok(std::size_t code) { return !ZSTD_isError(code); }

}  // namespace

std::string PairName(const crypto::Sha256Digest& base, const crypto::Sha256Digest& result) {
  return crypto::ToHex(base) + "-" + crypto::ToHex(result) + ".zst";
}

bool MakeTextDelta(std::string_view reference, std::string_view target, std::string* out) {
  const unsigned window = WindowLogFor(reference.size(), target.size());
  std::unique_ptr<ZSTD_CCtx, CCtxFree> c(ZSTD_createCCtx());
  if (!c || window == 0) return false;
  const bool set = Ok(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_compressionLevel, LevelFor(target.size()))) &&
                   Ok(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_windowLog, static_cast<int>(window))) &&
                   Ok(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_checksumFlag, 0)) &&
                   Ok(ZSTD_CCtx_refPrefix(c.get(), reference.data(), reference.size()));
  if (!set) return false;
  // The bound is the worst case for one call, so the output cannot run out of room; it is cut to
  // the real length afterwards.
  out->resize(ZSTD_compressBound(target.size()));
  const std::size_t made = ZSTD_compress2(c.get(), out->data(), out->size(), target.data(), target.size());
  if (!Ok(made)) return false;
  out->resize(made);
  return true;
}

bool ApplyTextDelta(std::string_view reference, std::string_view delta, std::size_t result_size, std::string* out,
                    std::string* why) {
  const unsigned long long declared = ZSTD_getFrameContentSize(delta.data(), delta.size());
  // zstd's "unknown" and "error" answers are values at the very top of the 64-bit range, so they
  // fail this comparison as well, before anything is allocated.
  if (declared != result_size) {
    *why = "the delta does not make a file of " + std::to_string(result_size) + " bytes";
    return false;
  }
  std::unique_ptr<ZSTD_DCtx, DCtxFree> d(ZSTD_createDCtx());
  if (!d || !Ok(ZSTD_DCtx_setParameter(d.get(), ZSTD_d_windowLogMax, 31)) ||
      !Ok(ZSTD_DCtx_refPrefix(d.get(), reference.data(), reference.size()))) {
    *why = "the delta's decoder could not be set up";
    return false;
  }
  out->resize(result_size);
  const std::size_t made = ZSTD_decompressDCtx(d.get(), out->data(), out->size(), delta.data(), delta.size());
  if (!Ok(made) || made != result_size) {
    *why = Ok(made) ? "the delta ends early" : ZSTD_getErrorName(made);
    out->clear();
    return false;
  }
  return true;
}

}  // namespace delta
