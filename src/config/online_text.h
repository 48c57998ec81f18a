// OnlineText: one text table ("Text" column of type STR, one row per key)
// loaded from a container member, answering texts by key or number.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/common_parser2.h"

class OnlineText {
 public:
  OnlineText() = default;
  OnlineText(const OnlineText&) = delete;
  OnlineText& operator=(const OnlineText&) = delete;

  // Parses the table at `path`; a table that does not parse is shown in a
  // message box captioned with `name`. Name and prefix are cut at 63 bytes.
  int Load(const char* path, const char* name, const char* prefix, unsigned code_page);
  // The same from the table's bytes in memory.
  int Load(std::string_view bytes, const char* name, const char* prefix, unsigned code_page);
  int HasText(const char* key) const;
  // The row's text; for a missing row "<prefix>-<key>" (valid until the next
  // fallback of this slot); null when nothing is loaded or the key is null.
  const char* GetText(const char* key);
  // GetText of the number written "%08d"; null for 0.
  const char* GetTextByNumber(int number);
  void Release();

  bool IsLoaded() const { return table_ != nullptr; }
  const std::string& prefix() const { return prefix_; }
  unsigned code_page() const { return code_page_; }

 private:
  const char* FindText(const char* key) const;

  std::unique_ptr<CommonParser2> table_;
  unsigned code_page_ = 0;
  char fallback_[256] = {};
  std::string name_;
  std::string prefix_;
};
