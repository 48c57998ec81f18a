// Small helpers shared by the engine's steps.
#pragma once

#include <string>

namespace engine {

// Gives the processor to the other threads between steps and blocks, at
// most once every few milliseconds per thread.
void Yield();

// An error box of the engine (caption "Tolmark(Brelinvar) Patch").
void ShowError(const std::string& text);
// A framework-style box: OK button, warning icon, the engine's caption.
void ShowNotice(const std::string& text);

// The one message of a patch file that a signed manifest does not vouch for.
inline constexpr char kUnverifiedText[] =
    "The patch files could not be verified, so nothing more was installed.\n"
    "Please try again later.";

// Fills the first two "%s" of a text from the run text table with `a` and
// `b`; other "%" are taken literally, so the table can never act as a
// format string. Values without a place in the text are appended.
std::string FillTwoStrings(const std::string& pattern, const std::string& a, const std::string& b);

}  // namespace engine
