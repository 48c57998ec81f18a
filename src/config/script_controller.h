// ScriptController opens one script container, indexes its members by the
// key of their lower-cased names, and writes a requested member, checked and
// decompressed, to a temporary file whose path it hands back. It deletes
// every temporary file it made when released, closed or destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "config/container_format.h"

class ScriptController {
 public:
  ScriptController() = default;
  ~ScriptController();
  ScriptController(const ScriptController&) = delete;
  ScriptController& operator=(const ScriptController&) = delete;

  // 1 when open and indexed; 0 with the error text set (no text for a null
  // path or an already open controller). Without `no_key`, the container's
  // key value must equal `expected_key`.
  int InitScriptController(const char* path, std::uint32_t expected_key, bool no_key);
  // Extracts `name` to "<temp>nt<8 hex>.tmp" and copies that path into
  // `out_path` (of `capacity` bytes). 1 / 0 with the error text set.
  int GetFile(const char* name, char* out_path, std::size_t capacity = 260);
  // The same member, checked and decompressed into `bytes`, without the
  // round trip through a temporary file (the launcher's start reads its
  // tables this way). `display_path` receives the path GetFile would have
  // used, which the readers name in their messages. 1 / 0 with the error
  // text set, as GetFile.
  int GetFileData(const char* name, std::string* bytes, std::string* display_path = nullptr);
  // Deletes the member's temporary file and forgets it; null: all of them.
  void ReleaseFile(const char* name = nullptr);
  void CloseController();

  const char* GetErrorText() const { return error_text_.c_str(); }
  bool IsOpen() const { return stream_ != nullptr; }
  const container::Header& header() const { return header_; }
  std::uint64_t LargestMember() const { return header_.largest_member; }
  std::uint32_t MemberCount() const { return header_.member_count; }

 private:
  int FailInit(const char* format, const char* argument);
  bool IndexEntries();
  int FailGet(const char* format, const char* name);
  // Finds and decodes a member; 0 with the error text set.
  int DecodeNamed(const char* name, std::uint64_t* key, std::string* bytes);
  bool DecodeMember(const container::Entry& entry, std::string& bytes, int& code);
  bool MemberFits(const container::Entry& entry);
  static std::string TemporaryPath(std::uint64_t key);
  static bool WriteTemporary(const std::string& path, const std::string& bytes);
  void SetError(const char* format, const char* argument);

  std::FILE* stream_ = nullptr;
  std::string path_;
  std::map<std::uint64_t, std::uint64_t> members_;
  std::map<std::uint64_t, std::string> extracted_;
  container::Header header_;
  std::string error_text_;
};
