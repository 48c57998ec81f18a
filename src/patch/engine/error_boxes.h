// The engine's message boxes: errors and notices under the engine's caption,
// and the one text of a patch file no signed manifest vouches for.
#pragma once

#include <string>

namespace engine {

// An error box of the engine (caption "Tolmark(Brelinvar) Patch").
void ShowError(const std::string& text);
// A framework-style box: OK button, warning icon, the engine's caption.
void ShowNotice(const std::string& text);

// The one message of a patch file that a signed manifest does not vouch for.
inline constexpr char kUnverifiedText[] =
    "The patch files could not be verified, so nothing more was installed.\n"
    "Please try again later.";

}  // namespace engine
