// Draws the launcher's skin pictures into the folder given on the command
// line: the main background (154), the progress fill (140), the button
// strip (157), the list markers (144, 145), the region dialog's panel (149)
// and pressed plate (143), the icons (128, 129) and the hand cursor (138).
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas.h"
#include "ui/model/window_layout.h"

namespace gen {
namespace {

constexpr Rgb kRule{147, 151, 164};
constexpr Rgb kKeyCorner{255, 226, 254};  // the list markers' transparent colour
constexpr Rgb kGoldTop{255, 226, 140};
constexpr Rgb kGoldBottom{196, 132, 40};

// Small deterministic noise so that fills are not flat.
double Noise(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

void Texture(Canvas& c, int left, int top, int right, int bottom, double amount) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) c.Set(x, y, Scale(c.Get(x, y), 1.0 - amount / 2 + amount * Noise(x, y)));
}

void ShadowedText(Canvas& c, int x, int y, int scale, const std::string& text, Rgb top, Rgb bottom) {
  c.Text(x + scale / 2 + 1, y + scale / 2 + 1, scale, text, {8, 8, 14}, {8, 8, 14});
  c.Text(x, y, scale, text, top, bottom);
}

void CenteredText(Canvas& c, int cx, int y, int scale, const std::string& text, Rgb top, Rgb bottom) {
  ShadowedText(c, cx - Canvas::TextWidth(text, scale) / 2, y, scale, text, top, bottom);
}

// Sunset sky, stars, two mountain ridges and the title over the upper part.
void DrawScenery(Canvas& c) {
  c.VerticalGradient(0, 0, c.Width(), 100, {16, 22, 52}, {70, 52, 96});
  c.VerticalGradient(0, 100, c.Width(), 159, {70, 52, 96}, {214, 120, 64});
  for (int i = 0; i < 90; ++i) {
    int x = static_cast<int>(Noise(i, 7) * c.Width()), y = static_cast<int>(Noise(i, 11) * 80);
    c.Blend(x, y, {255, 255, 230}, 0.4 + 0.6 * Noise(i, 3));
  }
  c.Disc(430, 128, 22, [](double d, double, double) { return Mix({255, 236, 170}, {250, 160, 80}, d); });
  for (int x = 0; x < c.Width(); ++x) {
    double far = 118 + 16 * std::sin(x / 47.0) + 9 * std::sin(x / 13.0 + 1.3);
    double near = 136 + 10 * std::sin(x / 61.0 + 2.0) + 5 * std::sin(x / 9.0);
    for (int y = static_cast<int>(far); y < 159; ++y) c.Set(x, y, Mix({52, 40, 74}, {34, 28, 52}, (y - far) / 40));
    for (int y = static_cast<int>(near); y < 159; ++y) c.Set(x, y, Mix({24, 20, 36}, {14, 12, 22}, (y - near) / 25));
  }
  CenteredText(c, c.Width() / 2, 30, 6, "TOLMARK", kGoldTop, kGoldBottom);
  CenteredText(c, c.Width() / 2, 82, 2, "PATCH LAUNCHER", {236, 236, 244}, {176, 180, 200});
}

// The frame the layout relies on: one-pixel rules and dark panels between.
void DrawPanels(Canvas& c) {
  struct Band {
    int top, bottom;  // exclusive bottom
    Rgb from, to;
  };
  const Band bands[] = {{160, 282, {20, 22, 34}, {12, 13, 22}}, {283, 288, {8, 9, 14}, {8, 9, 14}},
                        {289, 311, {26, 28, 42}, {16, 17, 27}}, {312, 314, {8, 9, 14}, {8, 9, 14}},
                        {315, 337, {26, 28, 42}, {16, 17, 27}}, {338, 342, {8, 9, 14}, {8, 9, 14}},
                        {343, 388, {34, 36, 50}, {20, 21, 31}}};
  for (const Band& b : bands) {
    c.VerticalGradient(6, b.top, 537, b.bottom, b.from, b.to);
    Texture(c, 6, b.top, 537, b.bottom, 0.08);
  }
  for (int y : {159, 282, 288, 311, 314, 337, 342, 388}) c.HLine(5, 537, y, kRule);
  c.VLine(5, 159, 388, kRule);
  c.VLine(537, 159, 388, kRule);
}

// Brushed-metal margins and the footer under the panels.
void DrawFrame(Canvas& c) {
  c.VerticalGradient(0, 159, c.Width(), c.Height(), {58, 62, 80}, {30, 32, 44});
  Texture(c, 0, 159, c.Width(), c.Height(), 0.10);
  c.VerticalGradient(0, 389, c.Width(), c.Height(), {44, 46, 62}, {22, 23, 32});
  Texture(c, 0, 389, c.Width(), c.Height(), 0.12);
}

// A light plate under the version label, whose text is black: on the night
// sky and the ridges that text could not be read.
void DrawVersionPlate(Canvas& c) {
  const ui::PixelRect& p = ui::kVersionPlate;
  c.VerticalGradient(p.left, p.top, p.right, p.bottom, {246, 242, 228}, {218, 210, 188});
  c.Bevel(p.left, p.top, p.right, p.bottom, {255, 252, 240}, {120, 104, 80}, 1);
}

Canvas MainBackground() {
  Canvas c(544, 430);
  DrawFrame(c);
  DrawScenery(c);
  DrawVersionPlate(c);
  DrawPanels(c);
  c.Bevel(0, 0, c.Width(), c.Height(), {190, 196, 220}, {6, 6, 10}, 2);
  return c;
}

// One cell of an orange gradient with a soft top highlight; no pixel of it
// is the progress bar's key colour.
Canvas ProgressFill() {
  Canvas c(180, 16);
  for (int y = 0; y < 16; ++y) {
    double t = y / 15.0;
    Rgb base = t < 0.45 ? Mix({255, 214, 120}, {246, 146, 30}, t / 0.45) : Mix({246, 146, 30}, {176, 70, 10}, (t - 0.45) / 0.55);
    for (int x = 0; x < 180; ++x) c.Set(x, y, Scale(base, 0.92 + 0.08 * std::sin(x / 6.0)));
  }
  c.HLine(0, 179, 1, {255, 236, 190});
  c.HLine(0, 179, 15, {120, 46, 6});
  return c;
}

void ButtonCell(Canvas& c, int left, double glow, int press) {
  const int w = 70, h = 22;
  Rgb top = Mix({96, 104, 140}, {150, 162, 214}, glow), bottom = Mix({34, 38, 58}, {56, 64, 104}, glow);
  if (press) top = Scale(top, 0.7), bottom = Scale(bottom, 0.7);
  c.VerticalGradient(left, 0, left + w, h, press ? bottom : top, press ? top : bottom);
  c.VerticalGradient(left + 3, 2, left + w - 3, 9, Mix(top, {255, 255, 255}, 0.25 + 0.2 * glow), top);
  c.Bevel(left, 0, left + w, h, press ? Rgb{20, 20, 30} : Rgb{214, 220, 240}, press ? Rgb{160, 166, 190} : Rgb{10, 10, 16}, 1);
  Rgb text = Mix({232, 234, 244}, {255, 240, 160}, glow);
  int x = left + (w - Canvas::TextWidth("EXIT", 2)) / 2 + press, y = (h - Canvas::TextHeight(2)) / 2 + press;
  c.Text(x + 1, y + 1, 2, "EXIT", {10, 10, 18}, {10, 10, 18});
  c.Text(x, y, 2, "EXIT", text, Scale(text, 0.8));
}

// Three 70-pixel cells (normal, hover, pressed); the lower rows are a soft shadow.
Canvas ButtonStrip() {
  Canvas c(210, 27, {24, 25, 34});
  for (int row = 22; row < 27; ++row) c.HLine(0, 209, row, Mix({12, 12, 18}, {30, 32, 44}, (row - 22) / 4.0));
  ButtonCell(c, 0, 0.0, 0);
  ButtonCell(c, 70, 1.0, 0);
  ButtonCell(c, 140, 0.3, 1);
  return c;
}

// A 15 by 15 gem in a gold ring; corners are the key colour.
Canvas Marker(bool lit) {
  Canvas c(15, 15, kKeyCorner);
  Canvas ring(15, 15, kKeyCorner);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      double dx = x - 7.0, dy = y - 7.0, d = std::sqrt(dx * dx + dy * dy);
      if (d > 7.2) continue;
      if (d > 5.0) c.Set(x, y, Mix(kGoldTop, kGoldBottom, (dy + 7) / 14));
      else if (lit) c.Set(x, y, Mix(Mix({150, 210, 255}, {20, 70, 200}, d / 5.0), {255, 255, 255}, dx < -1 && dy < -1 ? 0.35 : 0));
      else c.Set(x, y, Mix({56, 58, 70}, {16, 16, 22}, d / 5.0));
    }
  return c;
}

