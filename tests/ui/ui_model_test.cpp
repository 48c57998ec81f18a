/*
 * Checks the calculations and layout constants behind the window, without creating a window in the
 * tests themselves. The wrapping cases turn a pixel width into a line limit and break byte strings
 * by such limits, with two-byte characters kept whole. The layout cases compare the tables of
 * fields, labels and bands with one another, so moving one rectangle can fail a check on its
 * neighbours. The last cases feed a panel model reports with explicit tick values, so nothing
 * depends on real time. Each test builds its own data, and they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/model/notice_wrap.h"
#include "ui/model/status_panel_model.h"
#include "ui/model/window_layout.h"

namespace {

using Lines = std::vector<std::string>;

// The first three results fit width / (second argument + 2) + 2 in whole numbers: 516 / 6 + 2 =
// 88, 516 / 5 + 2 = 105, 283 / 6 + 2 = 49. An argument of -2 would make that divisor zero, hence
// the fixed 260.
TEST(NoticeLineLimit, FollowsWidthAndSpace) {
  EXPECT_EQ(ui::NoticeLineLimit(516, 4), 88);
  EXPECT_EQ(ui::NoticeLineLimit(516, 3), 105);
  EXPECT_EQ(ui::NoticeLineLimit(283, 4), 49);
  EXPECT_EQ(ui::NoticeLineLimit(516, -2), 260);  // no division by zero for a broken font
}

// With limit 88 a full line holds 89 bytes: 178 bytes give 89 + 89, and 179 give 89 + 89 + 1. An
// empty text still yields one empty line.
TEST(WrapNoticeText, SingleByteTextsBreakAfterOneMoreThanTheLimit) {
  struct Case {
    size_t length;
    Lines::size_type lines;
    size_t firstLength;
  } cases[] = {{0, 1, 0}, {88, 1, 88}, {89, 1, 89}, {90, 2, 89}, {178, 2, 89}, {179, 3, 89}};
  for (const Case& c : cases) {
    std::string text(c.length, 'a');
    Lines lines = ui::WrapNoticeText(text.c_str(), 88);
    // Must be fatal: the next check reads lines[0], which does not exist if the result is empty.
    ASSERT_EQ(lines.size(), c.lines) << c.length;
    EXPECT_EQ(lines[0].size(), c.firstLength) << c.length;
    std::string joined;
    for (const auto& line : lines) joined += line;
    EXPECT_EQ(joined, text) << "nothing is lost for length " << c.length;
  }
}

TEST(WrapNoticeText, TwoByteCharactersAreNeverSplit) {
  const std::string han = "\xB0\xA1";  // one two-byte character
  // The lead byte would be byte 89 of the line (limit 88): it starts the next line.
  std::string text = std::string(88, 'a') + han + "b";
  Lines lines = ui::WrapNoticeText(text.c_str(), 88);
  EXPECT_EQ(lines, (Lines{std::string(88, 'a'), han + "b"}));

  // Byte 88 is a lead byte: the character fits with its trail byte as byte 89.
  text = std::string(87, 'a') + han + "cd";
  lines = ui::WrapNoticeText(text.c_str(), 88);
  EXPECT_EQ(lines, (Lines{std::string(87, 'a') + han, "cd"}));

  std::string wide;
  // These 200 bytes have a lead byte at every odd position, so byte 89 is one and moves down: the
  // lines come to 88, 88 and 24 bytes.
  for (int i = 0; i < 100; ++i) wide += han;
  for (const std::string& line : ui::WrapNoticeText(wide.c_str(), 88)) {
    EXPECT_EQ(line.size() % 2, 0u);
    EXPECT_LE(line.size(), 89u);
  }
}

// After 89 bytes, six letters and the lone lead byte remain. Its partner would be the terminating
// zero, which must neither join the line nor be stepped over.
TEST(WrapNoticeText, LeadByteAtTheEndDoesNotReadPastTheText) {
  std::string text = std::string(95, 'a') + "\xB0";
  Lines lines = ui::WrapNoticeText(text.c_str(), 88);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::string(6, 'a') + "\xB0");
}

// At limit 400 the 600 bytes have to be broken, and no piece may pass 259 bytes; at limit 700 the
// same text is not broken at all.
TEST(WrapNoticeText, HugeLimitsKeepLinesInsideTheLineBuffer) {
  std::string text(600, 'x');
  for (const std::string& line : ui::WrapNoticeText(text.c_str(), 400)) EXPECT_LE(line.size(), 259u);
  EXPECT_EQ(ui::WrapNoticeText(text.c_str(), 700).size(), 1u);
}

TEST(StatusPanelFields, PlacesAndColours) {
  EXPECT_EQ(ui::kPanelFields[0].patch.left, 15);
  EXPECT_EQ(ui::kPanelFields[0].anchorY, 295);
  EXPECT_EQ(ui::kPanelFields[4].anchorY, 370);
  EXPECT_EQ(ui::kPanelFields[5].anchorY, 350);
  EXPECT_EQ(ui::kPanelFields[2].align, ui::PanelAlign::kRight);
  EXPECT_EQ(ui::kPanelFields[1].textColor, 0x3AD0EBu);
  EXPECT_EQ(ui::kPanelFields[3].patchColor, 0x353535u);
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
bool Overlap(const ui::PixelRect& a, const ui::PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Each text is clipped to its own patch, so the patches must hold their
// texts where they are written and keep clear of each other, of the labels
// and of the progress bar (330, 318, 180 by 16).
TEST(StatusPanelFields, EachTextHasAPatchOfItsOwn) {
  const ui::PixelRect progressBar{330, 318, 510, 334};
  // The picture's bands between its rules: status line, file line, figures.
  const ui::PixelRect bands[] = {{6, 289, 537, 311}, {6, 315, 537, 337}, ui::kFiguresPanel};
  for (int i = 0; i < ui::kPanelFieldCount; ++i) {
    const ui::PanelField& f = ui::kPanelFields[i];
    bool inABand = false;
    for (const ui::PixelRect& band : bands)
      inABand = inABand || (band.Contains(f.patch.left, f.patch.top) && band.Contains(f.patch.right - 1, f.patch.bottom - 1));
    EXPECT_TRUE(inABand) << "field " << i;
    EXPECT_GT(f.patch.Width(), 30) << i;
    EXPECT_EQ(f.align == ui::PanelAlign::kLeft ? f.patch.left : f.patch.right, f.anchorX) << i;
    // Tests the row only: a right-aligned field's anchorX is the patch's exclusive right edge, so
    // it would fall outside.
    EXPECT_TRUE(f.patch.Contains(f.patch.left, f.anchorY)) << "field " << i << " writes on its patch's row";
    EXPECT_GE(f.patch.bottom - f.anchorY, 16) << "field " << i << " has room for a line of text";
    EXPECT_FALSE(Overlap(f.patch, progressBar)) << i;
    for (int j = i + 1; j < ui::kPanelFieldCount; ++j) EXPECT_FALSE(Overlap(f.patch, ui::kPanelFields[j].patch)) << i << j;
    for (const ui::ControlPlace& label : ui::kPanelLabelPlaces) EXPECT_FALSE(Overlap(f.patch, label.rect)) << i << " " << label.id;
  }
}

TEST(WindowLayout, LabelsSitOnThePanelBesideTheirFigures) {
  for (const ui::ControlPlace& label : ui::kPanelLabelPlaces) {
    const ui::PixelRect& r = label.rect;
    EXPECT_TRUE(ui::kFiguresPanel.Contains(r.left, r.top) && ui::kFiguresPanel.Contains(r.right - 1, r.bottom - 1))
        << label.id;
    // Beside a figure: on its row, ending within a few pixels of its patch or starting right after it.
    bool beside = false;
    for (const ui::PanelField& f : ui::kPanelFields) {
      if (f.anchorY != r.top) continue;
      // A gap of 0 to 4 pixels counts on either side; a negative gap means the label runs into the
      // patch.
      beside = beside || (f.patch.left - r.right >= 0 && f.patch.left - r.right <= 4) ||
               (r.left - f.patch.right >= 0 && r.left - f.patch.right <= 4);
    }
    EXPECT_TRUE(beside) << label.id;
    for (const ui::ControlPlace& other : ui::kPanelLabelPlaces) {
      if (other.id != label.id) {
        EXPECT_FALSE(Overlap(r, other.rect)) << label.id << " " << other.id;
      }
    }
  }
  const ui::PixelRect& version = ui::kVersionLabelPlace.rect;
  EXPECT_TRUE(ui::kVersionPlate.Contains(version.left, version.top) &&
              ui::kVersionPlate.Contains(version.right - 1, version.bottom - 1));
  EXPECT_LE(ui::kVersionPlate.bottom, 159) << "the plate stays above the list panel's rule";
}

TEST(StatusPanelModel, ExtractionReportShowsNameBytesAndPercent) {
  ui::StatusPanelModel panel;
  panel.StartDownload(2, 0);
  ui::FileProgressView view = panel.Report("a.zip", 512, 2048, 0);
  EXPECT_EQ(view.line, "a.zip [512/2048]");
  EXPECT_EQ(view.percentText, "25");
  EXPECT_FALSE(view.showStatusLine);
  EXPECT_FALSE(view.repaint);
  view = panel.Report("a.zip", 0, 2048, 0);
  EXPECT_TRUE(view.repaint) << "a file starting at 0 repaints bar and window";
  view = panel.Report("big.bin", 3000000000LL, 4000000000LL, 0);
  EXPECT_EQ(view.line, "big.bin [3000000000/4000000000]") << "figures past 2 GiB stay positive";
  EXPECT_EQ(view.percent, 75);
}

// A zero total gives 0, fractions are cut off (99.95 becomes 99), and values above 100 are kept.
// 2147483647 * 100 does not fit 32 bits, so the result stops at 1000000000. In the elapsed text,
// minutes and seconds are padded with a space, not a zero.
TEST(StatusPanelModel, PercentEdgeCases) {
  EXPECT_EQ(ui::FilePercent(0, 0), 0);
  EXPECT_EQ(ui::FilePercent(10, 0), 0);
  EXPECT_EQ(ui::FilePercent(1999, 2000), 99);
  EXPECT_EQ(ui::FilePercent(3000, 2000), 150);
  EXPECT_EQ(ui::FilePercent(2147483647, 1), 1000000000);
  EXPECT_EQ(ui::FormatElapsed(3600 * 12 + 59), "12: 0:59");
}

}  // namespace
