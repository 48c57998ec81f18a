/*
 * Answers the browser control's questions to its container: which interfaces the site offers,
 * which window it sits in and what frame surrounds it. One object plays both site and frame, so
 * QueryInterface and GetWindowContext hand out differently cast pointers to the same instance.
 */
#include "ui/notice/browser_site.h"

HRESULT BrowserSite::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Several bases each bring their own IUnknown; it is answered through IOleClientSite every time
  // because COM compares IUnknown pointers for identity.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
    *object = static_cast<IOleInPlaceFrame*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT BrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT BrowserSite::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT BrowserSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_host;
  return S_OK;
}

// The control fills the whole host window.
HRESULT BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                      LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !document || !position || !clip || !info) return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The frame pointer leaves as a counted reference that the control releases later.
  AddRef();
  *document = nullptr;
  ::GetClientRect(m_host, position);
  *clip = *position;
  info->fMDIApp = FALSE;
  info->hwndFrame = m_host;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}