void Plate(Canvas& c, int left, int top, int right, int bottom) {
  c.VerticalGradient(left, top, right, bottom, {120, 90, 50}, {60, 40, 20});
  c.Bevel(left, top, right, bottom, {230, 196, 130}, {26, 18, 8}, 1);
}

// The region dialog: a framed list panel on the left, an emblem on the
// right and two plates under them for the buttons.
Canvas RegionPanel() {
  Canvas c(668, 488);
  c.VerticalGradient(0, 0, 668, 488, {40, 44, 64}, {16, 17, 26});
  Texture(c, 0, 0, 668, 488, 0.10);
  c.VerticalGradient(70, 34, 388, 416, {14, 15, 24}, {10, 10, 16});
  c.Bevel(70, 34, 388, 416, {10, 10, 16}, {150, 154, 170}, 2);
  c.HLine(76, 381, 64, kRule);
  c.Disc(528, 190, 84, [](double d, double, double) { return Mix(Mix({90, 96, 140}, {30, 32, 52}, d), {200, 170, 90}, d > 0.9 ? 0.8 : 0); });
  CenteredText(c, 528, 162, 8, "T", kGoldTop, kGoldBottom);
  CenteredText(c, 528, 300, 3, "REGION", kGoldTop, kGoldBottom);
  CenteredText(c, 528, 330, 1, "CHOOSE YOUR SERVER", {220, 222, 236}, {170, 174, 196});
  Plate(c, 134, 435, 205, 454);
  Plate(c, 255, 435, 326, 454);
  c.Bevel(0, 0, 668, 488, {190, 196, 220}, {6, 6, 10}, 2);
  return c;
}

