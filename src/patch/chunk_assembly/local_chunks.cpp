#include "patch/chunk_assembly/local_chunks.h"

#include <algorithm>
#include <string_view>
#include <thread>

#include "platform/positional_file.h"

namespace chunks {
namespace {

// What a local file is read by: large enough that reads cost little,
// small beside a client's files.
constexpr std::size_t kScanBlock = 4u << 20;

bool Stopped(const StopCheck& stop) { return stop && stop(); }

crypto::Sha256Digest DigestOf(const unsigned char* data, std::size_t size) {
  return crypto::Sha256Of(std::string_view(reinterpret_cast<const char*>(data), size));
}

// A sliding window over a file read front to back: at least `keep` bytes
// in view while the file has them.
class FileWindow {
 public:
  FileWindow(const platform::PositionalFile& file, std::size_t keep, std::vector<unsigned char>& buffer)
      : file_(file), keep_(keep), buffer_(buffer) {
    const std::size_t size = std::max(kScanBlock, 2 * keep);
    if (buffer_.size() < size) buffer_.resize(size);
  }

  // False on a read error.
  bool Fill() {
    if (eof_ || end_ - begin_ >= keep_) return true;
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    std::size_t want = buffer_.size() - end_;
    std::int64_t got = file_.ReadSomeAt(read_pos_, buffer_.data() + end_, want);
    if (got < 0) return false;
    end_ += static_cast<std::size_t>(got);
    read_pos_ += static_cast<std::uint64_t>(got);
    eof_ = static_cast<std::size_t>(got) < want;
    return true;
  }
  bool NeedsFill() const { return !eof_ && end_ - begin_ < keep_; }
  bool at_end() const { return eof_; }
  const unsigned char* data() const { return buffer_.data() + begin_; }
  std::size_t size() const { return end_ - begin_; }
  std::uint64_t position() const { return read_pos_ - size(); }
  void Consume(std::size_t n) { begin_ += n; }

 private:
  const platform::PositionalFile& file_;
  std::size_t keep_;
  std::vector<unsigned char>& buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::uint64_t read_pos_ = 0;
  bool eof_ = false;
};

// One chunk of a window: where it starts in the window, and its length.
struct Cut {
  std::size_t start = 0, length = 0;
};

// Cuts every chunk of the window whose end is certain: the bytes in view
// must reach a maximal chunk past its start, unless the file ends there.
// Keeps the cuts of a length `locator` wants; returns the bytes all cuts take.
std::size_t CutWindow(const Chunker& chunker, const FileWindow& window, const ChunkLocator& locator,
                      std::vector<Cut>* cuts) {
  cuts->clear();
  const std::size_t keep = chunker.params().max_size;
  std::size_t at = 0;
  while (at < window.size() && (window.at_end() || window.size() - at >= keep)) {
    const std::size_t cut = chunker.NextCut(window.data() + at, window.size() - at);
    if (locator.WantsLength(cut)) cuts->push_back({at, cut});
    at += cut;
  }
  return at;
}

// The cuts' digests, the second half taken on another thread: digesting
// costs more than cutting, and a player's machine has a core to spare
// while the launcher patches.
void DigestCuts(const unsigned char* data, const std::vector<Cut>& cuts, std::vector<crypto::Sha256Digest>* out) {
  out->resize(cuts.size());
  auto digest = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) (*out)[i] = DigestOf(data + cuts[i].start, cuts[i].length);
  };
  const std::size_t half = cuts.size() / 2;
  if (half < 8) return digest(0, cuts.size());
  std::thread other(digest, half, cuts.size());
  digest(0, half);
  other.join();
}

}  // namespace

void ChunkLocator::Found(const crypto::Sha256Digest& digest, LocalChunk where) {
  if (wanted_.count(digest)) found_.emplace(digest, where);  // a place already recorded stays
}

const LocalChunk* ChunkLocator::Find(const crypto::Sha256Digest& digest) const {
  auto it = found_.find(digest);
  return it == found_.end() ? nullptr : &it->second;
}

std::vector<std::uint64_t> ChunkOffsets(const ChunkIndex& index) {
  std::vector<std::uint64_t> offsets(index.chunks.size());
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    offsets[i] = at;
    at += index.chunks[i].length;
  }
  return offsets;
}

void RecordKnown(const ChunkIndex& known, std::uint32_t file, ChunkLocator* locator) {
  std::uint64_t at = 0;
  for (const ChunkEntry& c : known.chunks) {
    if (locator->Seeks(c.sha256)) locator->Found(c.sha256, {file, at, true});
    at += c.length;
  }
}

ScanResult FindInPlace(const ChunkIndex& index, const std::string& path, const StopCheck& stop,
                       std::vector<bool>* in_place) {
  in_place->assign(index.chunks.size(), false);
  platform::PositionalFile file;
  if (!file.Open(path, platform::PositionalFile::Mode::kRead)) return ScanResult::kUnreadable;
  const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0));
  std::vector<unsigned char> buffer(index.params.max_size);
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    const ChunkEntry& c = index.chunks[i];
    if (at + c.length > size) break;  // chunks lie in file order: none further fits either
    if (Stopped(stop)) return ScanResult::kStopped;
    if (c.length > buffer.size()) buffer.resize(c.length);
    if (!file.ReadAt(at, buffer.data(), c.length)) return ScanResult::kUnreadable;
    (*in_place)[i] = DigestOf(buffer.data(), c.length) == c.sha256;
    at += c.length;
  }
  return ScanResult::kDone;
}

ScanResult ScanLocalFile(const Chunker& chunker, const std::string& path, std::uint32_t file_number,
                         const StopCheck& stop, const ChunkLocator& sought, const FoundSink& sink,
                         std::vector<unsigned char>& buffer) {
  platform::PositionalFile file;
  if (!file.Open(path, platform::PositionalFile::Mode::kRead)) return ScanResult::kUnreadable;
  FileWindow window(file, chunker.params().max_size, buffer);
  std::vector<Cut> cuts;
  std::vector<crypto::Sha256Digest> digests;
  for (;;) {
    if (window.NeedsFill()) {
      if (Stopped(stop)) return ScanResult::kStopped;
      if (!window.Fill()) return ScanResult::kUnreadable;
      continue;
    }
    if (window.size() == 0) return ScanResult::kDone;
    const std::size_t taken = CutWindow(chunker, window, sought, &cuts);
    DigestCuts(window.data(), cuts, &digests);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      if (sought.Seeks(digests[i])) sink(digests[i], {file_number, window.position() + cuts[i].start});
    }
    window.Consume(taken);
  }
}

}  // namespace chunks
