// The main window's behaviour: painting, dragging, the system menu,
// keyboard, colours and the close rule.
#include "ui/window/main_dialog.h"

#include "ui/window/about_dialog.h"

namespace {
// Carries a pointer to a std::function in lParam; its value must differ from kCloseMessage, which
// the same switch handles.
constexpr UINT kRunOnWindowThread = WM_APP + 1;

// The range test relies on the ids from IDC_WEB1 to IDC_EXIT being consecutive and belonging to
// buttons.
bool IsSkinnedButton(int id) {
  return id == IDC_START || id == IDC_PARTNER || (id >= IDC_WEB1 && id <= IDC_EXIT);
}
}  // namespace

CZeruVoroz_TolmarkDlg::CZeruVoroz_TolmarkDlg() : CDialog(IDD_MAIN_DIALOG) {
  m_icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CZeruVoroz_TolmarkDlg::~CZeruVoroz_TolmarkDlg() { DestroyWindow(); }

void CZeruVoroz_TolmarkDlg::DoDataExchange() {
  DDX_Control(*this, IDC_PROGRESS, m_progress);
  DDX_Control(*this, IDC_START, m_startButton);
  DDX_Control(*this, IDC_PARTNER, m_partnerButton);
  // Here and in the loops below, the control ids must be consecutive in the resources, because
  // each index is added to the first id.
  for (int i = 0; i < 4; ++i) DDX_Control(*this, IDC_WEB1 + i, m_webButtons[i]);
  DDX_Control(*this, IDC_EXIT, m_exitButton);
  DDX_Control(*this, IDC_NOTICE_LIST, m_noticeList);
  for (int i = 0; i < 3; ++i) DDX_Control(*this, IDC_SERVER1 + i, m_serverButtons[i]);
  DDX_Control(*this, IDC_SCROLL, m_scrollBar);
  DDX_Control(*this, IDC_VERSION_LABEL, m_versionLabel);
  for (int i = 0; i < 6; ++i) DDX_Control(*this, IDC_LABEL_STATUS + i, m_labels[i]);
}

CMyButton& CZeruVoroz_TolmarkDlg::Button(int id) {
  if (id >= IDC_WEB1 && id <= IDC_WEB4) return m_webButtons[id - IDC_WEB1];
  if (id == IDC_START) return m_startButton;
  if (id == IDC_PARTNER) return m_partnerButton;
  // There is no failure result: an id that matches none of the tests yields the exit button.
  return m_exitButton;
}

bool CZeruVoroz_TolmarkDlg::PreTranslateMessage(MSG* msg) {
  // Escape and Enter (and Alt combinations) must not reach the dialog
  // manager: it would turn them into cancel and default-button commands.
  bool escapeOrEnter = msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN);
  if (escapeOrEnter || msg->message == WM_SYSKEYDOWN) return false;
  return CDialog::PreTranslateMessage(msg);
}

bool CZeruVoroz_TolmarkDlg::OnCtlColor(HDC hdc, HWND control, LRESULT& result) {
  int id = ::GetDlgCtrlID(control);
  bool label = id >= IDC_LABEL_STATUS && id <= IDC_LABEL_SIZE;
  if (id != IDC_VERSION_LABEL && !label && id != IDC_NOTICE_LIST) return false;
  // The status labels get white text and the version label black, both without a filled text
  // background. The notice list keeps its own text settings and takes only the empty brush.
  if (id != IDC_NOTICE_LIST) {
    ::SetTextColor(hdc, label ? RGB(255, 255, 255) : RGB(0, 0, 0));
    ::SetBkMode(hdc, TRANSPARENT);
  }
  result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  return true;
}

void CZeruVoroz_TolmarkDlg::PaintMinimised() {
  CPaintDC paint(m_hWnd);
  ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.GetSafeHdc()), 0);
  RECT client = GetClientRect();
  int iconWidth = ::GetSystemMetrics(SM_CXICON);
  int iconHeight = ::GetSystemMetrics(SM_CYICON);
  // Adding 1 rounds an odd gap up: a client area 37 pixels wide with a 32-pixel icon gives (37 -
  // 32 + 1) / 2 = 3.
  int x = (client.right - client.left - iconWidth + 1) / 2;
  int y = (client.bottom - client.top - iconHeight + 1) / 2;
  ::DrawIcon(paint.GetSafeHdc(), x, y, m_icon);
}

