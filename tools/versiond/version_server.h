// The reference version server: every connection may send one request byte;
// "5" is answered with the 948-byte record, then the connection is closed.
// Everything is asynchronous on one io_context, so no client can hold up
// another, and a connection that stays silent is dropped after a timeout.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "server_config.h"

namespace versiond {

class VersionServer {
 public:
  VersionServer(asio::io_context& io, const asio::ip::tcp::endpoint& listen, std::chrono::milliseconds idle_timeout,
                std::shared_ptr<const Record> record);
  VersionServer(const VersionServer&) = delete;
  VersionServer& operator=(const VersionServer&) = delete;

  asio::ip::tcp::endpoint LocalEndpoint() const { return acceptor_.local_endpoint(); }
  // Later connections get `record`; those in progress keep the one they took.
  void SetRecord(std::shared_ptr<const Record> record);
  std::shared_ptr<const Record> CurrentRecord() const;
  void Start();
  void Stop();

 private:
  void Accept();
  void RetryAcceptLater();

  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer retry_timer_;
  std::chrono::milliseconds idle_timeout_;
  mutable std::mutex record_mutex_;
  std::shared_ptr<const Record> record_;
};

// One line per connection on standard error.
void LogLine(const std::string& text);

}  // namespace versiond
