// tolmark-patchset upload-order: every file of a tree once, each after
// everything it refers to (checked against the manifests, chunk indexes,
// version indexes and the record themselves), lists/latest last, and
// --since-record / --since-sequence giving exactly what a later
// publication added or changed.
#include <set>

#include "patch/chunk_format/chunk_index.h"
#include "signed_tree_fixture.h"
#include "tree_history.h"
#include "upload_order.h"

namespace {

using namespace signedtree;

// The tests compare the tool's order with references parsed again from the published files, not
// with a fixed list of names. References() gives what one file needs, and AddListArchives() adds
// what a list's own text is not read for.
class UploadOrderTest : public SignedTreeTest {
 protected:
  // Version v with a.dat and a 96 KiB big.pak that changes a little each
  // version, both cut into chunks, the record signed by `timestamp`.
  void PublishChunked(int v, const Keys& timestamp = {}) const {
    PatchSetOptions o = Publication(v, {kPublisher}, timestamp);
    std::string big(96 * 1024, '\0');
    // The bytes are computed from the position alone, so they are equal in every version and the
    // versions differ just in the text put in below.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    // For versions 1 to 9 the text is 8 bytes long, for example "version3", so the file keeps its
    // 96 KiB and nothing after offset 40008 moves.
    big.replace(40000, 8, "version" + std::to_string(v));
    WriteFile("v" + std::to_string(v) + "/big.pak", big);
    // The lowest threshold, so that the small a.dat is cut into chunks as well.
    o.chunk_threshold = 1;
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  // Root 2 moves the record to kTimestamp2, so a test that publishes after this passes that key to
  // PublishChunked(). The rotation also signs a record of its own, which raises the sequence by
  // one.
  void RotateTimestampKey() const {
    const trust::Root two = MakeRoot(2, OldRootKeys(), RoleOf({kPublisher}, 1), RoleOf({kTimestamp2}, 1));
    std::string error;
    ASSERT_EQ(Rotate(Rotating(WriteFile("root2", SignedRootText(two, {kRoot1, kRoot2})), {kTimestamp2}), &error), 1)
        << error;
  }
  // Runs the tool and returns the report as one path per entry. A caller that passes error_out
  // expects a failure and checks the text itself; without it the call must succeed.
  std::vector<std::string> Order(const std::string& since_record = "", std::optional<std::uint64_t> since = {},
                                 std::string* error_out = nullptr) const {
    patchset::UploadOrderOptions o;
    o.tree = Tree();
    o.since_record = since_record;
    o.since_sequence = since;
    std::string report, error;
    const int ok = patchset::UploadOrder(o, &report, &error);
    if (error_out) *error_out = error;
    else EXPECT_EQ(ok, 1) << error;
    std::vector<std::string> lines;
    // Every path ends in a newline, so an empty report gives an empty vector and not one empty
    // path.
    for (size_t at = 0; at < report.size();) {
      const size_t end = report.find('\n', at);
      lines.push_back(report.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // The signed part of a file, up to and including the newline before its signature line:
  // "a\nsignature\t..." gives "a\n". Without such a line npos + 1 is 0 and the result is empty.
  // The view points into the text, which must outlive it.
  static std::string_view Body(const std::string& text) {
    return std::string_view(text).substr(0, text.find("\nsignature\t") + 1);
  }
  // What each file of the tree refers to, read from the files themselves.
  std::set<std::string> References(const std::string& rel) const {
    std::set<std::string> refs;
    const std::string text = Read(rel);
    std::string why;
    if (rel.size() > 9 && rel.compare(rel.size() - 9, 9, ".manifest") == 0) {
      manifest::Manifest m;
      EXPECT_TRUE(manifest::ParseBody(Body(text), &m, &why)) << rel << ": " << why;
      const std::string v = std::to_string(m.version);
      refs.insert({"lists/" + v, "notice/delete." + v + ".txt", "notice/readme." + v + ".txt"});
      for (const manifest::Row& r : m.rows) refs.insert("files/" + r.archive_path);
      for (const manifest::ChunkBinding& b : m.chunks) refs.insert("files/" + b.index_path);
    } else if (rel.rfind("files/.chunks/", 0) == 0 && rel.find(".index") != std::string::npos) {
      chunks::ChunkIndex index;
      EXPECT_EQ(chunks::ParseIndex(text, &index, &why), 1) << rel << ": " << why;
      for (const chunks::PackRef& p : index.packs) refs.insert("files/" + chunks::PackPath(p.sha256));
    } else if (rel.rfind("lists/index/", 0) == 0) {
      trust::VersionIndex index;
      EXPECT_EQ(trust::ParseIndexBody(Body(text), &index, &why), 1) << rel << ": " << why;
      // An index leads to manifests and each manifest to its list, so the lists need no entry
      // here.
      for (std::int32_t v : index.Versions()) refs.insert("lists/" + std::to_string(v) + ".manifest");
    } else if (rel == "lists/latest") {
      trust::Record r;
      std::string_view body;
      std::vector<trust::KeySignature> signatures;
      EXPECT_EQ(trust::ParseRecord(text, &r, &body, &signatures, &why), 1) << why;
      refs.insert("lists/" + trust::IndexName(r.index.sha256));
      // Counting starts at 2 because root 1 is built into the launchers and has no file in the
      // tree.
      for (std::uint32_t v = 2; v <= r.root; ++v) refs.insert("lists/root/" + std::to_string(v));
    } else if (rel.rfind("lists/root/", 0) == 0 && rel != "lists/root/2") {
      // Each later root follows the one before it: "lists/root/3" gives 3 from offset 11, and so
      // refers to lists/root/2. Root 2 is left out above, as its predecessor has no file.
      refs.insert("lists/root/" + std::to_string(std::stoi(rel.substr(11)) - 1));
    }
    return refs;
  }
  // The manifests' rows also give each list its archives.
  void AddListArchives(std::map<std::string, std::set<std::string>>* refs) const {
    // Entries are changed while the map is walked. That is sound because inserting into a std::map
    // leaves its iterators valid, and the set that grows belongs to the list, not to the manifest
    // being read.
    for (auto& [rel, to] : *refs) {
      if (rel.size() <= 9 || rel.compare(rel.size() - 9, 9, ".manifest") != 0) continue;
      for (const std::string& r : to) {
        // Cutting the 9 characters of ".manifest" turns lists/3.manifest into lists/3.
        if (r.rfind("files/", 0) == 0) (*refs)[rel.substr(0, rel.size() - 9)].insert(r);
      }
    }
  }
};

TEST_F(UploadOrderTest, EveryFileOnceAfterEverythingItRefersToAndTheRecordLast) {
  PublishChunked(1);
  PublishChunked(2);
  // The rotation between two publications brings lists/root/2 into the tree, so the order has to
  // place a root file too.
  RotateTimestampKey();
  PublishChunked(3, {kTimestamp2});
  const std::vector<std::string> order = Order();
  std::map<std::string, size_t> position;
  // emplace reports false for a path that is already there, which is how a file listed twice shows
  // up.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(position.emplace(order[i], i).second) << order[i];
  std::set<std::string> listed(order.begin(), order.end()), files;
  for (const auto& [rel, bytes] : Snapshot()) files.insert(rel);
  // Equal sets rule out both a file the order forgot and a path that is not in the tree.
  EXPECT_EQ(listed, files);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "lists/latest");
  std::map<std::string, std::set<std::string>> refs;
  for (const std::string& rel : order) refs[rel] = References(rel);
  AddListArchives(&refs);
  ASSERT_TRUE(Exists("lists/root/2"));
  // Makes sure the root really is among the references, so that the loop below has that pair to
  // check.
  EXPECT_TRUE(refs["lists/latest"].count("lists/root/2"));
  size_t checked = 0;
  for (const auto& [rel, to] : refs) {
    for (const std::string& r : to) {
      ASSERT_TRUE(position.count(r)) << rel << " refers to " << r << ", which the order lacks";
      EXPECT_LT(position[r], position[rel]) << rel << " comes before " << r << ", which it refers to";
      ++checked;
    }
  }
  // Guards against passing on nothing: if the parsing above found no references, the loop would
  // have compared nothing.
  EXPECT_GT(checked, 30u);
  // The notices that change in place go after every immutable file, just before the record.
  EXPECT_EQ(order[order.size() - 3], "notice/delete.txt");
  EXPECT_EQ(order[order.size() - 2], "notice/readme.txt");

  // --kind: the cache class of each, the paths in the same order.
  patchset::UploadOrderOptions o;
  o.tree = Tree();
  o.kinds = true;
  std::string report, error;
  ASSERT_EQ(patchset::UploadOrder(o, &report, &error), 1) << error;
  std::string expected;
  // Only the two notices without a version in their name are mutable; notice/readme.1.txt and its
  // like count as immutable. Comparing the whole text proves the order along with the kinds.
  for (const std::string& rel : order) {
    const char* kind = rel == "lists/latest"                                       ? "record"
                       : rel.rfind("lists/root/", 0) == 0                          ? "root"
                       : rel == "notice/delete.txt" || rel == "notice/readme.txt" ? "mutable"
                                                                                   : "immutable";
    expected += std::string(kind) + "\t" + rel + "\n";
  }
  EXPECT_EQ(report, expected);
}

TEST_F(UploadOrderTest, AnUnsignedTreeEndsWithItsNotices) {
  PatchSetOptions o = Publication(1, {kPublisher});
  o.sign_key.clear();
  std::string error;
  ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  // A partly written file must be missing from the order, although it lies among the archives.
  WriteFile("tree/files/a.dat.v2.zip.part", "half");
  EXPECT_EQ(Order(), (std::vector<std::string>{"files/Online/vsn.dat.v1.zip", "files/a.dat.v1.zip", "lists/1",
                                               "notice/delete.txt", "notice/readme.txt"}));
}

TEST_F(UploadOrderTest, SinceARecordListsExactlyWhatLaterPublicationsAddedOrChanged) {
  PublishChunked(1);
  PublishChunked(2);
  // Kept outside the tree, because the rotation and the next publication replace lists/latest.
  const std::string saved = WriteFile("uploaded-latest", Read("lists/latest"));
  const std::uint64_t sequence = Record(RootOne().timestamp).sequence;
  const auto before = Snapshot();
  RotateTimestampKey();
  PublishChunked(3, {kTimestamp2});
  std::set<std::string> expected;
  for (const auto& [rel, bytes] : Snapshot()) {
    auto it = before.find(rel);
    // A file counts as new if its path was absent or its bytes differ, which is what brings the
    // rewritten record and notices in.
    if (it == before.end() || it->second != bytes) expected.insert(rel);
  }
  ASSERT_TRUE(expected.count("lists/root/2") && expected.count("lists/3") && expected.count("lists/latest"));
  const std::vector<std::string> since = Order(saved);
  EXPECT_EQ(std::set<std::string>(since.begin(), since.end()), expected);
  // The set above hides repeats; the sizes agree only if no path came twice.
  EXPECT_EQ(since.size(), expected.size());
  EXPECT_EQ(since.back(), "lists/latest");
  EXPECT_EQ(Order(saved, sequence), since);
  // The tree's own record: nothing was added after it.
  EXPECT_EQ(Order("", sequence + 2), std::vector<std::string>{});
  std::string error;
  // An older sequence alone cannot be resolved from the tree, so the error asks for the record's
  // file.
  Order("", sequence, &error);
  EXPECT_NE(error.find("give the record of sequence " + std::to_string(sequence) +
                       " as uploaded (say, fetched from the mirror) with --since-record FILE"),
            std::string::npos)
      << error;
  // The file and the number contradict each other here, and the tool must refuse instead of
  // preferring one.
  Order(saved, sequence + 1, &error);
  EXPECT_NE(error.find("is the record of sequence " + std::to_string(sequence) + ", not"), std::string::npos) << error;
}

}  // namespace
