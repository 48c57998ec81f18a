// The bold caption font of the skinned windows, in the character set of the
// service's nation and the face named by text 3.
#pragma once

#include <windows.h>

// 81 Shift-JIS, 82 Hangul, 852 and 886 Big5, any other nation the default set.
BYTE CharsetOfNation(int nation);
HFONT CreateCaptionFont(int height, int nation);
