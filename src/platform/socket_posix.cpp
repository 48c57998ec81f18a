#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/socket.h"

namespace platform {

const int kSocketWouldBlock = EWOULDBLOCK;

namespace {
// Descriptors are stored plus one so that descriptor 0 is not taken for "none".
int ToFd(SocketHandle socket) { return static_cast<int>(socket) - 1; }
}  // namespace

// There is no library to start, so the version asked for is reported as granted.
bool SocketStartup(int* granted_major, int* granted_minor) {
  *granted_major = 2;
  *granted_minor = 2;
  return true;
}

void SocketCleanup() {}

int SocketLastError() { return errno; }

SocketHandle OpenTcpSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Descriptor 0 becomes handle 1, while a failure gives kNoSocket.
  return fd < 0 ? kNoSocket : static_cast<SocketHandle>(fd) + 1;
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) ::close(ToFd(socket));
}

bool ResolveIPv4(const char* host, std::uint32_t* address) {
  // The system's look-up reads a dotted address itself, asking no server.
  addrinfo hints{};
  // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // Only the port is converted, as the address is already in network byte order.
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  int rc;
  do {
    rc = ::connect(ToFd(socket), reinterpret_cast<sockaddr*>(&to), sizeof to);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// poll instead of select: descriptors above FD_SETSIZE must work as well.
SocketWait WaitSocket(SocketHandle socket, bool for_write, long timeout_ms) {
  // POLLPRI plays the part of select's exception set.
  pollfd p{ToFd(socket), static_cast<short>((for_write ? POLLOUT : POLLIN) | POLLPRI), 0};
  int rc = ::poll(&p, 1, static_cast<int>(timeout_ms));
  if (rc < 0) return SocketWait::kError;
  if (rc == 0) return SocketWait::kTimeout;
  // Tested before readiness so that the exception wins; a descriptor that is not open ends up here
  // too.
  if (p.revents & (POLLPRI | POLLNVAL)) return SocketWait::kException;
  // An error or hang-up counts as ready, so the next send or receive reports it.
  short ready = (for_write ? POLLOUT : POLLIN) | POLLERR | POLLHUP;
  return (p.revents & ready) ? SocketWait::kReady : SocketWait::kTimeout;
}

long SendOnce(SocketHandle socket, const void* bytes, std::size_t length) {
  // A peer that has gone away must give an error, not end the process.
  return static_cast<long>(::send(ToFd(socket), bytes, length, MSG_NOSIGNAL));
}

long ReceiveOnce(SocketHandle socket, void* buffer, std::size_t length) {
  ssize_t n;
  // Only an interrupted call is repeated; 0, the peer's orderly close, is returned as it is.
  do {
    n = ::recv(ToFd(socket), buffer, length, 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

}  // namespace platform