Canvas PressedPlate() {
  Canvas c(71, 19);
  c.VerticalGradient(0, 0, 71, 19, {34, 26, 16}, {70, 52, 30});
  c.Bevel(0, 0, 71, 19, {14, 10, 6}, {150, 120, 70}, 1);
  return c;
}

std::uint32_t Argb(Rgb c, int alpha = 255) {
  return (static_cast<std::uint32_t>(alpha) << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

// A gold T on a rounded dark-blue tile; the about box's icon has a ring.
IconImage AppIcon(bool ring) {
  Canvas c(32, 32);
  c.VerticalGradient(0, 0, 32, 32, {60, 80, 150}, {16, 20, 50});
  c.Text(6, 5, 3, "T", kGoldTop, kGoldBottom);
  IconImage icon;
  icon.argb.resize(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = std::max(0.0, std::abs(x - 15.5) - 10.5), dy = std::max(0.0, std::abs(y - 15.5) - 10.5);
      double d = std::sqrt(dx * dx + dy * dy);
      int alpha = d > 5.5 ? 0 : 255;
      Rgb p = c.Get(x, y);
      if (ring && d > 3.8 && alpha) p = kGoldBottom;
      icon.argb[y * 32 + x] = alpha ? Argb(p) : 0;
    }
  return icon;
}

// A pointing hand whose finger tip is the hot spot (6, 1).
IconImage HandCursor() {
  static const char* kHand[] = {
      "     ##",           "    #..#",          "    #..#",          "    #..#",          "    #..#",
      "    #..###",        "    #..#..###",     "    #..#..#..##",   "    #..#..#..#.#",  " ## #..#..#..#..#",
      "#..##...........#", "#...#...........#", " #..............#", "  #.............#", "   #............#",
      "   #...........#",  "    #..........#",  "    #.........#",   "     #........#",   "     ##########",
  };
  IconImage cursor;
  cursor.argb.assign(32 * 32, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; kHand[y][x]; ++x) {
      if (kHand[y][x] == '#') cursor.argb[y * 32 + x] = Argb({0, 0, 0});
      if (kHand[y][x] == '.') cursor.argb[y * 32 + x] = Argb({255, 255, 255});
    }
  return cursor;
}

}  // namespace
}  // namespace gen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  using namespace gen;
  bool ok = MainBackground().WriteBmp(dir + "background154.bmp") && ProgressFill().WriteBmp(dir + "fill140.bmp") &&
            ButtonStrip().WriteBmp(dir + "strip157.bmp") && Marker(true).WriteBmp(dir + "marker144.bmp") &&
            Marker(false).WriteBmp(dir + "marker145.bmp") && RegionPanel().WriteBmp(dir + "region149.bmp") &&
            PressedPlate().WriteBmp(dir + "plate143.bmp") && WriteIconFile(dir + "main128.ico", AppIcon(false), false) &&
            WriteIconFile(dir + "about129.ico", AppIcon(true), false) &&
            WriteIconFile(dir + "hand138.cur", HandCursor(), true, 6, 1);
  if (!ok) std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
  return ok ? 0 : 1;
}
