// Rotating the keys of a signed tree: root-sign's counts, rotate's checks
// and the order of what it writes, and the whole compromise drill, each
// tree read back the way a launcher walks it.
#include <limits>

#include "root_sign.h"
#include "signed_tree_fixture.h"

namespace {

using namespace signedtree;

// Each test starts with an empty temporary folder from the base fixture, publishes under root 1
// and then rotates. The helpers here make the three things the tests compare with: a signed root
// file to hand to Rotate, the path an index must get, and the root that a launcher knowing only
// root 1 ends up at.
class RotationTest : public SignedTreeTest {
 protected:
  // Root 2 taking both the release and the timestamp role to new keys.
  static trust::Root NewKeysRoot() {
    // The root role stays as it was, so two signatures of the old root keys meet both counts at
    // once: two of root 1's keys and two of root 2's own.
    return MakeRoot(2, OldRootKeys(), RoleOf({kRelease2}, 1), RoleOf({kTimestamp2}, 1));
  }
  // The file lands beside the tree, not in it, so Snapshot and Exists do not see it. The number of
  // signers is not checked here, which lets a test hand over a root with too few signatures. A
  // second call for the same version overwrites the first file.
  std::string RootFile(const trust::Root& r, const Keys& signers) const {
    return WriteFile("root" + std::to_string(r.version), SignedRootText(r, signers));
  }
  // The index of the tree's manifests signed by `release`: what rotate writes.
  std::string IndexRel(const Keys& release, const std::vector<std::int32_t>& versions) const {
    // An index file is named by the hash of its signed text, so its path can be told beforehand
    // only by building and signing the same index here. The manifests must already be in the tree,
    // as their digests go into it.
    trust::VersionIndex index;
    for (std::int32_t v : versions)
      index.manifests.emplace_back(v, manifest::DigestOf(Read("lists/" + std::to_string(v) + ".manifest")));
    std::vector<crypto::SecretSeed> seeds;
    for (unsigned char k : release) seeds.push_back(Seed(k));
    return "lists/" + trust::IndexName(crypto::Sha256Of(trust::FormatSignedIndex(index, seeds)));
  }
  // The tree's roots walked from root 1 as a launcher walks them.
  trust::Root Walk() const {
    // The walk starts at the built-in root and takes lists/root/2, then 3 and so on until a number
    // is missing. Each root is checked against the one before it, so a gap hides every root after
    // it.
    trust::Root top = RootOne(), next;
    std::string why;
    while (Exists("lists/root/" + std::to_string(top.version + 1))) {
      EXPECT_EQ(trust::StepRoot(top, Read("lists/root/" + std::to_string(top.version + 1)), &next, &why), 1) << why;
      // EXPECT_EQ does not end the loop when a step is refused. Without this break, a `next` left
      // unfilled or stale would become the top, and the loop could run on without end.
      if (next.version != top.version + 1) break;
      top = next;
    }
    return top;
  }
};

TEST_F(RotationTest, ReleaseKeyRotationSignsANewIndexAndLeavesTheManifests) {
  MustPublish(1);
  MustPublish(2);
  const std::string manifest1 = Read("lists/1.manifest");
  // Taken before the rotation, with root 1's timestamp key; afterwards the record answers only to
  // root 2's key.
  const std::uint64_t sequence = Record(RootOne().timestamp).sequence;
  const std::string file = RootFile(NewKeysRoot(), {kRoot1, kRoot3});
  std::string error;
  ASSERT_EQ(Rotate(Rotating(file, {kTimestamp2}, {kRelease2}), &error), 1) << error;
  EXPECT_EQ(Walk().version, 2u);
  const trust::Record r = Record(NewKeysRoot().timestamp);
  EXPECT_EQ(r.root, 2u);
  EXPECT_EQ(r.sequence, sequence + 1);
  // The returned index is not needed: the checks inside Index do the work, here that root 2's
  // release key signed it and that its digests match the manifests.
  Index(r, NewKeysRoot().release);
  // Signed by the new release key alone: the old one no longer makes it count.
  trust::VersionIndex index;
  EXPECT_EQ(trust::ReadVerifiedIndex(Read("lists/" + trust::IndexName(r.index.sha256)), RootOne().release.keys, 1,
                                     &index, &error),
            0);
  EXPECT_EQ(Read("lists/1.manifest"), manifest1);
}

// Each file goes in before the one that needs it: a write that fails
// leaves every later file as it was, and refresh finishes the rotation.
TEST_F(RotationTest, AFailedWriteLeavesTheLaterFilesAlone) {
  struct Case {
    const char* label;
    bool index_blocked, record_blocked;  // otherwise the root's write fails
  } cases[] = {{"root", false, false}, {"index", true, false}, {"record", false, true}};
  for (const Case& c : cases) {
    // Every case needs a tree still at root 1, so the fixture is taken down and set up again by
    // hand. The test framework's own SetUp and TearDown pair up with the first and last of these
    // calls.
    TearDown();
    SetUp();
    MustPublish(1);
    const std::string old_record = Read("lists/latest");
    // Worked out before the rotation, while nothing has that name yet; it is used both to block
    // the write and to look for the file afterwards.
    const std::string index = IndexRel({kRelease2}, {1});
    const std::string blocked = c.index_blocked ? index : c.record_blocked ? "lists/latest" : "lists/root/2";
    // A folder with something in it, sitting at the file's name plus .part, makes just that one
    // write fail: no file can be opened at a folder's path, and a plain remove does not take a
    // folder that is not empty.
    fs::create_directories(dir_ / "tree" / (blocked + ".part") / "in-the-way");
    std::string error;
    EXPECT_EQ(Rotate(Rotating(RootFile(NewKeysRoot(), {kRoot1, kRoot2}), {kTimestamp2}, {kRelease2}), &error), 0)
        << c.label;
    // The order is root, index, record. With the index blocked, root 2 is there and the index is
    // not; with the record blocked, both are there. In all three cases the old record stays.
    const bool root_written = c.index_blocked || c.record_blocked;
    EXPECT_EQ(Exists("lists/root/2"), root_written) << c.label;
    EXPECT_EQ(Exists(index), c.record_blocked) << c.label;
    EXPECT_EQ(Read("lists/latest"), old_record) << c.label;
    // When the root's own write failed the tree is still wholly at root 1, so there is nothing for
    // refresh to finish.
    if (!root_written) continue;
    EXPECT_NE(error.find("finish with refresh"), std::string::npos) << c.label << ": " << error;
    fs::remove_all(dir_ / "tree" / (blocked + ".part"));
    // Root 2 is already the tree's newest root, so refresh must be given its new keys, although
    // the record in place is still signed by the old timestamp key.
    ASSERT_EQ(Refresh(Refreshing({kTimestamp2}, {kRelease2}), &error), 1) << c.label << ": " << error;
    Index(Record(NewKeysRoot().timestamp), NewKeysRoot().release);
  }
}

TEST_F(RotationTest, RotateRefusesWhatLaunchersWouldRefuse) {
  // The new root keys share none with root 1, so signatures of kRoot1 and kRoot2 meet root 1's
  // count of two and leave root 2's own count at 0 of 2.
  const trust::Root new_root_keys =
      MakeRoot(2, RoleOf({kNewRoot1, kNewRoot2, kNewRoot3}, 2), RoleOf({kRelease2}, 1), RoleOf({kTimestamp2}, 1));
  trust::Root skipping = NewKeysRoot();
  // Only the number is wrong: the case below signs it with two old root keys, so the refusal
  // cannot come from the signatures.
  skipping.version = 3;
  struct Case {
    const char* label;
    trust::Root root;
    Keys signers, timestamp, release;
    std::string message;
  } cases[] = {
      {"one old root key", NewKeysRoot(), {kRoot1}, {kTimestamp2}, {kRelease2},
       "is not signed by 2 of the root keys of version 1"},
      {"new root keys without their own signatures", new_root_keys, {kRoot1, kRoot2}, {kTimestamp2}, {kRelease2},
       "is not signed by 2 of its own root keys"},
      {"a skipped version", skipping, {kRoot1, kRoot2}, {kTimestamp2}, {kRelease2}, "names itself version 3"},
      {"the old timestamp key", NewKeysRoot(), {kRoot1, kRoot2}, {kPublisher}, {kRelease2},
       "the key " + Hex(kPublisher) + " is not a timestamp key of root 2, the new root"},
      {"a new release role and no release key", NewKeysRoot(), {kRoot1, kRoot2}, {kTimestamp2}, {},
       "give the release keys of root 2 with --release-key"},
      {"the old release key", NewKeysRoot(), {kRoot1, kRoot2}, {kTimestamp2}, {kPublisher},
       "the key " + Hex(kPublisher) + " is not a release key of root 2, the new root"},
  };
  MustPublish(1);
  // One snapshot serves all the cases, because a refused rotation must leave the tree as it was
  // for the next one.
  const auto before = Snapshot();
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Rotate(Rotating(RootFile(c.root, c.signers), c.timestamp, c.release), &error), 0) << c.label;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
    EXPECT_EQ(Snapshot(), before) << c.label << ": something was written";
  }
}

