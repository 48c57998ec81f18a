// The hashed choice of needed rows against the row-by-row search it
// replaced, kept here as the reference: on random lists both must mark the
// same rows and build the same result and download lists, in the same order.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "patch/engine/supersede_index.h"
#include "patch/paths/patch_paths.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

// The former algorithm, step for step (measurement left out).
struct ReferenceChoice {
  bool ok = true;
  std::vector<PatchFileEntry*> result, download;
};

std::string ReferenceKey(const PatchFileEntry& e) { return patchpath::ToLowerAnsi(std::string(e.folder) + e.fileName); }

bool ReferenceAcceptable(const PatchFileEntry& e) {
  return e.fileName[0] != '\0' && patchpath::IsSafeRelative(e.archiveName) && patchpath::IsSafeRelative(e.fileName) &&
         patchpath::IsSafeFolder(e.folder);
}

ReferenceChoice RunReference(VersionFileLists& lists) {
  ReferenceChoice out;
  for (size_t i = 0; i < lists.size() && out.ok; ++i) {
    for (auto& entry : lists[i]->entries) {
      if (!ReferenceAcceptable(*entry)) {
        out.ok = false;
        break;
      }
      std::string key = ReferenceKey(*entry);
      bool later = false;
      for (size_t j = i + 1; j < lists.size() && !later; ++j) {
        for (const auto& other : lists[j]->entries) {
          if (ReferenceKey(*other) == key) {
            later = true;
            break;
          }
        }
      }
      if (later) entry->state = kEntrySuperseded;
    }
  }
  if (!out.ok) return out;
  for (auto& list : lists) {
    for (auto& entry : list->entries) {
      if (entry->state & kEntryWanted) {
        entry->version = list->version;
        out.result.push_back(entry.get());
      }
    }
  }
  for (PatchFileEntry* e : out.result) {
    if (!e->IsListedOnly() && !(e->state & kEntrySuperseded)) out.download.push_back(e);
  }
  return out;
}

// Random lists over a small pool of names, so rows often collide; folders
// and names differ in case, a few rows are listed only, a few are hostile.
VersionFileLists RandomLists(std::mt19937& rng, bool hostile) {
  static const char* folders[] = {"\\", "\\Online\\", "\\ONLINE\\", "\\Online", "\\Data\\Maps\\", "\\data\\maps\\"};
  static const char* files[] = {"a.dat", "A.DAT", "b.dat", "c.map", "C.Map", "d.wav", "e.txt", "vsn.dat"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  VersionFileLists lists;
  int versions = pick(6);
  for (int v = 0; v < versions; ++v) {
    auto list = std::make_unique<VersionFileList>();
    list->version = 100 + v;
    int rows = pick(25);
    for (int r = 0; r < rows; ++r) {
      auto e = std::make_unique<PatchFileEntry>();
      std::snprintf(e->folder, sizeof e->folder, "%s", folders[pick(6)]);
      const char* file = files[pick(8)];
      std::snprintf(e->fileName, sizeof e->fileName, "%s", file);
      std::snprintf(e->archiveName, sizeof e->archiveName, "%s.zip", file);
      int k = pick(10);
      e->kind = k == 0 ? 3 : k == 1 ? 4 : 0;
      e->state = pick(12) == 0 ? 0u : static_cast<std::uint32_t>(kEntryWanted);
      if (hostile && pick(40) == 0) std::snprintf(e->fileName, sizeof e->fileName, "%s", pick(2) ? "" : "..\\x");
      list->entries.push_back(std::move(e));
    }
    lists.push_back(std::move(list));
  }
  return lists;
}

VersionFileLists Copy(const VersionFileLists& from) {
  VersionFileLists out;
  for (const auto& list : from) {
    auto copy = std::make_unique<VersionFileList>();
    copy->version = list->version;
    for (const auto& e : list->entries) copy->entries.push_back(std::make_unique<PatchFileEntry>(*e));
    out.push_back(std::move(copy));
  }
  return out;
}

// Positions (list, row) of the entries a list points at, comparable across copies.
std::vector<std::pair<size_t, size_t>> Positions(const VersionFileLists& lists, const std::vector<PatchFileEntry*>& at) {
  std::vector<std::pair<size_t, size_t>> out;
  for (const PatchFileEntry* p : at) {
    for (size_t i = 0; i < lists.size(); ++i) {
      for (size_t r = 0; r < lists[i]->entries.size(); ++r) {
        if (lists[i]->entries[r].get() == p) out.emplace_back(i, r);
      }
    }
  }
  return out;
}

TEST(NeededFilesReference, HashedChoiceMatchesTheRowByRowSearchOnRandomLists) {
  platform::MessageBoxRecorder boxes;
  std::mt19937 rng(1234);
  int failures_seen = 0;
  for (int round = 0; round < 150; ++round) {
    VersionFileLists mine = RandomLists(rng, round % 3 == 0);
    VersionFileLists theirs = Copy(mine);
    ReferenceChoice expected = RunReference(theirs);
    CHTTPDownloader engine;
    // A closed port: every measurement fails at once and adds nothing.
    int ok = engine.CompareNecessaryFileList(&mine, "http://127.0.0.1:1/");
    if (ok) ok = engine.MakeResultList_NecessaryFile(&mine) && engine.FindNecessaryDownloadFile();
    ASSERT_EQ(ok == 1, expected.ok) << "round " << round;
    failures_seen += expected.ok ? 0 : 1;
    for (size_t i = 0; i < mine.size(); ++i) {
      for (size_t r = 0; r < mine[i]->entries.size(); ++r) {
        ASSERT_EQ(mine[i]->entries[r]->state, theirs[i]->entries[r]->state) << "round " << round << " " << i << "/" << r;
        ASSERT_EQ(mine[i]->entries[r]->version, theirs[i]->entries[r]->version) << "round " << round;
      }
    }
    if (!expected.ok) continue;
    EXPECT_EQ(Positions(mine, engine.result_list()), Positions(theirs, expected.result)) << "round " << round;
    EXPECT_EQ(Positions(mine, engine.download_list()), Positions(theirs, expected.download)) << "round " << round;
  }
  EXPECT_GT(failures_seen, 10);  // the hostile rows were met, and met at different places
}

TEST(NeededFilesReference, IndexFindsOnlyLaterLists) {
  VersionFileLists lists;
  for (int v = 0; v < 3; ++v) {
    auto list = std::make_unique<VersionFileList>();
    for (const char* name : {"x.dat", "X.dat"}) {
      auto e = std::make_unique<PatchFileEntry>();
      std::snprintf(e->folder, sizeof e->folder, "\\");
      std::snprintf(e->fileName, sizeof e->fileName, "%s", v == 1 ? "other.dat" : name);
      list->entries.push_back(std::move(e));
    }
    lists.push_back(std::move(list));
  }
  SupersedeIndex index(lists, nullptr);
  EXPECT_TRUE(index.IsSupersededLater(0, 0));  // the third list names it again
  EXPECT_TRUE(index.IsSupersededLater(0, 1));
  EXPECT_FALSE(index.IsSupersededLater(1, 0));
  EXPECT_FALSE(index.IsSupersededLater(2, 0));  // its own list's twin does not count
  EXPECT_FALSE(index.IsSupersededLater(2, 1));
}

}  // namespace
