#include "patch/chunk_assembly/in_order_pass.h"

#include <algorithm>
#include <string_view>

#include "platform/background_digest.h"

namespace chunks {
namespace {

// What one read takes at most: few system calls for a file of many small
// chunks, little memory.
constexpr std::uint64_t kRunBytes = 4u << 20;

// The seeds, each opened the first time a chunk is copied from it.
class SeedFiles {
 public:
  SeedFiles(const std::vector<std::string>& paths, platform::PositionalFile* output)
      : paths_(paths), files_(paths.size()), output_(output) {}

  platform::PositionalFile* Get(std::uint32_t file) {
    if (file == kOutputFile) return output_;
    if (file >= files_.size()) return nullptr;
    platform::PositionalFile& f = files_[file];
    if (!f.IsOpen() && !f.Open(paths_[file], platform::PositionalFile::Mode::kRead)) return nullptr;
    return &f;
  }
  std::string Name(std::uint32_t file) const { return file == kOutputFile ? "the output file" : paths_[file]; }

 private:
  const std::vector<std::string>& paths_;
  std::vector<platform::PositionalFile> files_;
  platform::PositionalFile* output_;
};

// Chunks [first, end) of the file, read from one place in one go.
struct Run {
  std::size_t first = 0, end = 0;
  bool copy = false;          // from a local file, written into the output
  std::uint32_t file = kOutputFile;
  std::uint64_t offset = 0;   // where the run's bytes lie in `file`
  std::uint64_t length = 0;
  bool check = false;         // copied chunks placed unread: each is digested
};

// Where chunk i's bytes are read from.
Run Start(const InOrderInputs& in, std::size_t i) {
  const ChunkSource& s = in.plan->sources[i];
  Run run{i, i + 1, s.kind == ChunkSource::Kind::kCopy, kOutputFile, (*in.chunk_offsets)[i],
          in.index->chunks[i].length};
  if (run.copy) run.file = s.file, run.offset = s.offset, run.check = s.check;
  return run;
}

// The longest run from chunk `first` whose bytes follow one another in
// one source, up to kRunBytes.
Run NextRun(const InOrderInputs& in, std::size_t first) {
  Run run = Start(in, first);
  while (run.end < in.index->chunks.size()) {
    const Run next = Start(in, run.end);
    if (next.copy != run.copy || next.check != run.check || next.file != run.file ||
        next.offset != run.offset + run.length ||
        run.length + next.length > kRunBytes)
      break;
    run.end = next.end;
    run.length += next.length;
  }
  return run;
}

bool WaitForFetched(const InOrderInputs& in, const Run& run, BuildState* state) {
  for (std::size_t i = run.first; i < run.end; ++i) {
    if (in.plan->sources[i].kind == ChunkSource::Kind::kFetch &&
        !in.written->WaitFor(static_cast<std::uint32_t>(i), state))
      return false;
  }
  return true;
}

// A copy placed from its local file's known index holds what that index
// says only while the file is as its version left it: each chunk read is
// held to its digest before it is written.
bool CopiedChunksMatch(const InOrderInputs& in, const Run& run, const unsigned char* data) {
  std::uint64_t at = 0;
  for (std::size_t i = run.first; i < run.end; ++i) {
    const ChunkEntry& c = in.index->chunks[i];
    if (crypto::Sha256Of(std::string_view(reinterpret_cast<const char*>(data + at), c.length)) != c.sha256)
      return false;
    at += c.length;
  }
  return true;
}

}  // namespace

// The built file must be on the disk before it is installed: its bytes are
// sent on their way as the pass moves through it, behind the copying, so
// that the flush before the installation finds little left to write.
constexpr std::uint64_t kWriteBackStep = 8u << 20;

int CopyAndDigest(const InOrderInputs& in, BuildState* state, crypto::Sha256Digest* digest) {
  SeedFiles files(*in.seeds, in.output);
  crypto::BackgroundSha256 sha;
  std::uint64_t sent = 0;  // every byte below was asked on its way
  for (std::size_t i = 0; i < in.index->chunks.size();) {
    if (state->ShouldStop()) return 0;
    const Run run = NextRun(in, i);
    if (!WaitForFetched(in, run, state)) {
      if (!state->ShouldStop()) state->Fail("a fetched chunk never arrived");
      return 0;
    }
    crypto::BackgroundSha256::Block block = sha.Take();
    block.resize(static_cast<std::size_t>(run.length));
    platform::PositionalFile* from = files.Get(run.file);
    if (!from || !from->ReadAt(run.offset, block.data(), block.size())) {
      state->Fail("cannot read " + files.Name(run.file));
      return 0;
    }
    if (run.check && !CopiedChunksMatch(in, run, block.data())) {
      state->Fail("a chunk of " + files.Name(run.file) + " is not the one its version's index names",
                  BuildFailure::kLocalChanged);
      return 0;
    }
    if (run.copy && !in.output->WriteAt((*in.chunk_offsets)[run.first], block.data(), block.size())) {
      state->Fail("cannot write the output file", BuildFailure::kOutput);
      return 0;
    }
    // Every chunk up to the run's end is in the file now, fetched or copied.
    const std::uint64_t done = (*in.chunk_offsets)[run.first] + run.length;
    if (done - sent >= kWriteBackStep) {
      in.output->StartWriteBack(sent, done - sent);
      sent = done;
    }
    sha.Add(std::move(block));
    i = run.end;
  }
  *digest = sha.Final();
  return 1;
}

}  // namespace chunks
