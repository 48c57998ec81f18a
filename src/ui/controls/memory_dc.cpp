#include "ui/controls/memory_dc.h"

#include "ui/framework/win_app.h"

CMemoryDC::~CMemoryDC() { Destroy(); }

void CMemoryDC::Destroy() {
  if (m_dc.GetSafeHdc() && m_initialBitmap) ::SelectObject(m_dc.GetSafeHdc(), m_initialBitmap);
  m_initialBitmap = nullptr;
  m_dc.DeleteDC();
  m_bitmap.DeleteObject();
  m_width = m_height = 0;
}

// `screen` is the creation's temporary screen DC: one per surface, since
// opening a display DC is among the dearest GDI calls on some systems and
// the skin makes some fifty surfaces before the window is first shown.
bool CMemoryDC::SelectInto(HBITMAP bitmap, const CDC& screen) {
  CBitmap owned(bitmap);
  if (!owned) return false;
  if (!m_dc.CreateCompatibleDC(screen.GetSafeHdc())) return false;
  m_initialBitmap = ::SelectObject(m_dc.GetSafeHdc(), bitmap);
  if (!m_initialBitmap || m_initialBitmap == HGDI_ERROR) {
    m_initialBitmap = nullptr;
    m_dc.DeleteDC();
    return false;
  }
  m_bitmap = std::move(owned);
  return true;
}

bool CMemoryDC::CreateFromResource(WORD id) {
  Destroy();
  auto bitmap = static_cast<HBITMAP>(
      ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  BITMAP info{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info)) {
    if (bitmap) ::DeleteObject(bitmap);
    return false;
  }
  CDC screen;
  if (!screen.CreateDisplayDC()) {
    ::DeleteObject(bitmap);
    return false;
  }
  if (!SelectInto(bitmap, screen)) return false;
  m_width = info.bmWidth;
  m_height = info.bmHeight;
  return true;
}

bool CMemoryDC::CreateBlank(int width, int height) {
  Destroy();
  CDC screen;
  if (width <= 0 || height <= 0 || !screen.CreateDisplayDC()) return false;
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen.GetSafeHdc(), width, height);
  if (!SelectInto(bitmap, screen)) return false;
  m_width = width;
  m_height = height;
  return true;
}
