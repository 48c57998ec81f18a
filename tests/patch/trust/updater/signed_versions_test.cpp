// The version list a keyed launcher works from, made of the server's hint
// and the signed record.
#include <gtest/gtest.h>

#include "patch/trust/updater/signed_versions.h"

namespace {

using V = std::vector<std::int32_t>;

// Signed versions the server left out are added, and server versions above the signed newest are
// dropped: with newest 102, the server's 103 goes. In the last case the merge gives 1 to 6, and a
// limit of 4 keeps the oldest, 1, and the newest three, 4, 5 and 6.
TEST(SignedVersionsTest, TheSignedNewestDecidesWhatTheServerMayHide) {
  struct Case {
    const char* label;
    V server, signed_versions;
    std::int32_t newest;
    std::size_t limit;
    V want;
  } cases[] = {
      {"server frozen at 101", {100, 101}, {101, 102, 103}, 103, 100, {100, 101, 102, 103}},
      {"server ahead of the record", {100, 101, 102, 103}, {101, 102}, 102, 100, {100, 101, 102}},
      {"the same list", {100, 101, 102}, {101, 102}, 102, 100, {100, 101, 102}},
      {"record versions below the oldest stay out", {102, 103}, {100, 101, 102, 103}, 103, 100, {102, 103}},
      {"too many: the oldest and the newest kept", {1}, {2, 3, 4, 5, 6}, 6, 4, {1, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trust::MergeSignedVersions(c.server, c.signed_versions, c.newest, c.limit), c.want) << c.label;
  }
}

}  // namespace
