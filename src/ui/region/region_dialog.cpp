/*
 * Asks the user for a region in a skinned modal dialog. OnInitDialog runs Setup, which loads the
 * background picture, sizes the window to it, places the controls and fills the list. Each list
 * line carries a pointer into m_regions, and OnSelect turns that pointer back into the index
 * ChosenIndex reports. The list and the buttons are given the background for their own drawing, so
 * it has to be loaded before they are set up.
 */
#include "ui/region/region_dialog.h"

#include "config/run_text.h"
#include "platform/message_box.h"
#include "ui/region/nation_font.h"
#include "ui/window/resource_ids.h"

namespace {

constexpr COLORREF kPromptColor = RGB(245, 245, 245);
constexpr COLORREF kCaptionNormal = RGB(200, 200, 0);
constexpr COLORREF kCaptionHover = RGB(250, 250, 0);
constexpr COLORREF kCaptionPressed = RGB(150, 150, 0);
constexpr int kCaptionFontHeight = 14;

// Gives the rest of the time slice to another ready thread; it does not pump window messages.
void PassTurn() { ::Sleep(0); }

}  // namespace

CDlgChinaMVSL::CDlgChinaMVSL(const std::vector<flow::RegionChoice>& regions, std::int32_t currentType, int nation)
    : CDialog(IDD_REGION_DIALOG), m_regions(regions), m_currentType(currentType), m_nation(nation) {}

CDlgChinaMVSL::~CDlgChinaMVSL() { DestroyWindow(); }

void CDlgChinaMVSL::DestroyWindow() {
  // From here on WM_ERASEBKGND finds no background and skips the copy, so a message arriving while
  // the window goes cannot reach a freed surface.
  m_background.reset();
  m_backgroundWidth = 0;
  m_backgroundHeight = 0;
  CDialog::DestroyWindow();
  // The controls no longer use the font once their windows are gone.
  m_captionFont.DeleteObject();
}

void CDlgChinaMVSL::DoDataExchange() {
  DDX_Control(*this, IDC_REGION_PROMPT, m_promptLabel);
  DDX_Control(*this, IDC_REGION_EXIT, m_exitButton);
  DDX_Control(*this, IDC_REGION_SELECT, m_selectButton);
  DDX_Control(*this, IDC_REGION_LIST, m_regionList);
}

bool CDlgChinaMVSL::PreTranslateMessage(MSG* msg) {
  // As in the main window: Escape, Enter and Alt combinations bypass the
  // dialog manager, so none of them ends the dialog.
  bool escapeOrEnter = msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN);
  if (escapeOrEnter || msg->message == WM_SYSKEYDOWN) return false;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgChinaMVSL::OnInitDialog() {
  CDialog::OnInitDialog();
  m_background.reset();
  m_backgroundWidth = 0;
  m_backgroundHeight = 0;
  PassTurn();
  // A failed Setup ends the dialog with IDCANCEL and leaves m_chosen at -1, so the caller sees the
  // same outcome as after Exit.
  if (!Setup()) {
    platform::ShowMessageBox("Memory DC creation failure.", "Tolmark(Brelinvar) Patch", platform::kMbIconError);
    PassTurn();
    EndDialog(IDCANCEL);
  }
  return TRUE;
}

bool CDlgChinaMVSL::Setup() {
  // The picture is loaded into a local first: m_background is therefore either null or fully
  // loaded, which is what WM_ERASEBKGND tests.
  auto background = std::make_unique<CMemoryDC>();
  if (!background->CreateFromResource(IDB_REGION_BACKGROUND)) return false;
  m_background = std::move(background);
  m_backgroundWidth = m_background->GetWidth();
  m_backgroundHeight = m_background->GetHeight();
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_backgroundWidth, m_backgroundHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  PassTurn();
  m_regionList.MoveWindow(78, 67, 300, 340);
  // The last two numbers repeat the list's position in the dialog, so moving the list means
  // changing them too.
  m_regionList.SetBackgroundCut(*m_background, 283, 340, 78, 67);
  m_regionList.LoadMarkers();
  FillRegionList();
  SelectCurrentRegion();
  PassTurn();
  m_promptLabel.MoveWindow(88, 42, 280, 25);
  m_promptLabel.SetWindowText(GetRunText(34));
  SetupButtons();
  return true;
}

void CDlgChinaMVSL::SetupButtons() {
  m_selectButton.MoveWindow(134, 435, 71, 19);
  // The rectangle is the button's place written as edges: 134 + 71 = 205 and 435 + 19 = 454. It
  // has to follow any change to the MoveWindow above; the Exit button works the same way.
  m_selectButton.SetBackgroundImagesPressed(IDB_PLATE_PRESSED, *m_background, RECT{134, 435, 205, 454}, 0);
  m_exitButton.MoveWindow(255, 435, 71, 19);
  m_exitButton.SetBackgroundImagesPressed(IDB_PLATE_PRESSED, *m_background, RECT{255, 435, 326, 454}, 0);
  PassTurn();
  // The font must exist before SetupCaption passes its handle to the buttons. m_captionFont stays
  // the owner, and DestroyWindow deletes it after the button windows.
  m_captionFont.Attach(CreateCaptionFont(kCaptionFontHeight, m_nation));
  SetupCaption(m_selectButton, 31, 30);
  SetupCaption(m_exitButton, 33, 32);
}

