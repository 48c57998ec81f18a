// A client file of 4 GiB + 1 byte through the whole archive path: published
// signed (its archive a ZIP64 one, its manifest row giving the full size),
// the archive's member read with its 64-bit size, and unpacked by the
// launcher's own extraction into a file of the same SHA-256. Its own ctest
// (patchset.zip64-roundtrip): it writes about 8.5 GB and takes a minute or
// so, and is skipped, saying so, where the disk lacks the room.
#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "patch/archive/zip_member_reader.h"
#include "patch/manifest/file_digest.h"
#include "patch/manifest/manifest.h"
#include "patch_set_builder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_patch::FakeHost;

constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + 1;
constexpr std::uint64_t kRoomNeeded = 10'000'000'000ull;
constexpr int kSkipped = 77;

// A short random period (deflate finds it, so the archive stays small and
// fast to write) and a last byte that differs from it.
manifest::FileDigest WritePattern(const fs::path& path) {
  std::vector<char> period(4093);
  std::uint32_t x = 2463534242u;
  for (char& c : period) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  std::vector<char> block;
  while (block.size() < (1u << 20)) block.insert(block.end(), period.begin(), period.end());
  block.resize((1u << 20) / period.size() * period.size());
  std::ofstream out(path, std::ios::binary);
  crypto::Sha256 hash;
  std::uint64_t left = kSize - 1;
  while (left > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    hash.Update(block.data(), n);
    left -= n;
  }
  const char last = '!';
  out.write(&last, 1);
  hash.Update(&last, 1);
  EXPECT_TRUE(out.good());
  return {kSize, hash.Final()};
}

manifest::FileDigest DigestOfFile(const fs::path& path) {
  manifest::FileDigest d;
  EXPECT_TRUE(manifest::DigestFile(path.string(), &d)) << path;
  return d;
}

struct UnzCloser {
  void operator()(void* z) const { if (z) unzClose(z); }
};

TEST(Zip64RoundTrip, AFileOfFourGibibytesAndOneByte) {
  testing_patch::ScratchDir scratch;
  const fs::path client = scratch.path() / "client";
  fs::create_directories(client / "data");
  const manifest::FileDigest want = WritePattern(client / "data" / "big.pak");

  PatchSetOptions o;
  o.version = 1;
  o.tree = (scratch.path() / "tree").string();
  o.files = client.string();
  o.sign_key = TOLMARK_SAMPLE_KEY;
  PatchSetOutcome outcome;
  std::string error;
  ASSERT_EQ(PublishPatchSet(o, &outcome, &error), 1) << error;
  fs::remove(client / "data" / "big.pak");  // room for the extracted copy

  // The manifest a launcher verifies against: the whole size and digest.
  manifest::Manifest m;
  std::string text, why;
  std::string_view body;
  crypto::Signature signature{};
  text = testing_patch::ReadFile(scratch.path() / "tree" / "lists" / "1.manifest");
  ASSERT_TRUE(manifest::SplitSigned(text, &body, &signature, &why) && manifest::ParseBody(body, &m, &why)) << why;
  const manifest::Row* row = nullptr;
  for (const manifest::Row& r : m.rows) {
    if (r.file_path == "data\\big.pak") row = &r;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->file.size, kSize);
  EXPECT_EQ(row->file, want);
  const fs::path archive = scratch.path() / "tree" / "files" / fs::path(row->archive_path);
  EXPECT_EQ(DigestOfFile(archive), row->archive);

  {  // The member's size as the launcher reads it (minizip alone gets it
     // right only where long is 32 bits).
    std::unique_ptr<void, UnzCloser> z(unzOpen64(archive.string().c_str()));
    ASSERT_TRUE(z);
    unz_file_info64 info;
    char name[256] = {};
    char extra[256] = {};
    ASSERT_EQ(unzGoToFirstFile(z.get()), UNZ_OK);
    ASSERT_EQ(unzGetCurrentFileInfo64(z.get(), &info, name, sizeof name - 1, extra, sizeof extra, nullptr, 0), UNZ_OK);
    EXPECT_STREQ(name, "big.pak");
    ZipMemberReader member(z.get(), info, extra, std::min<std::size_t>(info.size_file_extra, sizeof extra));
    EXPECT_EQ(member.size(), kSize);
  }

  // The launcher unpacks it where it unpacks every archive.
  const std::string temp = scratch.Folder("install\\Temporary ZeruVoroz");
  fs::create_directories(scratch.path() / "install" / "Temporary ZeruVoroz");
  FakeHost host(scratch.Folder("install"), temp);
  CHTTPDownloader engine;
  engine.SetContext(&host);
  ASSERT_EQ(engine.ExtractArchive(archive.string(), temp, false, nullptr), 0);
  EXPECT_EQ(DigestOfFile(scratch.path() / "install" / "Temporary ZeruVoroz" / "big.pak"), want);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::error_code ec;
  const fs::space_info room = fs::space(fs::temp_directory_path(ec), ec);
  if (!ec && room.available < kRoomNeeded) {
    std::printf("skipped: a file of 4 GiB + 1 byte round-trips here only with about 10 GB free in %s "
                "(%.1f GB are)\n", fs::temp_directory_path(ec).string().c_str(), room.available / 1e9);
    return kSkipped;
  }
  return RUN_ALL_TESTS();
}
