// The transfer file's header at the lengths where 32 bits stop holding
// them: below 4 GiB every byte is what launchers have always written (so
// older ones read it and this one resumes their files); from 4 GiB on the
// long header, which an older launcher takes for no version of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "patch/archive/transfer_header.h"

namespace {

using namespace transferfile;

constexpr std::int64_t k2G = std::int64_t{1} << 31;
constexpr std::int64_t k4G = std::int64_t{1} << 32;
constexpr std::int64_t k8G = std::int64_t{1} << 33;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    if (i) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

TEST(TransferHeader, IsWrittenByteForByteAndReadBack) {
  struct Case {
    std::int64_t length;
    std::string bytes;
  } cases[] = {
      {0, "07 00 00 00 00 00 00 00"},  // no length known yet
      {k2G - 1, "07 00 00 00 ff ff ff 7f"},
      {k2G, "07 00 00 00 00 00 00 80"},
      {k2G + 1, "07 00 00 00 01 00 00 80"},
      {k4G - 1, "07 00 00 00 ff ff ff ff"},
      {k4G, "ff ff ff ff 07 00 00 00 00 00 00 00 01 00 00 00"},
      {k4G + 1, "ff ff ff ff 07 00 00 00 01 00 00 00 01 00 00 00"},
      {k8G + 5, "ff ff ff ff 07 00 00 00 05 00 00 00 02 00 00 00"},
      {INT64_MAX - 16, "ff ff ff ff 07 00 00 00 ef ff ff ff ff ff ff 7f"},  // its file as long as a file may be
  };
  for (const Case& c : cases) {
    unsigned char out[kMaxHeaderSize] = {};
    const std::size_t size = PutHeader(out, 7, c.length);
    EXPECT_EQ(Hex(out, size), c.bytes) << c.length;
    EXPECT_EQ(static_cast<std::int64_t>(size), HeaderSize(7, c.length)) << c.length;
    const Header h = ParseHeader(out, size, static_cast<std::int64_t>(size) + c.length);
    EXPECT_EQ(h.version, 7) << c.length;
    EXPECT_EQ(h.size, static_cast<std::int64_t>(size)) << c.length;
    EXPECT_EQ(h.archive_length, c.length) << c.length;
    EXPECT_EQ(IsComplete(h, 7), c.length > 0) << c.length;
  }
  // A version whose bits are the marker gets the long header at any
  // length, or it would read back as another header.
  unsigned char out[kMaxHeaderSize] = {};
  const std::size_t size = PutHeader(out, -1, 5);
  EXPECT_EQ(Hex(out, size), "ff ff ff ff ff ff ff ff 05 00 00 00 00 00 00 00");
  const Header h = ParseHeader(out, size, 21);
  EXPECT_EQ(h.version, -1);
  EXPECT_EQ(h.archive_length, 5);
}

// A header cut short, a length past what the engine counts, and the
// marker taken as an entry's version: none is resumed or reused.
TEST(TransferHeader, HalfWrittenOrForeignHeadersAreNeitherResumedNorReused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t file_length;
    std::int32_t version;
  } cases[] = {
      {"short header cut", std::string("\x07\0\0\0\x01", 5), 5, 7},
      {"long header cut after the version", std::string("\xff\xff\xff\xff\x07\0\0\0\x01\0\0\0", 12), 12, 7},
      {"long header, length of 2^63 or more", std::string("\xff\xff\xff\xff\x07\0\0\0\0\0\0\0\0\0\0\x80", 16),
       k4G, 7},
      {"long header of another version", std::string("\xff\xff\xff\xff\x06\0\0\0\0\0\0\0\x01\0\0\0", 16), 100, 7},
      {"the marker as an entry's version",
       std::string("\xff\xff\xff\xff\xff\xff\xff\xff\x10\0\0\0\0\0\0\0", 16), 20, -1},
  };
  for (const Case& c : cases) {
    const Header h = ParseHeader(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.file_length);
    EXPECT_FALSE(CanResume(h, c.version)) << c.what;
    EXPECT_FALSE(IsComplete(h, c.version)) << c.what;
  }
}

// Parts kept at the lengths around 2 and 4 GiB: resumed from their last
// byte (the header not counted), whole ones reused.
TEST(TransferHeader, PartsResumeAfterTheirHeaderAtEveryLength) {
  struct Case {
    std::int64_t archive;
    std::int64_t kept;  // archive bytes in the file
    bool resume;
    bool complete;
  } cases[] = {
      {k2G + 1, k2G, true, false},          {k2G + 1, k2G + 1, false, true},
      {k4G - 1, k4G - 2, true, false},      {k4G - 1, k4G - 1, false, true},
      {k4G, 1, true, false},                {k4G, k4G - 1, true, false},
      {k4G, k4G, false, true},              {k4G + 1, k4G, true, false},
      {k8G, 3 * k2G, true, false}, {k4G + 1, 0, false, false},
      {k4G + 1, k4G + 2, false, false},  // longer than its archive: not this archive
  };
  for (const Case& c : cases) {
    unsigned char out[kMaxHeaderSize] = {};
    const std::int64_t size = static_cast<std::int64_t>(PutHeader(out, 9, c.archive));
    const Header h = ParseHeader(out, static_cast<std::size_t>(size), size + c.kept);
    EXPECT_EQ(CanResume(h, 9), c.resume) << c.archive << " " << c.kept;
    EXPECT_EQ(IsComplete(h, 9), c.complete) << c.archive << " " << c.kept;
    if (c.resume) EXPECT_EQ(ResumeOffset(h), c.kept) << c.archive;
  }
}

TEST(TransferHeader, LengthFieldsAreRewrittenInPlaceOrNotAtAll) {
  struct Case {
    std::int64_t header_size;
    std::int64_t length;
    bool written;
    std::int64_t offset;
    std::string bytes;
  } cases[] = {
      {kShortHeaderSize, k2G, true, 4, "00 00 00 80"},
      {kShortHeaderSize, k4G - 1, true, 4, "ff ff ff ff"},
      {kShortHeaderSize, k4G, false, 0, ""},  // the short header cannot hold it
      {kLongHeaderSize, k4G + 1, true, 8, "01 00 00 00 01 00 00 00"},
  };
  for (const Case& c : cases) {
    LengthField field;
    ASSERT_EQ(PutLength(c.header_size, c.length, &field), c.written) << c.length;
    if (!c.written) continue;
    EXPECT_EQ(field.offset, c.offset) << c.length;
    EXPECT_EQ(Hex(field.bytes, field.size), c.bytes) << c.length;
  }
}

TEST(TransferHeader, TheArchiveStartsAfterEitherHeaderOrAtOnceWithout) {
  struct Case {
    std::string lead;
    std::int64_t start;
  } cases[] = {
      {std::string("PK\x03\x04\x14\0\0\0", 8), 0},  // stripped by an older launcher
      {std::string("\x07\0\0\0\x10\0\0\0PK\x03\x04", 12), 8},
      {std::string("\xff\xff\xff\xff\x07\0\0\0\0\0\0\0\x01\0\0\0", 16), 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveStart(reinterpret_cast<const unsigned char*>(c.lead.data()), c.lead.size()), c.start)
        << Hex(reinterpret_cast<const unsigned char*>(c.lead.data()), 4);
  }
}

}  // namespace
