// The version server's reply: one fixed-layout record of 948 bytes, kept as
// received (integers little-endian, texts zero-terminated in fixed fields).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the record is stored as the server sends it, little-endian");

inline constexpr std::size_t kPatchInformationSize = 948;
inline constexpr int kMaxServerVersions = 100;

struct PatchInformation {
  char reserved[160];         // not used by the launcher
  char notice_base[128];      // "delete.txt" and "readme.txt" lie here
  char file_list_base[128];   // the version lists, "%s/%d"
  char file_base[128];        // the patch archives
  std::int32_t version_count;
  std::int32_t versions[kMaxServerVersions];  // oldest first

  // The texts of the fields, never reading past a field that the server
  // filled to its end without a terminating zero.
  std::string NoticeBase() const { return Field(notice_base); }
  std::string FileListBase() const { return Field(file_list_base); }
  std::string FileBase() const { return Field(file_base); }
  // The valid entries: the version count, limited to 0..100.
  int UsableVersionCount() const;
  std::vector<std::int32_t> ServerVersions() const;

 private:
  template <std::size_t N>
  static std::string Field(const char (&text)[N]) {
    std::size_t n = 0;
    while (n < N && text[n]) ++n;
    return std::string(text, n);
  }
};

static_assert(sizeof(PatchInformation) == kPatchInformationSize);
static_assert(offsetof(PatchInformation, notice_base) == 160);
static_assert(offsetof(PatchInformation, file_list_base) == 288);
static_assert(offsetof(PatchInformation, file_base) == 416);
static_assert(offsetof(PatchInformation, version_count) == 544);
static_assert(offsetof(PatchInformation, versions) == 548);

// Fills `record` from the bytes of a reply as they arrive, in pieces of any
// size, from its first byte on; bytes beyond the record are not stored.
class RecordReceiver {
 public:
  explicit RecordReceiver(PatchInformation& record) : record_(record) {}
  void Append(const void* bytes, std::size_t size);
  bool Full() const { return received_ >= kPatchInformationSize; }

 private:
  PatchInformation& record_;
  std::size_t received_ = 0;
};

// The process-wide record: zero-filled at start, written only by the version
// query and read by the patch steps after it.
PatchInformation& PatchInformationRecord();
