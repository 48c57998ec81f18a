// tolmark-patchset status: each kind of tree and the lines it must show,
// the record's times told against a fixed clock.
#include <functional>

#include "signed_tree_fixture.h"
#include "status_command.h"

namespace {

using namespace signedtree;

constexpr std::int64_t kSigned = 1800000000;  // 2027-01-15T08:00:00Z: when the record is signed
constexpr std::int64_t kHour = 3600, kDay = 86400;

// The fixture behind the status tests: it builds a tree in the scratch folder, then asks for its
// report at a time the test chooses. No test reads the real clock, so texts such as "expires in 7
// days" come out the same on every run.
class StatusTest : public SignedTreeTest {
 protected:
  // Version 1 published, its record signed again at kSigned for 7 days.
  void SignedTree() {
    // Publishing signs one record and the refresh signs the next, which is why the cases expect
    // "sequence 2" with "newest 1".
    MustPublish(1);
    std::string error;
    ASSERT_EQ(Refresh(Refreshing({kPublisher}), &error), 1) << error;
  }
  void Put(const std::string& rel, const std::string& text) const {
    // A test may put a file into a folder the publication did not make, such as lists/root.
    fs::create_directories((dir_ / "tree" / rel).parent_path());
    WriteFile("tree/" + rel, text);
  }
  // The call must return 1 even for a tree full of warnings, since they belong to the report and
  // not to the error. The check is an EXPECT because gtest's ASSERT cannot stand in a function
  // that returns a value.
  std::string Status(std::int64_t now) const {
    patchset::StatusOptions o;
    o.tree = Tree();
    o.now = now;
    o.built_in = RootOne();
    std::string report, error;
    EXPECT_EQ(patchset::Status(o, &report, &error), 1) << error;
    return report;
  }
};

struct Case {
  const char* name;
  std::function<void()> make;
  std::int64_t now;
  std::vector<std::string> lines;    // each must be a line of the report
  // Matched as the beginning of a line, unlike the whole lines above: "warning:" here forbids
  // every warning.
  std::vector<std::string> absent;   // no line may start with these
};

// The times are offsets from the signing. After 6 days and 4 hours, 20 of the 168 hours are left.
// After 7 days and 30 minutes the record has expired, but the two further hours that launchers
// allow still run, so the warning speaks of the future. After 10 days it says they "have refused".
TEST_F(StatusTest, EachTreeShowsItsFactsAndWarnings) {
  const std::string fresh_record = "record: sequence 2, newest 1, root 1, issued 2027-01-15T08:00:00Z";
  const std::vector<Case> cases = {
      {"fresh signed tree", [this] { SignedTree(); }, kSigned,
       {"newest: 1", "versions: 1", "root: 1 (as deploy/deployment.ini builds the launchers)", fresh_record,
        "expires: 2027-01-22T08:00:00Z (expires in 7 days)", "mirrors: none", "no warnings"},
       {"warning:"}},
      {"record expiring within two days", [this] { SignedTree(); }, kSigned + 6 * kDay + 4 * kHour,
       {"expires: 2027-01-22T08:00:00Z (expires in 20 hours)",
        "warning: the record expires in 20 hours: run refresh before 2027-01-22T10:00:00Z, when launchers start "
        "refusing every update"},
       {"no warnings"}},
      {"record in its last two hours", [this] { SignedTree(); }, kSigned + 7 * kDay + 30 * 60,
       {"expires: 2027-01-22T08:00:00Z (expired 30 minutes ago)",
        "warning: the record expired 30 minutes ago: launchers refuse every update from 2027-01-22T10:00:00Z; "
        "run refresh now"},
       {}},
      {"record expired", [this] { SignedTree(); }, kSigned + 10 * kDay,
       {"expires: 2027-01-22T08:00:00Z (expired 3 days ago)",
        "warning: the record expired 3 days ago: launchers have refused every update since 2027-01-22T10:00:00Z; "
        "run refresh now"},
       {}},
      {"unsigned tree",
       [this] {
         PatchSetOptions o = Publication(1, {kPublisher});
         // Without a key the publication writes neither manifests nor lists/latest. One warning
         // covers that, so the one about lists/1 must stay away.
         o.sign_key.clear();
         std::string error;
         ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
       },
       kSigned,
       {"newest: 1", "record: none (no lists/latest)",
        "warning: the tree is unsigned (no manifests, no lists/latest): launchers built with a key refuse it; "
        "publish with --sign-key"},
       {"expires:", "warning: lists/1 has no manifest"}},
      {"a list added without its manifest",
       [this] {
         SignedTree();
         // The record still names version 1 alone, so this one stray list brings two warnings: its
         // missing manifest and the mismatch with the record.
         Put("lists/2", Read("lists/1"));
       },
       kSigned,
       {"newest: 2", "versions: 1 2", "warning: lists/2 has no manifest: launchers built with a key refuse the tree",
        "warning: the record names versions 1 but the tree lists 1 2: a publication stopped before its record, or "
        "a list was added or removed by hand; rerun the publication (or refresh once the lists are right)"},
       {}},
      {"a publication stopped before its list",
       [this] {
         SignedTree();
         // The reverse of the case above. Versions are counted by their lists, so the newest stays
         // 1 and the record still agrees with the tree.
         Put("lists/2.manifest", Read("lists/1.manifest"));
         Put("files/a.dat.v2.zip.part", "half");
       },
       kSigned,
       {"newest: 1", "warning: lists/2.manifest has no list: a publication stopped before its list; rerun it",
        "warning: files/a.dat.v2.zip.part is a partly written file: a publication or refresh was stopped; rerun "
        "it, and do not upload this file"},
       {"warning: the record names"}},
      {"a root newer than the record's keys",
       [this] {
         SignedTree();
         const trust::Root two = MakeRoot(2, OldRootKeys(), RoleOf({kPublisher}, 1), RoleOf({kTimestamp2}, 1));
         // Only the root is added. The record keeps naming root 1, whose timestamp key differs
         // from the one root 2 gives.
         Put("lists/root/2", SignedRootText(two, {kRoot1, kRoot2}));
       },
       kSigned,
       {"root: 2 (lists/root/2)",
        "warning: the record names root 1 but the tree's newest root is 2: launchers that reach root 2 refuse it "
        "until refresh (or rotate) signs it with root 2's timestamp keys"},
       {"no warnings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest calls SetUp once per test, not once per case, so the folder is renewed by hand. The
    // order keeps the calls paired: gtest's own SetUp is closed first, and its final TearDown
    // closes the last one made here.
    TearDown();
    SetUp();
    c.make();
    // The added newline lets the first line be found like the others. With a newline on both
    // sides, "newest: 1" does not match "newest: 10".
    const std::string report = "\n" + Status(c.now);
    for (const std::string& line : c.lines) EXPECT_NE(report.find("\n" + line + "\n"), std::string::npos) << report;
    for (const std::string& start : c.absent) EXPECT_EQ(report.find("\n" + start), std::string::npos) << report;
  }
}

TEST_F(StatusTest, ARootThatDoesNotFollowAndAForeignRecordKeyAreWarnedOf) {
  SignedTree();
  const trust::Root two = MakeRoot(2, OldRootKeys(), RoleOf({kPublisher}, 1), RoleOf({kTimestamp2}, 1));
  // Signed by a key that is no root key, so the file is there but root 1 does not vouch for it.
  // The searches in this test stop at the opening bracket, leaving the wording of the reason free.
  Put("lists/root/2", SignedRootText(two, {kStranger}));
  std::string report = Status(kSigned);
  EXPECT_NE(report.find("\nwarning: lists/root/2 does not follow root 1 ("), std::string::npos) << report;
  // A record signed by a key root 1 does not give the record.
  fs::remove(dir_ / "tree/lists/root/2");
  // The fields are taken over unchanged and only the signing key differs, so the warning can come
  // from nothing but the signature.
  trust::Record r = Record(RootOne().timestamp);
  Put("lists/latest", trust::FormatSignedRecord(r, {Seed(kStranger)}));
  report = Status(kSigned);
  EXPECT_NE(report.find("\nwarning: lists/latest is not signed by the timestamp keys of root 1 ("), std::string::npos)
      << report;
}

// Unlike a tree with warnings, a tree that cannot be read makes the call return 0 and fill the
// error.
TEST_F(StatusTest, AMissingTreeCannotBeRead) {
  patchset::StatusOptions o;
  o.tree = (dir_ / "nothing").string();
  o.built_in = RootOne();
  std::string report, error;
  EXPECT_EQ(patchset::Status(o, &report, &error), 0);
  EXPECT_NE(error.find("cannot read the tree"), std::string::npos) << error;
}

}  // namespace