// A stolen timestamp key signed a record far ahead (launchers that took it
// refuse every honest one after it); the rotation away from that key
// writes an honest record, under which launchers start afresh.
TEST_F(RotationTest, RotationReplacesARecordSignedFarAhead) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    // The highest sequence with a successor is 2^63 - 2, which is followed by 2^63 - 1. From 2^63
    // - 1 upwards the count starts again at 1; for kMax, simply adding one would wrap to 0.
    std::uint64_t stolen, next;
  } cases[] = {{(1ull << 63) - 2, (1ull << 63) - 1}, {(1ull << 63) - 1, 1}, {kMax, 1}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    MustPublish(1);
    // The forged record starts as a copy of the honest one, so its index is still the published
    // one, which the last check of the loop relies on. kPublisher holds root 1's timestamp role,
    // so the signature counts.
    trust::Record forged = Record(RootOne().timestamp);
    forged.sequence = c.stolen;
    forged.newest = 999999;
    forged.versions = {1, 999999};
    std::ofstream(dir_ / "tree" / "lists" / "latest", std::ios::binary)
        << trust::FormatSignedRecord(forged, {Seed(kPublisher)});
    std::string error;
    // A next value of 1 marks the cases with no sequence left above the stolen one. Refresh keeps
    // the same timestamp key, so it must refuse there and point to a rotation.
    if (c.next == 1) {
      EXPECT_EQ(Refresh(Refreshing({kPublisher}), &error), 0);
      EXPECT_NE(error.find("rotate to new timestamp keys"), std::string::npos) << error;
    }
    // Only the timestamp role changes, so Rotating gets no release key and no new index is signed.
    const trust::Root root2 = MakeRoot(2, OldRootKeys(), RootOne().release, RoleOf({kTimestamp2}, 1));
    ASSERT_EQ(Rotate(Rotating(RootFile(root2, {kRoot2, kRoot3}), {kTimestamp2}), &error), 1) << error;
    const trust::Record r = Record(root2.timestamp);
    EXPECT_EQ(r.sequence, c.next);
    // The newest version and the list must be what the tree holds, version 1, and not the 999999
    // taken over from the forged record.
    EXPECT_EQ(r.newest, 1);
    EXPECT_EQ(r.versions, std::vector<std::int32_t>{1});
    EXPECT_EQ(r.index, forged.index) << "the release role stayed: the index in place stays";
  }
}

