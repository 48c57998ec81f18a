// The few socket calls the version server client makes. Winsock and BSD
// sockets differ only in names and in start-up, so the client is written once
// over this seam and the two sources beside it map the calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A socket handle wide enough for both systems; kNoSocket marks "none".
using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle kNoSocket = 0;

// The error code of a connect that is still under way (WSAEWOULDBLOCK / EWOULDBLOCK).
extern const int kSocketWouldBlock;

// Starts the socket library asking for version 2.2; `granted_major` and
// `granted_minor` receive the version granted. False when it cannot start.
bool SocketStartup(int* granted_major, int* granted_minor);
void SocketCleanup();
// The last socket error of this thread (WSAGetLastError / errno).
int SocketLastError();

// An IPv4 TCP stream socket, or kNoSocket.
SocketHandle OpenTcpSocket();
void CloseSocket(SocketHandle socket);

// A dotted IPv4 address is taken as it stands; anything else is looked up and
// its first IPv4 address taken. The address is in network byte order.
bool ResolveIPv4(const char* host, std::uint32_t* address);

// Blocking connect; false with SocketLastError() set on failure.
bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port);

enum class SocketWait { kReady, kTimeout, kException, kError };
// Waits at most `timeout_ms` for the socket to become writable (or readable);
// the exception state wins over readiness, as select reports both.
SocketWait WaitSocket(SocketHandle socket, bool for_write, long timeout_ms);

// One send / one receive; the results are those of send and recv (-1 on error).
long SendOnce(SocketHandle socket, const void* bytes, std::size_t length);
long ReceiveOnce(SocketHandle socket, void* buffer, std::size_t length);

}  // namespace platform
