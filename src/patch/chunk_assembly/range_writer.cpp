#include "patch/chunk_assembly/range_writer.h"

#include <algorithm>

#include "patch/chunk_format/chunk_codec.h"

namespace chunks {

RangeWriter::RangeWriter(const ChunkIndex& index, const std::vector<std::uint64_t>& chunk_offsets,
                         const PackRange& range, platform::PositionalFile* output, WrittenChunks* written)
    : index_(index), offsets_(chunk_offsets), range_(range), output_(output), written_(written) {}

bool RangeWriter::Take(const unsigned char* data, std::size_t size) {
  if (size > range_.length - taken_) {
    why_ = "more bytes than the range holds";
    return false;
  }
  while (size > 0) {
    std::size_t n = size;
    if (piece_ == range_.pieces.size()) {
      // The tail after the last piece (a plan never asks for one).
    } else if (stored_.empty() && taken_ < PieceStart()) {
      // A gap: bytes of chunks this build does not need.
      n = static_cast<std::size_t>(std::min<std::uint64_t>(size, PieceStart() - taken_));
    } else if (stored_.empty() && taken_ > PieceStart()) {
      why_ = "chunks overlap in their pack";  // only a broken index has them
      return false;
    } else {
      n = std::min<std::size_t>(size, Current().stored_length - stored_.size());
      stored_.append(reinterpret_cast<const char*>(data), n);
    }
    data += n, size -= n, taken_ += n;
    if (piece_ < range_.pieces.size() && stored_.size() == Current().stored_length && !stored_.empty()) {
      if (!Finish()) return false;
      ++piece_;
      stored_.clear();
    }
  }
  return true;
}

bool RangeWriter::Finish() {
  const FetchPiece& piece = range_.pieces[piece_];
  if (!DecodeChunk(Current(), stored_, &raw_)) {
    why_ = "chunk " + std::to_string(piece.chunk) + " (" + crypto::ToHex(Current().sha256) +
           ") does not match its digest";
    // The bad piece is forgotten: another mirror is asked from its start.
    taken_ -= stored_.size();
    stored_.clear();
    return false;
  }
  for (std::uint32_t target : piece.targets) {
    if (!output_->WriteAt(offsets_[target], raw_.data(), raw_.size())) {
      why_ = "cannot write the output file";
      output_failed_ = true;
      return false;
    }
    written_->Written(target);
  }
  return true;
}

}  // namespace chunks