void CDlgChinaMVSL::SetupCaption(CMyButton& button, int tipText, int captionText) {
  button.SetToolTip(GetRunText(tipText));
  button.SetWindowText(GetRunText(captionText));
  button.SetDrawCaption(true);
  button.SetCaptionColors(kCaptionNormal, kCaptionHover, kCaptionPressed);
  button.SetCaptionFont(m_captionFont.GetSafeHandle());
}

void CDlgChinaMVSL::FillRegionList() {
  for (const flow::RegionChoice& region : m_regions) {
    PassTurn();
    LRESULT line = m_regionList.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(region.title.c_str()));
    // LB_ADDSTRING returns the line where the sorted text landed, or a negative error code, so the
    // entry's address goes to that line and not to a running count. The loop variable must stay a
    // reference: the address of a copy would dangle.
    if (line >= 0) m_regionList.SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&region));
  }
}

void CDlgChinaMVSL::SelectCurrentRegion() {
  int count = static_cast<int>(m_regionList.SendMessage(LB_GETCOUNT));
  int chosen = 0;
  for (int line = 0; line < count; ++line) {
    PassTurn();
    const flow::RegionChoice* entry = EntryOfLine(line);
    if (entry && entry->type == m_currentType) {
      chosen = line;
      break;
    }
  }
  m_regionList.SendMessage(LB_SETCURSEL, static_cast<WPARAM>(chosen));
}

const flow::RegionChoice* CDlgChinaMVSL::EntryOfLine(int line) const {
  LRESULT data = m_regionList.SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(line));
  // LB_ERR means there is no such line; zero means a line whose address was not stored.
  if (data == LB_ERR || data == 0) return nullptr;
  return reinterpret_cast<const flow::RegionChoice*>(data);
}

// With no line selected (no regions at all) Select does nothing: the user
// can still leave with Exit.
void CDlgChinaMVSL::OnSelect() {
  int line = static_cast<int>(m_regionList.SendMessage(LB_GETCURSEL));
  const flow::RegionChoice* entry = line >= 0 ? EntryOfLine(line) : nullptr;
  if (!entry) return;
  PassTurn();
  m_chosen = static_cast<int>(entry - m_regions.data());
  EndDialog(IDOK);
}

// Stopping the worker is the caller's part: it sees IDCANCEL.
void CDlgChinaMVSL::OnExit() {
  PassTurn();
  m_chosen = -1;
  EndDialog(IDCANCEL);
}

bool CDlgChinaMVSL::OnCtlColor(HDC hdc, HWND control, LRESULT& result) {
  int id = ::GetDlgCtrlID(control);
  if (id == IDC_REGION_PROMPT) {
    ::SetTextColor(hdc, kPromptColor);
    // The prompt shares the font of the buttons, which Setup creates after placing the prompt;
    // until then the label keeps its own font.
    if (m_captionFont) ::SelectObject(hdc, m_captionFont.GetSafeHandle());
    ::SetBkMode(hdc, TRANSPARENT);
  } else if (id != IDC_REGION_LIST) {
    return false;
  }
  // The empty brush leaves the area behind the prompt and the list unfilled, so the background
  // picture stays visible there.
  result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  return true;
}

bool CDlgChinaMVSL::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDC_REGION_SELECT) {
        OnSelect();
        result = 0;
        return true;
      }
      if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDC_REGION_EXIT) {
        OnExit();
        result = 0;
        return true;
      }
      return CDialog::OnMessage(msg, wp, lp, result);
    case WM_CLOSE:
      result = 0;  // the dialog ends only through Select or Exit
      return true;
    case WM_ERASEBKGND:
      if (!m_background) {
        result = FALSE;
        return true;
      }
      ::BitBlt(reinterpret_cast<HDC>(wp), 0, 0, m_backgroundWidth, m_backgroundHeight, m_background->GetSurfaceDC(),
               0, 0, SRCCOPY);
      result = TRUE;
      return true;
    // Nothing is drawn here, since the picture comes from WM_ERASEBKGND and the controls paint
    // themselves.
    case WM_PAINT: {
      CPaintDC paint(m_hWnd);
      result = 0;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      // The default answer is fetched first, so controls that OnCtlColor declines, such as the
      // buttons, keep the system's brush.
      result = Default(msg, wp, lp);
      OnCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), result);
      return true;
    default:
      return CDialog::OnMessage(msg, wp, lp, result);
  }
}
