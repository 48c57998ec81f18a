/*
 * Tests the order in which delivery::Mirrors offers the servers that may hold a file. A reported
 * failure moves its base behind the others, and both Candidates and Order must show the same
 * result. The table replays failures on a fresh object, while the last test reports one before the
 * bases are set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/delivery/mirrors.h"

namespace {

using Order = std::vector<std::string>;

const Order kBases = {"http://a/t", "http://b/t", "http://c/t"};

// Each case: what failed and served, in order; then the order a file is asked in.
struct Case {
  const char* name;
  std::vector<std::pair<char, std::string>> events;  // 'F' failed
  Order expected;
};

TEST(Mirrors, AFailedMirrorIsAskedLastForTheRestOfTheRun) {
  // The latest failure decides a base's place. With failures a, b, a, only c has none and b's last
  // is older than a's, so the order is c, b, a.
  const Case cases[] = {
      {"nothing learned: the record's order", {}, {"a", "b", "c"}},
      {"the first failed", {{'F', "http://a/t/lists/101"}}, {"b", "c", "a"}},
      {"two failed: in the order they failed", {{'F', "http://b/t/files/x"}, {'F', "http://a/t/lists/1"}}, {"c", "b", "a"}},
      {"a failure again goes to the end", {{'F', "http://a/t/x"}, {'F', "http://b/t/x"}, {'F', "http://a/t/y"}},
       {"c", "b", "a"}},
      {"all failed: in the order they failed", {{'F', "http://c/t/x"}, {'F', "http://a/t/x"}, {'F', "http://b/t/y"}},
       {"c", "a", "b"}},
      {"a base named with its folder", {{'F', "http://b/t/lists"}}, {"a", "c", "b"}},
      {"an address under no base changes nothing", {{'F', "http://z/t/x"}}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delivery::Mirrors m;
    m.SetBases(kBases);
    for (const auto& [kind, url] : c.events) {
      (void)kind;
      m.Failed(url);
    }
    Order got;
    for (const std::string& url : m.Candidates("http://a/t/files/data/a.zip")) got.push_back(url.substr(7, 1));
    EXPECT_EQ(got, c.expected);
    for (const std::string& url : m.Candidates("http://b/t/files/data/a.zip"))
      EXPECT_EQ(url.substr(8), "/t/files/data/a.zip");
    // The same order for bases given with a folder (the record client's, the chunk builder's).
    Order folders;
    // These bases are longer than the ones given to SetBases, yet a failure recorded under a/t
    // must also put a/t/lists back.
    for (const std::string& b : m.Order({"http://a/t/lists", "http://b/t/lists", "http://c/t/lists"}))
      folders.push_back(b.substr(7, 1));
    EXPECT_EQ(folders, c.expected);
  }
}

TEST(Mirrors, WhatARunLearnedOutlivesANewListOfBases) {
  delivery::Mirrors m;
  m.Failed("http://a/t/lists");  // the record client, before any record named the mirrors
  m.SetBases(kBases);
  EXPECT_EQ(m.Candidates("http://a/t/f").front(), "http://b/t/f");
  // An address under a known base has one candidate per base; any other address has only itself.
  EXPECT_EQ(m.Count("http://a/t/f"), 3u);
  EXPECT_EQ(m.Count("http://elsewhere/f"), 1u);
  EXPECT_EQ(m.Candidates("http://elsewhere/f"), Order{"http://elsewhere/f"});
}

}  // namespace
