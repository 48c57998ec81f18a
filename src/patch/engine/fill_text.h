// The filling of a run text's places with the engine's values (names,
// codes), without ever treating the table's text as a format string.
#pragma once

#include <string>

namespace engine {

// Fills the first two "%s" of a text from the run text table with `a` and
// `b`; other "%" are taken literally, so the table can never act as a
// format string. Values without a place in the text are appended.
std::string FillTwoStrings(const std::string& pattern, const std::string& a, const std::string& b);

}  // namespace engine
