/*
 * Opens the real main window for each test and reads pixels back, so that what was drawn can be
 * compared with bitmap resources. SetUp loads the background picture and opens the window; a test
 * that needs another start calls OpenWindow again with a hook. Opening ends in Pump, which runs
 * messages so that the window can paint before a Capture is taken. Capture and Picture both keep
 * their pixels top-down in one vector, indexed by y * width + x.
 */
#include "window_fixture.h"

#include <cstdio>

#include "ui/controls/memory_dc.h"
#include "ui/framework/gdi.h"
#include "ui/framework/wnd.h"

namespace uitest {

void Pump(int ms) {
  // GetTickCount wraps, so the loop tests the signed difference: with end at 0x10 and the clock at
  // 0xFFFFFFF0, 0x20 ms still remain.
  DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!WalkPreTranslateTree(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    ::Sleep(5);
  } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

Capture::Capture(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  m_width = client.right;
  m_height = client.bottom;
  BITMAPINFO info{};
  // The negative height makes row 0 the first in memory, and 32-bit pixels need no row padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 32, BI_RGB};
  void* bits = nullptr;
  CBitmap dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  CDC memory;
  CClientDC window(hwnd);
  if (!dib || !memory.CreateCompatibleDC(window.GetSafeHdc())) return;
  {
    CSelection selected(memory.GetSafeHdc(), dib.GetSafeHandle());
    ::BitBlt(memory.GetSafeHdc(), 0, 0, m_width, m_height, window.GetSafeHdc(), 0, 0, SRCCOPY);
  }
  ::GdiFlush();
  // GDI can batch the BitBlt, so the flush above must come before the bits are read directly.
  const auto* p = static_cast<const DWORD*>(bits);
  m_pixels.assign(p, p + static_cast<size_t>(m_width) * m_height);
}

COLORREF Capture::At(int x, int y) const {
  // The word is 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so 0x00FF8000 comes out as 0x000080FF.
  DWORD v = m_pixels.at(static_cast<size_t>(y) * m_width + x);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool Capture::SaveBmp(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  DWORD imageSize = static_cast<DWORD>(m_pixels.size() * 4);
  BITMAPFILEHEADER header{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageSize),
                          0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  BITMAPINFOHEADER info{sizeof info, m_width, -m_height, 1, 32, BI_RGB};
  bool ok = std::fwrite(&header, sizeof header, 1, file) == 1 && std::fwrite(&info, sizeof info, 1, file) == 1 &&
            std::fwrite(m_pixels.data(), 4, m_pixels.size(), file) == m_pixels.size();
  // fclose runs first, so the file is closed after a failed write too, and a failed final flush
  // gives false.
  return std::fclose(file) == 0 && ok;
}

Picture::Picture(WORD id) {
  CMemoryDC source;
  if (!source.CreateFromResource(id)) return;
  m_width = source.GetWidth();
  m_height = source.GetHeight();
  m_pixels.resize(static_cast<size_t>(m_width) * m_height);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) m_pixels[static_cast<size_t>(y) * m_width + x] = ::GetPixel(source.GetSurfaceDC(), x, y);
}

Picture::Picture(WORD id, int srcX, int srcY, int srcW, int srcH, int width, int height) {
  CMemoryDC source, target;
  if (!source.CreateFromResource(id) || !target.CreateBlank(width, height)) return;
  ::StretchBlt(target.GetSurfaceDC(), 0, 0, width, height, source.GetSurfaceDC(), srcX, srcY, srcW, srcH, SRCCOPY);
  // The size is set once both surfaces exist, so a failed picture stays 0 by 0.
  m_width = width;
  m_height = height;
  m_pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) m_pixels[static_cast<size_t>(y) * width + x] = ::GetPixel(target.GetSurfaceDC(), x, y);
}

int CountColor(const Capture& capture, const RECT& rect, COLORREF color) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) count += capture.At(x, y) == color;
  return count;
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  // Without a separator, npos + 1 wraps to 0 and the result is empty.
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

void MainWindowTest::SetUp() {
  m_background = std::make_unique<Picture>(IDB_MAIN_BACKGROUND);
  OpenWindow(nullptr);
}

void MainWindowTest::OpenWindow(CZeruVoroz_TolmarkDlg::StartupHook hook) {
  // The old window goes before the new one is made, so the fixture never holds two together.
  m_window.reset();
  m_window = std::make_unique<CZeruVoroz_TolmarkDlg>();
  if (hook) m_window->SetStartupHook(std::move(hook));
  ASSERT_TRUE(m_window->Create(nullptr));
  m_window->ShowWindow(SW_SHOW);
  ::UpdateWindow(Hwnd());
  Pump(300);
}

void MainWindowTest::OpenWindowWithWebButtons() {
  OpenWindow([](CZeruVoroz_TolmarkDlg& window) {
    ServiceLook look;
    look.nation = 82;
    for (unsigned& word : look.buttonWords) word = 3;
    window.ApplyServiceLook(look);
    window.SetupStartButton();
    window.FillStatusPatches();
  });
}

void MainWindowTest::TearDown() { m_window.reset(); }

}  // namespace uitest
