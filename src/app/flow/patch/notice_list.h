// The patch notes ("readme.txt") shown line by line in the notice list.
#pragma once

#include <string>

namespace flow {

class LauncherContext;

// Colour arguments of the notice list (COLORREF values).
inline constexpr unsigned kNoticeHighlight = 0xFF0000;
inline constexpr unsigned kNoticePlain = 0;

// Reads `path` and adds its lines to the notice list: the first one behind
// five tabs and highlighted, later ones highlighted when they begin with
// "V" or "[". 0 when the file cannot be opened.
int FillNoticeList(LauncherContext& ctx, const std::string& path);

}  // namespace flow
