/*
 * Accepts connections one after another and gives each its own session, holding the record that
 * was current at accept time. A session races a one-byte read against a timer, and every outcome
 * ends in Finish, which closes the socket and logs once. Session state has no lock, so its
 * handlers must not run concurrently; only the record pointer is guarded by a mutex.
 */
#include "version_server.h"

#include <cstdio>
#include <ctime>

namespace versiond {

namespace {

constexpr char kVersionRequest = '5';

// Uses the error-code overload because a client may already be gone, which would otherwise throw.
std::string PeerName(const asio::ip::tcp::socket& socket) {
  asio::error_code ec;
  auto peer = socket.remote_endpoint(ec);
  return ec ? std::string("unknown peer") : peer.address().to_string() + ":" + std::to_string(peer.port());
}

// One connection: wait for the request byte (bounded by the idle timer),
// answer it, close.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // The name is taken now because a closed socket can no longer report its peer when Finish logs
  // it.
  Session(asio::ip::tcp::socket socket, std::shared_ptr<const Record> record, std::chrono::milliseconds timeout)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), record_(std::move(record)),
        peer_(PeerName(socket_)) {
    timer_.expires_after(timeout);
  }

  // Kept apart from the constructor because shared_from_this needs an owning shared_ptr to exist.
  // The handlers' `self` copies then keep the session alive.
  void Start() {
    auto self = shared_from_this();
    timer_.async_wait([self](const asio::error_code& ec) {
      if (!ec) self->Finish("dropped: no request before the timeout");
    });
    asio::async_read(socket_, asio::buffer(&request_, 1),
                     [self](const asio::error_code& ec, std::size_t) { self->OnRequest(ec); });
  }

 private:
  void OnRequest(const asio::error_code& ec) {
    if (ec) return Finish(ec == asio::error::eof ? "closed by the client without a request" : "read failed: " + ec.message());
    if (request_ != kVersionRequest) {
      char what[64];
      // Without the unsigned cast, a byte such as 0xFF could be sign-extended and print as
      // 0xFFFFFFFF.
      std::snprintf(what, sizeof what, "unknown request 0x%02X, not answered", static_cast<unsigned char>(request_));
      return Finish(what);
    }
    auto self = shared_from_this();
    // The buffer only points at the record, so `self` must hold it until the write completes.
    asio::async_write(socket_, asio::buffer(*record_), [self](const asio::error_code& wec, std::size_t n) {
      self->Finish(wec ? "reply failed: " + wec.message() : "answered " + std::to_string(n) + " bytes");
    });
  }

  void Finish(const std::string& outcome) {
    // Closing the socket or cancelling the timer makes the other pending handler run too, and it
    // may land here again; the first outcome wins.
    if (finished_) return;
    finished_ = true;
    asio::error_code ignored;
    timer_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    LogLine(peer_ + " " + outcome);
  }

  // Must stay declared before timer_ and peer_, whose initialisers use it.
  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  std::shared_ptr<const Record> record_;
  std::string peer_;
  char request_ = 0;
  bool finished_ = false;
};

}  // namespace

void LogLine(const std::string& text) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
  std::fflush(stderr);
}

// The acceptor binds and listens here and throws on failure, so LocalEndpoint works before Start.
VersionServer::VersionServer(asio::io_context& io, const asio::ip::tcp::endpoint& listen,
                             std::chrono::milliseconds idle_timeout, std::shared_ptr<const Record> record)
    : acceptor_(io, listen, /*reuse_address=*/true), retry_timer_(io), idle_timeout_(idle_timeout),
      record_(std::move(record)) {}

void VersionServer::SetRecord(std::shared_ptr<const Record> record) {
  // Lets another thread swap the record while the accept handler reads it.
  std::lock_guard<std::mutex> lock(record_mutex_);
  record_ = std::move(record);
}

std::shared_ptr<const Record> VersionServer::CurrentRecord() const {
  std::lock_guard<std::mutex> lock(record_mutex_);
  return record_;
}

void VersionServer::Start() { Accept(); }

// Closing the acceptor aborts a waiting accept; sessions already started carry on.
void VersionServer::Stop() {
  asio::error_code ignored;
  acceptor_.close(ignored);
  retry_timer_.cancel();
}

void VersionServer::Accept() {
  // Captures a bare `this`, so the server must outlive its pending handlers.
  acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      LogLine("accept failed: " + ec.message());
      return RetryAcceptLater();
    }
    std::make_shared<Session>(std::move(socket), CurrentRecord(), idle_timeout_)->Start();
    // Rearmed only from the handler or the retry timer, which keeps one accept outstanding at a
    // time.
    Accept();
  });
}

// Out of descriptors, for example: try again shortly instead of spinning.
void VersionServer::RetryAcceptLater() {
  retry_timer_.expires_after(std::chrono::milliseconds(100));
  retry_timer_.async_wait([this](const asio::error_code& ec) {
    // A cancelled wait arrives with an error and ends the retry.
    if (!ec) Accept();
  });
}

}  // namespace versiond
