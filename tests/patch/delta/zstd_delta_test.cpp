// Deltas between two versions of a file: what they rebuild, and every way
// a delta, its reference or its result can be wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "patch/delta/zstd_delta.h"

namespace fs = std::filesystem;

namespace {

// The same size and seed give the same bytes on every run. Noise hardly compresses, so a small
// delta can only come from reusing the reference.
std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Gives each test a directory of its own under a random name, so the fixed names "delta" and
// "result" cannot collide between tests. TearDown removes it with whatever a test left there.
class ZstdDeltaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("delta-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call opens it. An existing file is replaced.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, just like an empty one, so the tests check the call's
  // result or the file's existence as well.
  std::string Get(const std::string& name) const {
    std::ostringstream s;
    s << std::ifstream(dir_ / name, std::ios::binary).rdbuf();
    return s.str();
  }
  // Size and digest come from the bytes the test expects, not from anything built. The delta is
  // looked for under the name "delta", which must be written before ApplyDelta runs.
  delta::ApplyInput Input(const std::string& reference, const std::string& target) const {
    delta::ApplyInput in;
    in.reference_path = Path(reference);
    in.delta_path = Path("delta");
    in.result_path = Path("result");
    in.result_size = target.size();
    in.result_sha256 = crypto::Sha256Of(target);
    return in;
  }
  fs::path dir_;
};

// An old file and a new one spread through with changes: inserted and
// removed bytes (everything after moves), a block moved far.
TEST_F(ZstdDeltaTest, RebuildsTheNewFileFromTheOldForAFewBytes) {
  const std::string old = Noise(3 << 20, 1);
  std::string now = old;
  for (std::size_t at = 100000; at + 5000 < now.size(); at += 300000) now.insert(at, Noise(700, at));
  now.erase(2000000, 40000);
  now += now.substr(10000, 200000);
  Put("old", old);
  Put("new", now);
  std::string why;
  ASSERT_EQ(delta::MakeDelta(Path("old"), Path("new"), Path("delta"), {}, &why), delta::MakeResult::kMade) << why;
  // The loop inserts 11 blocks of 700 bytes, so about 7700 bytes are truly new. Missing the 200000
  // copied bytes at the end, or losing the match after an insertion, would go far past this bound.
  EXPECT_LT(fs::file_size(dir_ / "delta"), 30000u);
  ASSERT_EQ(delta::ApplyDelta(Input("old", now), &why), delta::ApplyResult::kBuilt) << why;
  EXPECT_EQ(Get("result"), now);
  EXPECT_TRUE(delta::ReferenceMatches(Path("old"), old.size(), crypto::Sha256Of(old)));
  EXPECT_FALSE(delta::ReferenceMatches(Path("new"), old.size(), crypto::Sha256Of(old)));
}

TEST_F(ZstdDeltaTest, EmptyFilesOnEitherSide) {
  // From the second round on, "delta" and "result" exist from the round before, so both calls must
  // replace them; the second round has to turn a result of 5000 bytes into an empty one.
  for (const auto& [old, now] : std::vector<std::pair<std::string, std::string>>{
           {"", Noise(5000, 2)}, {Noise(5000, 3), ""}, {"", ""}}) {
    Put("old", old);
    Put("new", now);
    std::string why;
    ASSERT_EQ(delta::MakeDelta(Path("old"), Path("new"), Path("delta"), {}, &why), delta::MakeResult::kMade) << why;
    ASSERT_EQ(delta::ApplyDelta(Input("old", now), &why), delta::ApplyResult::kBuilt) << why;
    EXPECT_EQ(Get("result"), now);
  }
}

// Whatever is wrong, nothing is left at the result's name.
TEST_F(ZstdDeltaTest, WrongDeltasAndReferencesBuildNothing) {
  const std::string old = Noise(1 << 20, 4);
  std::string now = old;
  // Replaces bytes one for one, so old and new keep the same length.
  now.replace(300000, 1000, Noise(1000, 5));
  Put("old", old);
  Put("new", now);
  // Has the same size as "old", so its length cannot give it away. The delta still decodes to the
  // size asked for, and the digest is what exposes the wrong reference.
  Put("other", Noise(1 << 20, 6));
  std::string why;
  ASSERT_EQ(delta::MakeDelta(Path("old"), Path("new"), Path("delta"), {}, &why), delta::MakeResult::kMade) << why;
  const std::string good = Get("delta");
  struct Case {
    const char* what;
    std::string delta;
    const char* reference;
    std::uint64_t size;
    delta::ApplyResult want;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;
  const Case cases[] = {
      {"another reference", good, "other", now.size(), delta::ApplyResult::kWrongResult},
      {"a byte changed", flipped, "old", now.size(), delta::ApplyResult::kBadDelta},
      {"cut short", good.substr(0, good.size() - 10), "old", now.size(), delta::ApplyResult::kBadDelta},
      {"another size", good, "old", now.size() + 1, delta::ApplyResult::kBadDelta},
      {"not a delta", "plain bytes", "old", now.size(), delta::ApplyResult::kBadDelta},
      {"two frames", good + good, "old", now.size(), delta::ApplyResult::kBadDelta},
  };
  for (const Case& c : cases) {
    Put("delta", c.delta);
    delta::ApplyInput in = Input(c.reference, now);
    // Input took the size from now; the case's own size replaces it, while the expected digest
    // stays that of now.
    in.result_size = c.size;
    const delta::ApplyResult r = delta::ApplyDelta(in, &why);
    // A changed byte may break the frame or only the result.
    if (std::string(c.what) == "a byte changed") {
      EXPECT_NE(r, delta::ApplyResult::kBuilt) << c.what;
    } else {
      EXPECT_EQ(r, c.want) << c.what << ": " << why;
    }
    EXPECT_FALSE(fs::exists(dir_ / "result")) << c.what;
  }
}

TEST_F(ZstdDeltaTest, ABudgetStopsADeltaThatWouldCostMore) {
  // Two unrelated blocks of noise share nothing useful, so the delta would need about 1 MiB, well
  // over the budget of 100000.
  Put("old", Noise(1 << 20, 7));
  Put("new", Noise(1 << 20, 8));
  delta::MakeOptions o;
  o.budget = 100000;
  std::string why;
  EXPECT_EQ(delta::MakeDelta(Path("old"), Path("new"), Path("delta"), o, &why), delta::MakeResult::kOverBudget);
  EXPECT_FALSE(fs::exists(dir_ / "delta"));
  // The window must span both sizes together: 2^30 + 2^30 is exactly 2^31, giving 31. One byte
  // more gives 0, meaning no window fits, and two empty files still get 10, the smallest zstd
  // allows.
  EXPECT_EQ(delta::WindowLogFor(std::uint64_t{1} << 30, std::uint64_t{1} << 30), 31u);
  EXPECT_EQ(delta::WindowLogFor(std::uint64_t{1} << 30, (std::uint64_t{1} << 30) + 1), 0u);
  EXPECT_EQ(delta::WindowLogFor(0, 0), 10u);
}

}  // namespace
