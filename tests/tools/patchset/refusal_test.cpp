// The publisher's mistakes that would lock players out or split them, each
// refused with a message naming it and the tree left byte for byte as it
// was: a --previous that is not the tree's newest version, keys outside
// their role (a timestamp key a rotation replaced among them), versions
// and sequences launchers cannot read, and names the launcher refuses.
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "root_sign.h"
#include "signed_tree_fixture.h"

namespace {

using namespace signedtree;

class RefusalTest : public SignedTreeTest {
 protected:
  // Version 1 ships a.dat, Data/world.pak and old.dat; 2 changes world.pak
  // and drops old.dat; 3 changes world.pak again.
  static Files ClientOf(int v) {
    Files f = {{"a.dat", "a stays"}, {"Data/world.pak", "world of " + std::to_string(v)}};
    if (v == 1) f["old.dat"] = "only in 1";
    return f;
  }
  std::string Client(const std::string& name, const Files& files) const {
    const fs::path dir = dir_ / name;
    fs::remove_all(dir);
    for (const auto& [path, content] : files) {
      fs::create_directories((dir / path).parent_path());
      std::ofstream(dir / path, std::ios::binary) << content;
    }
    return dir.string();
  }
  PatchSetOptions Options(int v, const Files& files, bool sign) const {
    PatchSetOptions o;
    o.version = v;
    o.tree = Tree();
    o.files = Client("c" + std::to_string(v), files);
    o.built_in_root = RootOne();
    if (sign) o.sign_key = Key(kPublisher);
    return o;
  }
  void PublishThree(bool sign) const {
    for (int v = 1; v <= 3; ++v) {
      PatchSetOptions o = Options(v, ClientOf(v), sign);
      if (v > 1) o.previous = (dir_ / ("c" + std::to_string(v - 1))).string();
      std::string error;
      ASSERT_EQ(BuildPatchSet(o, &error), 1) << v << ": " << error;
    }
  }
  // Version 4 of `files` onto the tree, with `previous` as --previous.
  int Publish4(const Files& files, const Files& previous, std::string* error, bool sign = true) const {
    PatchSetOptions o = Options(4, files, sign);
    o.previous = Client("previous", previous);
    return BuildPatchSet(o, error);
  }
  void RotateTimestampKey() const {
    const trust::Root root2 = MakeRoot(2, OldRootKeys(), RootOne().release, RoleOf({kTimestamp2}, 1));
    const std::string file = WriteFile("root2", SignedRootText(root2, {kRoot1, kRoot2}));
    std::string error;
    ASSERT_EQ(Rotate(Rotating(file, {kTimestamp2}), &error), 1) << error;
  }
  void ForgeSequence(std::uint64_t sequence) const {
    trust::Record r = Record(RootOne().timestamp);
    r.sequence = sequence;
    std::ofstream(dir_ / "tree" / "lists" / "latest", std::ios::binary)
        << trust::FormatSignedRecord(r, {Seed(kPublisher)});
  }
};

TEST_F(RefusalTest, EachMistakeIsRefusedByNameAndLeavesTheTreeAsItWas) {
  Files missing_world = ClientOf(3), with_old = ClientOf(3);
  missing_world.erase("Data/world.pak");
  with_old["old.dat"] = "only in 1";
  const std::string world3 = crypto::ToHex(crypto::Sha256Of("world of 3")).substr(0, 16);
  struct Case {
    const char* name;
    bool signed_tree;
    std::function<void()> before;  // after versions 1 to 3, before the tree is compared
    std::function<int(std::string*)> act;
    std::string message;
  } cases[] = {
      {"--previous of an older version", true, [] {},
       [&](std::string* e) { return Publish4(ClientOf(4), ClientOf(1), e); },
       "--previous does not hold version 3, the tree's newest: Data/world.pak differs (version 3 installs 10 bytes, "
       "SHA-256 " + world3 + "...; --previous holds 10 bytes, SHA-256 "},
      {"--previous lacking a file", true, [] {},
       [&](std::string* e) { return Publish4(ClientOf(4), missing_world, e); },
       "--previous does not hold version 3, the tree's newest: Data/world.pak is missing from it "
       "(lists/3.manifest and those before it install it)"},
      {"--previous holding a file taken away", true, [] {},
       [&](std::string* e) { return Publish4(ClientOf(4), with_old, e); },
       "--previous does not hold version 3, the tree's newest: old.dat is in it, and version 3 took it away"},
      {"--previous lacking a file, unsigned", false, [] {},
       [&](std::string* e) { return Publish4(ClientOf(4), missing_world, e, false); },
       "--previous does not hold version 3, the tree's newest: Data/world.pak is missing from it "
       "(the tree's lists install it)"},
      {"refresh with a stranger's key", true, [] {},
       [&](std::string* e) { return Refresh(Refreshing({kStranger}), e); },
       "the key " + Hex(kStranger) + " is not a timestamp key of root 1, the tree's newest root"},
      {"refresh with the timestamp key a rotation replaced", true, [&] { RotateTimestampKey(); },
       [&](std::string* e) { return Refresh(Refreshing({kPublisher}), e); },
       "the key " + Hex(kPublisher) + " is not a timestamp key of root 2, the tree's newest root (it is a release "
       "key there, not a timestamp key; it was a timestamp key of root 1, which a rotation replaced: give the key "
       "of role \"timestamp\" with --sign-key)"},
      {"a publication after a rotation without --timestamp-key", true, [&] { RotateTimestampKey(); },
       [&](std::string* e) { return BuildPatchSet(Options(4, ClientOf(4), true), e); },
       "give the key of role \"timestamp\" with --timestamp-key"},
      {"a publication signed by a stranger", true, [] {},
       [&](std::string* e) {
         PatchSetOptions o = Options(4, ClientOf(4), true);
         o.sign_key = Key(kStranger);
         return BuildPatchSet(o, e);
       },
       "the key " + Hex(kStranger) + " is not a release key of root 1, the tree's newest root"},
      {"the newest version again", true, [] {},
       [&](std::string* e) { return BuildPatchSet(Options(3, ClientOf(4), true), e); },
       "the tree already publishes version 3; a published version is never written again"},
      {"the newest version again, unsigned", false, [] {},
       [&](std::string* e) { return BuildPatchSet(Options(3, ClientOf(4), false), e); },
       "the tree already publishes version 3; a published version is never written again"},
      {"a ten-digit version again", false,
       [&] {
         std::string e;
         ASSERT_EQ(BuildPatchSet(Options(2000000000, ClientOf(4), false), &e), 1) << e;
       },
       [&](std::string* e) { return BuildPatchSet(Options(2000000000, ClientOf(5), false), e); },
       "the tree already publishes version 2000000000"},
      {"a refresh past sequence 2^63-1", true,
       [&] { ForgeSequence(std::numeric_limits<std::int64_t>::max()); },
       [&](std::string* e) { return Refresh(Refreshing({kPublisher}), e); },
       "the replaced record's sequence 9223372036854775807 is at or above 9223372036854775807, the highest a "
       "record may carry: rotate to new timestamp keys to start afresh"},
      {"a Windows device name", true, [] {},
       [&](std::string* e) {
         Files f = ClientOf(4);
         f["Data/con.txt"] = "x";
         return BuildPatchSet(Options(4, f, true), e);
       },
       "\"Data/con.txt\": the path names a Windows device"},
      {"the launcher's trust state", true, [] {},
       [&](std::string* e) {
         Files f = ClientOf(4);
         f["Online/trust.root"] = "x";
         return BuildPatchSet(Options(4, f, true), e);
       },
       "\"Online/trust.root\": the path names the launcher's trust state"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Windows cannot hold a file of a device's name: writing one writes to
    // the device, and the client never has it.
    if (std::string(c.name) == "a Windows device name") continue;
#endif
    TearDown();
    SetUp();
    PublishThree(c.signed_tree);
    c.before();
    const auto before = Snapshot();
    std::string error;
    EXPECT_EQ(c.act(&error), 0) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(Snapshot(), before) << c.name << ": the tree changed";
  }
}

// A list's rows but for their archives' digests, which take in the time
// each archive was written.
std::string RowsWithoutDigests(const std::string& list) {
  std::istringstream in(list);
  std::string out, line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string f; std::getline(cells, f, '\t');) fields.push_back(f);
    if (fields.size() > 4) fields[4] = "-";
    for (const std::string& f : fields) out += f + "\t";
    out += "\n";
  }
  return out;
}