void CZeruVoroz_TolmarkDlg::OnClose() {
  if (!m_exitPermitted.load()) return;  // no closing from the system menu or Alt+F4 during a run
  // The guard can still refuse the close. It is asked before anything is released, so a refusal
  // leaves the window fully usable.
  if (m_closeGuard && !m_closeGuard()) return;
  m_background.reset();
  m_buttonFont.DeleteObject();
  // The closed handler may delete this object: nothing of it is used after.
  std::function<void()> closed = m_closedHandler;
  DestroyWindow();
  if (closed) closed();
}

bool CZeruVoroz_TolmarkDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  static const UINT panelTextMessage = ::RegisterWindowMessageA(kPanelTextMessage);
  if (msg == panelTextMessage && panelTextMessage) {
    result = AnswerPanelText(static_cast<int>(wp));
    return true;
  }
  switch (msg) {
    case WM_TIMER:
      if (wp != kPanelClockTimer) return CDialog::OnMessage(msg, wp, lp, result);
      OnPanelClock();
      result = 0;
      return true;
    case WM_ERASEBKGND:
      if (!m_background) {
        result = FALSE;
        return true;
      }
      ::BitBlt(reinterpret_cast<HDC>(wp), 0, 0, m_backgroundWidth, m_backgroundHeight,
               m_background->GetSurfaceDC(), 0, 0, SRCCOPY);
      result = TRUE;
      return true;
    case WM_PAINT:
      if (!::IsIconic(m_hWnd)) return false;
      PaintMinimised();
      result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      // A press anywhere on the picture drags the window like a caption.
      DWORD pos = ::GetMessagePos();
      ::SendMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(pos));
      result = Default(msg, wp, lp);
      return true;
    }
    case WM_MOVE:
      result = Default(msg, wp, lp);
      Invalidate(true);
      return true;
    case WM_EXITSIZEMOVE:
      Invalidate(true);
      return false;
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_icon);
      return true;
    case WM_INITMENUPOPUP:
      if (HIWORD(lp)) {  // the system menu
        bool available = !m_repairAvailable || m_repairAvailable();
        ::EnableMenuItem(reinterpret_cast<HMENU>(wp), IDM_REPAIR, MF_BYCOMMAND | (available ? MF_ENABLED : MF_GRAYED));
        bool limit = !m_limitAvailable || m_limitAvailable();
        ::EnableMenuItem(reinterpret_cast<HMENU>(wp), IDM_LIMIT, MF_BYCOMMAND | (limit ? MF_ENABLED : MF_GRAYED));
      }
      return CDialog::OnMessage(msg, wp, lp, result);
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == IDM_REPAIR) {
        if (m_repairHandler) m_repairHandler();
        result = 0;
        return true;
      }
      if ((wp & 0xFFF0) == IDM_LIMIT) {
        if (m_limitHandler) m_limitHandler();
        result = 0;
        return true;
      }
      if ((wp & 0xFFF0) != IDM_ABOUTBOX) return false;
      {
        CAboutDlg about;
        about.DoModal(m_hWnd);
      }
      result = 0;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORMSGBOX:
      result = Default(msg, wp, lp);
      OnCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), result);
      return true;
    case WM_CLOSE:
      OnClose();
      result = 0;
      return true;
    case kCloseMessage:
      if (m_closeMessageHandler) m_closeMessageHandler(wp);
      else if (wp == kCloseRequest) RequestClose();
      result = 0;
      return true;
    case kRunOnWindowThread:
      (*reinterpret_cast<const std::function<void()>*>(lp))();
      result = 0;
      return true;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && IsSkinnedButton(LOWORD(wp)) && m_commandHandler) {
        m_commandHandler(LOWORD(wp));
        result = 0;
        return true;
      }
      return CDialog::OnMessage(msg, wp, lp, result);
    default:
      return CDialog::OnMessage(msg, wp, lp, result);
  }
}

// Runs the work on the window's thread and returns only when it is done. That wait keeps the
// address of the caller's function valid while kRunOnWindowThread uses it. A caller on another
// thread must not hold a lock the window thread needs, or both wait forever. Without a window the
// work is dropped and the caller is not told.
void CZeruVoroz_TolmarkDlg::OnWindowThread(const std::function<void()>& work) {
  if (!m_hWnd) return;
  if (::GetCurrentThreadId() == m_threadId) {
    work();
    return;
  }
  ::SendMessageA(m_hWnd, kRunOnWindowThread, 0, reinterpret_cast<LPARAM>(&work));
}
