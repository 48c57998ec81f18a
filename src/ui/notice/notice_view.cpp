#include "ui/notice/notice_view.h"

#include <vector>

namespace {

constexpr char kHostClass[] = "TolmarkNoticeView";

bool RegisterHostClass() {
  WNDCLASSA existing{};
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  if (::GetClassInfoA(instance, kHostClass, &existing)) return true;
  WNDCLASSA host{};
  host.lpfnWndProc = ::DefWindowProcA;
  host.hInstance = instance;
  host.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  host.hbrBackground = reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  host.lpszClassName = kHostClass;
  return ::RegisterClassA(&host) != 0;
}

// The address as a BSTR, converted from the ANSI code page like every text of the launcher.
BSTR AddressToBstr(const std::string& address) {
  int length = ::MultiByteToWideChar(CP_ACP, 0, address.c_str(), -1, nullptr, 0);
  if (length <= 0) return nullptr;
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  ::MultiByteToWideChar(CP_ACP, 0, address.c_str(), -1, wide.data(), length);
  return ::SysAllocString(wide.data());
}

class Bstr {
 public:
  explicit Bstr(BSTR text) : m_text(text) {}
  ~Bstr() { ::SysFreeString(m_text); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR Get() const { return m_text; }

 private:
  BSTR m_text;
};

}  // namespace

bool CMyHtmlView::Create(HWND parent, const RECT& place) {
  Destroy();
  if (!CreateHostWindow(parent, place)) return false;
  EmbedBrowser();
  return true;
}

bool CMyHtmlView::CreateHostWindow(HWND parent, const RECT& place) {
  if (!RegisterHostClass()) return false;
  m_hWnd = ::CreateWindowExA(0, kHostClass, "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, place.left, place.top,
                             place.right - place.left, place.bottom - place.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPaneId)), ::GetModuleHandleA(nullptr),
                             nullptr);
  return m_hWnd != nullptr;
}

bool CMyHtmlView::EmbedBrowser() {
  m_site = std::make_unique<BrowserSite>(m_hWnd);
  if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, m_object.Out())))
    return false;
  if (FAILED(m_object->SetClientSite(static_cast<IOleClientSite*>(m_site.get())))) {
    m_object.Reset();
    return false;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_site.get()), 0, m_hWnd,
                   &client);
  if (FAILED(m_object->QueryInterface(IID_IWebBrowser2, m_browser.Out()))) return false;
  m_browser->put_Left(0);
  m_browser->put_Top(0);
  m_browser->put_Width(client.right);
  m_browser->put_Height(client.bottom);
  return true;
}

bool CMyHtmlView::Navigate(const std::string& address) {
  if (!m_browser) return false;
  Bstr url(AddressToBstr(address));
  if (!url.Get()) return false;
  VARIANT empty;
  ::VariantInit(&empty);
  return SUCCEEDED(m_browser->Navigate(url.Get(), &empty, &empty, &empty, &empty));
}

// Shown above the controls it covers (the version label sits in its rectangle).
void CMyHtmlView::Show(bool show) const {
  if (!m_hWnd) return;
  if (show) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  else ::ShowWindow(m_hWnd, SW_HIDE);
}

// The control is closed and loses its site before the host window goes,
// so it never draws into or calls back a window that no longer exists.
void CMyHtmlView::Destroy() {
  m_browser.Reset();
  if (m_object) {
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
    m_object.Reset();
  }
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  // A control that still holds the site after Close could call it later:
  // the site is then left alive rather than freed under it.
  if (m_site && m_site->References() > 0) m_site.release();
  m_site.reset();
}
