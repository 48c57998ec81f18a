// A small HTTP server for the engine's tests that misbehaves on purpose,
// for what a real server will not do. It serves files under --root; the
// first path segment picks the behaviour, the rest names the file:
//   /plain/...        normal answer, honours "Range: bytes=a-b"
//   /drop-N/...       full head, then only N body bytes and the connection closes
//   /norange/...      ignores Range: always 200 with the whole file
//   /status-C/...     answers status C with a small error page
//   /stall-MS/...     head, then nothing for MS milliseconds, then closes
//   /badlen-K/...     reports K bytes more than it sends, then closes
//   /nolen/...        no Content-Length; the end of the body is the close
//   /endless-N/...    no Content-Length, N bytes of "x" without a newline
//   /trickle-MS/...   full head, then one body byte every MS milliseconds
//   /pause-MS/...     full head and the first 64 KiB of the body, nothing
//                     for MS milliseconds, then the rest
//   /mute/...         reads the request, sends nothing, and holds the
//                     connection until the client closes it
// With "--only REGEX" a mode misbehaves only for files whose name (the path
// after the mode) matches the extended regular expression; every other file
// is served as /plain: a mirror that fails one kind of file and serves the
// rest well.
// Every request is logged as "<path> range=<Range header>" to --log.
// Listens on 127.0.0.1 on a free port, written to --port-file.
// "--free-port" only prints a port that is free now (for other servers).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "loopback_listener.h"

namespace {

std::string g_root;
std::string g_log;
std::mutex g_log_mutex;
bool g_only_set = false;
std::regex g_only;

bool SendAll(int s, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(s, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string ReadHead(int s) {
  std::string head;
  char c;
  while (head.size() < 65536 && ::recv(s, &c, 1, 0) == 1) {
    head += c;
    if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
  }
  return head;
}

std::string HeaderValue(const std::string& head, const std::string& name) {
  std::istringstream in(head);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
        line[name.size()] == ':') {
      std::string v = line.substr(name.size() + 1);
      while (!v.empty() && (v.front() == ' ')) v.erase(0, 1);
      while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
      return v;
    }
  }
  return "";
}

void Log(const std::string& path, const std::string& range) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  std::ofstream(g_log, std::ios::app) << path << " range=" << range << "\n";
}

