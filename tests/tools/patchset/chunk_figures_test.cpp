// The dry run's chunk store figures: what it predicts a player of an
// earlier version fetches (the packs it lacks and the index) is what the
// real publication then writes for that player, and the dry run writes
// nothing.
#include "chunk_figures.h"
#include "signed_tree_fixture.h"

namespace {

using namespace signedtree;

class ChunkFiguresTest : public SignedTreeTest {
 protected:
  // Version v with a 512 KiB data.pak: pseudo-random bytes, `edits` spots
  // of which differ from version 1.
  PatchSetOptions Chunked(int v, int edits) const {
    PatchSetOptions o = Publication(v, {kPublisher});
    std::string pak(512 * 1024, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : pak) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>(x);
    }
    for (int e = 0; e < edits; ++e) {
      const std::string edit = "edit " + std::to_string(v) + "/" + std::to_string(e);
      pak.replace(50000 + e * 150000, edit.size(), edit);
    }
    WriteFile("v" + std::to_string(v) + "/data.pak", pak);
    o.chunk_threshold = 64 * 1024;
    if (v > 1) o.previous = (dir_ / ("v" + std::to_string(v - 1))).string();
    return o;
  }
  std::string Line(const std::string& report, int from) const {
    const std::string start = "with the chunk store, a player at version " + std::to_string(from) + " fetches ";
    const size_t at = report.find(start);
    return at == std::string::npos ? "" : report.substr(at, report.find('\n', at) - at);
  }
};

TEST_F(ChunkFiguresTest, TheDryRunPredictsThePacksAndIndexThePublicationWrites) {
  std::string error;
  PatchSetOutcome outcome;
  ASSERT_EQ(PublishPatchSet(Chunked(1, 0), &outcome, &error), 1) << error;
  const auto before = Snapshot();
  PatchSetOptions dry = Chunked(2, 2);
  dry.dry_run = true;
  ASSERT_EQ(PublishPatchSet(dry, &outcome, &error), 1) << error;
  EXPECT_EQ(Snapshot(), before) << "the dry run wrote into the tree";
  const std::string predicted = Line(outcome.report, 1);
  // A player without the client has nothing to build from.
  EXPECT_NE(Line(outcome.report, 0).find("for 0 files built from chunks (0 of packs, 0 of indexes); 1 more fetched "
                                         "whole"),
            std::string::npos)
      << outcome.report;

  ASSERT_EQ(PublishPatchSet(Chunked(2, 2), &outcome, &error), 1) << error;
  std::uint64_t pack = 0, index = 0;
  for (const auto& [rel, bytes] : Snapshot()) {
    if (before.count(rel) || rel.rfind("files/.chunks/", 0) != 0) continue;
    if (rel.ends_with(".pack")) pack += bytes.size();
    if (rel.ends_with(".index")) index += bytes.size();  // the players without the last one's
  }
  ASSERT_GT(pack, 0u);
  ASSERT_GT(index, 0u);
  EXPECT_EQ(predicted, "with the chunk store, a player at version 1 fetches " + std::to_string(pack + index) +
                           " bytes for 1 file built from chunks (" + std::to_string(pack) + " of packs, " +
                           std::to_string(index) + " of indexes)")
      << outcome.report;
}

TEST_F(ChunkFiguresTest, NoFiguresWithoutAStore) {
  std::string error;
  PatchSetOutcome outcome;
  PatchSetOptions o = Chunked(1, 0);
  o.dry_run = true;
  o.chunk_threshold = 0;
  ASSERT_EQ(PublishPatchSet(o, &outcome, &error), 1) << error;
  EXPECT_EQ(outcome.report.find("with the chunk store"), std::string::npos) << outcome.report;
  o.chunk_threshold = patchset::kDefaultChunkThreshold;
  o.sign_key.clear();
  ASSERT_EQ(PublishPatchSet(o, &outcome, &error), 1) << error;
  EXPECT_EQ(outcome.report.find("with the chunk store"), std::string::npos) << outcome.report;
}

}  // namespace
