/*
 * Makes repeatable test contents, publishes them in memory as an index with its packs, and logs
 * the requests sent through the platform's HTTP transport. Publish cuts a file into chunks, puts
 * the ones not yet stored into one new pack and passes the index through its text form and back.
 * ServePacks then writes the packs to disk under names derived from their digests. Position i in
 * index.packs and in packs must mean the same pack, since chunk entries refer to packs by number.
 */
#include "chunk_test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_map>

#include "patch/chunk_format/chunk_codec.h"
#include "patch/chunk_format/chunker.h"

namespace chunk_tests {

chunks::ChunkerParams TestParams() {
  chunks::ChunkerParams p;
  p.min_size = 2 * 1024;
  p.avg_size = 8 * 1024;
  p.max_size = 32 * 1024;
  return p;
}

std::string TextBytes(std::size_t size, unsigned seed) {
  static const char* words[] = {"sword ", "shield ", "potion ", "dragon ", "quest ", "gold ", "tolmark ", "\n"};
  // The standard fixes this generator's output, so a seed gives the same text on each platform.
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) s += words[rng() % 8];
  // The loop may overshoot by part of a word; this cuts the last one to the exact size.
  s.resize(size);
  return s;
}

Published Publish(const std::string& file, const chunks::ChunkerParams& params, const Published* earlier) {
  Published p;
  std::unordered_map<std::string, chunks::ChunkEntry> stored;  // by digest
  auto key = [](const crypto::Sha256Digest& d) { return std::string(d.begin(), d.end()); };
  if (earlier) {
    p = *earlier;
    for (const auto& e : earlier->index.chunks) stored.emplace(key(e.sha256), e);
  }
  // Taken before the new pack is appended, so it is that pack's position: 0 without an earlier
  // version, 1 after one pack.
  const std::uint32_t pack_number = static_cast<std::uint32_t>(p.packs.size());
  std::string pack;
  p.index.chunks.clear();
  chunks::Chunker chunker(params);
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  for (std::size_t at = 0; at < file.size();) {
    std::size_t cut = chunker.NextCut(data + at, file.size() - at);
    std::string_view raw(file.data() + at, cut);
    crypto::Sha256Digest digest = crypto::Sha256Of(raw);
    auto it = stored.find(key(digest));
    if (it == stored.end()) {
      chunks::ChunkEntry e;
      e.sha256 = digest;
      e.length = static_cast<std::uint32_t>(cut);
      e.pack = pack_number;
      // Read before the bytes are appended: if the first new chunk is stored in 3000 bytes, the
      // second gets offset 3000.
      e.pack_offset = pack.size();
      std::string bytes;
      e.codec = chunks::EncodeChunk(raw, &bytes);
      e.stored_length = static_cast<std::uint32_t>(bytes.size());
      pack += bytes;
      it = stored.emplace(key(digest), e).first;
    }
    // A repeated chunk is listed again here but shares one stored copy.
    p.index.chunks.push_back(it->second);
    at += cut;
  }
  p.index.params = params;
  p.index.file_size = file.size();
  p.index.file_sha256 = crypto::Sha256Of(file);
  p.index.packs.push_back({crypto::Sha256Of(pack), pack.size()});
  p.packs.push_back(pack);
  chunks::ChunkIndex parsed;
  std::string why;
  // EXPECT rather than ASSERT, which cannot be used in a function returning a value.
  EXPECT_EQ(chunks::ParseIndex(chunks::FormatIndex(p.index), &parsed, &why), 1) << why;
  EXPECT_EQ(parsed, p.index);
  return p;
}

Published Publish(const std::string& file, const Published& earlier) { return Publish(file, TestParams(), &earlier); }

void ServePacks(const fs::path& site, const Published& p) {
  for (std::size_t i = 0; i < p.packs.size(); ++i) WriteFile(site / chunks::PackPath(p.index.packs[i].sha256), p.packs[i]);
}

CountingTransport::CountingTransport() : inner_(platform::CreateHttpTransport(platform::HttpOptions())) {}

// Runs before the request is forwarded, so failed opens are logged too; Resend bypasses it.
void CountingTransport::Record(const std::string& url, const std::string& header) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back({url, header});
}

std::vector<CountingTransport::Request> CountingTransport::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// The ceiling set on this wrapper belongs to the transport doing the work.
CountingTransport::OpenResult CountingTransport::Open(const std::string& url) {
  Record(url, "");
  inner_->LimitBody(TakeLimit());
  return inner_->Open(url);
}

CountingTransport::OpenResult CountingTransport::OpenHead(const std::string& url) {
  Record(url, "");
  inner_->LimitBody(TakeLimit());
  return inner_->OpenHead(url);
}

CountingTransport::OpenResult CountingTransport::OpenWithHeader(const std::string& url, const std::string& header) {
  Record(url, header);
  inner_->LimitBody(TakeLimit());
  return inner_->OpenWithHeader(url, header);
}

}  // namespace chunk_tests
