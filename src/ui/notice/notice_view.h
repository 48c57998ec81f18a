// The notice view: the system web browser control in a child window of the
// main window, navigated to one address. Under an OLE-less or browser-less
// system the view is just an empty child window; nothing waits for the page.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "ui/notice/browser_site.h"
#include "ui/notice/com_ptr.h"

class CMyHtmlView {
 public:
  // The child id the view takes in its parent.
  static constexpr int kPaneId = 0xE900;

  CMyHtmlView() = default;
  ~CMyHtmlView() { Destroy(); }
  CMyHtmlView(const CMyHtmlView&) = delete;
  CMyHtmlView& operator=(const CMyHtmlView&) = delete;

  // Creates the child window at `place` (parent client pixels) and the
  // browser control in it. False when the window cannot be made; a missing
  // browser control leaves an empty view and still counts as created.
  bool Create(HWND parent, const RECT& place);
  // Navigates without flags, target frame, headers or post data.
  bool Navigate(const std::string& address);
  void Show(bool show) const;
  void Destroy();

  HWND GetSafeHwnd() const { return m_hWnd; }
  bool HasBrowser() const { return static_cast<bool>(m_browser); }

 private:
  bool CreateHostWindow(HWND parent, const RECT& place);
  bool EmbedBrowser();

  HWND m_hWnd = nullptr;
  std::unique_ptr<BrowserSite> m_site;
  ComPtr<IOleObject> m_object;
  ComPtr<IWebBrowser2> m_browser;
};
