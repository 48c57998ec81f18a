// An off-screen surface: a display-compatible memory DC with one bitmap
// selected into it for the surface's whole life.
#pragma once

#include <windows.h>

#include "ui/framework/gdi.h"

class CMemoryDC {
 public:
  CMemoryDC() = default;
  virtual ~CMemoryDC();
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  // The bitmap resource `id` of the program; the size becomes the bitmap's.
  bool CreateFromResource(WORD id);
  // A blank surface whose contents are undefined until drawn into.
  bool CreateBlank(int width, int height);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  HDC GetSurfaceDC() const { return m_dc.GetSafeHdc(); }

 private:
  bool SelectInto(HBITMAP bitmap, const CDC& screen);
  void Destroy();

  CDC m_dc;
  int m_width = 0;
  int m_height = 0;
  CBitmap m_bitmap;
  HGDIOBJ m_initialBitmap = nullptr;  // put back before the DC goes
};