TEST_F(RotationTest, RootSignCountsEachThreshold) {
  // Root 1's root keys and root 2's own have no key in common, so each signature below raises just
  // one of the two counts.
  const trust::Root root2 =
      MakeRoot(2, RoleOf({kNewRoot1, kNewRoot2, kNewRoot3}, 2), RootOne().release, RoleOf({kTimestamp2}, 1));
  const std::string file = WriteFile("root2", trust::FormatRootBody(root2));
  patchset::RootSignOptions o;
  o.file = file;
  o.built_in = RootOne();
  struct Step {
    unsigned char key;
    const char* progress;
  } steps[] = {
      {kRoot1, "root 2: 1 of 2 signatures of root 1's root keys, 0 of 2 of its own; "
               "1 more of root 1's and 2 more of its own needed\n"},
      {kNewRoot1, "root 2: 1 of 2 signatures of root 1's root keys, 1 of 2 of its own; "
                  "1 more of root 1's and 1 more of its own needed\n"},
      {kRoot3, "root 2: 2 of 2 signatures of root 1's root keys, 1 of 2 of its own; 1 more of its own needed\n"},
      {kNewRoot3, "root 2: 2 of 2 signatures of root 1's root keys, 2 of 2 of its own; "
                  "ready: publish it with rotate\n"},
  };
  std::string report, error;
  // The steps build on one another: each run adds a signature to the same file, so their order
  // decides the counts. The report is compared whole, so it must hold the latest run alone.
  for (const Step& s : steps) {
    o.sign_key = Key(s.key);
    ASSERT_EQ(patchset::SignRoot(o, &report, &error), 1) << error;
    EXPECT_EQ(report, file + " signed by " + Hex(s.key) + "\n" + s.progress);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string signed_text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  trust::Root stepped;
  EXPECT_EQ(trust::StepRoot(RootOne(), signed_text, &stepped, &error), 1) << error;

  struct Refusal {
    unsigned char key;
    // kPublisher does have roles in both roots, but not the root role, and only that one counts
    // here. kRoot1 signed in the first step, so a second signature of it is refused rather than
    // counted twice.
    std::string message;
  } refusals[] = {
      {kStranger, "the key " + Hex(kStranger) + " is neither a root key of root 1 nor of root 2"},
      {kPublisher, "is neither a root key of root 1 nor of root 2"},
      {kRoot1, "is signed by this key already"},
  };
  for (const Refusal& r : refusals) {
    o.sign_key = Key(r.key);
    EXPECT_EQ(patchset::SignRoot(o, &report, &error), 0);
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
  }
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), signed_text);

  // Root 3 is counted against root 2, given as --previous.
  trust::Root root3 = root2;
  // Root 3 keeps root 2's root keys, so the one signature of kNewRoot2 counts on both sides: 1 of
  // 2 for the previous root and 1 of 2 for its own.
  root3.version = 3;
  o.file = WriteFile("root3", trust::FormatRootBody(root3));
  o.sign_key = Key(kNewRoot2);
  // The built-in root is root 1, which is not the one just before root 3, so there is nothing to
  // count the signatures against until --previous is given.
  EXPECT_EQ(patchset::SignRoot(o, &report, &error), 0);
  EXPECT_NE(error.find("give its file with --previous"), std::string::npos) << error;
  o.previous = file;
  ASSERT_EQ(patchset::SignRoot(o, &report, &error), 1) << error;
  EXPECT_NE(report.find("root 3: 1 of 2 signatures of root 2's root keys, 1 of 2 of its own;"), std::string::npos)
      << report;
}

