// Takes the bytes of one pack range as they arrive and, as soon as a
// piece's stored bytes are all in, decodes it (which checks its digest)
// and writes it at every place of the output file that takes it. Only one
// piece is held at a time, so memory does not grow with the range. The
// bytes between pieces are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/chunk_assembly/build_plan.h"
#include "patch/chunk_assembly/written_chunks.h"
#include "platform/positional_file.h"

namespace chunks {

class RangeWriter {
 public:
  // Each chunk written is reported to `written`.
  RangeWriter(const ChunkIndex& index, const std::vector<std::uint64_t>& chunk_offsets, const PackRange& range,
              platform::PositionalFile* output, WrittenChunks* written);

  // False when a piece does not decode to its chunk or cannot be written;
  // the reason is in why(). Bytes past the range's end are refused too. A
  // piece that does not decode is dropped whole, so taken() is where
  // another mirror takes over.
  bool Take(const unsigned char* data, std::size_t size);

  // Range bytes taken so far: a fetch that broke resumes from here.
  std::uint64_t taken() const { return taken_; }
  bool complete() const { return taken_ == range_.length && piece_ == range_.pieces.size(); }
  const std::string& why() const { return why_; }
  // The refusal was the output file's (it could not be written), not the bytes'.
  bool output_failed() const { return output_failed_; }

 private:
  const ChunkEntry& Current() const { return index_.chunks[range_.pieces[piece_].chunk]; }
  std::uint64_t PieceStart() const { return Current().pack_offset - range_.offset; }
  bool Finish();

  const ChunkIndex& index_;
  const std::vector<std::uint64_t>& offsets_;
  const PackRange& range_;
  platform::PositionalFile* output_;
  WrittenChunks* written_;
  std::size_t piece_ = 0;       // the piece being filled
  std::uint64_t taken_ = 0;     // every byte, the current piece's included
  std::string stored_;          // the current piece's stored bytes so far
  std::string raw_;
  std::string why_;
  bool output_failed_ = false;
};

}  // namespace chunks
