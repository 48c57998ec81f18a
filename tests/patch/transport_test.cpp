// Connection reuse, counted where it shows: nginx logs the number of the
// connection ($connection) that carried each request.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/http_transport.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

class TransportTest : public EngineFixture {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    std::random_device rd;
    site_ = "conn" + std::to_string(rd());
    fs::create_directories(ServedRoot() / site_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  void Serve(const std::string& rel, const std::string& data) { WriteFile(ServedRoot() / site_ / rel, data); }
  std::string Url(const std::string& rel) { return nginx_.Url("/" + site_ + "/" + rel); }

  struct Logged {
    std::string method, uri, conn;
  };
  // This test's requests in nginx's log; `part` narrows them to URIs containing it.
  std::vector<Logged> Requests(const std::string& part = "") {
    std::vector<Logged> out;
    std::istringstream log(ReadFile(nginx_.state / "access.log"));
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      Logged l;
      words >> l.method >> l.uri;
      if (l.uri.find("/" + site_ + "/") != 0 || l.uri.find(part) == std::string::npos) continue;
      size_t at = line.rfind(" conn=");
      if (at != std::string::npos) l.conn = line.substr(at + 6);
      out.push_back(l);
    }
    return out;
  }
  // nginx logs a request when it has finished it, which can be a moment
  // after the client has read the last byte: waits (up to 2 s) for `n`.
  void AwaitLogged(std::size_t n) {
    for (int i = 0; i < 200 && Requests().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  static std::set<std::string> Connections(const std::vector<Logged>& requests) {
    std::set<std::string> out;
    for (const Logged& l : requests) out.insert(l.conn);
    return out;
  }
  // Reads a whole answer, as the engine does.
  static std::string ReadAll(platform::HttpTransport& t) {
    std::string body;
    char buf[65536];
    std::uint32_t available = 0, got = 0;
    while (t.QueryAvailable(&available) && t.Read(buf, sizeof buf, &got) && got > 0) body.append(buf, got);
    return body;
  }

  TestServer nginx_;
  std::string site_;
  platform::MessageBoxRecorder boxes_;
};

TEST_F(TransportTest, HeadsAndGetsShareOneKeptAliveConnection) {
  std::vector<std::string> data;
  for (int i = 0; i < 4; ++i) {
    data.push_back(RandomBytes(20000 + 70000 * i, 40 + i));
    Serve("f" + std::to_string(i), data.back());
  }
  auto t = platform::CreateHttpTransport({});
  for (int i = 0; i < 4; ++i) {
    std::string url = Url("f" + std::to_string(i));
    ASSERT_EQ(t->OpenHead(url), platform::HttpTransport::OpenResult::kOk);
    EXPECT_EQ(t->ContentLength(), static_cast<std::int64_t>(data[i].size()));
    t->Close();
    ASSERT_EQ(t->Open(url), platform::HttpTransport::OpenResult::kOk);
    EXPECT_EQ(t->Status(), 200);
    EXPECT_EQ(ReadAll(*t), data[i]);
    t->Close();
  }
  // A missing file's error page is read to its end too, and keeps the connection.
  ASSERT_EQ(t->Open(Url("missing")), platform::HttpTransport::OpenResult::kOk);
  EXPECT_EQ(t->Status(), 404);
  ReadAll(*t);
  t->Close();
  ASSERT_EQ(t->Open(Url("f0")), platform::HttpTransport::OpenResult::kOk);
  EXPECT_EQ(ReadAll(*t), data[0]);
  t.reset();
  AwaitLogged(10);
  std::vector<Logged> requests = Requests();
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(Connections(requests).size(), 1u);
}

TEST_F(TransportTest, ParallelTransportsNeedNoMoreThanOneConnectionEach) {
  Serve("p", RandomBytes(300000, 7));
  auto run = [this](const std::string& tag) {
    auto t = platform::CreateHttpTransport({});
    for (int i = 0; i < 5; ++i) {
      if (t->Open(Url("p?" + tag + std::to_string(i))) != platform::HttpTransport::OpenResult::kOk) return;
      ReadAll(*t);
      t->Close();
    }
  };
  std::thread a(run, "a"), b(run, "b");
  a.join();
  b.join();
  AwaitLogged(10);
  EXPECT_EQ(Requests("?a").size(), 5u);
  EXPECT_EQ(Requests("?b").size(), 5u);
  // libcurl keeps one connection per transport; WinINet pools the
  // connections of the whole process, and two transports share two.
  EXPECT_LE(Connections(Requests("?")).size(), 2u);
#ifndef _WIN32
  EXPECT_EQ(Connections(Requests("?a")).size(), 1u);
  EXPECT_EQ(Connections(Requests("?b")).size(), 1u);
#endif
}

// The engine measures each archive once, however many rows name it, and
// the downloads that follow go over the same connection as the measuring.
TEST_F(TransportTest, EngineMeasuresEachArchiveOnceAndDownloadsOnTheSameConnection) {
  std::vector<std::string> data = {RandomBytes(50000, 1), RandomBytes(60000, 2)};
  Serve("files/a.zip", data[0]);
  Serve("files/b.zip", data[1]);
  VersionFileLists lists;
  for (int v = 0; v < 2; ++v) {
    lists.push_back(std::make_unique<VersionFileList>());
    lists.back()->version = 7 + v;
    for (const char* archive : {"a.zip", "A.ZIP", "b.zip"}) {
      auto e = std::make_unique<PatchFileEntry>();
      std::snprintf(e->archiveName, 512, "%s", archive);
      std::snprintf(e->fileName, 512, "%s%d.dat", archive, v);
      std::snprintf(e->folder, 512, "\\");
      e->state = kEntryWanted;
      lists.back()->entries.push_back(std::move(e));
    }
  }
  ASSERT_EQ(engine_.CompareNecessaryFileList(&lists, Url("files/").c_str()), 1);
  // Every row still counts its archive in the total, as before.
  EXPECT_EQ(host_.total_bytes, 2u * (2 * 50000 + 60000));
  ASSERT_EQ(engine_.MakeResultList_NecessaryFile(&lists), 1);
  ASSERT_EQ(engine_.FindNecessaryDownloadFile(), 1);
  for (size_t i = 0; i < 2; ++i) {
    PatchFileEntry* e = lists[1]->entries[i == 0 ? 0 : 2].get();
    WriteFile(scratch_.path() / "digest", data[i]);
    e->archiveDigest = CHTTPDownloader::ComputeFileDigest((scratch_.path() / "digest").string());
    std::string name = i == 0 ? "a.zip" : "b.zip";
    ASSERT_EQ(engine_.DownloadPatchFile(Url("files/" + name).c_str(), name.c_str(), e), 1);
  }
  std::vector<Logged> heads, gets;
  AwaitLogged(4);
  for (const Logged& l : Requests()) (l.method == "HEAD" ? heads : gets).push_back(l);
  EXPECT_EQ(heads.size(), 2u);  // a.zip and b.zip, however many rows and cases
  EXPECT_EQ(gets.size(), 2u);
  EXPECT_EQ(Connections(Requests()).size(), 1u);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// With four transfer slots the sizes no manifest gives are asked on four
// connections at once, each archive once, with the same totals.
TEST_F(TransportTest, EngineMeasuresOnEveryTransferSlot) {
  VersionFileLists lists;
  lists.push_back(std::make_unique<VersionFileList>());
  lists.back()->version = 7;
  std::uint64_t expected = 0;
  for (int i = 0; i < 12; ++i) {
    std::string name = "m" + std::to_string(i % 9) + ".zip";  // three archives named twice
    std::string data = RandomBytes(1000 + 100 * (i % 9), 60 + i % 9);
    Serve("files/" + name, data);
    expected += data.size();
    auto e = std::make_unique<PatchFileEntry>();
    std::snprintf(e->archiveName, 512, "%s", name.c_str());
    std::snprintf(e->fileName, 512, "f%d.dat", i);
    std::snprintf(e->folder, 512, "\\");
    e->state = kEntryWanted;
    lists.back()->entries.push_back(std::move(e));
  }
  engine_.SetTransferSlots(4);
  ASSERT_EQ(engine_.CompareNecessaryFileList(&lists, Url("files/").c_str()), 1);
  EXPECT_EQ(host_.total_bytes, expected);
  AwaitLogged(9);
  std::vector<Logged> requests = Requests();
  EXPECT_EQ(requests.size(), 9u);  // one HEAD per archive
  EXPECT_LE(Connections(requests).size(), 4u);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
