/*
 * Wraps one TCP connection to the version server; Startup, CreateSocket, Connect, the waits, Send
 * and ReceiveRecord build on each other in that order. The started_ flag records that the socket
 * library still has to be released, so repeated cleanup releases it once. The timeout is read at
 * construction and applies to each wait separately.
 */
#include "patch/version_server_client/version_socket.h"

#include "patch/version_server_client/version_diagnostics.h"
#include "patch/version_server_client/version_settings.h"

CVersionSocket::CVersionSocket() : timeout_ms_(VersionWaitMilliseconds()) {}

CVersionSocket::~CVersionSocket() {
  Close();
  Cleanup();
}

bool CVersionSocket::Startup() {
  int major = 0, minor = 0;
  if (!platform::SocketStartup(&major, &minor)) return false;
  // Set before the version check, so that Cleanup also releases a library that started with a
  // version other than 2.2.
  started_ = true;
  if (major != 2 || minor != 2) {
    VERSION_DIAGNOSTIC("No WSADATA : %d\n", platform::SocketLastError());
    Cleanup();
    return false;
  }
  return true;
}

bool CVersionSocket::CreateSocket() {
  socket_ = platform::OpenTcpSocket();
  if (socket_ == platform::kNoSocket) {
    VERSION_DIAGNOSTIC("No Socket : %d\n", platform::SocketLastError());
    Cleanup();
    return false;
  }
  return true;
}

bool CVersionSocket::Connect(const char* host, int port) {
  if (!IsOpen() || !host) return false;
  // An empty address names no server (some resolvers would take it for
  // this machine).
  std::uint32_t address = 0;
  if (!*host || !platform::ResolveIPv4(host, &address)) {
    VERSION_DIAGNOSTIC("Unable to resolve server : %s\n", host);
    return false;
  }
  if (platform::ConnectIPv4(socket_, address, static_cast<std::uint16_t>(port))) return true;
  int error = platform::SocketLastError();
  // A connection still in progress counts as success here; WaitWritable then waits for it.
  if (error == platform::kSocketWouldBlock) return true;
  VERSION_DIAGNOSTIC("connect() failed : %d\n", error);
  ReplaceFailedSocket();
  return false;
}

// Not every socket stack lets a socket connect again after a refused
// attempt; the next server is tried on a fresh one.
void CVersionSocket::ReplaceFailedSocket() {
  platform::CloseSocket(socket_);
  // If no new socket opens, IsOpen turns false and the next Connect returns false at once.
  socket_ = platform::OpenTcpSocket();
}

bool CVersionSocket::WaitWritable() { return Wait(true); }

bool CVersionSocket::WaitReadable() { return Wait(false); }

bool CVersionSocket::Wait(bool for_write) {
  if (IsOpen() && platform::WaitSocket(socket_, for_write, timeout_ms_) == platform::SocketWait::kReady)
    return true;
  // Close returns early when no socket is open, so Cleanup is called as well; after a real Close
  // it finds started_ false and does nothing.
  Close();
  Cleanup();
  return false;
}

bool CVersionSocket::Send(const void* bytes, std::size_t length) {
  long sent = IsOpen() ? platform::SendOnce(socket_, bytes, length) : -1;
  if (sent < 0) VERSION_DIAGNOSTIC("send() failed: %d\n", platform::SocketLastError());
  VERSION_DIAGNOSTIC("Send %d bytes\n", static_cast<int>(sent));
  return true;
}

void CVersionSocket::ReceiveRecord(PatchInformation& record) {
  RecordReceiver receiver(record);
  unsigned char buffer[512];
  // A reply may come in pieces, for example 512 and then 436 bytes for the full 948. A result of 0
  // or less ends the loop, and the rest of the record stays as it was.
  while (IsOpen() && !receiver.Full()) {
    long n = platform::ReceiveOnce(socket_, buffer, sizeof buffer);
    if (n <= 0) break;
    receiver.Append(buffer, static_cast<std::size_t>(n));
  }
}

void CVersionSocket::Close() {
  if (!IsOpen()) return;
  platform::CloseSocket(socket_);
  socket_ = platform::kNoSocket;
  Cleanup();
}

void CVersionSocket::Cleanup() {
  if (!started_) return;
  platform::SocketCleanup();
  started_ = false;
}
