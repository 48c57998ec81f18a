// Shared pieces of the chunk build tests: file contents made from seeds,
// a publisher in miniature (the real chunker and codec, one pack holding
// every distinct chunk in file order), scratch folders, and the loopback
// servers started as CTest fixtures.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "patch/chunk_assembly/build_plan.h"
#include "platform/http_transport.h"
#include "test_files.h"
#include "test_servers.h"

namespace chunk_tests {

namespace fs = std::filesystem;

using test_support::FaultServer;
using test_support::Nginx;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::ServedRoot;
using test_support::TestServer;
using test_support::WriteFile;

// Small chunks, so that a file of a few hundred KiB has many.
chunks::ChunkerParams TestParams();

// Bytes that zstd shrinks well (words from a small list).
std::string TextBytes(std::size_t size, unsigned seed);

struct Published {
  chunks::ChunkIndex index;
  std::vector<std::string> packs;  // the bytes of each of index.packs
};
// Cuts `file`, stores each distinct chunk once (zstd where smaller) in a
// new pack and returns the index, checked by the real index parser. With
// an earlier version, the chunks its packs hold are taken from there and
// only the new ones go to the new pack, as a publisher does.
Published Publish(const std::string& file, const chunks::ChunkerParams& params = TestParams(),
                  const Published* earlier = nullptr);
Published Publish(const std::string& file, const Published& earlier);
// Writes the packs under `site`/.chunks/ as a server would serve them.
void ServePacks(const fs::path& site, const Published& p);

// A transport that records the requests it forwards to the platform's.
class CountingTransport : public platform::HttpTransport {
 public:
  CountingTransport();
  OpenResult Open(const std::string& url) override;
  OpenResult OpenHead(const std::string& url) override;
  OpenResult OpenWithHeader(const std::string& url, const std::string& header) override;
  bool Resend(const std::string& header) override { return inner_->Resend(header); }
  int Status() override { return inner_->Status(); }
  std::int64_t ContentLength() override { return inner_->ContentLength(); }
  std::string ContentRange() override { return inner_->ContentRange(); }
  bool QueryAvailable(std::uint32_t* bytes) override { return inner_->QueryAvailable(bytes); }
  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) override { return inner_->Read(buffer, size, got); }
  void Close() override { inner_->Close(); }
  void Drop() override { inner_->Drop(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

  struct Request {
    std::string url, header;
  };
  std::vector<Request> requests() const;

 private:
  void Record(const std::string& url, const std::string& header);
  std::unique_ptr<platform::HttpTransport> inner_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace chunk_tests