// The drill docs/publishing.md gives: the timestamp key, then the release key,
// then the root keys (to a new set, two of three) replaced, each by one
// rotate; then a publication under the last root.
TEST_F(RotationTest, CompromiseDrillLeavesATreeLaunchersFollow) {
  MustPublish(1);
  const std::string manifest1 = Read("lists/1.manifest");
  // Each root changes one role and takes the others over from the root before it, so each rotation
  // below needs only the new keys of the role it replaces and the current timestamp key for the
  // record.
  const trust::Root root2 = MakeRoot(2, OldRootKeys(), RootOne().release, RoleOf({kTimestamp2}, 1));
  const trust::Root root3 = MakeRoot(3, OldRootKeys(), RoleOf({kRelease2}, 1), root2.timestamp);
  const trust::Root root4 =
      MakeRoot(4, RoleOf({kNewRoot1, kNewRoot2, kNewRoot3}, 2), root3.release, root3.timestamp);
  std::string error;
  ASSERT_EQ(Rotate(Rotating(RootFile(root2, {kRoot1, kRoot2}), {kTimestamp2}), &error), 1) << error;
  ASSERT_EQ(Rotate(Rotating(RootFile(root3, {kRoot1, kRoot2}), {kTimestamp2}, {kRelease2}), &error), 1) << error;
  // Four signatures, because the sets differ: kRoot1 and kRoot3 meet root 3's count of two,
  // kNewRoot1 and kNewRoot2 meet root 4's own.
  ASSERT_EQ(Rotate(Rotating(RootFile(root4, {kRoot1, kRoot3, kNewRoot1, kNewRoot2}), {kTimestamp2}), &error), 1)
      << error;
  // The replaced publisher key must be refused although the launcher's built-in root 1 still lists
  // it: the tree's newest root decides.
  EXPECT_EQ(Publish(2, {kPublisher}, {kTimestamp2}, &error), 0);
  EXPECT_NE(error.find("is not a release key of root 4"), std::string::npos) << error;
  ASSERT_EQ(Publish(2, {kRelease2}, {kTimestamp2}, &error), 1) << error;

  EXPECT_EQ(Walk().version, 4u);
  const trust::Record r = Record(root4.timestamp);
  EXPECT_EQ(r.root, 4u);
  EXPECT_EQ(r.versions, (std::vector<std::int32_t>{1, 2}));
  Index(r, root4.release);
  EXPECT_EQ(Read("lists/1.manifest"), manifest1) << "a manifest is never signed again";
}

}  // namespace
