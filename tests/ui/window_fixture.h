// Helpers for tests on real windows: message pumping through the
// framework's pre-translation, pixel capture of a window's client area, and
// a main window made from template 102.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/window/main_dialog.h"

namespace uitest {

// Runs the message loop (with pre-translation) for about `ms` milliseconds.
void Pump(int ms);

// The client area's pixels, read back from the window's own surface.
class Capture {
 public:
  explicit Capture(HWND hwnd);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  COLORREF At(int x, int y) const;
  bool SaveBmp(const std::string& path) const;

 private:
  int m_width = 0, m_height = 0;
  std::vector<DWORD> m_pixels;  // 0x00RRGGBB, top-down
};

// A picture resource read back pixel by pixel (optionally stretched).
class Picture {
 public:
  Picture(WORD id, int srcX, int srcY, int srcW, int srcH, int width, int height);
  explicit Picture(WORD id);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  COLORREF At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

 private:
  int m_width = 0, m_height = 0;
  std::vector<COLORREF> m_pixels;
};

// Counts the pixels of exactly `color` in a rectangle of a capture.
int CountColor(const Capture& capture, const RECT& rect, COLORREF color);
// The folder of the test program (build/<dir>/bin), with a trailing backslash.
std::string ProgramFolder();

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Recreates the window with web buttons shown and enabled.
  void OpenWindowWithWebButtons();
  void OpenWindow(CZeruVoroz_TolmarkDlg::StartupHook hook);
  HWND Hwnd() const { return m_window->GetSafeHwnd(); }
  COLORREF BackgroundAt(int x, int y) const { return m_background->At(x, y); }

  std::unique_ptr<CZeruVoroz_TolmarkDlg> m_window;
  std::unique_ptr<Picture> m_background;
};

}  // namespace uitest
