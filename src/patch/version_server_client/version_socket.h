// The small blocking TCP client that asks the version server for its record.
// It lives on the caller's stack for one query; destroying it closes the
// socket and releases the socket library.
#pragma once

#include <cstddef>

#include "patch/version_server_client/patch_information.h"
#include "platform/socket.h"

class CVersionSocket {
 public:
  CVersionSocket();
  virtual ~CVersionSocket();
  CVersionSocket(const CVersionSocket&) = delete;
  CVersionSocket& operator=(const CVersionSocket&) = delete;

  bool Startup();
  bool CreateSocket();
  bool Connect(const char* host, int port);
  bool WaitWritable();
  bool WaitReadable();
  bool Send(const void* bytes, std::size_t length);
  // Appends what arrives to `record` from its first byte on, until the record
  // is full, the server closes the connection or a receive fails. Bytes
  // beyond the record are not stored.
  void ReceiveRecord(PatchInformation& record);
  void Close();

  bool IsOpen() const { return socket_ != platform::kNoSocket; }
  long TimeoutMilliseconds() const { return timeout_ms_; }

 private:
  bool Wait(bool for_write);
  void ReplaceFailedSocket();
  void Cleanup();

  platform::SocketHandle socket_ = platform::kNoSocket;
  long timeout_ms_;
  bool started_ = false;  // the socket library is ours to release
};
