// The main window's set-up and skin: system menu and icons, background,
// the controls' pixel places and pictures, and the steps that follow the
// settings (web buttons, exit button, button font, start button).
#include "config/run_text.h"
#include "platform/message_box.h"
#include "ui/model/window_layout.h"
#include "ui/region/nation_font.h"
#include "ui/window/main_dialog.h"
#include "ui/window/status_panel.h"

namespace {

// Goes to the progress bar together with its fill picture. It has to equal the key colour painted
// in that bitmap exactly, so change the two together.
constexpr COLORREF kKeyColor = RGB(252, 224, 252);
// The start button takes these three caption colours as well as the web buttons, so a change here
// recolours both.
constexpr COLORREF kWebCaptionNormal = RGB(0, 0, 200);
constexpr COLORREF kWebCaptionHover = RGB(0, 0, 255);
constexpr COLORREF kWebCaptionPressed = RGB(0, 0, 150);

}  // namespace

// The order matters: the thread id is stored before the startup hook gets the dialog, and the
// background is loaded before the layout, which cuts the controls' pictures from it.
BOOL CZeruVoroz_TolmarkDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_threadId = ::GetCurrentThreadId();
  SetupWindow();
  ::SetDlgItemTextW(m_hWnd, IDC_SERVER1, L"즐1");
  ::SetDlgItemTextW(m_hWnd, IDC_SERVER2, L"즐2");
  ::SetDlgItemTextW(m_hWnd, IDC_SERVER3, L"즐3");
  // The single-instance rule looks for this title.
  SetWindowText("Tolmark Patch");
  // Without the picture the layout would dereference a null m_background, so it and the hook are
  // skipped. The WM_CLOSE that CreateBackground posted then ends the window from the message loop.
  if (!CreateBackground()) return TRUE;
  LayoutBeforeSettings();
  // The hook replaces the default look instead of adding to it: a hook has to call
  // ApplyServiceLook, SetupStartButton and FillStatusPatches itself.
  if (m_startupHook) m_startupHook(*this);
  else ApplyDefaultLook();
  return TRUE;
}

void CZeruVoroz_TolmarkDlg::SetupWindow() {
  // The style first: some systems give no system menu to a window without it.
  ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, ::GetWindowLongPtrA(m_hWnd, GWL_STYLE) | WS_SYSMENU);
  char about[256] = {};
  ::LoadStringA(AfxGetResourceHandle(), IDS_ABOUTBOX, about, sizeof about);
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    if (about[0]) ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about);
    ::AppendMenuA(menu, MF_STRING, IDM_REPAIR, kRepairMenuText);
    ::AppendMenuA(menu, MF_STRING, IDM_LIMIT, kLimitMenuText);
  }
  ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
}

bool CZeruVoroz_TolmarkDlg::CreateBackground() {
  // Held in a local until the bitmap has loaded, so m_background stays null on failure and
  // Background() never returns a half-made DC.
  auto background = std::make_unique<CMemoryDC>();
  if (!background->CreateFromResource(IDB_MAIN_BACKGROUND)) {
    platform::ShowMessageBox("Memory DC creation failure.", "Tolmark(Brelinvar) Patch", platform::kMbIconError);
    RequestClose();
    return false;
  }
  m_background = std::move(background);
  m_backgroundWidth = m_background->GetWidth();
  m_backgroundHeight = m_background->GetHeight();
  return true;
}

void CZeruVoroz_TolmarkDlg::LayoutBeforeSettings() {
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_backgroundWidth, m_backgroundHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  // The place is given twice, here in client pixels and in the next call as the cut from the
  // background. Both must agree, or the picture behind the bar shifts against the window.
  m_progress.MoveWindow(330, 318, 180, 16);
  m_progress.SetFillImages(IDB_PROGRESS_FILL, *m_background, 330, 318, 180, 16, 1, kKeyColor);
  m_progress.SetToolTip("  0%");
  m_progress.SelectFrame(1);
  m_progress.ShowWindow(SW_SHOW);

  // A true left, top, right, bottom rectangle, giving 547 - 504 = 43 by 57 - 15 = 42 pixels. The
  // RECTs of the web buttons carry width and height in their last two members instead.
  const RECT partner{504, 15, 547, 57};
  m_partnerButton.MoveWindow(partner.left, partner.top, partner.right - partner.left, partner.bottom - partner.top);
  m_partnerButton.SetBackgroundImages(*m_background, partner, IDC_HAND_CURSOR);

  m_noticeList.MoveWindow(10, 160, 532, 122);
  // The size comes before the origin here, the reverse of MoveWindow. The cut is 516 wide against
  // the list's 532.
  m_noticeList.SetBackgroundCut(*m_background, 516, 122, 10, 160);
  m_progress.SetPercent(0);

  // Only place and picture are set now; the caption waits for SetupStartButton, because its font
  // depends on the nation.
  m_startButton.MoveWindow(386, 349, 70, 22);
  m_startButton.SetStripImages(IDB_BUTTON_STRIP, 70, 22, IDC_HAND_CURSOR);
  PlaceTexts();
}

