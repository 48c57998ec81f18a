// A signed patch tree in a temporary folder, published for launchers of a
// root 1 made of test keys (three root keys, two of which must sign; one
// publisher key for both the release and the timestamp role, as a
// deployment with empty [trust] release and timestamp keys has it), and
// read back the way a launcher reads it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "patch/trust/record.h"
#include "patch/trust/root.h"
#include "patch/trust/version_index.h"
#include "patch_set_builder.h"
#include "refresh_command.h"
#include "rotate_command.h"

namespace signedtree {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Keys = std::vector<unsigned char>;  // test keys by number

// The test keys.
inline constexpr unsigned char kRoot1 = 0x10, kRoot2 = 0x20, kRoot3 = 0x30, kPublisher = 0x40,
                               kTimestamp2 = 0x50, kRelease2 = 0x60, kNewRoot1 = 0x70, kNewRoot2 = 0x80,
                               kNewRoot3 = 0x90, kStranger = 0xA0;

inline crypto::SecretSeed Seed(unsigned char n) {
  crypto::SecretSeed s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(n + i);
  return s;
}
inline crypto::PublicKey Pub(unsigned char n) { return crypto::PublicKeyOf(Seed(n)); }
inline std::string Hex(unsigned char n) { return crypto::ToHex(Pub(n)); }

inline trust::Role RoleOf(const Keys& keys, int threshold) {
  trust::Role role;
  role.threshold = threshold;
  for (unsigned char k : keys) role.keys.push_back(Pub(k));
  return role;
}

inline trust::Root MakeRoot(std::uint32_t version, const trust::Role& root, const trust::Role& release,
                            const trust::Role& timestamp) {
  trust::Root r;
  r.version = version;
  r.root = root;
  r.release = release;
  r.timestamp = timestamp;
  return r;
}

inline trust::Role OldRootKeys() { return RoleOf({kRoot1, kRoot2, kRoot3}, 2); }

inline trust::Root RootOne() {
  return MakeRoot(1, OldRootKeys(), RoleOf({kPublisher}, 1), RoleOf({kPublisher}, 1));
}

// The root's text signed by `signers`, as root-sign leaves it.
inline std::string SignedRootText(const trust::Root& r, const Keys& signers) {
  std::string body = trust::FormatRootBody(r), text = body;
  for (unsigned char k : signers) text += trust::SignatureLine(Seed(k), body);
  return text;
}

class SignedTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("patchset-signed-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Tree() const { return (dir_ / "tree").string(); }
  // The secret key file of test key `n`.
  std::string Key(unsigned char n) const {
    fs::path p = dir_ / ("key-" + std::to_string(n));
    std::ofstream(p) << crypto::ToHex(Seed(n)) << "\n";
    return p.string();
  }
  std::vector<std::string> KeyFiles(const Keys& keys) const {
    std::vector<std::string> out;
    for (unsigned char k : keys) out.push_back(Key(k));
    return out;
  }
  std::string WriteFile(const std::string& name, const std::string& text) const {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Version v's client: a.dat changes with every version.
  PatchSetOptions Publication(int v, const Keys& release, const Keys& timestamp = {}) const {
    const fs::path client = dir_ / ("v" + std::to_string(v));
    fs::create_directories(client);
    std::ofstream(client / "a.dat") << "a.dat of version " << v;
    PatchSetOptions o;
    o.version = v;
    o.tree = Tree();
    o.files = client.string();
    o.built_in_root = RootOne();
    o.sign_key = Key(release.at(0));
    for (std::size_t i = 1; i < release.size(); ++i) o.cosign_keys.push_back(Key(release[i]));
    o.timestamp_keys = KeyFiles(timestamp);
    return o;
  }
  int Publish(int v, const Keys& release, const Keys& timestamp, std::string* error) const {
    return BuildPatchSet(Publication(v, release, timestamp), error);
  }
  void MustPublish(int v, const Keys& release = {kPublisher}, const Keys& timestamp = {}) const {
    std::string error;
    ASSERT_EQ(Publish(v, release, timestamp, &error), 1) << error;
  }

  patchset::RefreshOptions Refreshing(const Keys& timestamp, const Keys& release = {}) const {
    patchset::RefreshOptions o;
    o.tree = Tree();
    o.timestamp_keys = KeyFiles(timestamp);
    o.release_keys = KeyFiles(release);
    o.terms.now = 1800000000;
    o.built_in = RootOne();
    return o;
  }
  patchset::RotateOptions Rotating(const std::string& root_file, const Keys& timestamp,
                                   const Keys& release = {}) const {
    patchset::RotateOptions o;
    o.tree = Tree();
    o.root_file = root_file;
    o.timestamp_keys = KeyFiles(timestamp);
    o.release_keys = KeyFiles(release);
    o.terms.now = 1800000000;
    o.built_in = RootOne();
    return o;
  }
  int Refresh(const patchset::RefreshOptions& o, std::string* error) const {
    std::string report;
    return patchset::Refresh(o, &report, error);
  }
  int Rotate(const patchset::RotateOptions& o, std::string* error) const {
    std::string report;
    return patchset::Rotate(o, &report, error);
  }

  std::string Read(const std::string& rel) const {
    std::ostringstream s;
    s << std::ifstream(dir_ / "tree" / rel, std::ios::binary).rdbuf();
    return s.str();
  }
  bool Exists(const std::string& rel) const { return fs::exists(dir_ / "tree" / rel); }
  // Every file of the tree by its path: what "nothing written" compares.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir_ / "tree", ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const std::string rel = it->path().lexically_relative(dir_ / "tree").generic_string();
      out[rel] = Read(rel);
    }
    return out;
  }

  // lists/latest, taken only when `timestamp` signed it.
  trust::Record Record(const trust::Role& timestamp) const {
    trust::Record r;
    std::string why;
    EXPECT_EQ(trust::ReadVerifiedRecord(Read("lists/latest"), timestamp.keys, timestamp.threshold, &r, &why), 1)
        << why;
    return r;
  }
  // The index `record` names, as the launcher takes it: the bytes the
  // record names, signed by `release`, naming the manifests in the tree.
  trust::VersionIndex Index(const trust::Record& record, const trust::Role& release) const {
    const std::string text = Read("lists/" + trust::IndexName(record.index.sha256));
    EXPECT_EQ(manifest::DigestOf(text), record.index);
    trust::VersionIndex index;
    std::string why;
    EXPECT_EQ(trust::ReadVerifiedIndex(text, release.keys, release.threshold, &index, &why), 1) << why;
    EXPECT_EQ(index.Versions(), record.versions);
    for (const auto& [v, digest] : index.manifests)
      EXPECT_EQ(digest, manifest::DigestOf(Read("lists/" + std::to_string(v) + ".manifest"))) << v;
    return index;
  }

  fs::path dir_;
};

}  // namespace signedtree
