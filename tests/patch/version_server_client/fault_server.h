// A one-connection-at-a-time TCP server on 127.0.0.1 (a free port) for the
// version client's tests: it reads the request byte and then answers in the
// pieces it was given, or not at all, the way real servers misbehave. It
// can also stand in for an HTTP server that records the request heads.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class FaultServer {
 public:
  struct Script {
    std::vector<std::string> pieces;              // sent in order after the request
    std::chrono::milliseconds pause{50};          // between pieces
    bool answer = true;                           // false: accept, read, stay silent
    bool http = false;  // read a whole HTTP request head (to the empty line), not one byte
  };

  explicit FaultServer(Script script);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int port() const { return port_; }
  // The request bytes of all connections, and whether a silent connection
  // saw the client close it.
  std::string Requests() const;
  bool ClientClosed() const { return client_closed_.load(); }
  int Connections() const { return connections_.load(); }

 private:
  void Run();
  void Serve(std::uintptr_t client);

  Script script_;
  std::uintptr_t listener_ = 0;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> client_closed_{false};
  std::atomic<int> connections_{0};
  std::string requests_;
  std::thread thread_;
};

// A loopback port with nothing listening on it (bound, then released).
int UnusedLoopbackPort();

// Starts and stops the platform's socket library around the tests that
// need it (the client balances its own start-ups).
void EnsureSocketLibrary();
