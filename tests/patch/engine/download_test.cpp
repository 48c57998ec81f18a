// Transfers against real servers on loopback: nginx serves the patch tree,
// the fault server misbehaves on purpose. Both serve the same folder.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "patch/engine/write_failure.h"
#include "platform/durable_file.h"
#include "platform/file_system.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

class DownloadTest : public EngineFixture {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    fault_ = FaultServer();
    if (!nginx_.available || !fault_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    std::random_device rd;
    site_ = "site" + std::to_string(rd());
    fs::create_directories(ServedRoot() / site_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  // Puts a file on the servers under the site's folder.
  void Serve(const std::string& rel, const std::string& data) { WriteFile(ServedRoot() / site_ / rel, data); }
  std::string NginxUrl(const std::string& rel) { return nginx_.Url("/" + site_ + "/" + rel); }
  std::string FaultUrl(const std::string& mode, const std::string& rel) {
    return fault_.Url("/" + mode + "/" + site_ + "/" + rel);
  }
  // An entry whose archive (`size` random bytes, not a real zip) is served.
  PatchFileEntry Entry(const std::string& folder, const std::string& data) {
    PatchFileEntry e{};
    std::snprintf(e.archiveName, 512, "a.zip");
    std::snprintf(e.fileName, 512, "a.dat");
    std::snprintf(e.folder, 512, "%s", folder.c_str());
    e.state = kEntryWanted;
    e.version = 7;
    WriteFile(scratch_.path() / "digest", data);
    e.archiveDigest = CHTTPDownloader::ComputeFileDigest((scratch_.path() / "digest").string());
    return e;
  }
  std::string NginxLog() { return ReadFile(nginx_.state / "access.log"); }
  // nginx logs a request when it has finished it, a moment after the client
  // may have read the last byte: waits (up to 2 s) for `text` to appear.
  void AwaitInLog(const std::string& text) {
    for (int i = 0; i < 200 && NginxLog().find(text) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A finished archive keeps its transfer header (the entry's version and
  // the archive's length) in front of the archive's bytes.
  std::string KeptArchive(const fs::path& path) {
    std::string kept = ReadFile(path);
    if (kept.size() < 8) return "no header: " + kept;
    auto le32 = [](std::uint32_t v) {
      std::string b(4, '\0');
      for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
      return b;
    };
    EXPECT_EQ(kept.substr(0, 8), le32(7) + le32(static_cast<std::uint32_t>(kept.size() - 8)));
    return kept.substr(8);
  }

  TestServer nginx_, fault_;
  std::string site_;
  platform::MessageBoxRecorder boxes_;
};

TEST_F(DownloadTest, SmallFilesAreStoredAndErrorPagesAreNot) {
  Serve("lists/101", "list one");
  Serve("lists/102", "list two");
  ASSERT_EQ(engine_.DownLoadPatchFileListInfo(NginxUrl("lists").c_str(), {101, 102}), 1);
  EXPECT_EQ(ReadFile(NativeTemp() / "101"), "list one");
  EXPECT_EQ(ReadFile(NativeTemp() / "102"), "list two");
  EXPECT_EQ(host_.status.front(), "0:RT-00000016");

  struct Case {
    std::string url;
    std::vector<std::string> boxes;
  } cases[] = {
      {NginxUrl("lists/missing"), {"RT-00000054"}},
      {FaultUrl("status-500", "lists/101"), {"RT-00000054"}},
      {FaultUrl("drop-3", "lists/101"), {"RT-00000054"}},
      {"http://127.0.0.1:1/lists/101", {"RT-00000055", "RT-00000056"}},
  };
  for (const Case& c : cases) {
    platform::MessageBoxRecorder boxes;
    fs::remove(NativeTemp() / "x");
    EXPECT_EQ(engine_.DownloadSmallFile(c.url.c_str(), "x"), 0) << c.url;
    EXPECT_EQ(Texts(boxes.Boxes()), c.boxes) << c.url;
    EXPECT_FALSE(fs::exists(NativeTemp() / "x") && ReadFile(NativeTemp() / "x").find("error") != std::string::npos);
  }
  // An address without a scheme is taken as http.
  platform::MessageBoxRecorder boxes;
  std::string bare = NginxUrl("lists/101").substr(7);
  EXPECT_EQ(engine_.DownloadSmallFile(bare.c_str(), "bare"), 1);
  EXPECT_EQ(ReadFile(NativeTemp() / "bare"), "list one");
  EXPECT_EQ(engine_.DownLoadPatchFileListInfo(NginxUrl("lists").c_str(), {101, 103}), 0);
}

// With several transfer slots the lists travel together, each asked once;
// one that is not there is reported once, as one after another would.
TEST_F(DownloadTest, ListsTravelTogetherOnEverySlot) {
  for (int v : {101, 102, 103}) Serve("lists/" + std::to_string(v), "list " + std::to_string(v));
  engine_.SetTransferSlots(4);
  platform::MessageBoxRecorder boxes;
  ASSERT_EQ(engine_.DownLoadPatchFileListInfo(NginxUrl("lists").c_str(), {101, 102, 103}), 1);
  for (int v : {101, 102, 103}) {
    EXPECT_EQ(ReadFile(NativeTemp() / std::to_string(v)), "list " + std::to_string(v));
    std::string request = "GET /" + site_ + "/lists/" + std::to_string(v) + " ";
    AwaitInLog(request);
    std::string log = NginxLog();
    EXPECT_NE(log.find(request), std::string::npos) << request;
    EXPECT_EQ(log.find(request, log.find(request) + 1), std::string::npos) << "asked twice: " << request;
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(engine_.DownLoadPatchFileListInfo(NginxUrl("lists").c_str(), {101, 105, 103}), 0);
  EXPECT_EQ(Texts(boxes.Boxes()), std::vector<std::string>{"RT-00000054"});
}

TEST_F(DownloadTest, ArchiveLandsInItsFolderAndIsVerified) {
  std::string data = RandomBytes(250000, 5);
  Serve("files/Online/Data/a.zip", data);
  PatchFileEntry e = Entry("\\Online\\Data\\", data);
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/Online/Data/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "Online" / "Data" / "a.zip"), data);
  EXPECT_FALSE(fs::exists(NativeTemp() / "Online" / "Data" / "a.zip.tmp"));
  EXPECT_EQ(e.state, kEntryWanted | kEntryDownloaded);
  EXPECT_EQ(host_.progress.back().done, 250000);
  EXPECT_EQ(host_.progress.back().total, 250000);
  // The folder "\" stores the archive in the temporary folder itself.
  PatchFileEntry top = Entry("\\", data);
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/Online/Data/a.zip").c_str(), "a.zip", &top), 1);
  EXPECT_TRUE(fs::exists(NativeTemp() / "a.zip"));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DownloadTest, CutTransferResumesWithARangeRequest) {
  std::string data = RandomBytes(1000000, 6);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  int cut = engine_.DownloadPatchFile(FaultUrl("drop-300000", "files/a.zip").c_str(), "a.zip", &e);
  EXPECT_TRUE(cut == 2 || cut == 3) << cut;
  std::string partial = ReadFile(NativeTemp() / "a.zip.tmp");
  ASSERT_EQ(partial.size(), 300008u);
  EXPECT_EQ(partial.substr(0, 8), std::string("\x07\0\0\0\x40\x42\x0f\0", 8));  // version 7, 1,000,000
  EXPECT_EQ(partial.substr(8), data.substr(0, 300000));

  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  // One request, with the range: nothing fetched twice.
  std::string log = NginxLog();
  EXPECT_NE(log.find("GET /" + site_ + "/files/a.zip range=bytes=300000- status=206"), std::string::npos) << log;
  EXPECT_EQ(log.find("/" + site_ + "/files/a.zip range=-"), std::string::npos) << log;
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The part kept from a cut transfer survives attempts that get nothing
// (the server unreachable, or busy with an error page) and is resumed by
// the next one that gets through.
TEST_F(DownloadTest, AFailedResumeKeepsThePartForTheNextAttempt) {
  std::string data = RandomBytes(600000, 16);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  engine_.DownloadPatchFile(FaultUrl("drop-300", "files/a.zip").c_str(), "a.zip", &e);
  const std::string kept = ReadFile(NativeTemp() / "a.zip.tmp");
  ASSERT_EQ(kept.size(), 308u);
  struct Attempt {
    std::string url;
    int result;
    std::vector<std::string> boxes;
  } attempts[] = {
      {"http://127.0.0.1:1/files/a.zip", 3, {"RT-00000055"}},
      {FaultUrl("status-500", "files/a.zip"), 2, {}},
  };
  for (const Attempt& a : attempts) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(engine_.DownloadPatchFile(a.url.c_str(), "a.zip", &e), a.result) << a.url;
    EXPECT_EQ(Texts(boxes.Boxes()), a.boxes) << a.url;
    EXPECT_EQ(ReadFile(NativeTemp() / "a.zip.tmp"), kept) << "the part and its header stay: " << a.url;
  }
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  AwaitInLog("range=bytes=300-");
  EXPECT_NE(NginxLog().find("GET /" + site_ + "/files/a.zip range=bytes=300- status=206"), std::string::npos);
}

// The long header of an archive of 4 GiB or more, here in front of a small
// one: the part after it is resumed from its own end, and hashed and kept
// without the header's 16 bytes.
TEST_F(DownloadTest, APartBehindTheLongHeaderResumesAfterIt) {
  std::string data = RandomBytes(600000, 21);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  const std::string header("\xff\xff\xff\xff\x07\0\0\0\xc0\x27\x09\0\0\0\0\0", 16);  // 600,000
  WriteFile(NativeTemp() / "a.zip.tmp", header + data.substr(0, 250000));
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(ReadFile(NativeTemp() / "a.zip"), header + data);
  AwaitInLog("range=bytes=250000-");
  EXPECT_NE(NginxLog().find("GET /" + site_ + "/files/a.zip range=bytes=250000- status=206"), std::string::npos)
      << NginxLog();
  // Kept whole with its long header, it is reused by the next run.
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(ReadFile(NativeTemp() / "a.zip"), header + data);
  EXPECT_EQ(NginxLog().find("/" + site_ + "/files/a.zip range=- status=200"), std::string::npos);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DownloadTest, ServerIgnoringTheRangeRestartsTheTransferFile) {
  std::string data = RandomBytes(400000, 7);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  engine_.DownloadPatchFile(FaultUrl("drop-1000", "files/a.zip").c_str(), "a.zip", &e);
  ASSERT_EQ(fs::file_size(NativeTemp() / "a.zip.tmp"), 1008u);
  ASSERT_EQ(engine_.DownloadPatchFile(FaultUrl("norange", "files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  EXPECT_NE(ReadFile(fault_.state / "requests.log").find("/norange/" + site_ + "/files/a.zip range=bytes=1000-\n"),
            std::string::npos);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DownloadTest, TransferFilesOfOtherVersionsOrCompleteLengthStartAgain) {
  std::string data = RandomBytes(5000, 8);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  WriteFile(NativeTemp() / "a.zip.tmp", std::string("\x06\0\0\0\x88\x13\0\0", 8) + "junk");  // version 6
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  WriteFile(NativeTemp() / "a.zip.tmp", std::string("\x07\0\0\0\x88\x13\0\0", 8) + std::string(4992, 'j'));
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  EXPECT_EQ(NginxLog().find("/" + site_ + "/files/a.zip range=bytes"), std::string::npos);
}

TEST_F(DownloadTest, WorkAnEarlierRunFinishedIsNotFetchedAgain) {
  // A finished archive, and a transfer file that got every byte before the
  // run ended: both verify and count as done without a request; a finished
  // archive that no longer verifies is fetched again.
  std::string data = RandomBytes(70000, 18);
  Serve("files/a.zip", data);
  Serve("files/b.zip", data);
  PatchFileEntry e = Entry("\\", data);
  WriteFile(NativeTemp() / "a.zip", data);
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  WriteFile(NativeTemp() / "b.zip.tmp", std::string("\x07\0\0\0\x70\x11\x01\0", 8) + data);
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/b.zip").c_str(), "b.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "b.zip"), data);
  EXPECT_FALSE(fs::exists(NativeTemp() / "b.zip.tmp"));
  // The archive as this launcher keeps it (its header in front) is reused too.
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/b.zip").c_str(), "b.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "b.zip"), data);
  EXPECT_EQ(NginxLog().find("/" + site_ + "/"), std::string::npos);  // no request at all
  ASSERT_FALSE(host_.progress.empty());
  EXPECT_EQ(host_.progress.back().done, 70000);  // counted as done from the start
  WriteFile(NativeTemp() / "a.zip", data.substr(1));
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  EXPECT_NE(NginxLog().find("GET /" + site_ + "/files/a.zip range=- status=200"), std::string::npos);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DownloadTest, DigestMismatchDeletesBothFiles) {
  std::string data = RandomBytes(3000, 9);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  e.archiveDigest ^= 1;
  EXPECT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 0);
  EXPECT_EQ(Texts(boxes_.Boxes()), std::vector<std::string>{"RT-00000052"});
  EXPECT_FALSE(fs::exists(NativeTemp() / "a.zip"));
  EXPECT_FALSE(fs::exists(NativeTemp() / "a.zip.tmp"));
  EXPECT_EQ(e.state, static_cast<std::uint32_t>(kEntryWanted));
}

TEST_F(DownloadTest, FailingServersAskForAnotherAttempt) {
  std::string data = RandomBytes(200000, 10);
  Serve("files/a.zip", data);
  struct Case {
    std::string mode;
    bool keeps_transfer;
  } cases[] = {{"status-404", false}, {"status-500", false}, {"stall-4000", true}, {"badlen-5000", true}};
  for (const Case& c : cases) {
    fs::remove(NativeTemp() / "a.zip.tmp");
    PatchFileEntry e = Entry("\\", data);
    int r = engine_.DownloadPatchFile(FaultUrl(c.mode, "files/a.zip").c_str(), "a.zip", &e);
    EXPECT_TRUE(r == 2 || r == 3) << c.mode << " " << r;
    EXPECT_EQ(fs::exists(NativeTemp() / "a.zip.tmp"), c.keeps_transfer) << c.mode;
    EXPECT_FALSE(fs::exists(NativeTemp() / "a.zip")) << c.mode;
  }
  // A refused range (the server's file changed: shorter than the part kept)
  // discards the transfer file.
  WriteFile(NativeTemp() / "a.zip.tmp", std::string("\x07\0\0\0\xe0\x93\x04\0", 8) + std::string(250000, 'x'));
  PatchFileEntry e = Entry("\\", data);
  EXPECT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 2);
  EXPECT_FALSE(fs::exists(NativeTemp() / "a.zip.tmp"));
  EXPECT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_TRUE(boxes_.Boxes().empty()) << Texts(boxes_.Boxes()).front();
}

