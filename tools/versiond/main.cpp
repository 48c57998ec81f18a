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
#include "usage_error.h"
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
    "  --listen ADDR:PORT     where to listen (default 0.0.0.0:4011): an IPv4 address,\n"
    "                         [an IPv6 address] or a host name (localhost:4012; its first\n"
    "                         address is taken); port 0 picks a free port. The first\n"
    "                         line of standard output is 'listening on ADDR:PORT'.\n"
    "  --idle-timeout SECONDS connections that send nothing are closed after this\n"
    "                         (default 30)\n"
    "  --help                 this text\n"
    "\n"
    "SIGHUP reloads the config file (a bad file keeps the old one); SIGINT and\n"
    "SIGTERM stop the server. One log line per connection goes to standard error.\n"
    "\n"
    "exit status: 0 stopped by SIGINT or SIGTERM (or --help), 1 the config file could\n"
    "             not be loaded or the address not listened on (one line on standard\n"
    "             error says why), 2 a wrong or missing argument (one line names it)\n";

// The defaults are repeated in the usage text, so a change here needs one there.
struct Options {
  std::string config;
  std::string host = "0.0.0.0";
  unsigned short port = 4011;
  long idle_seconds = 30;
};

constexpr char kProgram[] = "tolmark-versiond";

// "HOST:PORT" or "[IPv6]:PORT"; the host is resolved when the server starts.
bool ParseListen(const std::string& text, Options& o) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  long port = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || end == text.c_str() + colon + 1 || port < 0 || port > 65535) return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.find_first_of("[] \t") != std::string::npos) return false;
  o.host = host;
  o.port = static_cast<unsigned short>(port);
  return true;
}

// 0: run; 1: bad arguments (told in one line); 2: help shown.
int ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") return 2;
    const bool takes_value = a == "--config" || a == "--listen" || a == "--idle-timeout";
    if (!takes_value) {
      const std::string what = a.rfind("--", 0) == 0 ? "unknown option " + a : "\"" + a + "\" is not an option";
      return toolargs::UsageError(kProgram, what, 1);
    }
    const char* need = a == "--config"   ? "a config file"
                       : a == "--listen" ? "ADDR:PORT, such as 0.0.0.0:4011, [::1]:4011 or localhost:4012"
                                         : "a number of seconds from 1 up";
    if (i + 1 >= argc) return toolargs::UsageError(kProgram, a + " needs " + need, 1);
    const std::string v = argv[++i];
    const std::string wrong = a + " needs " + need + ", not \"" + v + "\"";
    if (a == "--config") {
      o.config = v;
    } else if (a == "--listen") {
      if (!ParseListen(v, o)) return toolargs::UsageError(kProgram, wrong, 1);
    } else {
      char* end = nullptr;
      o.idle_seconds = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || o.idle_seconds <= 0) return toolargs::UsageError(kProgram, wrong, 1);
    }
  }
  if (o.config.empty()) return toolargs::UsageError(kProgram, "--config is needed: a config file", 1);
  return 0;
}

// The address to listen on: a literal one as it is, a host name resolved
// (its first IPv4 address, else its first one). Throws what Asio throws
// for a name that does not resolve.
asio::ip::tcp::endpoint ListenEndpoint(asio::io_context& io, const Options& o) {
  asio::error_code ec;
  const asio::ip::address literal = asio::ip::make_address(o.host, ec);
  if (!ec) return {literal, o.port};
  asio::ip::tcp::resolver resolver(io);
  const auto results = resolver.resolve(o.host, std::to_string(o.port), asio::ip::tcp::resolver::passive);
  for (const auto& r : results)
    if (r.endpoint().address().is_v4()) return r.endpoint();
  return results.begin()->endpoint();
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
  if (parsed != 0) return 2;
  auto record = LoadRecord(options.config);
  if (!record) return 1;
  RaiseOpenFileLimit();
  try {
    asio::io_context io;
    asio::ip::tcp::endpoint listen;
    try {
      listen = ListenEndpoint(io, options);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: --listen %s:%u: cannot resolve \"%s\" (%s)\n", kProgram, options.host.c_str(),
                   static_cast<unsigned>(options.port), options.host.c_str(), e.what());
      return 1;
    }
    versiond::VersionServer server(io, listen, std::chrono::seconds(options.idle_seconds), record);
    asio::signal_set signals(io, SIGHUP, SIGINT, SIGTERM);
    WatchSignals(signals, server, io, options.config);
    server.Start();
    auto at = server.LocalEndpoint();
    std::printf("listening on %s:%u\n", at.address().to_string().c_str(), static_cast<unsigned>(at.port()));
    std::fflush(stdout);
    io.run();
  } catch (const std::exception& e) {
    // Asio reports a refused bind or a bad address by throwing.
    std::fprintf(stderr, "tolmark-versiond: %s\n", e.what());
    return 1;
  }
  return 0;
}
