// The launch key on the command line: some services start the launcher
// only from their web page, which passes two tokens separated by a tab or
// a line feed.
#pragma once

#include <string>
#include <string_view>

namespace flow {

// Room of the command-line copy that the game launch passes on, terminator included.
inline constexpr std::size_t kCommandLineCopySize = 1024;

// True when the text holds a first and a second token (separators: tab and
// line feed; runs count as one; a space is not a separator).
bool HasKeyTokens(std::string_view command_line);

// 1 when the command line holds a key, 0 otherwise. A non-empty command
// line is stored in `copy` (cut to 1023 characters); with fewer than two
// tokens `key_empty` is shown before 0 is returned.
template <typename ShowKeyEmpty>
int CheckCommandLineKey(std::string_view command_line, std::string& copy, ShowKeyEmpty key_empty) {
  if (command_line.empty()) return 0;
  copy.assign(command_line.substr(0, kCommandLineCopySize - 1));
  if (!HasKeyTokens(command_line)) {
    key_empty("Key is empty.");
    return 0;
  }
  return 1;
}

}  // namespace flow
