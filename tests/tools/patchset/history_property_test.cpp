// Random publishing histories: files added, changed, removed, re-added,
// renamed in letter case and turned from files into folders, published
// version after version with the tool, then replayed by the launcher model
// from every earlier version. Every client must end exactly at the newest
// version, the player's own files untouched, and publishing must never
// rewrite an archive or a list that was already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "client_path.h"
#include "launcher_model.h"
#include "patch_set_builder.h"

namespace fs = std::filesystem;

namespace {

using Files = model::Files;

// Names a history draws from; pairs that differ only in case are one file on Windows.
const std::vector<std::string> kNames = {
    "a.dat", "A.dat", "b.dat", "B.DAT", "sub/c.dat", "Sub/c.dat", "sub/d.dat", "deep/er/e.dat",
    "Online/o.dat", "data", "data/x.dat", "data/y.dat", "\xC3\xA9t\xC3\xA9.dat", "\xC3\x89T\xC3\x89.dat",
    "notes-2.txt", "long name with blanks.txt"};
// The player's own files: never shipped by the publisher.
const Files kPlayerFiles = {{"screenshot.bmp", "mine"}, {"Online/user.cfg", "my settings"},
                            {"sub/my.sav", "saved game"}};

std::string Fold(const std::string& p) { return patchset::FoldName(p); }

class Scratch {
 public:
  Scratch() {
    static int n = 0;
    path_ = fs::temp_directory_path() / ("patchset-history-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + std::to_string(n++) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFiles(const fs::path& dir, const Files& files) {
  fs::create_directories(dir);
  for (const auto& [rel, data] : files) {
    fs::path p = dir / fs::u8path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
}

std::map<std::string, std::string> Snapshot(const fs::path& tree, bool with_notices) {
  std::map<std::string, std::string> out;
  if (!fs::exists(tree)) return out;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    if (!e.is_regular_file()) continue;
    std::string rel = e.path().lexically_relative(tree).generic_string();
    if (!with_notices && rel.rfind("notice/", 0) == 0) continue;
    std::ostringstream s;
    s << std::ifstream(e.path(), std::ios::binary).rdbuf();
    out[rel] = s.str();
  }
  return out;
}

// A file set that Windows and the tool can hold: no two names of one fold,
// no name that is also a folder of another.
bool Holdable(const Files& files) {
  std::set<std::string> folds, folders;
  for (const auto& [rel, data] : files) {
    if (!folds.insert(Fold(rel)).second) return false;
    std::string f = Fold(rel);
    for (size_t i = f.find('/'); i != std::string::npos; i = f.find('/', i + 1)) folders.insert(f.substr(0, i));
  }
  for (const std::string& f : folds)
    if (folders.count(f)) return false;
  return true;
}

class History {
 public:
  explicit History(unsigned seed) : rng_(seed) {}

  Files Next(const Files& before, const std::set<std::string>& ever_folders) {
    for (;;) {
      Files next = before;
      int ops = Pick(4);
      for (int i = 0; i < ops; ++i) Mutate(&next);
      if (!Holdable(next)) continue;
      bool folder_to_file = false;
      for (const auto& [rel, data] : next) folder_to_file = folder_to_file || ever_folders.count(Fold(rel)) > 0;
      if (!folder_to_file) return next;
    }
  }
  Files Base() {
    Files f;
    int n = Pick(5);
    for (int i = 0; i < n; ++i) f[kNames[Pick(static_cast<int>(kNames.size()))]] = Content();
    return Holdable(f) ? f : Files{};
  }
  bool Chance(int percent) { return Pick(100) < percent; }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string Content() {
    static const char* kContents[] = {"one", "two", "three", "", "a longer content that compresses well well well"};
    return kContents[Pick(5)];
  }
  void Mutate(Files* f) {
    const std::string& name = kNames[Pick(static_cast<int>(kNames.size()))];
    auto same = std::find_if(f->begin(), f->end(), [&](const auto& e) { return Fold(e.first) == Fold(name); });
    switch (Pick(4)) {
      case 0:  // add, change or re-add
        if (same != f->end()) f->erase(same);
        (*f)[name] = Content();
        break;
      case 1:  // remove
        if (same != f->end()) f->erase(same);
        break;
      case 2:  // rename in letter case, keeping the content
        if (same != f->end()) {
          std::string data = same->second;
          f->erase(same);
          (*f)[name] = data;
        }
        break;
      default:  // change what is there
        if (!f->empty()) {
          auto it = f->begin();
          std::advance(it, Pick(static_cast<int>(f->size())));
          it->second = Content();
        }
    }
  }
  std::mt19937 rng_;
};

void AddFolders(const Files& files, std::set<std::string>* folders) {
  for (const auto& [rel, data] : files) {
    std::string f = Fold(rel);
    for (size_t i = f.find('/'); i != std::string::npos; i = f.find('/', i + 1)) folders->insert(f.substr(0, i));
  }
}

Files WithVersionFile(Files files, int version) {
  files["Online/vsn.dat"] = VersionFileContent(version);
  return files;
}

std::map<std::string, std::string> Expected(const Files& version_files, int version) {
  std::map<std::string, std::string> out;
  for (const auto& [rel, data] : WithVersionFile(version_files, version)) out[Fold(rel)] = data;
  for (const auto& [rel, data] : kPlayerFiles) out[Fold(rel)] = data;
  return out;
}

fs::path VersionFolder(const fs::path& root, int version) {
  std::string name = "v";
  name += std::to_string(version);
  return root / name;
}

std::string Describe(const std::vector<Files>& versions) {
  std::string text;
  for (size_t v = 0; v < versions.size(); ++v) {
    text += "\n  version " + std::to_string(v) + ":";
    for (const auto& [rel, data] : versions[v]) text += " " + rel + "=" + std::to_string(data.size());
  }
  return text;
}

std::string CheckHistory(unsigned seed);

// Publishes one history and checks it after every version; "" when it holds.
std::string CheckHistory(unsigned seed, std::vector<Files>* versions);

std::string CheckHistory(unsigned seed) {
  std::vector<Files> versions;
  std::string failure = CheckHistory(seed, &versions);
  return failure.empty() ? failure : failure + Describe(versions);
}

std::string CheckHistory(unsigned seed, std::vector<Files>* out) {
  std::vector<Files>& versions = *out;
  History h(seed);
  Scratch scratch;
  fs::path tree = scratch.path() / "tree";
  versions = {h.Base()};
  std::set<std::string> ever_folders;
  AddFolders(versions[0], &ever_folders);
  WriteFiles(scratch.path() / "v0", versions[0]);
  int count = 2 + static_cast<int>(seed % 5);
  for (int v = 1; v <= count; ++v) {
    Files files = h.Next(versions.back(), ever_folders);
    AddFolders(files, &ever_folders);
    versions.push_back(files);
    fs::path dir = VersionFolder(scratch.path(), v);
    // Sometimes the client folder carries its version file itself.
    WriteFiles(dir, h.Chance(30) ? WithVersionFile(files, v) : files);
    PatchSetOptions o;
    o.version = v;
    o.tree = tree.string();
    o.files = dir.string();
    // Without --previous the tool cannot know what an unlisted earlier client
    // held; a first version over an empty base is published whole.
    if (v > 1 || !versions[0].empty() || h.Chance(50))
      o.previous = VersionFolder(scratch.path(), v - 1).string();
    std::string error;
    auto before = Snapshot(tree, true);
    if (h.Chance(20)) {
      o.dry_run = true;
      if (!BuildPatchSet(o, &error)) return "dry run of " + std::to_string(v) + ": " + error;
      if (Snapshot(tree, true) != before) return "the dry run of " + std::to_string(v) + " wrote";
      o.dry_run = false;
    }
    if (!BuildPatchSet(o, &error)) return "publishing " + std::to_string(v) + ": " + error;
    auto after = Snapshot(tree, false);
    for (const auto& [rel, data] : before) {
      if (rel.rfind("notice/", 0) == 0) continue;
      if (!after.count(rel) || after[rel] != data) return "publishing " + std::to_string(v) + " rewrote " + rel;
    }
    for (int c = 0; c < v; ++c) {
      model::WindowsFolder client;
      for (const auto& [rel, data] : WithVersionFile(versions[c], c)) client.Put(rel, data);
      for (const auto& [rel, data] : kPlayerFiles) client.Put(rel, data);
      model::Run run = model::PatchClient(tree.string(), c, 1252, &client);
      std::string where = "from " + std::to_string(c) + " to " + std::to_string(v) + ": ";
      if (!run.ok) return where + run.failure;
      auto got = client.ByFold(), want = Expected(files, v);
      for (const auto& [f, data] : want)
        if (!got.count(f) || got[f] != data) return where + f + " is wrong or missing";
      for (const auto& [f, data] : got)
        if (!want.count(f)) return where + f + " is left over";
    }
  }
  return "";
}

// The rules are the same on every platform; under Wine, where file calls are
// slow, fewer histories show that the tool works on Windows paths too.
#ifdef _WIN32
constexpr unsigned kHistories = 40;
#else
constexpr unsigned kHistories = 300;
#endif

TEST(PublishedHistories, EveryEarlierVersionEndsAtTheNewest) {
  for (unsigned seed = 1; seed <= kHistories; ++seed) {
    std::string failure = CheckHistory(seed);
    ASSERT_EQ(failure, "") << "seed " << seed;
  }
}

}  // namespace
