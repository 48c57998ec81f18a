// The launcher's download step over the real engine and nginx, with one,
// two and four transfers: each kind of failure shows the same boxes in the
// same order, and rows of one version that name one file are all installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <thread>
#include <sstream>

#include "app/flow/patch/engine_port.h"
#include "app/flow/patch/patch_sequence.h"
#include "app/flow/patch/patch_worker.h"
#include "app/flow/run/run_context.h"
#include "flow_fakes.h"
#include "patch/version_server_client/patch_information.h"
#include "patch_set_builder.h"
#include "test_support.h"
#include "zip_writer.h"

namespace {

using namespace testing_patch;

constexpr int kFiles = 8;

std::string FileName(int i) { return "Data/f" + std::to_string(i) + ".dat"; }

class ParallelFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "nginx not running (CTest fixture)";
    for (int v : {1, 2}) {
      WriteFile(scratch_.path() / ("c" + std::to_string(v)) / "Online/vsn.dat", patchset::VersionFileContent(v));
      for (int i = 0; i < kFiles; ++i)
        WriteFile(scratch_.path() / ("c" + std::to_string(v)) / FileName(i), RandomBytes(20000 + i, v * 100 + i));
    }
    Publish("par");
  }
  // Version 2 published from the client folders c1 and c2 into a new site.
  void Publish(const std::string& prefix) {
    site_ = prefix + std::to_string(std::random_device()());
    PatchSetOptions o;
    o.version = 2;
    o.tree = Tree().string();
    o.files = (scratch_.path() / "c2").string();
    o.previous = (scratch_.path() / "c1").string();
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(Tree(), ec);
  }
  fs::path Tree() const { return ServedRoot() / site_; }
  fs::path Install() const { return scratch_.path() / ("install" + std::to_string(run_)); }
  // Bytes of every file under the temporary folder: what the transfers and
  // the extraction have written so far.
  std::uintmax_t TemporaryBytes() const {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Install() / "Temporary ZeruVoroz", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
  }

  // A client at version 1 patched by the launcher's steps with `slots`
  // transfers; the boxes it showed.
  using Prepare = std::function<void(flow::LauncherContext&, flowtest::FakeView&)>;
  std::vector<std::string> Patch(int slots, const std::string& file_base = "", const Prepare& prepare = {}) {
    ++run_;
    fs::remove_all(Install());
    for (auto& e : fs::recursive_directory_iterator(scratch_.path() / "c1"))
      if (e.is_regular_file()) WriteFile(Install() / fs::relative(e.path(), scratch_.path() / "c1"), ReadFile(e.path()));
    std::string base = nginx_.Url("/" + site_);
    PatchInformation& record = PatchInformationRecord();
    record = PatchInformation{};
    std::snprintf(record.notice_base, sizeof record.notice_base, "%s/notice", base.c_str());
    std::snprintf(record.file_list_base, sizeof record.file_list_base, "%s/lists", base.c_str());
    std::snprintf(record.file_base, sizeof record.file_base, "%s",
                  (file_base.empty() ? base + "/files" : file_base).c_str());
    record.version_count = 2;
    record.versions[0] = 1;
    record.versions[1] = 2;

    flowtest::EventLog log;
    flowtest::FakeView view(log);
    flowtest::FakeSystem system(log);
    flowtest::FakeConfig config(log);
    flow::EnginePort port;
    port.SetPublicKey("");
    flow::LauncherContext ctx(view, system, config, port);
    ctx.install_folder = Install().string() + "/";
    ctx.temporary_folder = ctx.install_folder + "Temporary ZeruVoroz/";
    ctx.current_local_version = 1;
    ctx.transfer_slots = slots;
    port.Bind(ctx);
    if (prepare) prepare(ctx, view);
    fs::path start = fs::current_path();
    patched_ = port.SetContext() && flow::DeleteListStep(ctx) && flow::NotesStep(ctx) &&
               flow::PatchSequence(ctx).Run() == 1;
    fs::current_path(start);
    std::vector<std::string> texts;
    for (const flowtest::Box& b : view.Boxes()) texts.push_back(b.text);
    return texts;
  }
  // Row `i` of the version list (0-based, in list order) as its cells.
  std::vector<std::string> Row(int i) {
    std::istringstream lines(ReadFile(Tree() / "lists" / "2"));
    std::string line;
    for (int n = -1; std::getline(lines, line);) {
      if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
      if (++n < i) continue;
      std::vector<std::string> cells;
      std::istringstream in(line);
      for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
      return cells;
    }
    return {};
  }
  int RowCount() {
    int n = 0;
    while (!Row(n).empty()) ++n;
    return n;
  }
  void AppendRow(const std::vector<std::string>& cells) {
    std::string line;
    for (const std::string& c : cells) line += (line.empty() ? "" : "\t") + c;
    WriteFile(Tree() / "lists" / "2", ReadFile(Tree() / "lists" / "2") + line + "\n");
  }
  fs::path ArchiveOf(const std::vector<std::string>& row) {
    std::string folder = row[3];
    for (char& c : folder) c = c == '\\' ? '/' : c;
    return Tree() / "files" / (folder.substr(1) + row[1]);
  }

  ScratchDir scratch_;
  TestServer nginx_;
  std::string site_;
  int run_ = 0;
  bool patched_ = false;
};

