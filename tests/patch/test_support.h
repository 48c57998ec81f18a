// Shared pieces of the engine's tests: scratch folders, a host without a
// window, and the addresses of the test servers started as CTest fixtures.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "patch/engine/patch_engine.h"
#include "test_files.h"
#include "test_servers.h"

namespace testing_patch {

namespace fs = std::filesystem;

using test_support::FaultServer;
using test_support::Nginx;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::ServedRoot;
using test_support::TestServer;
using test_support::WriteFile;

class FakeHost : public PatchHost {
 public:
  FakeHost(std::string install, std::string temp) : install_(std::move(install)), temp_(std::move(temp)) {}
  std::string InstallFolder() const override { return install_; }
  std::string TemporaryFolder() const override { return temp_; }
  bool StopRequested() const override { return stop_after_progress_ >= 0 && progress_calls_ > stop_after_progress_; }
  // Parallel transfers report from several threads.
  void ShowStatusText(int field, const char* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    status.push_back(std::to_string(field) + ":" + text);
  }
  void ShowFileProgress(const char* name, std::int64_t done, std::int64_t total) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_calls_;
    progress.push_back({name, done, total});
  }
  // A transfer's block: recorded as the progress of the file it moved on.
  void ShowDelivery(const delivery::Snapshot& s) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_calls_;
    progress.push_back({"", static_cast<std::int64_t>(s.file_done), static_cast<std::int64_t>(s.file_total)});
    deliveries.push_back(s);
  }
  std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) override { return total_bytes += bytes; }
  void LogDiagnostic(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    diagnostics.push_back(text);
  }

  // Requests a stop once more than `n` progress reports were made (-1: never).
  void StopAfterProgress(int n) { stop_after_progress_ = n; }

  struct Progress {
    std::string name;
    std::int64_t done, total;
  };
  std::vector<std::string> status;
  std::vector<Progress> progress;
  std::vector<delivery::Snapshot> deliveries;
  std::uint64_t total_bytes = 0;
  std::vector<std::string> diagnostics;  // what the engine left for the log

 private:
  std::string install_, temp_;
  int stop_after_progress_ = -1;
  std::atomic<int> progress_calls_{0};
  std::mutex mutex_;
};

// An install and a temporary folder with an engine attached to them.
class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture();
  std::string Install(const std::string& rel = "") const { return scratch_.Folder("install") + rel; }
  std::string Temp(const std::string& rel = "") const { return scratch_.Folder("install\\Temporary ZeruVoroz") + rel; }
  fs::path NativeInstall() const { return scratch_.path() / "install"; }
  fs::path NativeTemp() const { return scratch_.path() / "install" / "Temporary ZeruVoroz"; }

  ScratchDir scratch_;
  FakeHost host_;
  CHTTPDownloader engine_;
};


std::string Lines(const fs::path& path);  // a whole log, for assertion messages
// Texts of the recorded message boxes.
template <class Boxes>
std::vector<std::string> Texts(const Boxes& boxes) {
  std::vector<std::string> out;
  for (const auto& b : boxes) out.push_back(b.text);
  return out;
}

// A zip with one deflated member, and the digest the version lists carry.
std::int32_t MakeArchive(const fs::path& path, const std::string& member, const std::string& data);

}  // namespace testing_patch
