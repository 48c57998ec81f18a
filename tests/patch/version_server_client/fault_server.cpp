/*
 * Plays a scripted TCP server on a thread of its own. The constructor opens the loopback listener
 * before it starts the thread, so the port is known once construction ends. Run accepts one client
 * at a time and hands it to Serve, which reads the request, records it, and then sends the pieces
 * or stays silent. Waits on a socket last at most 50 ms, so the loops soon see the stop flag that
 * the destructor sets.
 */
#include "fault_server.h"

#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Native = SOCKET;
void CloseNative(Native s) { closesocket(s); }
#else
using Native = int;
void CloseNative(Native s) { close(s); }
#endif

// Guards requests_, which the server thread appends to while a test reads it; all servers share
// this one mutex.
std::mutex g_requests_mutex;

Native ToNative(std::uintptr_t s) { return static_cast<Native>(s); }

// Waits up to 50 ms for the socket to become readable.
bool Readable(Native s) {
  // The set and the timeout are built anew for each call because select may change both.
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval t{0, 50000};
  return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &t) > 0;
}

Native ListenOnLoopback(int* port) {
  Native s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(s, 16);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return s;
}

}  // namespace

void EnsureSocketLibrary() {
#ifdef _WIN32
  // A function-local static runs its initializer once, so repeated calls start Winsock a single
  // time.
  static bool started = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d) == 0;
  }();
  (void)started;
#endif
}

FaultServer::FaultServer(Script script) : script_(std::move(script)) {
  EnsureSocketLibrary();
  listener_ = static_cast<std::uintptr_t>(ListenOnLoopback(&port_));
  thread_ = std::thread([this] { Run(); });
}

FaultServer::~FaultServer() {
  // The order matters: the thread has to end before the listener it polls is closed.
  stop_ = true;
  thread_.join();
  CloseNative(ToNative(listener_));
}

std::string FaultServer::Requests() const {
  std::lock_guard<std::mutex> lock(g_requests_mutex);
  return requests_;
}

void FaultServer::Run() {
  while (!stop_) {
    if (!Readable(ToNative(listener_))) continue;
    Native client = accept(ToNative(listener_), nullptr, nullptr);
    ++connections_;
    Serve(static_cast<std::uintptr_t>(client));
    CloseNative(client);
  }
}

void FaultServer::Serve(std::uintptr_t handle) {
  Native client = ToNative(handle);
  while (!stop_ && !Readable(client)) {
  }
  std::string request;
  char byte = 0;
  while (recv(client, &byte, 1, 0) == 1) {
    request += byte;
    if (!script_.http || (request.size() >= 4 && request.compare(request.size() - 4, 4, "\r\n\r\n") == 0)) break;
  }
  {
    // Recorded before any answer goes out, so a client holding its reply already finds its request
    // in Requests().
    std::lock_guard<std::mutex> lock(g_requests_mutex);
    requests_ += request;
  }
  if (!script_.answer) {
    // Silent: wait until the client gives up and closes, or the test ends.
    char b;
    while (!stop_) {
      // A closed connection also counts as readable, and recv then returns 0; further bytes from
      // the client are read and dropped.
      if (Readable(client) && recv(client, &b, 1, 0) <= 0) {
        client_closed_ = true;
        return;
      }
    }
    return;
  }
  for (std::size_t i = 0; i < script_.pieces.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(script_.pause);
    send(client, script_.pieces[i].data(), static_cast<int>(script_.pieces[i].size()), 0);
  }
}

int UnusedLoopbackPort() {
  EnsureSocketLibrary();
  int port = 0;
  Native s = ListenOnLoopback(&port);
  CloseNative(s);
  return port;
}
