// A TCP forwarder that behaves like a slow, distant link, for benchmarks:
// every byte waits half the round trip in each direction, and each
// direction is one shared link of a fixed rate (all connections queue on
// it, as they would on a player's line). No kernel traffic shaping needed.
//   tolmark-delay-proxy --to PORT [--rtt-ms 40] [--mbit 200] --port-file FILE
// Listens on 127.0.0.1 on a free port (written to --port-file) and forwards
// each connection to 127.0.0.1:PORT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_target_port = 0;
std::chrono::microseconds g_one_way{20000};
double g_bytes_per_us = 25.0;  // 200 Mbit/s

// One direction of the link: a chunk leaves when the link is free, takes
// its size over the rate to go out, and arrives a one-way delay later.
class Link {
 public:
  Clock::time_point Arrival(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    Clock::time_point now = Clock::now();
    if (free_at_ < now) free_at_ = now;
    free_at_ += std::chrono::microseconds(static_cast<long long>(bytes / g_bytes_per_us));
    return free_at_ + g_one_way;
  }

 private:
  std::mutex mutex_;
  Clock::time_point free_at_{};
};

Link g_up, g_down;

// Chunks read from one socket, waiting for their arrival time before they
// are written to the other. The queue holds about a window of data, as a
// TCP sender holds no more than its window in flight.
class Pipe {
 public:
  static constexpr size_t kWindow = 4 << 20;

  void Push(std::string data, Clock::time_point at) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return queued_ < kWindow || closed_; });
    queued_ += data.size();
    chunks_.push_back({std::move(data), at});
    ready_.notify_one();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ready_.notify_all();
    room_.notify_all();
  }
  // False when closed and empty.
  bool Pop(std::string* data, Clock::time_point* at) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !chunks_.empty() || closed_; });
    if (chunks_.empty()) return false;
    *data = std::move(chunks_.front().data);
    *at = chunks_.front().at;
    chunks_.pop_front();
    queued_ -= data->size();
    room_.notify_one();
    return true;
  }

 private:
  struct Chunk {
    std::string data;
    Clock::time_point at;
  };
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Chunk> chunks_;
  size_t queued_ = 0;
  bool closed_ = false;
};

bool SendAll(int s, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(s, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void Forward(int from, int to, Link& link) {
  Pipe pipe;
  std::thread writer([&] {
    std::string data;
    Clock::time_point at;
    bool ok = true;
    while (pipe.Pop(&data, &at)) {
      std::this_thread::sleep_until(at);
      if (ok) ok = SendAll(to, data);
    }
    ::shutdown(to, SHUT_WR);
  });
  std::vector<char> buf(64 * 1024);
  for (;;) {
    ssize_t n = ::recv(from, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    pipe.Push(std::string(buf.data(), static_cast<size_t>(n)), link.Arrival(static_cast<size_t>(n)));
  }
  pipe.Close();
  writer.join();
}

int Connect(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

void Serve(int client) {
  // The connection's set-up crosses the link too: one round trip.
  std::this_thread::sleep_for(2 * g_one_way);
  int server = Connect(g_target_port);
  if (server < 0) {
    ::close(client);
    return;
  }
  int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::thread up([&] { Forward(client, server, g_up); });
  Forward(server, client, g_down);
  up.join();
  ::close(server);
  ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
  std::string port_file;
  double rtt_ms = 40, mbit = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--to") g_target_port = std::atoi(v.c_str());
    else if (a == "--rtt-ms") rtt_ms = std::atof(v.c_str());
    else if (a == "--mbit") mbit = std::atof(v.c_str());
    else if (a == "--port-file") port_file = v;
    else return 2;
  }
  if (g_target_port <= 0 || port_file.empty() || rtt_ms < 0 || mbit <= 0) {
    std::fprintf(stderr, "usage: tolmark-delay-proxy --to PORT [--rtt-ms 40] [--mbit 200] --port-file FILE\n");
    return 2;
  }
  g_one_way = std::chrono::microseconds(static_cast<long long>(rtt_ms * 500));
  g_bytes_per_us = mbit / 8.0;
  ::signal(SIGPIPE, SIG_IGN);
  int port = 0;
  int listener = testserver::ListenOnLoopback(&port);
  if (listener < 0) return 1;
  testserver::WritePortFile(port_file, port);
  for (;;) {
    int s = ::accept(listener, nullptr, nullptr);
    if (s >= 0) std::thread(Serve, s).detach();
  }
}