bool LoadFile(const std::string& rel, std::string* data) {
  if (rel.find("..") != std::string::npos) return false;
  std::ifstream in(g_root + "/" + rel, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *data = s.str();
  return true;
}

std::string Head(int status, const char* reason, long long length, const std::string& extra = "") {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  if (length >= 0) h += "Content-Length: " + std::to_string(length) + "\r\n";
  return h + extra + "Connection: close\r\n\r\n";
}

void SendError(int s, int status) {
  std::string page = "<html><body>error " + std::to_string(status) + "</body></html>";
  SendAll(s, Head(status, "Error", static_cast<long long>(page.size())) + page);
}

// Applies "bytes=a-b" (b may exceed the file; clamped). False when unusable.
bool ApplyRange(const std::string& range, const std::string& file, size_t* from, size_t* to) {
  long long a = -1, b = -1;
  if (std::sscanf(range.c_str(), "bytes=%lld-%lld", &a, &b) < 1 || a < 0) return false;
  if (b < 0 || b >= static_cast<long long>(file.size())) b = static_cast<long long>(file.size()) - 1;
  if (a > b) return false;
  *from = static_cast<size_t>(a);
  *to = static_cast<size_t>(b) + 1;
  return true;
}

// Until the client goes: it sees a server that took its request and never
// answers, and gives up only by its own time-out.
void HoldSilently(int s) {
  char drain[512];
  while (::recv(s, drain, sizeof drain, 0) > 0) {
  }
}

void Serve(int s) {
  std::string head = ReadHead(s);
  std::string target;
  {
    std::istringstream in(head);
    std::string method;
    in >> method >> target;
  }
  std::string range = HeaderValue(head, "Range");
  Log(target, range);
  size_t slash = target.find('/', 1);
  std::string mode = slash == std::string::npos ? "" : target.substr(1, slash - 1);
  std::string rel = slash == std::string::npos ? "" : target.substr(slash + 1);
  long long arg = 0;
  size_t dash = mode.find('-');
  if (dash != std::string::npos) arg = std::atoll(mode.c_str() + dash + 1);
  std::string kind = mode.substr(0, dash);
  if (g_only_set && !std::regex_search(rel, g_only)) kind = "plain";
  std::string file;
  if (kind == "mute") return HoldSilently(s);
  if (kind == "status") return SendError(s, static_cast<int>(arg));
  if (kind == "endless") {
    if (!SendAll(s, Head(200, "OK", -1))) return;
    std::string block(1 << 16, 'x');
    for (long long left = arg; left > 0; left -= static_cast<long long>(block.size()))
      if (!SendAll(s, block.substr(0, static_cast<size_t>(std::min<long long>(left, block.size()))))) return;
    return;
  }
  if (!LoadFile(rel, &file)) return SendError(s, 404);

  size_t from = 0, to = file.size();
  bool partial = kind != "norange" && !range.empty() && ApplyRange(range, file, &from, &to);
  std::string body = file.substr(from, to - from);
  std::string extra;
  if (partial)
    extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" +
            std::to_string(file.size()) + "\r\n";
  int status = partial ? 206 : 200;
  const char* reason = partial ? "Partial Content" : "OK";
  if (kind == "nolen") {
    SendAll(s, Head(status, reason, -1, extra) + body);
  } else if (kind == "drop") {
    SendAll(s, Head(status, reason, static_cast<long long>(body.size()), extra) +
                   body.substr(0, std::min<size_t>(body.size(), static_cast<size_t>(arg))));
  } else if (kind == "stall") {
    SendAll(s, Head(status, reason, static_cast<long long>(body.size()), extra));
    std::this_thread::sleep_for(std::chrono::milliseconds(arg));
  } else if (kind == "trickle") {
    if (!SendAll(s, Head(status, reason, static_cast<long long>(body.size()), extra))) return;
    for (char c : body) {
      std::this_thread::sleep_for(std::chrono::milliseconds(arg));
      if (!SendAll(s, std::string(1, c))) return;
    }
  } else if (kind == "pause") {
    const size_t first = std::min<size_t>(body.size(), 64 * 1024);
    if (!SendAll(s, Head(status, reason, static_cast<long long>(body.size()), extra) + body.substr(0, first))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(arg));
    SendAll(s, body.substr(first));
  } else if (kind == "badlen") {
    SendAll(s, Head(status, reason, static_cast<long long>(body.size()) + arg, extra) + body);
  } else {
    SendAll(s, Head(status, reason, static_cast<long long>(body.size()), extra) + body);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string port_file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--free-port") {
      int port = 0;
      int s = testserver::ListenOnLoopback(&port);
      if (s < 0) return 1;
      ::close(s);
      std::printf("%d\n", port);
      return 0;
    }
    if (i + 1 >= argc) return 2;
    if (a == "--root") g_root = argv[++i];
    else if (a == "--log") g_log = argv[++i];
    else if (a == "--port-file") port_file = argv[++i];
    else if (a == "--only") {
      g_only = std::regex(argv[++i], std::regex::extended);
      g_only_set = true;
    }
    else return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  int port = 0;
  int listener = testserver::ListenOnLoopback(&port);
  if (listener < 0) return 1;
  testserver::WritePortFile(port_file, port);
  for (;;) {
    int s = ::accept(listener, nullptr, nullptr);
    if (s < 0) continue;
    std::thread([s] {
      Serve(s);
      ::shutdown(s, SHUT_WR);
      char drain[512];
      timeval tv{1, 0};
      ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      while (::recv(s, drain, sizeof drain, 0) > 0) {
      }
      ::close(s);
    }).detach();
  }
}
