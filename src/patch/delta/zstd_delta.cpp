/*
 * Makes and applies zstd deltas between files, coding the new file against the old one as a
 * prefix. MakeDelta maps the reference, streams the target through Compress and keeps the delta
 * only if it was finished within budget. ApplyDelta has Build decode into a mapped result and
 * check its digest, and removes the result on any failure. Both sides depend on WindowLogFor's
 * 31-bit limit and on the target size that the compressor writes into the frame header.
 */
#include "patch/delta/zstd_delta.h"

#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/folders.h"
#include "platform/mapped_file.h"
#include "platform/positional_file.h"

namespace delta {
namespace {

// Shared by both directions: WindowLogFor never returns more, and the decoder is told to accept up
// to this.
constexpr unsigned kMaxWindowLog = 31;
// Long-distance matching pays once the reference passes zstd's own window
// at the level used; below it only costs time.
constexpr std::uint64_t kLongMatchesFrom = 8u << 20;
constexpr std::uint64_t kHighLevelUpTo = 32u << 20;

int LevelOf(const MakeOptions& o, std::uint64_t target_size) { return o.level != 0 ? o.level : LevelFor(target_size); }

struct CCtxFree {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};
// Drops fclose's result, so it suits only the early ways out; MakeDelta releases the file and
// closes it itself to learn whether the last bytes were written.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Leaves `why` alone on success, so in a chain joined with && it names the first step that failed.
bool Ok(std::size_t code, std::string* why) {
  if (!ZSTD_isError(code)) return true;
  *why = ZSTD_getErrorName(code);
  return false;
}

// The pledged size ends up in the frame header. Without it a streamed frame would declare no size,
// and Build would refuse the delta. The prefix is referenced, not copied, so the mapping must stay
// open until Compress returns.
bool SetUpCompression(ZSTD_CCtx* c, const platform::MappedFile& reference, std::uint64_t target_size,
                      const MakeOptions& o, std::string* why) {
  const unsigned window = WindowLogFor(reference.size(), target_size);
  return Ok(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, LevelOf(o, target_size)), why) &&
         Ok(ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, static_cast<int>(window)), why) &&
         Ok(ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, reference.size() >= kLongMatchesFrom), why) &&
         Ok(ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 0), why) &&
         Ok(ZSTD_CCtx_setPledgedSrcSize(c, target_size), why) &&
         Ok(ZSTD_CCtx_refPrefix(c, reference.data(), reference.size()), why);
}

// Streams the target, read in blocks, through the compressor into `out`,
// stopping once the output passes the budget. Only the reference is mapped:
// the target's pages need not stay.
MakeResult Compress(ZSTD_CCtx* c, const platform::PositionalFile& target, std::uint64_t size, std::FILE* out,
                    std::uint64_t budget, std::string* why) {
  std::vector<unsigned char> block(1u << 20), buffer(ZSTD_CStreamOutSize());
  std::uint64_t read = 0, written = 0;
  for (;;) {
    // A target of 2,500,000 bytes is read as 1,048,576, 1,048,576 and 402,848. An empty one gives
    // n = 0 and goes straight to the end mode, which still writes a valid frame.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - read));
    if (n > 0 && !target.ReadAt(read, block.data(), n)) {
      *why = "cannot read the new file";
      return MakeResult::kFailed;
    }
    read += n;
    // The block that reaches the end is itself sent with the end mode, so a size that is an exact
    // multiple of the block needs no extra empty round.
    const ZSTD_EndDirective mode = read == size ? ZSTD_e_end : ZSTD_e_continue;
    ZSTD_inBuffer in{block.data(), n, 0};
    for (;;) {
      ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
      const std::size_t left = ZSTD_compressStream2(c, &o, &in, mode);
      if (!Ok(left, why)) return MakeResult::kFailed;
      if (o.pos > 0 && std::fwrite(buffer.data(), 1, o.pos, out) != o.pos) {
        *why = "cannot write the delta";
        return MakeResult::kFailed;
      }
      written += o.pos;
      // Checked after the write, so the file may already be past the budget; MakeDelta removes it.
      // Exactly the budget is still accepted.
      if (budget != 0 && written > budget) return MakeResult::kOverBudget;
      // While more input follows, it is enough that this block was consumed, since the compressor
      // may hold output back. At the end the loop goes on until nothing is left to flush, or the
      // frame would be cut.
      if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) break;
    }
    if (mode == ZSTD_e_end) return MakeResult::kMade;
  }
}

bool SetUpDecompression(ZSTD_DCtx* d, const platform::MappedFile& reference, std::string* why) {
  return Ok(ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, kMaxWindowLog), why) &&
         Ok(ZSTD_DCtx_refPrefix(d, reference.data(), reference.size()), why);
}

// Hashes in steps of 1 MiB: 2.5 MiB goes in as 1, 1 and 0.5. With size 0 the loop is skipped and
// the digest is that of empty input.
crypto::Sha256Digest DigestOf(const unsigned char* data, std::uint64_t size) {
  crypto::Sha256 sha;
  constexpr std::uint64_t kStep = 1u << 20;
  for (std::uint64_t at = 0; at < size; at += kStep) {
    sha.Update(data + at, static_cast<std::size_t>(size - at < kStep ? size - at : kStep));
  }
  return sha.Final();
}