// Without --previous a signed tree's manifests say what players hold: the
// version comes out as with the right --previous, and the right one passes.
TEST_F(RefusalTest, TheManifestsStandForAMatchingPrevious) {
  PublishThree(true);
  Files v4 = ClientOf(4);
  v4["new.dat"] = "new in 4";
  PatchSetOptions with = Options(4, v4, true), without = with;
  with.previous = (dir_ / "c3").string();
  with.dry_run = without.dry_run = true;
  PatchSetOutcome a, b;
  std::string error;
  ASSERT_EQ(PublishPatchSet(with, &a, &error), 1) << error;
  ASSERT_EQ(PublishPatchSet(without, &b, &error), 1) << error;
  EXPECT_EQ(RowsWithoutDigests(b.published.list), RowsWithoutDigests(a.published.list));
  EXPECT_EQ(b.changes, a.changes);
  EXPECT_EQ(a.changes, "  change\tData/world.pak\n  add\tnew.dat\n  change\tOnline/vsn.dat\n");
  with.dry_run = false;
  ASSERT_EQ(BuildPatchSet(with, &error), 1) << error;
}

TEST_F(RefusalTest, RootSignRefusalSaysHowFarTheRootStands) {
  const trust::Root root2 = MakeRoot(2, OldRootKeys(), RootOne().release, RoleOf({kTimestamp2}, 1));
  const std::string file = WriteFile("root2", SignedRootText(root2, {kRoot1}));
  patchset::RootSignOptions o;
  o.file = file;
  o.built_in = RootOne();
  o.sign_key = Key(kStranger);
  std::string report, error;
  EXPECT_EQ(patchset::SignRoot(o, &report, &error), 0);
  EXPECT_EQ(error, "the key " + Hex(kStranger) +
                       " is neither a root key of root 1 nor of root 2: its signature would count for neither; "
                       "root 2: 1 of 2 signatures of root 1's root keys, 1 of 2 of its own; 1 more of root 1's "
                       "and 1 more of its own needed");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            SignedRootText(root2, {kRoot1}));
}

}  // namespace
