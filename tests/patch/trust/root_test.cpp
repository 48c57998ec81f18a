// The root of trust moves forward one version at a time, and only on the
// signatures of a threshold of the previous root keys and of its own, each
// key counted once; a chain of roots is followed to its end, at most
// kMaxRootSteps a run.
#include <gtest/gtest.h>

#include <map>

#include "patch/trust/root.h"
#include "patch/trust/root_chain.h"
#include "trust_fixtures.h"

namespace {

using trusttest::Seed;

trust::Role RoleOf(std::initializer_list<unsigned char> seeds, int threshold) {
  trust::Role r;
  r.threshold = threshold;
  for (unsigned char s : seeds) r.keys.push_back(crypto::PublicKeyOf(Seed(s)));
  return r;
}

trust::Root MakeRoot(std::uint32_t version, std::initializer_list<unsigned char> root_keys) {
  trust::Root r;
  r.version = version;
  r.root = RoleOf(root_keys, 2);
  r.release = RoleOf({50}, 1);
  r.timestamp = RoleOf({static_cast<unsigned char>(60 + version)}, 1);
  return r;
}

std::string Signed(const trust::Root& r, std::initializer_list<unsigned char> signers) {
  std::string body = trust::FormatRootBody(r);
  std::string text = body;
  for (unsigned char s : signers) text += trust::SignatureLine(Seed(s), body);
  return text;
}

TEST(RootTest, NextRootCountsOnlyWithBothThresholds) {
  const trust::Root v1 = MakeRoot(1, {1, 2, 3});
  struct Case {
    const char* label;
    std::string text;
    const char* refusal;
  } cases[] = {
      {"two of three, same root keys", Signed(MakeRoot(2, {1, 2, 3}), {1, 3}), nullptr},
      {"keys rotated: two old and two new", Signed(MakeRoot(2, {4, 5, 6}), {1, 2, 4, 5}), nullptr},
      {"one key's signature twice", Signed(MakeRoot(2, {1, 2, 3}), {1, 1}), "of the root keys of version 1"},
      {"new keys alone", Signed(MakeRoot(2, {4, 5, 6}), {4, 5, 6}), "of the root keys of version 1"},
      {"old keys alone for a new key set", Signed(MakeRoot(2, {4, 5, 6}), {1, 2, 3}), "of its own root keys"},
      {"a jump of two versions", Signed(MakeRoot(3, {1, 2, 3}), {1, 2}), "names itself version 3"},
      {"the same version again", Signed(MakeRoot(1, {1, 2, 3}), {1, 2}), "names itself version 1"},
  };
  for (const Case& c : cases) {
    trust::Root next;
    std::string why;
    int result = trust::StepRoot(v1, c.text, &next, &why);
    if (!c.refusal) {
      EXPECT_EQ(result, 1) << c.label << ": " << why;
      EXPECT_EQ(next.version, 2u) << c.label;
    } else {
      EXPECT_EQ(result, 0) << c.label;
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.label << ": " << why;
    }
  }
}

TEST(RootTest, MalformedRolesAreRefused) {
  std::string good = trust::FormatRootBody(MakeRoot(2, {1, 2, 3}));
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const std::string key1 = crypto::ToHex(crypto::PublicKeyOf(Seed(1)));
  const std::string key2 = crypto::ToHex(crypto::PublicKeyOf(Seed(2)));
  const std::string bodies[] = {
      replace(good, "role\troot\t2", "role\troot\t4"),               // threshold above the keys
      replace(good, "role\troot\t2", "role\troot\t0"),
      replace(good, key2, key1),                                     // one key twice in a role
      replace(good, "role\trelease", "role\tpublisher"),
      replace(good, "tolmark-root\t1", "tolmark-root\t2"),
  };
  for (const std::string& body : bodies) {
    trust::Root out;
    std::string_view parsed;
    std::vector<trust::KeySignature> signatures;
    std::string why;
    EXPECT_EQ(trust::ParseRoot(body + trust::SignatureLine(Seed(1), body), &out, &parsed, &signatures, &why), 0)
        << body;
  }
}

// A server offering roots 2..n: the chain ends at the first missing one, a
// broken transfer or a root that does not count refuses, and a run takes
// at most kMaxRootSteps.
TEST(RootTest, ChainIsFollowedToItsEndAndNoFurtherThanTheStepLimit) {
  auto server = [](std::uint32_t last, std::uint32_t broken = 0) {
    return [last, broken](std::uint32_t version, std::string* text, std::string* why) {
      if (version > last) return trust::FetchResult::kHttpError;
      if (version == broken) {
        *why = "cut";
        return trust::FetchResult::kNetworkFailed;
      }
      *text = Signed(MakeRoot(version, {1, 2, 3}), {1, 2});
      return trust::FetchResult::kOk;
    };
  };
  struct Case {
    const char* label;
    trust::RootFetch fetch;
    int result;
    std::uint32_t reached;
  } cases[] = {
      {"no newer root", server(1), 1, 1},
      {"three newer roots", server(4), 1, 4},
      {"a broken transfer", server(4, 3), 0, 2},
      {"an endless chain", server(100000), 1, 1 + trust::kMaxRootSteps},
  };
  for (const Case& c : cases) {
    trust::RootChain chain;
    chain.roots = {MakeRoot(1, {1, 2, 3})};
    std::string why;
    bool grew = false;
    EXPECT_EQ(trust::FollowRoots(c.fetch, &chain, &grew, &why), c.result) << c.label << ": " << why;
    EXPECT_EQ(chain.Top().version, c.reached) << c.label;
    EXPECT_EQ(grew, c.reached > 1) << c.label;
  }
}

// The stored chain counts only when every root in it steps from the
// built-in one; a single newer root (as launchers once kept it) is
// completed from the server, and anything else is refused, never taken
// as a first run.
TEST(RootTest, StoredChainIsWalkedFromTheBuiltInRoot) {
  const trust::Root v1 = MakeRoot(1, {1, 2, 3});
  const std::string r2 = Signed(MakeRoot(2, {1, 2, 3}), {1, 2});
  const std::string r3 = Signed(MakeRoot(3, {4, 5, 6}), {1, 2, 4, 5});
  trust::Root forged = MakeRoot(2, {7, 8, 9});
  const std::string attacker = Signed(forged, {7, 8});
  std::map<std::uint32_t, std::string> server = {{2, r2}, {3, r3}};
  auto from_server = [&server](std::uint32_t version, std::string* text, std::string*) {
    if (!server.count(version)) return trust::FetchResult::kHttpError;
    *text = server[version];
    return trust::FetchResult::kOk;
  };
  struct Case {
    const char* label;
    std::string stored;
    std::uint32_t reached;  // 0: refused
  } cases[] = {
      {"nothing stored", "", 1},
      {"the chain", r2 + r3, 3},
      {"root 3 alone, completed from the server", r3, 3},
      {"a root the chain does not reach", attacker, 0},
      {"a good chain with a forged root after it", r2 + Signed(MakeRoot(3, {7, 8, 9}), {7, 8}), 0},
      {"the built-in version again", Signed(v1, {1, 2}), 0},
      {"roots out of order", r3 + r2, 0},
      {"trailing bytes", r2 + "junk\n", 0},
  };
  for (const Case& c : cases) {
    trust::RootChain chain;
    std::string why;
    int result = trust::WalkStoredChain(v1, c.stored, from_server, &chain, &why);
    EXPECT_EQ(result, c.reached ? 1 : 0) << c.label << ": " << why;
    if (c.reached) {
      EXPECT_EQ(chain.Top().version, c.reached) << c.label;
      EXPECT_EQ(chain.text, r2.substr(0, c.reached >= 2 ? r2.size() : 0) + (c.reached == 3 ? r3 : "")) << c.label;
    } else {
      EXPECT_NE(why.find("not reached by the signed chain"), std::string::npos) << c.label << ": " << why;
    }
  }
  // A missing root below a stored one is not taken for absent.
  server.erase(2);
  trust::RootChain chain;
  std::string why;
  EXPECT_EQ(trust::WalkStoredChain(v1, r3, from_server, &chain, &why), 0);
}

}  // namespace
