#include "ui/model/command_line_key.h"

#include <cstring>

namespace ui {

namespace {

bool IsSeparator(char c) { return c == '\t' || c == '\n'; }

int CountTokens(const char* text, int enough) {
  int tokens = 0;
  bool inToken = false;
  for (; *text && tokens < enough; ++text) {
    bool separator = IsSeparator(*text);
    if (!separator && !inToken) ++tokens;
    inToken = !separator;
  }
  return tokens;
}

}  // namespace

CommandLineKey ExamineCommandLineKey(const char* commandLine, char (&copy)[kCommandLineCopySize]) {
  if (!commandLine || !*commandLine) return CommandLineKey::kEmpty;
  std::strncpy(copy, commandLine, kCommandLineCopySize - 1);
  copy[kCommandLineCopySize - 1] = '\0';
  // The tokens are looked for in the whole command line, not in the cut copy.
  return CountTokens(commandLine, 2) >= 2 ? CommandLineKey::kPresent : CommandLineKey::kMissing;
}

}  // namespace ui
