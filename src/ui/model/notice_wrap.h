// Breaking a notice text into list lines by a byte limit, never splitting a
// two-byte (lead byte 0x80 or above) character. Portable, so it is tested
// without a window.
#pragma once

#include <string>
#include <vector>

namespace ui {

// Lines are built in a 260-byte buffer; a limit above this is lowered so
// that a line and its terminating zero always fit.
inline constexpr int kMaxNoticeLineLimit = 258;

// The line limit of a list of `width` pixels whose font has a space of
// `spaceWidth` pixels.
int NoticeLineLimit(int width, int spaceWidth);

// The lines a text becomes: the text itself when it has at most `limit`
// bytes, otherwise pieces of at most limit + 1 bytes.
std::vector<std::string> WrapNoticeText(const char* text, int limit);

}  // namespace ui
