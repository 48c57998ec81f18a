// Pixel places of the main window's texts that the skin's picture frames:
// the labels of the figures panel and the version label. The dialog
// template gives them in dialog units, whose pixels follow the font that the
// machine maps for the template; the picture does not, so the window places
// them by these rectangles once it is created. The picture generator draws
// the version label's plate from the same table.
#pragma once

namespace ui {

// Client pixels: left and top inside, right and bottom outside.
struct PixelRect {
  int left, top, right, bottom;
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct ControlPlace {
  int id;
  PixelRect rect;
};

// The figures panel of the picture: rows 343 to 387 between the rules.
inline constexpr PixelRect kFiguresPanel = {6, 343, 537, 388};

// Two rows, each label beside the figure it names (the figures' patches are
// in status_panel_model.h): row 350 "Status:", percent, "%", "Elapsed
// Time : ", elapsed time; row 370 "Files(...) : ", files, "EA", "File size:",
// bytes.
inline constexpr ControlPlace kPanelLabelPlaces[] = {
    {1030, {12, 350, 70, 366}},    // "Status:"
    {1031, {8, 370, 224, 386}},    // "Files(Remaining Files/ Total Files) : "
    {1032, {278, 350, 298, 366}},  // "%"
    {1033, {278, 370, 300, 386}},  // "EA"
    {1034, {304, 350, 423, 366}},  // "Elapsed Time : "
    {1035, {304, 370, 374, 386}},  // "File size:"
};

// The client version (black text) over the scenery, on a light plate that
// the background picture carries for it.
inline constexpr ControlPlace kVersionLabelPlace = {1023, {10, 139, 175, 153}};
inline constexpr PixelRect kVersionPlate = {7, 136, 178, 156};

}  // namespace ui