// Kept apart from ApplyDelta so that the mappings, being locals here, are destroyed before the
// result file is removed.
ApplyResult Build(const ApplyInput& in, std::string* why) {
  platform::MappedFile reference, delta, result;
  if (!reference.OpenRead(in.reference_path) || !delta.OpenRead(in.delta_path)) {
    *why = "cannot read " + (reference.IsOpen() ? in.delta_path : in.reference_path);
    return ApplyResult::kBadDelta;
  }
  const unsigned long long declared = ZSTD_getFrameContentSize(delta.data(), delta.size());
  // Compared before the result is created, so a delta for another size costs no disk space. An
  // unknown or unreadable size also fails here.
  if (declared != in.result_size) {
    *why = "the delta does not make a file of " + std::to_string(in.result_size) + " bytes";
    return ApplyResult::kBadDelta;
  }
  if (!result.Create(in.result_path, in.result_size)) {
    *why = "cannot write " + in.result_path;
    return ApplyResult::kWriteFailed;
  }
  std::unique_ptr<ZSTD_DCtx, DCtxFree> d(ZSTD_createDCtx());
  if (!d || !SetUpDecompression(d.get(), reference, why)) return ApplyResult::kBadDelta;
  // One call over the whole mapped delta into the whole mapped result: the
  // decoder keeps no window of its own, it reads back from the result and
  // the reference (a streaming call would copy a window of up to 2 GiB).
  const std::size_t made = ZSTD_decompressDCtx(d.get(), result.writable(), static_cast<std::size_t>(in.result_size),
                                               delta.data(), static_cast<std::size_t>(delta.size()));
  if (!Ok(made, why)) return ApplyResult::kBadDelta;
  if (made != in.result_size) {
    *why = "the delta ends early";
    return ApplyResult::kBadDelta;
  }
  // This is what catches a wrong reference: the frame carries no checksum, so decoding against
  // other bytes of the same length can succeed and give a wrong file.
  if (DigestOf(result.data(), in.result_size) != in.result_sha256) {
    *why = "the file the delta built does not match its signed digest";
    return ApplyResult::kWrongResult;
  }
  if (!result.Close()) {
    *why = "cannot write " + in.result_path;
    return ApplyResult::kWriteFailed;
  }
  return ApplyResult::kBuilt;
}

}  // namespace

int LevelFor(std::uint64_t target_size) { return target_size <= kHighLevelUpTo ? 19 : 9; }

// The smallest power of two that spans both files, and at least 2^10. For 3,000,000 and 1,200,000
// bytes the reach is 4,200,000, just over 2^22 (4,194,304), so the answer is 23. The limit is on
// the sum: a reach of exactly 2^31 gives 31, one byte more gives 0.
unsigned WindowLogFor(std::uint64_t reference, std::uint64_t target) {
  const std::uint64_t reach = reference + target;
  if (reach > (std::uint64_t{1} << kMaxWindowLog)) return 0;
  unsigned log = 10;
  while ((std::uint64_t{1} << log) < reach) ++log;
  return log;
}

MakeResult MakeDelta(const std::string& reference_path, const std::string& target_path,
                     const std::string& delta_path, const MakeOptions& options, std::string* why) {
  platform::MappedFile reference;
  platform::PositionalFile target;
  if (!reference.OpenRead(reference_path) || !target.Open(target_path, platform::PositionalFile::Mode::kRead) ||
      target.Size() < 0) {
    *why = "cannot read " + (reference.IsOpen() ? target_path : reference_path);
    return MakeResult::kFailed;
  }
  const std::uint64_t target_size = static_cast<std::uint64_t>(target.Size());
  // Decided before the delta file is opened, so a file already at `delta_path` is left as it was.
  // `why` is not set for this result, nor for kOverBudget.
  if (WindowLogFor(reference.size(), target_size) == 0) return MakeResult::kTooLarge;
  std::unique_ptr<ZSTD_CCtx, CCtxFree> c(ZSTD_createCCtx());
  std::unique_ptr<std::FILE, FileClose> out(std::fopen(platform::NativePath(delta_path).c_str(), "wb"));
  if (!c || !out) {
    *why = "cannot write " + delta_path;
    return MakeResult::kFailed;
  }
  MakeResult r = SetUpCompression(c.get(), reference, target_size, options, why)
                     ? Compress(c.get(), target, target_size, out.get(), options.budget, why)
                     : MakeResult::kFailed;
  // Closing flushes what stdio still buffers, so a full disk may show only here. An earlier
  // failure keeps its own result and reason.
  if (std::fclose(out.release()) != 0 && r == MakeResult::kMade) {
    *why = "cannot write " + delta_path;
    r = MakeResult::kFailed;
  }
  if (r != MakeResult::kMade) std::remove(platform::NativePath(delta_path).c_str());
  return r;
}

ApplyResult ApplyDelta(const ApplyInput& in, std::string* why) {
  const ApplyResult r = Build(in, why);
  // Runs even when Build failed before creating the result, so `result_path` must not name a file
  // that is still wanted.
  if (r != ApplyResult::kBuilt) std::remove(platform::NativePath(in.result_path).c_str());
  return r;
}

bool ReferenceMatches(const std::string& path, std::uint64_t size, const crypto::Sha256Digest& sha256) {
  platform::PositionalFile file;
  // The size is compared first, so a file of the wrong length is turned down without being read.
  if (!file.Open(path, platform::PositionalFile::Mode::kRead) || file.Size() != static_cast<std::int64_t>(size))
    return false;
  crypto::Sha256 sha;
  std::vector<unsigned char> buffer(1u << 20);
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t n = static_cast<std::size_t>(size - at < buffer.size() ? size - at : buffer.size());
    if (!file.ReadAt(at, buffer.data(), n)) return false;
    sha.Update(buffer.data(), n);
    at += n;
  }
  return sha.Final() == sha256;
}

}  // namespace delta