// The template places these in dialog units; their pixels would then follow
// the font the machine maps, and the labels could fall off the panel.
void CZeruVoroz_TolmarkDlg::PlaceTexts() {
  auto place = [this](const ui::ControlPlace& p) {
    if (HWND control = ::GetDlgItem(m_hWnd, p.id))
      ::MoveWindow(control, p.rect.left, p.rect.top, p.rect.Width(), p.rect.Height(), FALSE);
  };
  for (const ui::ControlPlace& label : ui::kPanelLabelPlaces) place(label);
  place(ui::kVersionLabelPlace);
}

void CZeruVoroz_TolmarkDlg::ApplyDefaultLook() {
  // All fields are zero, so the web buttons are hidden and disabled and the exit button takes its
  // narrow place.
  ServiceLook look;
  ApplyServiceLook(look);
  SetupStartButton();
  FillStatusPatches();
}

void CZeruVoroz_TolmarkDlg::CreateButtonFont(int nation) {
  m_buttonFont.Attach(CreateCaptionFont(16, nation));
}

void CZeruVoroz_TolmarkDlg::SetupWebButton(CMyButton& button, unsigned word, const RECT& place, int captionText,
                                           int tipText) {
  // The two bits are independent: word 3 gives a usable button, 1 a visible but disabled one, 2 a
  // hidden one.
  button.ShowWindow((word & 1) ? SW_SHOW : SW_HIDE);
  button.EnableWindow((word & 2) != 0);
  button.MoveWindow(place.left, place.top, place.right, place.bottom);
  button.SetStripImages(IDB_BUTTON_STRIP, 118, 29, IDC_HAND_CURSOR);
  button.SetToolTip(GetRunText(tipText));
  button.SetWindowText(GetRunText(captionText));
  button.SetDrawCaption(true);
  button.SetCaptionColors(kWebCaptionNormal, kWebCaptionHover, kWebCaptionPressed);
  button.SetCaptionFont(m_buttonFont.GetSafeHandle());
}

void CZeruVoroz_TolmarkDlg::PlaceExitButton(int serverGroup) {
  // Only the place depends on the group; the strip cell stays 70 by 22 for both.
  if (serverGroup != 0) m_exitButton.MoveWindow(450, 400, 108, 32);
  else m_exitButton.MoveWindow(465, 397, 70, 27);
  m_exitButton.SetStripImages(IDB_BUTTON_STRIP, 70, 22, IDC_HAND_CURSOR);
  m_exitButton.SetToolTip(GetRunText(33));
  m_exitButton.ShowWindow(SW_SHOW);
}

// The font is made first because each button is handed its handle. The buttons stand in the order
// 1025 to 1028 but the words begin with 1027, so word 2 goes to button 0 and word 0 to button 2.
void CZeruVoroz_TolmarkDlg::ApplyServiceLook(const ServiceLook& look) {
  CreateButtonFont(look.nation);
  // Places are (x, y, width, height); the words come in the order 1027, 1026, 1025, 1028.
  SetupWebButton(m_webButtons[0], look.buttonWords[2], {6, 303, 108, 32}, 36, 37);
  // The row advances by 111 pixels, 108 of button and 3 of gap: 6, 117, 228, 339.
  SetupWebButton(m_webButtons[1], look.buttonWords[1], {117, 303, 108, 33}, 39, 40);
  SetupWebButton(m_webButtons[2], look.buttonWords[0], {228, 303, 108, 32}, 45, 46);
  SetupWebButton(m_webButtons[3], look.buttonWords[3], {339, 303, 108, 32}, 42, 43);
  PlaceExitButton(look.serverGroup);
}

// Call this after ApplyServiceLook, which creates the font used below.
void CZeruVoroz_TolmarkDlg::SetupStartButton() {
  m_startButton.SetToolTip(GetRunText(14));
  m_startButton.SetWindowText("START");
  m_startButton.SetDrawCaption(true);
  m_startButton.SetCaptionColors(kWebCaptionNormal, kWebCaptionHover, kWebCaptionPressed);
  m_startButton.SetCaptionFont(m_buttonFont.GetSafeHandle());
}

void CZeruVoroz_TolmarkDlg::FillStatusPatches() { status_panel::FillPatches(m_hWnd); }
