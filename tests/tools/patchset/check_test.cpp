// The tree check: trees damaged in each way a publisher, an upload or a
// mirror damages them are reported with the file and fail; a tree as the
// publisher wrote it passes; and a publication or refresh that would sign
// a record for a tree launchers refuse leaves the record unwritten.
#include <ctime>

#include "check/check_command.h"
#include "signed_tree_fixture.h"

namespace {

using namespace signedtree;

class CheckTest : public SignedTreeTest {
 protected:
  // Version v with a file large enough to be cut into chunks.
  void PublishChunked(int v, bool sign = true) const {
    PatchSetOptions o = Publication(v, {kPublisher});
    std::string big(64 * 1024, '\0');
    std::mt19937 bytes(static_cast<unsigned>(v));
    for (char& c : big) c = static_cast<char>(bytes());
    std::ofstream(fs::path(o.files) / "big.dat", std::ios::binary) << big;
    o.chunk_threshold = 1024;
    if (!sign) {
      o.sign_key.clear();
      o.built_in_root.reset();
    }
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }

  // The output of the check and whether it passed.
  bool Check(std::string* out, std::int64_t now = std::time(nullptr), const trust::Root& built_in = RootOne()) const {
    patchset::CheckOptions o;
    o.tree = Tree();
    o.built_in = built_in;
    o.now = now;
    return patchset::RunCheck(o, out);
  }

  // The first file of the tree under `folder` whose name ends with `suffix`.
  std::string FileEnding(const std::string& folder, const std::string& suffix) const {
    for (const auto& entry : fs::directory_iterator(dir_ / "tree" / folder)) {
      const std::string name = entry.path().filename().string();
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return folder + "/" + name;
    }
    ADD_FAILURE() << "no " << suffix << " under " << folder;
    return folder;
  }

