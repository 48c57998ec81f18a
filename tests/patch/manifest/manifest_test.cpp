// The signed manifest: what the publisher's tool writes reads back only
// under the right key, for the right version, with every byte as signed.
#include <gtest/gtest.h>

#include <functional>

#include "patch/manifest/manifest.h"

namespace {

// Checks the manifest text in both directions: a Manifest built in memory is written by FormatBody
// or FormatSigned, and ReadVerified or ParseBody must give the same values back or refuse the text
// with a reason. The tables of refusals start from Sample and change the structure before it is
// written, the text afterwards, or the key or version asked for. ReadVerified covers signature and
// version as well as the lines, while ParseBody takes unsigned bodies and so reaches the line
// rules alone. Keys come from Seed, whose bytes count up from its argument, so a run repeats
// exactly.
crypto::SecretSeed Seed(unsigned char first) {
  crypto::SecretSeed s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(first + i);
  return s;
}

// One row installs a file, one is listed without installing, so its path and digest stay empty,
// and one has spaces in both folder and file name. Archive paths use / and installed paths use \.
// The tests index these rows by position and look for sizes such as 8, the length of "the list",
// so a change here has to be carried into them.
manifest::Manifest Sample() {
  manifest::Manifest m;
  m.version = 103;
  m.list = manifest::DigestOf("the list");
  m.delete_list = manifest::DigestOf("");
  m.readme = manifest::DigestOf("notes");
  m.rows.push_back({"Online/vsn.dat.zip", manifest::DigestOf("zip1"), true, "Online\\vsn.dat", manifest::DigestOf("v")});
  m.rows.push_back({"ghost.dat.zip", manifest::DigestOf("zip2"), false, "", {}});
  m.rows.push_back({"Sub Folder/a b.dat.zip", manifest::DigestOf("zip3"), true, "Sub Folder\\a b.dat",
                    manifest::DigestOf("content")});
  return m;
}

TEST(ManifestTest, SignedTextReadsBackWhole) {
  std::string text = manifest::FormatSigned(Sample(), Seed(1));
  manifest::Manifest back;
  std::string why;
  ASSERT_EQ(manifest::ReadVerified(text, crypto::PublicKeyOf(Seed(1)), 103, &back, &why), 1) << why;
  manifest::Manifest want = Sample();
  EXPECT_EQ(back.version, 103);
  EXPECT_EQ(back.list, want.list);
  EXPECT_EQ(back.readme, want.readme);
  // ASSERT rather than EXPECT, because the lines below index rows 1 and 2 and must not run on a
  // shorter list.
  ASSERT_EQ(back.rows.size(), 3u);
  EXPECT_EQ(back.rows[1].installs, false);
  EXPECT_EQ(back.rows[2].archive_path, "Sub Folder/a b.dat.zip");
  EXPECT_EQ(back.rows[2].file_path, "Sub Folder\\a b.dat");
  EXPECT_EQ(back.rows[2].file, want.rows[2].file);
  // The format is plain lines a publisher can read.
  EXPECT_EQ(text.rfind("tolmark-manifest\t1\nversion\t103\nlist\tlists/103\t8\t", 0), 0u) << text;
}

TEST(ManifestTest, RefusesWhatWasNotSignedAsItStands) {
  const std::string good = manifest::FormatSigned(Sample(), Seed(1));
  const crypto::PublicKey key = crypto::PublicKeyOf(Seed(1));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    // Only the first match changes, and `from` must occur, since replace throws std::out_of_range
    // when find gives npos. For "\t8\t" the first match is the size in the list line.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // `why` is a fragment of the expected reason. "signature cut" takes off the newline and the last
  // two hex digits, then puts the newline back, so the line is still ended but the signature is
  // one byte short.
  struct Case {
    const char* label;
    std::string text;
    std::int32_t version;
    crypto::PublicKey key;
    const char* why;
  } cases[] = {
      {"another key", good, 103, crypto::PublicKeyOf(Seed(2)), "does not verify"},
      {"another version asked", good, 104, key, "names version 103, not 104"},
      {"a size changed", replaced("\t8\t", "\t9\t"), 103, key, "does not verify"},
      {"a row dropped", replaced("row\t2\tghost.dat.zip", "row\t2\tghost.dat.zi"), 103, key, "does not verify"},
      {"no signature", good.substr(0, good.rfind("signature")), 103, key, "no signature"},
      {"signature cut", good.substr(0, good.size() - 3) + "\n", 103, key, "malformed"},
      {"signature without newline", good.substr(0, good.size() - 1), 103, key, "malformed"},
      {"empty", "", 103, key, "no signature"},
      {"lines appended after the signature", good + "row\t4\tx\t1\t00\t-\t-\t-\n", 103, key, "malformed"},
  };
  for (const Case& c : cases) {
    manifest::Manifest out;
    std::string why;
    EXPECT_EQ(manifest::ReadVerified(c.text, c.key, c.version, &out, &why), 0) << c.label;
    // Matching the reason keeps a case from passing because the text was refused on some other
    // ground.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.label << ": " << why;
  }
}

TEST(ManifestTest, SignedButMalformedBodyIsRefused) {
  // A publisher's tool with a fault must not make a launcher guess.
  std::string body = "tolmark-manifest\t1\nversion\t7\nlist\tlists/7\t1\tzz\n";
  // The bad body is signed with the right key, so the signature holds and the refusal has to come
  // from reading the lines: "zz" is no SHA-256 in hex.
  crypto::Signature sig = crypto::Sign(Seed(1), body);
  std::string text = body + "signature\t" + crypto::ToHex(sig) + "\n";
  manifest::Manifest out;
  std::string why;
  EXPECT_EQ(manifest::ReadVerified(text, crypto::PublicKeyOf(Seed(1)), 7, &out, &why), 0);
  EXPECT_NE(why.find("malformed"), std::string::npos) << why;
}

// The index path is built from the index's own digest because the parser refuses a path that names
// another one. A test that wants a bad path edits the text instead.
manifest::ChunkBinding Binding(const std::string& path, const std::string& index_bytes) {
  manifest::ChunkBinding b;
  b.file_path = path;
  b.index = manifest::DigestOf(index_bytes);
  b.index_path = ".chunks/" + crypto::ToHex(b.index.sha256) + ".index";
  return b;
}

// Chunks lines make a manifest of format 2; without them the text is format
// 1 exactly as launchers that know nothing of chunks read it.
TEST(ManifestTest, ChunkBindingsReadBackInFormatTwoOnly) {
  manifest::Manifest m = Sample();
  const std::string plain = manifest::FormatBody(m);
  EXPECT_EQ(plain.rfind("tolmark-manifest\t1\n", 0), 0u);
  EXPECT_EQ(plain.find("chunks"), std::string::npos);
  m.chunks = {Binding("Data\\big.pak", "index one"), Binding("Sub Folder\\a b.dat", "index two")};
  const std::string text = manifest::FormatSigned(m, Seed(1));
  EXPECT_EQ(text.rfind("tolmark-manifest\t2\n", 0), 0u);
  EXPECT_NE(text.find("\nchunks\tData\\big.pak\t.chunks/" + crypto::ToHex(manifest::DigestOf("index one").sha256) +
                      ".index\t9\t"),
            std::string::npos)
      << text;
  // The bindings come after the rows: the plain body is the start of this one.
  const std::size_t tag = std::string("tolmark-manifest\t1\n").size();
  EXPECT_EQ(text.substr(tag, plain.size() - tag), plain.substr(tag));
  manifest::Manifest back;
  std::string why;
  ASSERT_EQ(manifest::ReadVerified(text, crypto::PublicKeyOf(Seed(1)), 103, &back, &why), 1) << why;
  // Compares the order of the bindings as well as their content.
  EXPECT_EQ(back.chunks, m.chunks);
  EXPECT_EQ(back.rows.size(), 3u);
}

TEST(ManifestTest, MalformedChunkBindingsAreRefused) {
  manifest::Manifest m = Sample();
  m.chunks = {Binding("Data\\big.pak", "index one")};
  const std::string good = manifest::FormatBody(m);
  // With one binding the chunks line is the last of the body, so this takes it with its newline.
  // `rows` keeps everything before it, still under the format 2 header.
  const std::string line = good.substr(good.find("chunks\t"));
  const std::string rows = good.substr(0, good.size() - line.size());
  auto with_line = [&](const std::string& l) { return rows + l; };
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // A well-formed digest of other bytes: the edited path keeps its shape and disagrees only with
  // the digest field of its line.
  const std::string other_sha = crypto::ToHex(manifest::DigestOf("index two").sha256);
  // Each body departs from `good` in one respect. The late row carries number 4, the next after
  // Sample's three, so that its place is what is wrong with it, and "field missing" cuts the line
  // at its last tab.
  struct Case {
    const char* label;
    std::string body;
  } cases[] = {
      {"chunks line in format 1", edited("tolmark-manifest\t2", "tolmark-manifest\t1")},
      {"format 2 without chunks lines", rows},
      {"format 3", edited("tolmark-manifest\t2", "tolmark-manifest\t3")},
      {"index path not named by its digest", edited(".chunks/" + crypto::ToHex(m.chunks[0].index.sha256),
                                                    ".chunks/" + other_sha)},
      {"index path outside .chunks", edited(".chunks/", "chunks/")},
      {"installed path with /", edited("Data\\big.pak", "Data/big.pak")},
      {"installed path -", edited("Data\\big.pak", "-")},
      {"empty installed path", edited("Data\\big.pak", "")},
      {"a file bound twice", good + line},
      {"a row after the chunks lines", good + "row\t4\tx.zip\t1\t" + std::string(64, '0') + "\t-\t-\t-\n"},
      {"field missing", with_line(line.substr(0, line.rfind('\t')) + "\n")},
      {"size not a number", edited("\t9\t", "\t9x\t")},
  };
  // "index one" is 9 bytes long and nothing else in Sample has that size, so "\t9\t" finds the
  // index size and the edit turns it into 9x.
  ASSERT_NE(good.find("\t9\t"), std::string::npos);
  for (const Case& c : cases) {
    manifest::Manifest out;
    std::string why;
    EXPECT_FALSE(manifest::ParseBody(c.body, &out, &why)) << c.label << "\n" << c.body;
  }
  manifest::Manifest out;
  std::string why;
  // The unedited body must parse, or the refusals above would prove nothing about the edits.
  EXPECT_TRUE(manifest::ParseBody(good, &out, &why)) << why;
}

// The base is the digest of the bytes the delta starts from; the result is not recorded here, as
// the row that installs `path` already holds its digest. DeltaPath derives the name from the
// delta's digest, which the parser checks.
manifest::DeltaBinding Delta(const std::string& path, const std::string& base, const std::string& delta) {
  manifest::DeltaBinding d;
  d.file_path = path;
  d.base = manifest::DigestOf(base);
  d.delta = manifest::DigestOf(delta);
  d.delta_path = manifest::DeltaPath(d.delta.sha256);
  return d;
}

// Delta lines come last, in format 3, beside chunks lines or without them;
// each builds a file a row installs, from a base other than that file.
TEST(ManifestTest, DeltaBindingsReadBackInFormatThreeOnly) {
  // Both passes expect format 3, so delta lines alone settle the number, whether chunks lines
  // stand before them or not.
  for (bool with_chunks : {false, true}) {
    manifest::Manifest m = Sample();
    if (with_chunks) m.chunks = {Binding("Sub Folder\\a b.dat", "index one")};
    // The second base is the file's own bytes, as a file moved has them.
    m.deltas = {Delta("Sub Folder\\a b.dat", "old content", "delta one"),
                Delta("Sub Folder\\a b.dat", "content", "delta two")};
    const std::string text = manifest::FormatBody(m);
    EXPECT_EQ(text.rfind("tolmark-manifest\t3\n", 0), 0u) << text;
    // The sizes are those of the hashed strings: 11 for "old content" and 9 for "delta one".
    EXPECT_NE(text.find("\ndelta\tSub Folder\\a b.dat\t11\t" + crypto::ToHex(m.deltas[0].base.sha256) +
                        "\t.deltas/" + crypto::ToHex(m.deltas[0].delta.sha256) + ".zst\t9\t"),
              std::string::npos)
        << text;
    manifest::Manifest back;
    std::string why;
    ASSERT_TRUE(manifest::ParseBody(text, &back, &why)) << why;
    EXPECT_EQ(back.deltas, m.deltas);
    EXPECT_EQ(back.chunks, m.chunks);
  }
}

TEST(ManifestTest, MalformedDeltaBindingsAreRefused) {
  manifest::Manifest m = Sample();
  m.deltas = {Delta("Sub Folder\\a b.dat", "old content", "delta one")};
  const std::string good = manifest::FormatBody(m);
  const std::string line = good.substr(good.find("delta\t"));
  const std::string rows = good.substr(0, good.size() - line.size());
  // Edits that swap the installed file start their pattern with "delta\t". Row 3 holds the same
  // path earlier in the body, and the bare path would change the row instead of the delta line.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string other = crypto::ToHex(manifest::DigestOf("delta two").sha256);
  // "one base twice" repeats file and base together; one file with two different bases is
  // accepted, as the test above shows. The late chunks line has a path and digest that agree,
  // which leaves its place as the thing refused.
  struct Case {
    const char* label;
    std::string body;
  } cases[] = {
      {"delta line in format 2", edited("tolmark-manifest\t3", "tolmark-manifest\t2")},
      {"format 3 without delta lines", rows},
      {"format 4", edited("tolmark-manifest\t3", "tolmark-manifest\t4")},
      {"delta path not named by its digest", edited(".deltas/" + crypto::ToHex(m.deltas[0].delta.sha256),
                                                    ".deltas/" + other)},
      {"delta path outside .deltas", edited(".deltas/", "deltas/")},
      {"a file no row installs", edited("delta\tSub Folder\\a b.dat", "delta\tSub Folder\\c.dat")},
      {"a file no row installs (listed only)", edited("delta\tSub Folder\\a b.dat", "delta\tghost.dat")},
      {"one base twice", good + line},
      {"a chunks line after the delta lines",
       good + "chunks\tSub Folder\\a b.dat\t.chunks/" + other + ".index\t9\t" + other + "\n"},
      {"a row after the delta lines", good + "row\t4\tx.zip\t1\t" + std::string(64, '0') + "\t-\t-\t-\n"},
      {"field missing", rows + line.substr(0, line.rfind('\t')) + "\n"},
      {"a trust file", edited("delta\tSub Folder\\a b.dat", "delta\tOnline\\trust.dat")},
  };
  for (const Case& c : cases) {
    manifest::Manifest out;
    std::string why;
    EXPECT_FALSE(manifest::ParseBody(c.body, &out, &why)) << c.label << "\n" << c.body;
  }
  manifest::Manifest out;
  std::string why;
  EXPECT_TRUE(manifest::ParseBody(good, &out, &why)) << why;
}

// A signed manifest is held to the client path rule as it is read: one
// naming a seed outside the client, a device or the launcher's trust state
// in a row or a chunks line is refused whole, with the line and the path.
TEST(ManifestTest, PathsTheClientRuleRefusesAreRefusedWhole) {
  // `why` is the whole message here, not a fragment. The names com1.dat and aux.zip count as
  // devices despite their extensions, as Windows has treated them.
  struct Case {
    const char* label;
    std::function<void(manifest::Manifest*)> edit;
    const char* why;
  } cases[] = {
      {"a seed outside the client",
       [](manifest::Manifest* m) { m->chunks.push_back(Binding("..\\outside\\seed.dat", "index")); },
       "chunks line 2: \"..\\outside\\seed.dat\" leaves the client folder"},
      {"a chunks line on the trust state",
       [](manifest::Manifest* m) { m->chunks.push_back(Binding("Online\\trust.dat", "index")); },
       "chunks line 2: \"Online\\trust.dat\" names the launcher's trust state (Online\\trust.*)"},
      {"an installed device", [](manifest::Manifest* m) { m->rows[2].file_path = "Sub Folder\\com1.dat"; },
       "row 3: \"Sub Folder\\com1.dat\" names a Windows device"},
      {"an archive of a device", [](manifest::Manifest* m) { m->rows[1].archive_path = "aux.zip"; },
       "row 2: \"aux.zip\" names a Windows device"},
      {"an installed trust state", [](manifest::Manifest* m) { m->rows[0].file_path = "Online\\trust.root"; },
       "row 1: \"Online\\trust.root\" names the launcher's trust state (Online\\trust.*)"},
  };
  for (const Case& c : cases) {
    manifest::Manifest m = Sample();
    m.chunks = {Binding("Data\\big.pak", "index one")};
    c.edit(&m);
    manifest::Manifest out;
    std::string why;
    // Signing comes after the edit and uses the right key, so neither signature nor version can be
    // the ground for refusal.
    EXPECT_EQ(manifest::ReadVerified(manifest::FormatSigned(m, Seed(1)), crypto::PublicKeyOf(Seed(1)), 103, &out, &why), 0)
        << c.label;
    EXPECT_EQ(why, c.why) << c.label;
  }
}

// The digest of "abc" is the well-known SHA-256 example, which ties ToHex and Sha256Of to the
// standard and not merely to each other.
TEST(ManifestTest, HexAndHashesAreTheStandardOnes) {
  EXPECT_EQ(crypto::ToHex(crypto::Sha256Of("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  crypto::PublicKey k{};
  EXPECT_FALSE(crypto::FromHex("12", &k));
  // The right length for 32 bytes, but g is not a hex digit; the case before it has valid digits
  // and the wrong length.
  EXPECT_FALSE(crypto::FromHex(std::string(64, 'g'), &k));
  // Capital digits are accepted, and each pair "AA" becomes the byte 0xAA.
  EXPECT_TRUE(crypto::FromHex(std::string(64, 'A'), &k));
  EXPECT_EQ(k[0], 0xAA);
}

}  // namespace
