#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/socket.h"

namespace platform {

const int kSocketWouldBlock = WSAEWOULDBLOCK;

namespace {
SOCKET ToSocket(SocketHandle socket) { return static_cast<SOCKET>(socket); }
}  // namespace

bool SocketStartup(int* granted_major, int* granted_minor) {
  WSADATA data{};
  // The version word holds the major number in its low byte and the minor in its high byte, hence
  // LOBYTE and HIBYTE below.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  *granted_major = LOBYTE(data.wVersion);
  *granted_minor = HIBYTE(data.wVersion);
  return true;
}

void SocketCleanup() { WSACleanup(); }

int SocketLastError() { return WSAGetLastError(); }

SocketHandle OpenTcpSocket() {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) ::closesocket(ToSocket(socket));
}

bool ResolveIPv4(const char* host, std::uint32_t* address) {
  // The system's look-up reads a dotted address itself, asking no server.
  addrinfo hints{};
  // Restricting the lookup to IPv4 makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // The port is turned into network byte order here; the address arrives in it.
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  return ::connect(ToSocket(socket), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

SocketWait WaitSocket(SocketHandle socket, bool for_write, long timeout_ms) {
  // select overwrites its sets with the result, so they are built anew for each wait.
  fd_set ready_set, exception_set;
  FD_ZERO(&ready_set);
  FD_ZERO(&exception_set);
  FD_SET(ToSocket(socket), &ready_set);
  FD_SET(ToSocket(socket), &exception_set);
  // Seconds and microseconds are separate fields: 2500 ms becomes 2 s and 500000 µs.
  timeval limit{static_cast<long>(timeout_ms / 1000), static_cast<long>((timeout_ms % 1000) * 1000)};
  // Winsock ignores the first argument of select, so 0 will do.
  int rc = for_write ? ::select(0, nullptr, &ready_set, &exception_set, &limit)
                     : ::select(0, &ready_set, nullptr, &exception_set, &limit);
  if (rc == SOCKET_ERROR) return SocketWait::kError;
  if (rc == 0) return SocketWait::kTimeout;
  // Winsock reports a failed non-blocking connect through the exception set, so this is tested
  // before readiness.
  if (FD_ISSET(ToSocket(socket), &exception_set)) return SocketWait::kException;
  return FD_ISSET(ToSocket(socket), &ready_set) ? SocketWait::kReady : SocketWait::kTimeout;
}

long SendOnce(SocketHandle socket, const void* bytes, std::size_t length) {
  return ::send(ToSocket(socket), static_cast<const char*>(bytes), static_cast<int>(length), 0);
}

long ReceiveOnce(SocketHandle socket, void* buffer, std::size_t length) {
  return ::recv(ToSocket(socket), static_cast<char*>(buffer), static_cast<int>(length), 0);
}

}  // namespace platform
