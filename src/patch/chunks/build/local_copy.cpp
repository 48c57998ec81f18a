/*
 * Walks the chunks in file order and, for each one planned as a copy, reads its source into a
 * reused buffer, checks the digest and writes the bytes out. SeedFiles supplies the source, which
 * may be the output file itself, and keeps opened seeds for later chunks. The first failure ends
 * the walk, with earlier copies left in the output.
 */
#include "patch/chunks/build/local_copy.h"

#include <string_view>

namespace chunks {
namespace {

// The seeds, each opened the first time a chunk is copied from it.
class SeedFiles {
 public:
  SeedFiles(const std::vector<std::string>& paths, platform::PositionalFile* output)
      : paths_(paths), files_(paths.size()), output_(output) {}

  platform::PositionalFile* Get(std::uint32_t file) {
    // kOutputFile stands for the output rather than a seed's index, so it is tested before the
    // bounds.
    if (file == kOutputFile) return output_;
    if (file >= files_.size()) return nullptr;
    platform::PositionalFile& f = files_[file];
    if (!f.IsOpen() && !f.Open(paths_[file], platform::PositionalFile::Mode::kRead)) return nullptr;
    return &f;
  }
  std::string Name(std::uint32_t file) const { return file == kOutputFile ? "the output file" : paths_[file]; }

 private:
  const std::vector<std::string>& paths_;
  // Sized once in the constructor and never resized, so a pointer from Get stays valid as long as
  // this object.
  std::vector<platform::PositionalFile> files_;
  platform::PositionalFile* output_;
};

}  // namespace

bool CopyLocalChunks(const ChunkIndex& index, const BuildPlan& plan, const std::vector<std::string>& seeds,
                     const std::vector<std::uint64_t>& chunk_offsets, platform::PositionalFile* output,
                     BuildState* state) {
  SeedFiles files(seeds, output);
  std::string buffer;
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    const ChunkSource& source = plan.sources[i];
    if (source.kind != ChunkSource::Kind::kCopy) continue;
    if (state->ShouldStop()) return false;
    const ChunkEntry& chunk = index.chunks[i];
    buffer.resize(chunk.length);
    platform::PositionalFile* from = files.Get(source.file);
    if (!from || !from->ReadAt(source.offset, buffer.data(), buffer.size())) {
      state->Fail("cannot read " + files.Name(source.file));
      return false;
    }
    // Checked before the write so that bytes that do not match never reach the output. This also
    // catches a source in the output file that an earlier copy overwrote.
    if (crypto::Sha256Of(buffer) != chunk.sha256) {
      state->Fail(files.Name(source.file) + " changed since the build was planned");
      return false;
    }
    if (!output->WriteAt(chunk_offsets[i], buffer.data(), buffer.size())) {
      state->Fail("cannot write the output file");
      return false;
    }
  }
  return true;
}

}  // namespace chunks