TEST_F(ParallelFlowTest, EachFailureShowsTheSameBoxesWhateverTheTransfers) {
  struct Case {
    const char* kind;
    std::function<std::string()> arrange;  // returns the file base to use ("" for the tree's)
    std::vector<std::string> first_boxes;  // the boxes the failure begins with
  };
  std::vector<Case> cases = {
      {"the file server is unreachable", [] { return std::string("http://127.0.0.1:1/files"); }, {}},
      {"an archive is missing",
       [this] {
         fs::remove(ArchiveOf(Row(4)));
         return std::string();
       },
       {"RT-00000054"}},
      {"an archive does not unpack",
       [this] {
         std::vector<std::string> row = Row(3);
         ZipWriter zip(ArchiveOf(row).string());
         zip.Add(row[2], "one");
         zip.Add("second", "two");
         zip.Close();
         std::string list = ReadFile(Tree() / "lists" / "2");
         std::string old_digest = "\t" + row[4] + "\t";
         std::string new_digest =
             "\t" + std::to_string(CHTTPDownloader::ComputeFileDigest(ArchiveOf(row).string())) + "\t";
         list.replace(list.find(old_digest), old_digest.size(), new_digest);
         WriteFile(Tree() / "lists" / "2", list);
         return std::string();
       },
       {"RT-00000028 " + Row(3)[1] + " PARAMETER ERROR(-102)", "Error UncompressDownloadFile()"}},
      {"an archive fails its digest",
       [this] {
         std::string data = ReadFile(ArchiveOf(Row(5)));
         data[data.size() / 2] ^= 0x55;
         WriteFile(ArchiveOf(Row(5)), data);
         return std::string();
       },
       {"RT-00000052"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TearDown();
    SetUp();
    std::string file_base = c.arrange();
    std::vector<std::string> one = Patch(1, file_base);
    EXPECT_FALSE(patched_);
    ASSERT_FALSE(one.empty());
    if (!c.first_boxes.empty()) {
      EXPECT_EQ(one, c.first_boxes);
    }
    // Unreachable: the size of each archive is asked (one box each), then
    // the first archive's three attempts and the download step's own box.
    if (c.first_boxes.empty()) {
      EXPECT_EQ(one, std::vector<std::string>(RowCount() + 4, "RT-00000055"));
    }
    for (int slots : {2, 4}) EXPECT_EQ(Patch(slots, file_base), one) << slots << " transfers";
  }
}

TEST_F(ParallelFlowTest, RowsNamingOneFileAreAllInstalledTheLastOneWinning) {
  std::vector<std::string> row = Row(2);
  std::string file = FileName(2);
  AppendRow({"90", row[1], row[2], row[3], row[4], row[5], row[6], row[7]});  // through the same archive
  for (int slots : {1, 4}) {
    SCOPED_TRACE(slots);
    EXPECT_EQ(Patch(slots), std::vector<std::string>{});
    EXPECT_TRUE(patched_);
    EXPECT_EQ(ReadFile(Install() / file), ReadFile(scratch_.path() / "c2" / file));
  }
  // Through another archive, with other content: the last row's is installed.
  std::string other = RandomBytes(30000, 77);
  fs::path alt = ArchiveOf(row).parent_path() / "f2.alt.zip";
  std::int32_t digest = MakeArchive(alt, row[2], other);
  AppendRow({"91", "f2.alt.zip", row[2], row[3], std::to_string(digest), row[5], row[6], row[7]});
  for (int slots : {1, 4}) {
    SCOPED_TRACE(slots);
    EXPECT_EQ(Patch(slots), std::vector<std::string>{});
    EXPECT_TRUE(patched_);
    EXPECT_EQ(ReadFile(Install() / file), other);
    EXPECT_EQ(ReadFile(Install() / FileName(3)), ReadFile(scratch_.path() / "c2" / FileName(3)));
  }
}

// Held in the middle of the transfers, some archives fetched and being
// unpacked, as the exit question holds the run: for 2 s no transfer,
// extraction or request writes a byte; released, the patch completes.
TEST_F(ParallelFlowTest, TheExitQuestionHoldsEveryTransferAndExtraction) {
  for (int i = 0; i < kFiles; ++i)
    WriteFile(scratch_.path() / "c2" / FileName(i), RandomBytes(2000000, 500 + i));
  TearDown();
  Publish("held");

  std::thread question;
  std::uintmax_t early = 0, late = 1;
  std::atomic<int> reports{0};
  auto hold_midway = [&](flow::LauncherContext& ctx, flowtest::FakeView& view) {
    view.on_progress = [&](const std::string&) {
      // Once the first archive is being unpacked.
      bool unpacking = false;
      for (int i = 0; i < kFiles && !unpacking; ++i)
        unpacking = fs::exists(Install() / "Temporary ZeruVoroz" / FileName(i));
      if (!unpacking || reports++ != 0) return;
      ctx.gate.Hold();
      question = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        early = TemporaryBytes();
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        late = TemporaryBytes();
        ctx.gate.Release();
      });
    };
  };
  EXPECT_EQ(Patch(4, "", hold_midway), std::vector<std::string>{});
  question.join();
  EXPECT_TRUE(patched_);
  EXPECT_EQ(early, late) << "bytes were written while the question was open";
  EXPECT_EQ(ReadFile(Install() / FileName(5)), ReadFile(scratch_.path() / "c2" / FileName(5)));
}

// The panel's file line names the member being unpacked as the archive
// stores it, never the temporary folder's path.
TEST_F(ParallelFlowTest, ExtractionReportsTheMembersName) {
  std::vector<std::string> names;
  std::mutex mutex;
  auto record = [&](flow::LauncherContext&, flowtest::FakeView& view) {
    view.on_progress = [&](const std::string& name) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!name.empty()) names.push_back(name);
    };
  };
  EXPECT_EQ(Patch(1, "", record), std::vector<std::string>{});
  EXPECT_NE(std::find(names.begin(), names.end(), "f3.dat"), names.end());
  for (const std::string& n : names) EXPECT_EQ(n.find("Temporary"), std::string::npos) << n;
}

}  // namespace
