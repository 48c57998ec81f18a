// The plan of a patch's files built from chunks, made from what the
// installed version's manifest says the client holds. The indexes lie in
// the temporary folder as a rerun keeps them, so no server is asked. A local
// file planned from its known index holds other bytes of the same size
// here: a plan that read it would find none of its chunks.
#include <gtest/gtest.h>


#include "chunk_test_support.h"
#include "patch/chunk_format/chunk_index.h"
#include "patch/delivery/room.h"
#include "patch/engine/chunked_files/chunked_files.h"
#include "patch/manifest/file_digest.h"

namespace {

using namespace chunk_tests;

constexpr std::size_t KiB = 1024;

class KnownPlan : public ::testing::Test {
 protected:
  // Binds `client_path` to `p`'s index in `m`; the index is kept where the plan looks first.
  void Bind(manifest::Manifest* m, const std::string& client_path, const Published& p) {
    const std::string text = chunks::FormatIndex(p.index);
    manifest::ChunkBinding b;
    b.file_path = client_path;
    b.index = manifest::DigestOf(text);
    b.index_path = chunks::IndexPath(b.index.sha256);
    m->chunks.push_back(b);
    WriteFile(dir_.path() / "temp" / "chunks" / (crypto::ToHex(b.index.sha256) + ".index"), text);
  }
  // A file of the download list, at data\<name>.
  PatchFileEntry* Download(const std::string& name) {
    auto e = std::make_unique<PatchFileEntry>();
    std::snprintf(e->folder, sizeof e->folder, "\\data\\");
    std::snprintf(e->fileName, sizeof e->fileName, "%s", name.c_str());
    std::snprintf(e->archiveName, sizeof e->archiveName, "%s.zip", name.c_str());
    entries_.push_back(std::move(e));
    downloads_.push_back(entries_.back().get());
    return entries_.back().get();
  }
  void Client(const std::string& name, const std::string& bytes) { WriteFile(dir_.path() / "install" / "data" / name, bytes); }

  const ChunkedFiles::Job* Plan() {
    ChunkedFiles::Context ctx;
    ctx.install_folder = dir_.File("install") + "\\";
    ctx.temporary_folder = dir_.File("temp") + "\\";
    ctx.room = &room_;
    ctx.leaving = leaving_;
    if (with_installed_) ctx.installed = [this] { return std::optional<manifest::Manifest>(installed_); };
    ctx.log = [this](const std::string& text) { log_ += text + "\n"; };
    EXPECT_EQ(files_.Plan(newest_, downloads_, ctx), 1);
    return files_.Find(downloads_.back());
  }
  // The bytes the job copies from local files, and whether every such copy is checked.
  static std::uint64_t Copied(const ChunkedFiles::Job& job, bool* all_checked) {
    std::uint64_t bytes = 0;
    *all_checked = true;
    for (std::size_t i = 0; i < job.plan.sources.size(); ++i) {
      if (job.plan.sources[i].kind != chunks::ChunkSource::Kind::kCopy) continue;
      bytes += job.index.chunks[i].length;
      *all_checked = *all_checked && job.plan.sources[i].check;
    }
    return bytes;
  }