TEST_F(DownloadTest, WithoutLengthTheBodyEndsAtTheClose) {
  std::string data = RandomBytes(120000, 11);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  engine_.DownloadPatchFile(FaultUrl("drop-500", "files/a.zip").c_str(), "a.zip", &e);
  ASSERT_EQ(engine_.DownloadPatchFile(FaultUrl("nolen", "files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// A download whose file cannot be written (the device that is always full
// stands in for the file, or a folder is in its way) ends at once, with its
// connection: the server pauses after the first 64 KiB for longer than the
// test waits, so a transfer that read on to the end of the answer, or that
// closed the request the way that reads the rest, would be caught. It is a
// failure for good (no further attempt), told as a full disk when the drive
// is full.
TEST_F(DownloadTest, AFileThatCannotBeWrittenEndsTheTransferAtOnceAndNamesAFullDisk) {
  const std::string data = RandomBytes(400000, 16);
  Serve("files/a.zip", data);
  platform::HttpOptions patient;
  patient.receive_timeout_ms = 60000;
  engine_.SetHttpOptions(patient);
  const std::string url = FaultUrl("pause-30000", "files/a.zip");
  const std::string written_text = "An exception occured while writing to the download file\n";
  struct Case {
    bool archive;
    bool full_device;         // else a folder where the file goes
    std::int64_t free_bytes;  // -1: the drive's own figure
    std::string text;
  } cases[] = {
      {true, true, 0, engine::kDiskFullText},   {true, true, -1, written_text},
      {false, true, 0, engine::kDiskFullText},  {false, true, -1, written_text},
      {true, false, 0, engine::kDiskFullText},  {true, false, -1, written_text},
      {false, false, -1, written_text},
  };
  int device_rows = 0;
  for (const Case& c : cases) {
    const std::string name = c.archive ? "a.zip" : "small";
    const std::string row = name + (c.full_device ? " on the full device" : " under a folder") +
                            (c.free_bytes == 0 ? ", drive full" : "");
    const fs::path file = NativeTemp() / (c.archive ? "a.zip.tmp" : "small");
    std::error_code ec;
    fs::remove_all(file, ec);
    if (c.full_device) {
      fs::create_symlink("/dev/full", file, ec);
      if (ec) continue;  // no such device, or no links, on this system
      ++device_rows;
    } else {
      fs::create_directories(file / "in the way");
    }
    platform::OverrideFreeDiskBytes(c.free_bytes);
    platform::MessageBoxRecorder boxes;
    PatchFileEntry e = Entry("\\", data);
    const auto start = std::chrono::steady_clock::now();
    const int result = c.archive ? engine_.DownloadPatchFile(url.c_str(), name.c_str(), &e)
                                 : engine_.DownloadSmallFile(url.c_str(), name.c_str());
    const auto took = std::chrono::steady_clock::now() - start;
    platform::OverrideFreeDiskBytes(-1);
    EXPECT_EQ(result, 0) << row;
    EXPECT_LT(took, std::chrono::seconds(10)) << row << ": the transfer read on past the failed write";
    EXPECT_EQ(Texts(boxes.Boxes()), std::vector<std::string>{c.text}) << row;
    EXPECT_FALSE(fs::exists(NativeTemp() / "a.zip")) << row;
    fs::remove_all(file, ec);
  }
  if (device_rows == 0) std::cout << "[ note ] no link to /dev/full here: only the folder rows ran\n";
}

TEST_F(DownloadTest, MeasuringUsesTheReportedLength) {
  Serve("files/Online/a.dat.zip", RandomBytes(70000, 12));
  Serve("files/b.dat.zip", RandomBytes(30000, 13));
  VersionFileLists lists;
  lists.push_back(std::make_unique<VersionFileList>());
  for (const char* folder : {"\\Online\\", "\\", "\\Missing\\"}) {
    auto e = std::make_unique<PatchFileEntry>();
    std::snprintf(e->archiveName, 512, "%s", std::string(folder) == "\\" ? "B.dat.zip" : "a.dat.zip");
    std::snprintf(e->fileName, 512, "x.dat");
    std::snprintf(e->folder, 512, "%s", folder);
    e->state = kEntryWanted;
    lists[0]->entries.push_back(std::move(e));
  }
  ASSERT_EQ(engine_.CompareNecessaryFileList(&lists, NginxUrl("files").c_str()), 1);
  EXPECT_EQ(host_.total_bytes, 100000u);
  EXPECT_EQ(host_.status[1], "1:[70000 / x.dat]");
  // Asked for the head only: no archive body crossed the wire.
  std::string log = NginxLog();
  EXPECT_NE(log.find("HEAD /" + site_ + "/files/Online/a.dat.zip range=- status=200 bytes=0"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("GET /" + site_ + "/files/Online/a.dat.zip"), std::string::npos);
  // Without a reported length the body is read and counted.
  host_.total_bytes = 0;
  ASSERT_EQ(engine_.CompareNecessaryFileList(&lists, FaultUrl("nolen", "files").c_str()), 1);
  EXPECT_EQ(host_.total_bytes, 100000u);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace

namespace {

using namespace testing_patch;

class LargeAndStopTest : public DownloadTest {};

// An archive of 2 GiB or more is fetched like any other: the length the
// server announces goes into the header (the long one from 4 GiB on), and
// a body that ends early is kept to be resumed. A small file that long is
// still refused.
TEST_F(LargeAndStopTest, ArchivesOf2And4GiBOrMoreAreFetchedAndTheirLengthKept) {
  std::string data = RandomBytes(1000, 14);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  struct Case {
    std::string more;  // announced beyond the 1000 bytes served
    std::string header;
  } cases[] = {
      {"2147482648", std::string("\x07\0\0\0\0\0\0\x80", 8)},  // exactly 2^31 bytes
      {"4294966296", std::string("\xff\xff\xff\xff\x07\0\0\0\0\0\0\0\x01\0\0\0", 16)},  // 2^32
  };
  for (const Case& c : cases) {
    std::string url = FaultUrl("badlen-" + c.more, "files/a.zip");
    EXPECT_EQ(engine_.DownloadPatchFile(url.c_str(), "a.zip", &e), 2) << c.more;  // ended early: resumed later
    EXPECT_EQ(ReadFile(NativeTemp() / "a.zip.tmp"), c.header + data) << c.more;
    fs::remove(NativeTemp() / "a.zip.tmp");
  }
  EXPECT_EQ(engine_.DownloadSmallFile(FaultUrl("badlen-2147482648", "files/a.zip").c_str(), "big"), 0);
  EXPECT_FALSE(fs::exists(NativeTemp() / "big"));
  auto texts = Texts(boxes_.Boxes());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "The file big from the patch server is larger than 16 MB and was refused.");
}

TEST_F(LargeAndStopTest, SmallFilesPastTheirBoundAreRefusedWithOrWithoutALength) {
  // A 1 GB "delete.txt" without a newline and without a length ends at the
  // bound, not in memory or on disk; one that announces its length ends at once.
  Serve("notice/delete.txt", "a.dat\r\n");
  const std::string urls[] = {FaultUrl("endless-1073741824", "notice/delete.txt"),
                              FaultUrl("badlen-20000000", "notice/delete.txt")};
  for (const std::string& url : urls) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(engine_.DownloadSmallFile(url.c_str(), "delete.txt"), 0) << url;
    EXPECT_FALSE(fs::exists(NativeTemp() / "delete.txt")) << url;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << url;
    EXPECT_EQ(boxes.Boxes()[0].text, "The file delete.txt from the patch server is larger than 16 MB and was refused.");
  }
}

TEST_F(LargeAndStopTest, StopKeepsTheTransferFileForLater) {
  std::string data = RandomBytes(3000000, 15);
  Serve("files/a.zip", data);
  PatchFileEntry e = Entry("\\", data);
  host_.StopAfterProgress(0);
  EXPECT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 0);
  std::uintmax_t kept = fs::file_size(NativeTemp() / "a.zip.tmp");
  EXPECT_GT(kept, 8u);
  EXPECT_LT(kept, 3000008u);
  EXPECT_EQ(engine_.DownloadSmallFile(NginxUrl("files/a.zip").c_str(), "small"), 0);
  host_.StopAfterProgress(-1);
  ASSERT_EQ(engine_.DownloadPatchFile(NginxUrl("files/a.zip").c_str(), "a.zip", &e), 1);
  EXPECT_EQ(KeptArchive(NativeTemp() / "a.zip"), data);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
