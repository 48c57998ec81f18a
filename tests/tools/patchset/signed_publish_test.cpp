// Signed publications and refresh: the version index names every manifest
// of the tree, the record names the index, and keys outside the role the
// tree's newest root gives them are refused before anything is written.
#include <functional>
#include <numeric>

#include "signed_tree_fixture.h"

namespace {

using namespace signedtree;

// These tests stay under root 1, where kPublisher holds both the release and the timestamp role.
// That is why MustPublish works here without a timestamp key.
class SignedPublishTest : public SignedTreeTest {
 protected:
  // Reads lists/2.manifest, so version 2 must be published before the call.
  std::string FormatOneRecord(std::uint64_t sequence) const;
};

TEST_F(SignedPublishTest, IndexNamesEveryManifestAfterEachPublication) {
  std::map<std::string, std::string> earlier;  // every index written so far
  for (int v = 1; v <= 4; ++v) {
    MustPublish(v);
    const trust::Record r = Record(RootOne().timestamp);
    std::vector<std::int32_t> all(v);
    // For v = 3 this gives 1, 2, 3: the record must list every version so far, in rising order.
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(r.versions, all);
    EXPECT_EQ(r.sequence, static_cast<std::uint64_t>(v));
    EXPECT_EQ(r.root, 1u);
    Index(r, RootOne().release);
    // An index is never written again: a cache may keep it for good.
    for (const auto& [rel, bytes] : earlier) EXPECT_EQ(Read(rel), bytes) << rel;
    const std::string rel = "lists/" + trust::IndexName(r.index.sha256);
    earlier[rel] = Read(rel);
  }
  // Each publication adds a manifest, so each index has other bytes and another name. Had two
  // shared a name, the map would hold fewer than four.
  EXPECT_EQ(earlier.size(), 4u);
}

TEST_F(SignedPublishTest, RefreshKeepsTheIndexInPlace) {
  MustPublish(1);
  MustPublish(2);
  const trust::Record before = Record(RootOne().timestamp);
  const auto files = Snapshot();
  std::string error;
  // No release key is given: the manifests are the same, so the index already signed still holds
  // and only the record is signed anew.
  ASSERT_EQ(Refresh(Refreshing({kPublisher}), &error), 1) << error;
  const trust::Record after = Record(RootOne().timestamp);
  EXPECT_EQ(after.sequence, before.sequence + 1);
  EXPECT_EQ(after.index, before.index);
  EXPECT_EQ(after.versions, before.versions);
  auto now = Snapshot();
  // The record is the one file that may differ, so it is taken out of both snapshots before they
  // are compared.
  now.erase("lists/latest");
  auto was = files;
  was.erase("lists/latest");
  EXPECT_EQ(now, was) << "refresh wrote more than the record";
}

TEST_F(SignedPublishTest, RefreshRefusalsWriteNothing) {
  struct Case {
    const char* label;
    // Run inside the loop, after the tree is published. The lambdas capture `this` and not a path,
    // because SetUp gives dir_ a new folder for each case. Null means the tree is left whole and
    // only the keys are wrong.
    std::function<void()> arrange;
    Keys timestamp, release;
    std::string message;
  } cases[] = {
      {"a key outside the timestamp role", nullptr, {kRoot1}, {},
       "the key " + Hex(kRoot1) + " is not a timestamp key of root 1, the tree's newest root"},
      {"a key outside the release role", nullptr, {kPublisher}, {kRelease2},
       "the key " + Hex(kRelease2) + " is not a release key of root 1"},
      {"the index gone from the tree",
       [this] { fs::remove(dir_ / "tree" / "lists" / trust::IndexName(Record(RootOne().timestamp).index.sha256)); },
       {kPublisher}, {}, "is not in the tree as it names it"},
      {"a version published without a manifest",
       [this] {
         // Without a sign key version 3 is published unsigned, so the tree has a version that a
         // new index could not name.
         PatchSetOptions o = Publication(3, {kPublisher});
         o.sign_key.clear();
         std::string error;
         ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
       },
       {kPublisher}, {kPublisher}, "version 3 has no signed manifest"},
      {"a root that does not follow root 1",
       [this] {
         // Root 2 is put in place by hand, signed by kRoot1 alone, one of the two signatures root
         // 1 asks for. Rotate would not have written it.
         fs::create_directories(dir_ / "tree" / "lists" / "root");
         std::ofstream(dir_ / "tree" / "lists" / "root" / "2")
             << SignedRootText(MakeRoot(2, OldRootKeys(), RootOne().release, RoleOf({kTimestamp2}, 1)), {kRoot1});
       },
       {kPublisher}, {}, "lists/root/2 does not follow root 1"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    MustPublish(1);
    MustPublish(2);
    if (c.arrange) c.arrange();
    // Taken after the arranging, so the damage done on purpose is part of what must stay
    // unchanged.
    const auto before = Snapshot();
    std::string error;
    EXPECT_EQ(Refresh(Refreshing(c.timestamp, c.release), &error), 0) << c.label;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
    EXPECT_EQ(Snapshot(), before) << c.label;
  }
}

// A record as the tool wrote it before version indexes: a "manifest" line
// where the "index" line is now.
std::string SignedPublishTest::FormatOneRecord(std::uint64_t sequence) const {
  const manifest::FileDigest m = manifest::DigestOf(Read("lists/2.manifest"));
  // The record ran from 1700000000 to 1700604800, seven days, and the fixture's clock stands at
  // 1800000000. Refresh therefore has to take over a record that has already expired.
  const std::string body = "tolmark-record\t1\nsequence\t" + std::to_string(sequence) +
                           "\nnewest\t2\nversions\t1\t2\nissued\t1700000000\nexpires\t1700604800\nroot\t1\n"
                           "manifest\tlists/2.manifest\t" + std::to_string(m.size) + "\t" + crypto::ToHex(m.sha256) +
                           "\nmirror\thttp://mirror.example/tolmark\n";
  // The signature covers the body only, so the body must be complete before the line is made and
  // appended.
  return body + trust::SignatureLine(Seed(kPublisher), body);
}

TEST_F(SignedPublishTest, RefreshMovesATreeFromBeforeIndexesOnWithTheReleaseKey) {
  MustPublish(1);
  MustPublish(2);
  fs::remove_all(dir_ / "tree" / "lists" / "index");
  // Sequence 9 is far from what two publications give, so the 10 expected below shows that refresh
  // counts on from this record.
  std::ofstream(dir_ / "tree" / "lists" / "latest", std::ios::binary) << FormatOneRecord(9);
  const auto before = Snapshot();
  std::string error;
  EXPECT_EQ(Refresh(Refreshing({kPublisher}), &error), 0);
  EXPECT_NE(error.find("written before indexes existed"), std::string::npos) << error;
  EXPECT_NE(error.find("--release-key"), std::string::npos) << error;
  EXPECT_EQ(Snapshot(), before);

  // With the release key refresh can sign a first index over the manifests in the tree; the mirror
  // must come over from the old record.
  ASSERT_EQ(Refresh(Refreshing({kPublisher}, {kPublisher}), &error), 1) << error;
  const trust::Record r = Record(RootOne().timestamp);
  EXPECT_EQ(r.sequence, 10u);
  EXPECT_EQ(r.mirrors, std::vector<std::string>{"http://mirror.example/tolmark"});
  Index(r, RootOne().release);
}

// Root 2 in the tree: two release keys must sign, and the record has a
// key of its own.
class AfterRotationTest : public SignedTreeTest {
 protected:
  // The base SetUp comes first because it makes the folder. Both release keys are passed, since
  // root 2 asks for two signatures on the new index. A fatal failure of the last check keeps the
  // test body from running.
  void SetUp() override {
    SignedTreeTest::SetUp();
    MustPublish(1);
    const std::string file = WriteFile("root2", SignedRootText(RootTwo(), {kRoot1, kRoot3}));
    std::string error;
    ASSERT_EQ(Rotate(Rotating(file, {kTimestamp2}, {kPublisher, kRelease2}), &error), 1) << error;
  }
  static trust::Root RootTwo() {
    // kPublisher keeps its release role but loses the timestamp role. With two keys and a
    // threshold of 2, neither release key is enough alone.
    return MakeRoot(2, OldRootKeys(), RoleOf({kPublisher, kRelease2}, 2), RoleOf({kTimestamp2}, 1));
  }
};

TEST_F(AfterRotationTest, PublishingHoldsEveryKeyToTheNewRoot) {
  struct Case {
    const char* label;
    Keys release, timestamp;
    std::string message;
  } cases[] = {
      {"a stranger's key", {kStranger}, {kTimestamp2},
       "the key " + Hex(kStranger) + " is not a release key of root 2, the tree's newest root"},
      {"one of two release keys", {kPublisher}, {kTimestamp2},
       "root 2, the tree's newest root, asks for 2 release keys and 1 was given"},
      {"no timestamp key", {kPublisher, kRelease2}, {}, "the timestamp key is missing"},
      {"the old timestamp key", {kPublisher, kRelease2}, {kPublisher},
       "the key " + Hex(kPublisher) + " is not a timestamp key of root 2"},
  };
  // Taken once for all the cases: a refused publication must not leave even part of version 2
  // behind. The client folders Publish writes lie outside the tree and do not show up here.
  const auto before = Snapshot();
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Publish(2, c.release, c.timestamp, &error), 0) << c.label;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
    EXPECT_EQ(Snapshot(), before) << c.label << ": something was written";
  }
  std::string error;
  // The refused attempts did not use up the number: version 2 can still be published once both
  // release keys and the new timestamp key are given.
  ASSERT_EQ(Publish(2, {kPublisher, kRelease2}, {kTimestamp2}, &error), 1) << error;
  const trust::Record r = Record(RootTwo().timestamp);
  EXPECT_EQ(r.root, 2u);
  EXPECT_EQ(r.newest, 2);
  Index(r, RootTwo().release);
}

}  // namespace
