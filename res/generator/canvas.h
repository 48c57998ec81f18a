// A small RGB canvas for drawing the skin's pictures at build time, with
// gradients, bevels, discs, a built-in 5x7 bitmap font, and writers for
// 24-bit BMP, 32-bit icons and cursors. Portable: it runs on the build host.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb Mix(Rgb a, Rgb b, double t);  // t = 0 gives a, 1 gives b
Rgb Scale(Rgb c, double factor);

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {});
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  Rgb Get(int x, int y) const { return m_pixels[Index(x, y)]; }
  void Set(int x, int y, Rgb c);
  void Blend(int x, int y, Rgb c, double alpha);

  void Fill(int left, int top, int right, int bottom, Rgb c);  // right and bottom exclusive
  void VerticalGradient(int left, int top, int right, int bottom, Rgb from, Rgb to);
  void HorizontalGradient(int left, int top, int right, int bottom, Rgb from, Rgb to);
  // Light top and left edges, dark bottom and right ones, `depth` pixels deep.
  void Bevel(int left, int top, int right, int bottom, Rgb light, Rgb dark, int depth = 1);
  void HLine(int left, int right, int y, Rgb c);  // right inclusive
  void VLine(int x, int top, int bottom, Rgb c);  // bottom inclusive
  // A filled disc with a soft edge; `shade` gives the colour at a distance
  // 0..1 from the centre.
  template <typename Shade>
  void Disc(double cx, double cy, double radius, Shade shade);
  // Text in the built-in font; each font pixel becomes scale x scale pixels.
  void Text(int x, int y, int scale, const std::string& text, Rgb top, Rgb bottom);
  static int TextWidth(const std::string& text, int scale);
  static int TextHeight(int scale) { return 7 * scale; }

  bool WriteBmp(const std::string& path) const;

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  int m_width, m_height;
  std::vector<Rgb> m_pixels;
};

template <typename Shade>
void Canvas::Disc(double cx, double cy, double radius, Shade shade) {
  for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y) {
    for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d = std::sqrt(dx * dx + dy * dy);
      double coverage = radius + 0.5 - d;
      if (coverage <= 0) continue;
      Blend(x, y, shade(d / radius, dx / radius, dy / radius), coverage > 1 ? 1.0 : coverage);
    }
  }
}

// An icon or cursor picture: 32-bit pixels with alpha.
struct IconImage {
  int size = 32;
  std::vector<std::uint32_t> argb;  // top-down, 0xAARRGGBB
};
bool WriteIconFile(const std::string& path, const IconImage& image, bool cursor, int hotX = 0, int hotY = 0);

}  // namespace gen