  const std::string old_ = RandomBytes(400 * KiB, 80);
  const std::string other_ = RandomBytes(300 * KiB, 81);
  ScratchDir dir_;
  delivery::Room room_;
  manifest::Manifest newest_, installed_;
  bool with_installed_ = true;
  std::vector<std::string> leaving_;
  std::vector<std::unique_ptr<PatchFileEntry>> entries_;
  std::vector<PatchFileEntry*> downloads_;
  ChunkedFiles files_;
  std::string log_;
};

std::string Edited(std::string s) { return s.replace(200 * KiB, 2000, RandomBytes(2000, 82)); }
std::string Garbage(std::size_t size) { return RandomBytes(size, 83); }

// The changed file's old version and an unchanged file, both bound in the
// installed manifest: the plan takes the old version's chunks from its
// index and leaves the unchanged file alone.
TEST_F(KnownPlan, TheFileAtItsPathIsPlacedByItsKnownIndexUnread) {
  installed_.version = 1;
  Bind(&installed_, "data\\pak.dat", Publish(old_));
  Bind(&installed_, "data\\other.dat", Publish(other_));
  Bind(&newest_, "data\\pak.dat", Publish(Edited(old_)));
  Bind(&newest_, "data\\other.dat", Publish(other_));
  Client("pak.dat", Garbage(old_.size()));
  Download("pak.dat");
  const ChunkedFiles::Job* job = Plan();
  ASSERT_NE(job, nullptr) << log_;
  bool checked = false;
  EXPECT_GT(Copied(*job, &checked), old_.size() - 40 * KiB);
  EXPECT_TRUE(checked);
  EXPECT_NE(log_.find("1 local files known unread, 1 kept in reserve"), std::string::npos) << log_;
}

// What a local file holds is only trusted by its index while their sizes
// agree, and without the installed manifest nothing is: the file is read.
TEST_F(KnownPlan, AFileOfAnotherSizeOrNoInstalledManifestIsReadAsBefore) {
  struct Case {
    const char* label;
    bool installed;
    std::string local;
    bool planned;
  };
  const Case cases[] = {
      {"grown by a byte: read, and its chunks found", true, old_ + "x", true},
      {"no installed manifest: read, and its chunks found", false, old_, true},
      {"no installed manifest, other bytes: read, and mostly missing", false, Garbage(old_.size()), false},
  };
  for (const Case& c : cases) {
    newest_ = manifest::Manifest();
    installed_ = manifest::Manifest();
    installed_.version = 1;
    with_installed_ = c.installed;
    Bind(&installed_, "data\\pak.dat", Publish(old_));
    Bind(&newest_, "data\\pak.dat", Publish(Edited(old_)));
    Client("pak.dat", c.local);
    downloads_.clear();
    Download("pak.dat");
    log_.clear();
    const ChunkedFiles::Job* job = Plan();
    ASSERT_EQ(job != nullptr, c.planned) << c.label << "\n" << log_;
    if (!job) continue;
    bool checked = true;
    EXPECT_GT(Copied(*job, &checked), old_.size() - 40 * KiB) << c.label;
    EXPECT_FALSE(checked) << c.label << ": the copies were read at plan time";
  }
}

// A new file made of another's bytes: the files near it (its own path, the
// delete list's) give nothing, so the files kept in reserve are asked, still
// unread. A file the delete list removes is near: asked first.
TEST_F(KnownPlan, TheReserveAndTheDeleteListGiveTheirChunksUnread) {
  struct Case {
    const char* label;
    bool leaving;
    const char* log;
  };
  const Case cases[] = {
      {"from the reserve", false, "0 local files known unread, 1 kept in reserve"},
      {"from the delete list", true, "1 local files known unread, 0 kept in reserve"},
  };
  for (const Case& c : cases) {
    newest_ = manifest::Manifest();
    installed_ = manifest::Manifest();
    installed_.version = 1;
    Bind(&installed_, "data\\old.dat", Publish(other_));
    Bind(&newest_, "data\\moved.dat", Publish(other_));
    if (!c.leaving) Bind(&newest_, "data\\old.dat", Publish(other_));
    leaving_ = c.leaving ? std::vector<std::string>{"data\\old.dat"} : std::vector<std::string>{};
    Client("old.dat", Garbage(other_.size()));
    downloads_.clear();
    Download("moved.dat");
    log_.clear();
    const ChunkedFiles::Job* job = Plan();
    ASSERT_NE(job, nullptr) << c.label << "\n" << log_;
    bool checked = false;
    EXPECT_EQ(Copied(*job, &checked), other_.size()) << c.label;
    EXPECT_TRUE(checked) << c.label;
    EXPECT_TRUE(job->plan.ranges.empty()) << c.label;
    EXPECT_NE(log_.find(c.log), std::string::npos) << c.label << "\n" << log_;
  }
}

}  // namespace
