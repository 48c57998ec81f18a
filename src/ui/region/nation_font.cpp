/*
 * Picks a GDI character set by nation number and builds the bold caption font with it; the caller
 * owns the returned HFONT and must delete it.
 */
#include "ui/region/nation_font.h"

#include "config/run_text.h"

BYTE CharsetOfNation(int nation) {
  switch (nation) {
    case 81:
      return SHIFTJIS_CHARSET;
    case 82:
      return HANGUL_CHARSET;
    case 852:
    case 886:
      return CHINESEBIG5_CHARSET;
    default:
      return DEFAULT_CHARSET;
  }
}

HFONT CreateCaptionFont(int height, int nation) {
  return ::CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, CharsetOfNation(nation), OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, GetRunText(3));
}
