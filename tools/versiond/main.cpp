// tolmark-versiond: the reference version server. Answers the launcher's
// one-byte request "5" with the 948-byte patch information record built from
// a small config file; SIGHUP reloads the file.
#include <sys/resource.h>

#include <asio.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server_config.h"
#include "version_server.h"

namespace {

constexpr char kUsage[] =
    "usage: tolmark-versiond --config FILE [--listen ADDR:PORT] [--idle-timeout SECONDS]\n"
    "\n"
    "Answers the launcher's version request (the byte \"5\") with the 948-byte\n"
    "patch information record, one reply per connection.\n"
    "\n"
    "  --config FILE          lines 'notice = URL', 'lists = URL', 'files = URL' and\n"
    "                         'versions = 100, 101, 102' (oldest first); '#' starts a comment\n"
    "  --listen ADDR:PORT     where to listen (default 0.0.0.0:4011); port 0 picks a free\n"
    "                         port. The first line of standard output is\n"
    "                         'listening on ADDR:PORT'.\n"
    "  --idle-timeout SECONDS connections that send nothing are closed after this\n"
    "                         (default 30)\n"
    "  --help                 this text\n"
    "\n"
    "SIGHUP reloads the config file (a bad file keeps the old one); SIGINT and\n"
    "SIGTERM stop the server. One log line per connection goes to standard error.\n";

// The defaults are repeated in the usage text, so a change here needs one there.
struct Options {
  std::string config;
  std::string host = "0.0.0.0";
  unsigned short port = 4011;
  long idle_seconds = 30;
};

bool ParseListen(const std::string& text, Options& o) {
  // Splits at the last colon, so an IPv6 address keeps its own: "::1:4011" gives host "::1" and
  // port 4011.
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  long port = std::strtol(text.c_str() + colon + 1, &end, 10);
  // Refuses trailing text, an empty port and values outside 0 to 65535. `o` is written only after
  // this, so a refused text leaves the options as they were.
  if (*end != '\0' || end == text.c_str() + colon + 1 || port < 0 || port > 65535) return false;
  o.host = text.substr(0, colon);
  o.port = static_cast<unsigned short>(port);
  return true;
}

// 0: run; 1: bad arguments; 2: help shown.
int ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but stands last matches none of the branches below and is
    // reported as an unknown argument.
    bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") return 2;
    if (a == "--config" && has_value) {
      o.config = argv[++i];
    } else if (a == "--listen" && has_value) {
      if (!ParseListen(argv[++i], o)) return std::fprintf(stderr, "tolmark-versiond: bad --listen %s\n", argv[i]), 1;
    } else if (a == "--idle-timeout" && has_value) {
      o.idle_seconds = std::strtol(argv[++i], nullptr, 10);
      // strtol gives 0 for text that is not a number, so this also refuses words.
      if (o.idle_seconds <= 0) return std::fprintf(stderr, "tolmark-versiond: bad --idle-timeout\n"), 1;
    } else {
      return std::fprintf(stderr, "tolmark-versiond: unknown argument %s\n%s", a.c_str(), kUsage), 1;
    }
  }
  if (o.config.empty()) return std::fprintf(stderr, "tolmark-versiond: --config is required\n%s", kUsage), 1;
  return 0;
}

// Many clients at once need many descriptors: take what the hard limit allows.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    // The result is ignored: if the limit cannot be raised, the server runs with the one it has.
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Null means that the config was not loaded, with the reason already logged. At startup main then
// exits with 1, while on a reload WatchSignals keeps the current record.
std::shared_ptr<const versiond::Record> LoadRecord(const std::string& path) {
  versiond::ServerConfig config;
  std::string error;
  if (!versiond::LoadServerConfig(path, config, error)) {
    versiond::LogLine("config not loaded: " + error);
    return nullptr;
  }
  // Each load makes a new constant record, so a reload replaces the record as a whole instead of
  // changing the old one.
  return std::make_shared<const versiond::Record>(versiond::BuildRecord(config));
}

void WatchSignals(asio::signal_set& signals, versiond::VersionServer& server, asio::io_context& io,
                  const std::string& config) {
  // The handler keeps references to the signal set, server and io_context, which must therefore
  // outlive io.run(); the config path is copied.
  signals.async_wait([&signals, &server, &io, config](const asio::error_code& ec, int signal) {
    // An error means the wait was cancelled, for example because the signal set was destroyed, so
    // it is not started again.
    if (ec) return;
    if (signal != SIGHUP) {
      versiond::LogLine("stopping");
      server.Stop();
      io.stop();
      return;
    }
    if (auto record = LoadRecord(config)) {
      server.SetRecord(record);
      versiond::LogLine("config reloaded");
    }
    // async_wait delivers one signal only. Without this new wait, a second SIGHUP or a later
    // SIGTERM would find no handler.
    WatchSignals(signals, server, io, config);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int parsed = ParseArguments(argc, argv, options);
  if (parsed == 2) return std::fputs(kUsage, stdout), 0;
  // Bad arguments exit with 2; a config that does not load, or an exception, exits with 1.
  if (parsed != 0) return 2;
  auto record = LoadRecord(options.config);
  if (!record) return 1;
  RaiseOpenFileLimit();
  try {
    // Declared before the server and the signal set, so that it is destroyed after them; both are
    // built on it.
    asio::io_context io;
    asio::ip::tcp::endpoint listen(asio::ip::make_address(options.host), options.port);
    versiond::VersionServer server(io, listen, std::chrono::seconds(options.idle_seconds), record);
    asio::signal_set signals(io, SIGHUP, SIGINT, SIGTERM);
    WatchSignals(signals, server, io, options.config);
    server.Start();
    // Asked from the server rather than taken from the options, because with port 0 the system
    // picks the port.
    auto at = server.LocalEndpoint();
    std::printf("listening on %s:%u\n", at.address().to_string().c_str(), static_cast<unsigned>(at.port()));
    // Standard output to a pipe is usually fully buffered, so a program waiting for this line
    // would not see it while the server runs.
    std::fflush(stdout);
    // Blocks here, running the signal handler among others, until that handler calls io.stop().
    io.run();
  } catch (const std::exception& e) {
    // Asio reports a refused bind or a bad address by throwing.
    std::fprintf(stderr, "tolmark-versiond: %s\n", e.what());
    return 1;
  }
  return 0;
}
