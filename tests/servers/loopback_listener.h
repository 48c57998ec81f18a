// The listening side shared by the test servers: a socket on 127.0.0.1 at a
// port the system picks, and that port handed to whoever started the server
// through a file that appears whole (written beside it, then renamed).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace testserver {

// The listening socket (port in *port), or -1.
inline int ListenOnLoopback(int* port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 128) != 0) return -1;
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return s;
}

// A reader polling `path` never sees a half-written number.
inline void WritePortFile(const std::string& path, int port) {
  {
    std::ofstream part(path + ".part");
    part << port << "\n";
  }
  std::rename((path + ".part").c_str(), path.c_str());
}

}  // namespace testserver
