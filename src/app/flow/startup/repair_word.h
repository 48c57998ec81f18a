// The "/repair" word on the launcher's command line. The same command line
// carries the launch key words that some services pass from their web page
// (and that the game client gets a copy of), so the word is taken out
// before anything reads the key: with it or without it, the key check and
// the client's parameters see the same text.
#pragma once

#include <string>
#include <string_view>

namespace flow {

// Removes every standalone "/repair" (any case; delimited by spaces, tabs,
// line feeds, carriage returns or the ends of the text) from `command_line`,
// together with the blanks that joined it to the text before it (or, for a
// word at the start, to the text after it). True when at least one was taken.
bool TakeRepairWord(std::string& command_line);

}  // namespace flow
