// The launch key that some services pass on the command line: two tokens
// separated by tabs or line feeds (spaces do not separate).
#pragma once

#include <cstddef>

namespace ui {

enum class CommandLineKey { kEmpty, kMissing, kPresent };

inline constexpr size_t kCommandLineCopySize = 1024;

// Classifies `commandLine` (the text after the program name). Unless it is
// empty, it is also copied into `copy`, cut to 1023 bytes and terminated.
CommandLineKey ExamineCommandLineKey(const char* commandLine, char (&copy)[kCommandLineCopySize]);

}  // namespace ui