  void Put(const std::string& rel, const std::string& bytes) const {
    std::ofstream(dir_ / "tree" / rel, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The record in place with `change` made to it, signed by `signer`.
  void Resign(const std::function<void(trust::Record*)>& change, unsigned char signer = kPublisher) const {
    trust::Record r = Record(RootOne().timestamp);
    change(&r);
    Put("lists/latest", trust::FormatSignedRecord(r, {Seed(signer)}));
  }
  std::string IndexPath() const {
    return "lists/" + trust::IndexName(Record(RootOne().timestamp).index.sha256);
  }
};

// True when a line of `out` starts with `start`.
bool HasLineStarting(const std::string& out, const std::string& start) {
  for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
    if (out.compare(at, start.size(), start) == 0) return true;
    if (out.find('\n', at) == std::string::npos) break;
  }
  return false;
}

std::string Flipped(std::string bytes) {
  bytes[bytes.size() / 2] ^= 0x01;
  return bytes;
}

// Each damage, and the problem line (file, then what is wrong) it must give.
TEST_F(CheckTest, EachDamageIsReportedWithItsFile) {
  struct Damage {
    const char* name;
    std::function<std::string()> make;  // does the damage; the line expected
  };
  const std::int64_t now = std::time(nullptr);
  const std::vector<Damage> damages = {
      {"a missing pack",
       [this] {
         const std::string pack = FileEnding("files/.chunks", ".pack");
         fs::remove(dir_ / "tree" / pack);
         return pack + ": missing";
       }},
      {"a changed archive",
       [this] {
         const std::string zip = FileEnding("files", ".v2.zip");
         Put(zip, Flipped(Read(zip)));
         return zip + ": its SHA-256 differs from what lists/2.manifest says";
       }},
      {"a truncated pack",
       [this] {
         const std::string pack = FileEnding("files/.chunks", ".pack");
         Put(pack, Read(pack).substr(1));
         return pack + ": has ";
       }},
      {"a missing chunk index",
       [this] {
         const std::string index = FileEnding("files/.chunks", ".index");
         fs::remove(dir_ / "tree" / index);
         return index + ": missing";
       }},
      {"an expired record",
       [this, now] {
         Resign([now](trust::Record* r) {
           r->issued = now - 8 * 24 * 3600;
           r->expires = now - 3600;
         });
         return std::string("lists/latest: expired at ");
       }},
      {"a record signed by the wrong key",
       [this] {
         Resign([](trust::Record*) {}, kStranger);
         return std::string("lists/latest: the version record is not signed by the keys this launcher trusts");
       }},
      {"a record naming a root launchers do not reach",
       [this] {
         Resign([](trust::Record* r) { r->root = 2; });
         return std::string("lists/latest: names root 2; the newest root a launcher reaches is 1");
       }},
      {"a manifest that does not match the index",
       [this] {
         Put("lists/1.manifest", Read("lists/1.manifest") + "\n");
         return "lists/1.manifest: has ";
       }},
      {"an index missing",
       [this] {
         const std::string index = IndexPath();
         fs::remove(dir_ / "tree" / index);
         return index + ": missing";
       }},
      {"a list that its manifest does not vouch for",
       [this] {
         Put("lists/2", Read("lists/2") + "; a comment added after signing\n");
         return std::string("lists/2: has ");
       }},
      {"a changed notice of the newest version",
       [this] {
         Put("notice/readme.2.txt", "other notes\n");
         return std::string("notice/readme.2.txt: has ");
       }},
      {"a missing delete list of the newest version",
       [this] {
         fs::remove(dir_ / "tree" / "notice/delete.2.txt");
         return std::string("notice/delete.2.txt: missing");
       }},
      {"a root that does not step from root 1",
       [this] {
         fs::create_directories(dir_ / "tree" / "lists/root");
         Put("lists/root/2", SignedRootText(MakeRoot(2, OldRootKeys(), RoleOf({kStranger}, 1),
                                                       RoleOf({kStranger}, 1)),
                                              {kStranger}));
         return std::string("lists/root/2: not taken as the root after root 1");
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::error_code ec;
    fs::remove_all(dir_ / "tree", ec);
    PublishChunked(1);
    PublishChunked(2);
    std::string clean;
    ASSERT_TRUE(Check(&clean, now)) << clean;
    const std::string want = d.make();
    std::string out;
    EXPECT_FALSE(Check(&out, now));
    EXPECT_TRUE(HasLineStarting(out, want)) << "want: " << want << "\ngot:\n" << out;
    EXPECT_NE(out.find("check: "), std::string::npos) << out;
  }
}

TEST_F(CheckTest, ATreeAsPublishedPassesAndSaysWhatWasChecked) {
  PublishChunked(1);
  PublishChunked(2);
  PublishChunked(3);
  std::string out;
  EXPECT_TRUE(Check(&out)) << out;
  // Nothing but the summary: lists/latest, the index, and per version a
  // manifest, a list, two notices, three archives, a chunk index and a pack.
  EXPECT_EQ(out.rfind("check: no problems in 29 files (tree " + Tree() + ")", 0), 0u) << out;
  // A record that expires within the launchers' grace is still a problem:
  // players whose clock runs ahead are refused already.
  const trust::Record r = Record(RootOne().timestamp);
  EXPECT_FALSE(Check(&out, r.expires + 60));
  EXPECT_NE(out.find("lists/latest: expired at "), std::string::npos) << out;
  EXPECT_NE(out.find("launchers take it for two hours past that"), std::string::npos) << out;
}

TEST_F(CheckTest, TheRecordsMirrorsAreNamedAsNotChecked) {
  MustPublish(1);
  patchset::RefreshOptions o = Refreshing({kPublisher});
  o.terms.mirrors = std::vector<std::string>{"http://mirror.example/patch", "https://cdn.example"};
  std::string error;
  ASSERT_EQ(Refresh(o, &error), 1) << error;
  std::string out;
  EXPECT_TRUE(Check(&out, o.terms.now)) << out;
  EXPECT_NE(out.find("; mirrors of the record not checked (give --mirror): http://mirror.example/patch "
                     "https://cdn.example\n"),
            std::string::npos)
      << out;
}

// Launchers built without a key check an archive by its list's digest
// alone; those built with one refuse a tree that has no record.
TEST_F(CheckTest, AnUnsignedTreeIsHeldToItsListsDigests) {
  const trust::Root keyless;
  PublishChunked(1, false);
  PublishChunked(2, false);
  std::string out;
  ASSERT_TRUE(Check(&out, std::time(nullptr), keyless)) << out;
  EXPECT_NE(out.find("; deploy/deployment.ini has no signing key: launchers check the lists' digests alone\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(Check(&out));
  EXPECT_EQ(out.find("lists/latest: missing: launchers of this deployment hold its signing key"), 0u) << out;
  EXPECT_NE(out.find("; unsigned tree\n"), std::string::npos) << out;

  const std::string zip = FileEnding("files", ".v1.zip");
  Put(zip, Flipped(Read(zip)));
  fs::remove(dir_ / "tree" / "notice/readme.txt");
  EXPECT_FALSE(Check(&out, std::time(nullptr), keyless));
  EXPECT_NE(out.find(zip + ": its digest "), std::string::npos) << out;
  EXPECT_NE(out.find(" that lists/1 gives it\n"), std::string::npos) << out;
  EXPECT_NE(out.find("notice/readme.txt: missing\n"), std::string::npos) << out;
}

// The record is the last file written and the one that sends launchers to
// the rest: a refresh or publication over a tree they would refuse keeps
// the record in place, names the problem, and leaves the other files.
TEST_F(CheckTest, NoRecordIsWrittenForATreeThatFailsTheCheck) {
  PublishChunked(1);
  const std::string record = Read("lists/latest");
  const std::string pack = FileEnding("files/.chunks", ".pack");
  fs::remove(dir_ / "tree" / pack);

  std::string error;
  EXPECT_EQ(Refresh(Refreshing({kPublisher}), &error), 0);
  EXPECT_NE(error.find("lists/latest not written"), std::string::npos) << error;
  EXPECT_NE(error.find(pack + ": missing"), std::string::npos) << error;
  EXPECT_EQ(Read("lists/latest"), record);

  PatchSetOptions o = Publication(2, {kPublisher});
  EXPECT_EQ(BuildPatchSet(o, &error), 0);
  EXPECT_NE(error.find(pack + ": missing"), std::string::npos) << error;
  EXPECT_EQ(Read("lists/latest"), record);
  EXPECT_TRUE(Exists("lists/2")) << "the files written before the record stay";
  EXPECT_FALSE(Exists("lists/latest.part"));
  // Its note holds off other commands until version 2 is completed: set
  // the stopped version aside to try a rotation over the damaged tree.
  EXPECT_TRUE(Exists(".publishing/version"));
  fs::remove_all(dir_ / "tree" / ".publishing");
  fs::remove(dir_ / "tree" / "lists" / "2");

  // A rotation is checked under the root it puts in place.
  const trust::Root root2 = MakeRoot(2, OldRootKeys(), RootOne().release, RoleOf({kTimestamp2}, 1));
  const std::string root_file = WriteFile("root2", SignedRootText(root2, {kRoot1, kRoot2}));
  EXPECT_EQ(Rotate(Rotating(root_file, {kTimestamp2}, {kPublisher}), &error), 0);
  EXPECT_NE(error.find(pack + ": missing"), std::string::npos) << error;
  EXPECT_NE(error.find("lists/root/2 is in place"), std::string::npos) << error;
  EXPECT_EQ(Read("lists/latest"), record);
}

// The record's gate hashes what the record it replaces did not reach and
// only measures the rest: a refresh over a big tree reads none of it, while
// check --tree still hashes every file.
TEST_F(CheckTest, TheGateHashesOnlyWhatTheReplacedRecordDidNotReach) {
  PublishChunked(1);
  const std::string pack = FileEnding("files/.chunks", ".pack");
  std::string bytes = Read(pack);
  bytes[bytes.size() / 2] ^= 1;
  std::ofstream(dir_ / "tree" / pack, std::ios::binary) << bytes;
  std::string error, out;
  EXPECT_EQ(Refresh(Refreshing({kPublisher}), &error), 1) << error;
  EXPECT_FALSE(Check(&out, std::time(nullptr)));
  EXPECT_NE(out.find(pack + ": its SHA-256 differs"), std::string::npos) << out;
}

}  // namespace
