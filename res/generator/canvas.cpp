/*
 * Draws into an in-memory grid of RGB pixels and serialises pictures as BMP, icon or cursor files.
 * Fills, gradients, bevels and text all end in Set, which drops points outside the canvas, so
 * callers may draw past its edges; Get has no such check. Colour arithmetic goes through Mix or
 * Scale and ends in Channel, which rounds and clamps. The writers collect the whole file in a byte
 * vector through the Put helpers before WriteFile opens the target.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gen {

namespace {

// The built-in font: 5 columns by 7 rows per glyph, one string per row.
struct Glyph {
  char ch;
  const char* rows[7];
};

// Text reads five characters from each of the seven strings, so a new glyph needs full rows.
constexpr Glyph kFont[] = {
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
    {'C', {"01110", "10001", "10000", "10000", "10000", "10001", "01110"}},
    {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'F', {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}},
    {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
    {'H', {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
    {'K', {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}},
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'N', {"10001", "10001", "11001", "10101", "10011", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
    {'Q', {"01110", "10001", "10001", "10001", "10101", "10010", "01101"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
    {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
    {'X', {"10001", "10001", "01010", "00100", "01010", "10001", "10001"}},
    {'Y', {"10001", "10001", "01010", "00100", "00100", "00100", "00100"}},
    {'Z', {"11111", "00001", "00010", "00100", "01000", "10000", "11111"}},
    {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
    {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
    {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
    {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
    {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
    {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
    {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
    {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
    {'.', {"00000", "00000", "00000", "00000", "00000", "01100", "01100"}},
    {'-', {"00000", "00000", "00000", "11111", "00000", "00000", "00000"}},
    {':', {"00000", "01100", "01100", "00000", "01100", "01100", "00000"}},
    {' ', {"00000", "00000", "00000", "00000", "00000", "00000", "00000"}},
};

// The match is exact: a lowercase letter gives null, and Text then leaves its cell blank.
const Glyph* FindGlyph(char ch) {
  for (const Glyph& g : kFont)
    if (g.ch == ch) return &g;
  return nullptr;
}

// Clamping comes before the rounding half, so the largest sum is 255.5, which truncates to 255 and
// still fits the byte; 99.6 becomes 100.
std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result also
  // catches data that fails only when the buffer is flushed.
  return std::fclose(file) == 0 && ok;
}

// Order and widths follow BITMAPINFOHEADER and add up to the 40 bytes announced in the first
// field; resizing one would shift everything after it.
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits, std::uint32_t imageSize) {
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
}

}  // namespace

// The byte channels are promoted to int before subtracting, so falling ramps work: 200 to 100 at t
// = 0.25 gives 175. A t outside 0..1 extrapolates and is then clamped.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {Channel(a.r + (b.r - a.r) * t), Channel(a.g + (b.g - a.g) * t), Channel(a.b + (b.b - a.b) * t)};
}

Rgb Scale(Rgb c, double f) { return {Channel(c.r * f), Channel(c.g * f), Channel(c.b * f)}; }

Canvas::Canvas(int width, int height, Rgb fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

void Canvas::Set(int x, int y, Rgb c) {
  if (Inside(x, y)) m_pixels[Index(x, y)] = c;
}

void Canvas::Blend(int x, int y, Rgb c, double alpha) {
  if (Inside(x, y)) m_pixels[Index(x, y)] = Mix(m_pixels[Index(x, y)], c, alpha);
}

void Canvas::Fill(int left, int top, int right, int bottom, Rgb c) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) Set(x, y, c);
}

void Canvas::VerticalGradient(int left, int top, int right, int bottom, Rgb from, Rgb to) {
  // Counts the steps between rows, so the last row gets exactly `to`: 16 rows give a span of 15.
  // The minimum of 1 avoids dividing by zero for a single row, which gets `from`.
  int span = std::max(1, bottom - top - 1);
  for (int y = top; y < bottom; ++y) Fill(left, y, right, y + 1, Mix(from, to, double(y - top) / span));
}

void Canvas::HorizontalGradient(int left, int top, int right, int bottom, Rgb from, Rgb to) {
  int span = std::max(1, right - left - 1);
  for (int x = left; x < right; ++x) Fill(x, top, x + 1, bottom, Mix(from, to, double(x - left) / span));
}

void Canvas::Bevel(int left, int top, int right, int bottom, Rgb light, Rgb dark, int depth) {
  // Each pass draws one ring a pixel further in. The light colour weakens from 1.0 on the outer
  // ring to 0.65 on the next, mixed with the pixel at the ring's top left corner, which sets the
  // colour of the whole edge. The clamps keep Get inside the pixel array when the rectangle
  // reaches beyond the canvas.
  for (int i = 0; i < depth; ++i) {
    double fade = 1.0 - 0.35 * i;
    HLine(left + i, right - 1 - i, top + i, Mix(Get(std::clamp(left + i, 0, m_width - 1), std::clamp(top + i, 0, m_height - 1)), light, fade));
    VLine(left + i, top + i, bottom - 1 - i, Mix(Get(std::clamp(left + i, 0, m_width - 1), std::clamp(top + i, 0, m_height - 1)), light, fade));
    // Drawn after the light edges, so dark wins at the bottom left and top right corners they
    // share.
    HLine(left + i, right - 1 - i, bottom - 1 - i, dark);
    VLine(right - 1 - i, top + i, bottom - 1 - i, dark);
  }
}

void Canvas::HLine(int left, int right, int y, Rgb c) {
  for (int x = left; x <= right; ++x) Set(x, y, c);
}

void Canvas::VLine(int x, int top, int bottom, Rgb c) {
  for (int y = top; y <= bottom; ++y) Set(x, y, c);
}

// Each character takes five columns and one gap, and the gap after the last is taken off: "EXIT"
// at scale 2 is 4 * 12 - 2 = 46.
int Canvas::TextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void Canvas::Text(int x, int y, int scale, const std::string& text, Rgb top, Rgb bottom) {
  for (char ch : text) {
    if (const Glyph* glyph = FindGlyph(ch)) {
      for (int row = 0; row < 7; ++row) {
        Rgb color = Mix(top, bottom, row / 6.0);
        for (int col = 0; col < 5; ++col) {
          if (glyph->rows[row][col] == '1') Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, color);
        }
      }
    }
    // Advances for characters without a glyph too, which keeps the drawn text in step with
    // TextWidth.
    x += 6 * scale;
  }
}

bool Canvas::WriteBmp(const std::string& path) const {
  // BMP rows are padded to a multiple of four bytes: 15 pixels take 45 bytes and are stored as 48.
  const int stride = (m_width * 3 + 3) & ~3;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * m_height;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + 40 + imageSize);
  Put32(out, 0);
  Put32(out, 14 + 40);
  PutInfoHeader(out, m_width, m_height, 24, imageSize);
  // A positive height in the header means bottom-up rows, so the last canvas row is written first.
  for (int y = m_height - 1; y >= 0; --y) {
    for (int x = 0; x < m_width; ++x) {
      Rgb c = Get(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (int pad = m_width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return WriteFile(path, out);
}

bool WriteIconFile(const std::string& path, const IconImage& image, bool cursor, int hotX, int hotY) {
  const int n = image.size;
  // The mask has one bit per pixel, padded to 32 bits per row: 4 bytes for n = 32, which makes
  // dataSize 40 + 4096 + 128 = 4264.
  const int maskStride = ((n + 31) / 32) * 4;
  const std::uint32_t dataSize = 40 + static_cast<std::uint32_t>(n * n * 4 + maskStride * n);
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, cursor ? 2 : 1);
  Put16(out, 1);
  // A size of 256 wraps to 0 here, which the icon format reads as 256.
  out.push_back(static_cast<std::uint8_t>(n));
  out.push_back(static_cast<std::uint8_t>(n));
  out.push_back(0);
  out.push_back(0);
  Put16(out, cursor ? static_cast<unsigned>(hotX) : 1);  // planes, or the hot spot of a cursor
  Put16(out, cursor ? static_cast<unsigned>(hotY) : 32);
  Put32(out, dataSize);
  Put32(out, 6 + 16);
  // The height is doubled because the header covers the colour rows and the mask rows stacked
  // below them.
  PutInfoHeader(out, n, 2 * n, 32, 0);
  // The array must hold n * n pixels. Put32 turns 0xAARRGGBB into the blue, green, red, alpha
  // order of the file.
  for (int y = n - 1; y >= 0; --y)
    for (int x = 0; x < n; ++x) Put32(out, image.argb[static_cast<size_t>(y) * n + x]);
  // A set mask bit marks a fully transparent pixel, leftmost in the highest bit: x = 10 sets 0x20
  // in byte 1.
  for (int y = n - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<size_t>(maskStride), 0);
    for (int x = 0; x < n; ++x)
      if ((image.argb[static_cast<size_t>(y) * n + x] >> 24) == 0) row[x / 8] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return WriteFile(path, out);
}

}  // namespace gen
