#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "daemon_process.h"
#include "record_bytes.h"
#include "server_config.h"

namespace {

using namespace std::chrono_literals;

class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text)
      : path_(std::filesystem::temp_directory_path() / ("versiond-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(counter_++) + ".conf")) {
    Write(text);
  }
  ~ConfigFile() { std::filesystem::remove(path_); }
  void Write(const std::string& text) const { std::ofstream(path_) << text; }
  std::string path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

int ConnectTo(int port, bool blocking = true) {
  int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (rc != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until the server closes or `limit` passes; "" with timed_out set
// when it does not close in time.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit, bool* timed_out = nullptr) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[1024];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      if (timed_out) *timed_out = false;
      return got;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  if (timed_out) *timed_out = true;
  return got;
}

std::string Ask(int port, char request = '5') {
  int fd = ConnectTo(port);
  if (fd < 0) return "connect failed";
  send(fd, &request, 1, MSG_NOSIGNAL);
  std::string reply = ReadUntilClosed(fd, 10s);
  close(fd);
  return reply;
}

const char kConfig[] =
    "# reference answer\n"
    "notice = http://n.example/notice\n"
    "lists = http://n.example/lists\n"
    "\n"
    "files = http://n.example/files/\n"
    "versions = 100, 101, 102\n";

}  // namespace

TEST(VersiondConfig, AcceptsTheFormatAndRejectsWhatTheClientCouldNotUse) {
  versiond::ServerConfig c;
  std::string error;
  ASSERT_TRUE(versiond::ParseServerConfig(kConfig, c, error)) << error;
  EXPECT_EQ(c.notice, "http://n.example/notice");
  EXPECT_EQ(c.versions, (std::vector<std::int32_t>{100, 101, 102}));

  const struct {
    std::string text;
    const char* label;
  } bad[] = {
      {"notice = x\n", "no versions"},
      {"versions =\n", "empty version list"},
      {"versions = 100, 0\n", "version not positive"},
      {"versions = 102, 101\n", "not oldest first"},
      {"versions = 100, 1x\n", "not a number"},
      {"versions = 3000000000\n", "beyond 32 bits"},
      {"versions = 1\nfiles = " + std::string(128, 'x') + "\n", "address too long"},
      {"versions = 1\nmirror = x\n", "unknown setting"},
      {"versions 1\n", "no equals sign"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(versiond::ParseServerConfig(b.text, c, error)) << b.label;
    EXPECT_FALSE(error.empty()) << b.label;
  }
  std::string hundred_and_one = "versions = ";
  for (int i = 1; i <= 101; ++i) hundred_and_one += std::to_string(i) + (i < 101 ? "," : "\n");
  EXPECT_FALSE(versiond::ParseServerConfig(hundred_and_one, c, error));
}

TEST(VersiondConfig, RecordHasTheClientsLayout) {
  versiond::ServerConfig c;
  std::string error;
  ASSERT_TRUE(versiond::ParseServerConfig(kConfig, c, error));
  versiond::Record r = versiond::BuildRecord(c);
  std::string expected = RecordBytes({100, 101, 102}, "http://n.example/notice", "http://n.example/lists",
                                     "http://n.example/files/");
  EXPECT_EQ(std::string(r.begin(), r.end()), expected);
}

TEST(Versiond, HelpAndBadStartsExplainThemselves) {
  {
    DaemonProcess help({"--help"});
    EXPECT_NE((help.first_line() + help.RestOfOutput()).find("--listen ADDR:PORT"), std::string::npos);
    EXPECT_EQ(help.Wait(), 0);
  }
  ConfigFile broken("versions = 5, 4\n");
  DaemonProcess bad_config({"--config", broken.path(), "--listen", "127.0.0.1:0"});
  EXPECT_EQ(bad_config.port(), 0);
  EXPECT_EQ(bad_config.Wait(), 1);
  DaemonProcess bad_listen({"--config", broken.path(), "--listen", "127.0.0.1"});
  EXPECT_EQ(bad_listen.Wait(), 2);
}

TEST(Versiond, AnswersFiveWithTheRecordAndNothingElse) {
  ConfigFile config(kConfig);
  DaemonProcess server({"--config", config.path(), "--listen", "127.0.0.1:0"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  EXPECT_EQ(Ask(server.port()), RecordBytes({100, 101, 102}, "http://n.example/notice", "http://n.example/lists",
                                            "http://n.example/files/"));
  EXPECT_EQ(Ask(server.port(), '6'), "");
}

TEST(Versiond, ReloadsItsConfigOnSighupAndKeepsItWhenTheNewOneIsBad) {
  ConfigFile config(kConfig);
  DaemonProcess server({"--config", config.path(), "--listen", "127.0.0.1:0"});
  ASSERT_GT(server.port(), 0);
  config.Write("versions = 200, 205\n");
  kill(server.pid(), SIGHUP);
  std::string want = RecordBytes({200, 205}, "", "", "");
  std::string got;
  for (int i = 0; i < 100 && got != want; ++i) {
    std::this_thread::sleep_for(50ms);
    got = Ask(server.port());
  }
  EXPECT_EQ(got, want);
  config.Write("versions = 9, 8\n");
  kill(server.pid(), SIGHUP);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Ask(server.port()), want);
}

TEST(Versiond, DropsASilentClientAfterItsTimeoutWhileAnsweringOthers) {
  ConfigFile config(kConfig);
  DaemonProcess server({"--config", config.path(), "--listen", "127.0.0.1:0", "--idle-timeout", "1"});
  ASSERT_GT(server.port(), 0);
  int silent = ConnectTo(server.port());
  ASSERT_GE(silent, 0);
  EXPECT_EQ(Ask(server.port()).size(), 948u);
  bool timed_out = true;
  EXPECT_EQ(ReadUntilClosed(silent, 15s, &timed_out), "");
  EXPECT_FALSE(timed_out) << "the silent connection was never closed";
  close(silent);
}

// 1,000 connections held open at once by one bounded client (one thread,
// non-blocking sockets, poll); every one is answered in full.
TEST(Versiond, HoldsAndAnswersAThousandConcurrentConnections) {
  constexpr int kClients = 1000;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < kClients + 64) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, kClients + 64);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  ASSERT_GE(limit.rlim_cur, static_cast<rlim_t>(kClients + 64)) << "open-file limit too low";

  ConfigFile config(kConfig);
  DaemonProcess server({"--config", config.path(), "--listen", "127.0.0.1:0"});
  ASSERT_GT(server.port(), 0);
  std::vector<pollfd> fds;
  for (int i = 0; i < kClients; ++i) {
    int fd = ConnectTo(server.port(), false);
    ASSERT_GE(fd, 0) << "connection " << i;
    fds.push_back({fd, POLLOUT, 0});
  }
  // Every connection is established before any request goes out, so the
  // server holds all of them at once.
  auto deadline = std::chrono::steady_clock::now() + 60s;
  int connected = 0;
  std::vector<bool> up(kClients, false);
  while (connected < kClients && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (int i = 0; i < kClients; ++i) {
      if (up[i] || !(fds[i].revents & POLLOUT)) continue;
      up[i] = true;
      fds[i].events = 0;
      ++connected;
    }
  }
  ASSERT_EQ(connected, kClients);
  for (auto& p : fds) {
    ASSERT_EQ(send(p.fd, "5", 1, MSG_NOSIGNAL), 1);
    p.events = POLLIN;
  }
  std::vector<std::string> replies(kClients);
  int finished = 0;
  while (finished < kClients && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (int i = 0; i < kClients; ++i) {
      if (!fds[i].events || !fds[i].revents) continue;
      char buf[1024];
      ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
      if (n > 0) {
        replies[i].append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EAGAIN) {
        fds[i].events = 0;
        ++finished;
      }
    }
  }
  for (auto& p : fds) close(p.fd);
  EXPECT_EQ(finished, kClients);
  int answered = 0;
  for (const auto& r : replies) answered += r.size() == 948 ? 1 : 0;
  EXPECT_EQ(answered, kClients);
}
