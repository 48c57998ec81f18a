/*
 * Drives the launcher's real windows and controls and judges them by the pixels they paint, the
 * state Windows reports for them and the texts they hold. Most tests send a message or call the
 * window, let Pump() run the message loop so that painting happens, and then take a Capture to
 * compare with pictures from the resources. Colours are counted inside fixed rectangles of the
 * window, so moving a control means changing the numbers here too. The main window comes from the
 * MainWindowTest fixture, while the region list gets a small dialog of its own at the end.
 */
#include <atomic>
#include <thread>

#include "ui/controls/memory_dc.h"
#include "ui/controls/vs_list_box.h"
#include "ui/model/notice_wrap.h"
#include "ui/framework/gdi.h"
#include "window_fixture.h"

namespace uitest {
namespace {

// A surface that could not be made answers with a null DC and zero width, so callers can ask it
// without a check of their own. A blank one with a side of 0 is refused.
TEST(MemoryDC, TakesTheBitmapSizeAndIsHarmlessWhenNeverMade) {
  CMemoryDC background;
  ASSERT_TRUE(background.CreateFromResource(IDB_MAIN_BACKGROUND));
  EXPECT_EQ(background.GetWidth(), 544);
  EXPECT_EQ(background.GetHeight(), 430);
  CMemoryDC missing;
  EXPECT_FALSE(missing.CreateFromResource(999));
  EXPECT_EQ(missing.GetSurfaceDC(), nullptr);
  EXPECT_EQ(missing.GetWidth(), 0);
  CMemoryDC blank;
  EXPECT_TRUE(blank.CreateBlank(70, 22));
  EXPECT_EQ(blank.GetWidth(), 70);
  EXPECT_FALSE(blank.CreateBlank(0, 22));
}

// Each round makes and drops two surfaces. A single object lost per round would add 50 to the
// process's count, far beyond the 2 allowed for objects that Windows may keep for itself.
TEST(MemoryDC, ReleasesEveryGdiObject) {
  DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 50; ++i) {
    CMemoryDC surface;
    surface.CreateFromResource(IDB_BUTTON_STRIP);
    CMemoryDC blank;
    blank.CreateBlank(16, 16);
  }
  EXPECT_LE(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), before + 2);
}

// The corners must hold exactly the key colour, because the list leaves that colour out when it
// draws a marker. Pixel 7, 7 is the middle of the 15 pixel picture and has to be visible, and
// different in the two markers.
TEST(Markers, CornersCarryTheKeyColour) {
  for (WORD id : {IDB_MARKER_LIT, IDB_MARKER_DARK}) {
    Picture marker(id);
    ASSERT_EQ(marker.Width(), 15);
    EXPECT_EQ(marker.At(0, 0), RGB(255, 226, 254));
    EXPECT_EQ(marker.At(14, 14), RGB(255, 226, 254));
    EXPECT_NE(marker.At(7, 7), RGB(255, 226, 254));
  }
  EXPECT_NE(Picture(IDB_MARKER_LIT).At(7, 7), Picture(IDB_MARKER_DARK).At(7, 7));
  EXPECT_EQ(Picture(IDB_REGION_BACKGROUND).Width(), 668);
  EXPECT_EQ(Picture(IDB_REGION_BACKGROUND).Height(), 488);
  EXPECT_EQ(Picture(IDB_PLATE_PRESSED).Width(), 71);
  EXPECT_EQ(Picture(IDB_PLATE_PRESSED).Height(), 19);
}

// Compares a control's rectangle of the window with a picture.
int Mismatches(const Capture& shot, const RECT& place, const Picture& expected) {
  // The expected picture sets the size of the area; of the rectangle only left and top are used.
  // Returning a count tells a failing test how far off the painting is.
  int wrong = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) wrong += shot.At(place.left + x, place.top + y) != expected.At(x, y);
  return wrong;
}

TEST_F(MainWindowTest, ExitButtonShowsItsThreeStatesAndTheNormalPictureWhenDisabled) {
  // 70 by 27 pixels, the size given last to each Picture below. The three states lie side by side
  // in the strip, 70 pixels apart.
  const RECT place{465, 397, 535, 424};
  HWND exit = m_window->Button(IDC_EXIT).GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(exit));
  Picture normal(IDB_BUTTON_STRIP, 0, 0, 70, 22, 70, 27);
  Picture hover(IDB_BUTTON_STRIP, 70, 0, 70, 22, 70, 27);
  Picture pressed(IDB_BUTTON_STRIP, 140, 0, 70, 22, 70, 27);
  EXPECT_EQ(Mismatches(Capture(Hwnd()), place, normal), 0);

  ::SendMessageA(exit, WM_MOUSEHOVER, 0, 0);
  // The hover message is sent directly, so the test does not depend on where the real pointer is.
  // The pause lets the button repaint before the window is captured.
  Pump(100);
  EXPECT_EQ(Mismatches(Capture(Hwnd()), place, hover), 0);

  ::SendMessageA(exit, BM_SETSTATE, TRUE, 0);
  Pump(100);
  EXPECT_EQ(Mismatches(Capture(Hwnd()), place, pressed), 0) << "pressed wins over hover";
  ::SendMessageA(exit, BM_SETSTATE, FALSE, 0);

  ::EnableWindow(exit, FALSE);
  // The hover state is still on at this point, as WM_MOUSELEAVE follows only after the check. That
  // is what makes this a test of disabled against hover.
  Pump(100);
  EXPECT_EQ(Mismatches(Capture(Hwnd()), place, normal), 0) << "disabled wins over hover";
  ::SendMessageA(exit, WM_MOUSELEAVE, 0, 0);
  Pump(50);
}

// The tip's window is made at the first mouse message, with the text of
// the latest update and the tool over the whole button.
TEST_F(MainWindowTest, ToolTipWindowComesWithTheFirstMouseMessage) {
  OpenWindowWithWebButtons();
  CMyButton& web = m_window->Button(IDC_WEB1);
  EXPECT_EQ(web.GetToolTipWindow(), nullptr) << "no popup before the pointer comes";
  web.UpdateToolTip("changed before the mouse");
  // The messages are handed straight to PreTranslateMessage and never posted, so the test decides
  // which one the button sees first.
  MSG keyboard{web.GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0, 0, {}};
  web.PreTranslateMessage(&keyboard);
  EXPECT_EQ(web.GetToolTipWindow(), nullptr) << "only a mouse message makes it";
  MSG move{web.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  web.PreTranslateMessage(&move);
  HWND tip = web.GetToolTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The text was changed before the tip's window existed, and must not fall back to the one the
  // button started with.
  EXPECT_EQ(web.GetToolTipText(), "changed before the mouse");
  TTTOOLINFOA info{};
  // The tip finds a tool by its window and id together, and cbSize tells it which layout of the
  // structure is used. All three must be set before asking.
  info.cbSize = sizeof info;
  info.hwnd = web.GetSafeHwnd();
  info.uId = CMyButton::kToolId;
  ASSERT_TRUE(::SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)));
  RECT client{};
  ::GetClientRect(web.GetSafeHwnd(), &client);
  EXPECT_TRUE(::EqualRect(&info.rect, &client));
  // A second mouse message must find the window already made, or every move would leave another
  // tip behind.
  web.PreTranslateMessage(&move);
  EXPECT_EQ(web.GetToolTipWindow(), tip) << "one window per tip";
  web.UpdateToolTip("after");
  EXPECT_EQ(web.GetToolTipText(), "after");
}

TEST_F(MainWindowTest, WebButtonCaptionsChangeColourWithTheState) {
  OpenWindowWithWebButtons();
  const RECT place{6, 303, 114, 335};
  HWND web = m_window->Button(IDC_WEB1).GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(web));
  EXPECT_EQ(m_window->Button(IDC_WEB1).GetWindowText(), "RT-00000036");
  EXPECT_EQ(m_window->Button(IDC_WEB1).GetToolTipText(), "RT-00000037");
  // The order matters, since the states build on each other: the button is still hovered when it
  // is pressed, and is released again before it is disabled.
  struct Step {
    const char* name;
    COLORREF caption;
  } steps[] = {{"normal", RGB(0, 0, 200)}, {"hover", RGB(0, 0, 255)}, {"pressed", RGB(0, 0, 150)},
               {"disabled", RGB(75, 75, 75)}};
  for (const Step& step : steps) {
    std::string name = step.name;
    if (name == "hover") ::SendMessageA(web, WM_MOUSEHOVER, 0, 0);
    if (name == "pressed") ::SendMessageA(web, BM_SETSTATE, TRUE, 0);
    if (name == "disabled") {
      ::SendMessageA(web, BM_SETSTATE, FALSE, 0);
      ::EnableWindow(web, FALSE);
    }
    ::InvalidateRect(web, nullptr, TRUE);
    Pump(100);
    Capture shot(Hwnd());
    // The state's own colour must be there and the colours of the other three entirely absent, so
    // a caption painted over an older one would be noticed.
    EXPECT_GT(CountColor(shot, place, step.caption), 5) << name;
    for (const Step& other : steps) {
      if (other.caption != step.caption) {
        EXPECT_EQ(CountColor(shot, place, other.caption), 0) << name << " vs " << other.name;
      }
    }
  }
  // A web button with bit 0 clear stays hidden even when bit 1 enables it.
  OpenWindow([](CZeruVoroz_TolmarkDlg& window) {
    ServiceLook look;
    // 2 is binary 10: bit 0, which shows the button, is clear and bit 1, which enables it, is set.
    // The two checks below therefore expect hidden and enabled at once.
    look.buttonWords[0] = 2;  // button 1027
    window.ApplyServiceLook(look);
  });
  EXPECT_FALSE(::IsWindowVisible(m_window->Button(IDC_WEB3).GetSafeHwnd()));
  EXPECT_TRUE(::IsWindowEnabled(m_window->Button(IDC_WEB3).GetSafeHwnd()));
  EXPECT_EQ(m_window->ButtonFont() != nullptr, true);
}

TEST_F(MainWindowTest, ExitButtonTakesTheWidePlaceForServerGroups) {
  OpenWindow([](CZeruVoroz_TolmarkDlg& window) {
    ServiceLook look;
    look.serverGroup = 1;
    window.ApplyServiceLook(look);
  });
  // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points gives its
  // place inside the window, wherever that stands on the screen. The usual place starts at 465,
  // 397 and is 70 wide.
  RECT rect{};
  ::GetWindowRect(m_window->Button(IDC_EXIT).GetSafeHwnd(), &rect);
  ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 450);
  EXPECT_EQ(rect.top, 400);
  EXPECT_EQ(rect.right - rect.left, 108);
}

TEST_F(MainWindowTest, NoticeListWrapsByItsWidthAndKeepsTwoByteCharactersWhole) {
  CColorListBox& list = m_window->NoticeList();
  int space = 0;
  {
    // The space is measured in the list's own font. The inner block gives the DC and the font
    // selection back before the list is used further.
    CClientDC dc(list.GetSafeHwnd());
    CSelection font(dc.GetSafeHdc(), list.GetFont());
    SIZE size{};
    ::GetTextExtentPoint32A(dc.GetSafeHdc(), " ", 1, &size);
    space = size.cx;
  }
  EXPECT_EQ(list.GetLineLimit(), ui::NoticeLineLimit(516, space));
  // The width of a space depends on the font the system supplies, so the fixed number is checked
  // only where it is 4 pixels.
  if (space == 4) {
    EXPECT_EQ(list.GetLineLimit(), 88);
  }
  const int limit = list.GetLineLimit();

  // A line takes limit + 1 bytes before it breaks. With a limit of 88, these 90 bytes become lines
  // of 89 and 1, and the call returns the index of the last line, 1.
  std::string text(static_cast<size_t>(limit) + 2, 'a');
  int last = m_window->AddNoticeLine(text.c_str(), 0xFF0000);
  EXPECT_EQ(last, 1);
  ASSERT_EQ(list.SendMessage(LB_GETCOUNT), 2);
  EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, 0), limit + 1);
  EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, 1), 1);
  // Both pieces of a wrapped notice keep the value given with it.
  EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 0), 0xFF0000);
  EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 1), 0xFF0000);

  std::string han = std::string(static_cast<size_t>(limit), 'b') + "\xB0\xA1" + "c";
  EXPECT_EQ(m_window->AddNoticeLine(han.c_str(), 0), 3);
  EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, 2), limit);
  EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, 3), 3) << "the two-byte character starts the next line";

  // A click selects nothing.
  ::SendMessageA(list.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  ::SendMessageA(list.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
  EXPECT_EQ(list.SendMessage(LB_GETCURSEL), LB_ERR);

  Pump(100);
  Capture shot(Hwnd());
  // The items carry 0xFF0000 and 0, yet the text on the screen is expected in white.
  EXPECT_GT(CountColor(shot, {10, 160, 526, 200}, RGB(255, 255, 255)), 20) << "lines are drawn in white";
  EXPECT_EQ(shot.At(400, 270), BackgroundAt(400, 270)) << "the list shows the window picture behind it";
}

TEST_F(MainWindowTest, StatusPanelPaintsFieldsOnTheirPatches) {
  m_window->ShowStatusText(0, "Downloading");
  m_window->AddTotalDownloadBytes(9000);
  // The window takes "now" from the caller, on the clock of the start tick;
  // these two lie across the wrap of the 32-bit tick count.
  m_window->SetPanelClock([] { return 0xFFFFF000u + 65000u; }, nullptr);
  m_window->StartDownload(3, 0xFFFFF000u);
  ui::FileProgressView shown = m_window->ShowFileProgress("a.dat", 500, 1000, 0xFFFFF000u + 65000u);
  EXPECT_EQ(shown.elapsedText, " 0: 1: 5");
  // The 3 comes from StartDownload and the 9000 from the bytes added before it, which the start
  // must not clear. A file that is half done leaves both done figures at 0.
  EXPECT_EQ(m_window->PanelText(3), "[0 / 3]");
  EXPECT_EQ(m_window->PanelText(4), "[0 / 9000]");
  Capture shot(Hwnd());
  EXPECT_GT(CountColor(shot, {15, 293, 520, 307}, RGB(235, 208, 58)), 10) << "status line in yellow";
  EXPECT_GT(CountColor(shot, {15, 320, 320, 334}, RGB(235, 208, 58)), 10) << "file line in yellow";
  EXPECT_GT(CountColor(shot, {200, 350, 276, 364}, RGB(254, 195, 135)), 3) << "percent, right-aligned at 275";
  // Nothing may be painted to the right of the percent's edge, which shows that the text is
  // aligned to it and not merely near it.
  EXPECT_EQ(CountColor(shot, {276, 350, 330, 364}, RGB(254, 195, 135)), 0);
  char label[64] = {};
  ::GetDlgItemTextA(Hwnd(), IDC_LABEL_STATUS, label, sizeof label);
  EXPECT_STREQ(label, "Status:");
  ::GetDlgItemTextA(Hwnd(), IDC_LABEL_FILES, label, sizeof label);
  EXPECT_STREQ(label, "Files(Remaining Files/ Total Files) : ");
}

// A transfer that sends no block for seconds still has its time go on:
// the window's clock repaints it every second, until the last file is done
// or the worker has ended the step; then it stays. Another program reads
// the painted texts back through the panel's registered message.
TEST_F(MainWindowTest, PanelClockRunsUntilTheLastFileIsDone) {
  // The test owns both the time and the "still going" answer, so it can stage a stall of many
  // seconds while waiting little more than one.
  std::atomic<std::uint32_t> now{0};
  std::atomic<bool> going{true};
  m_window->SetPanelClock([&] { return now.load(); }, [&] { return going.load(); });
  delivery::Snapshot progress;
  progress.files_total = 2;
  progress.files_done = 1;
  // Both totals are above 4294967295, so a count cut to 32 bits on its way to the panel would show
  // as a wrong number.
  progress.bytes_total = 5000000000ull;
  progress.bytes_done = 3000000000ull;
  progress.file = "big.dat";
  progress.file_done = 2999999000ull;
  progress.file_total = 4999999000ull;
  m_window->StartDownload(2, 0);
  now = 1000;
  m_window->ShowDelivery(progress, now);
  EXPECT_EQ(m_window->PanelText(1), "big.dat [2999999000/4999999000]");
  EXPECT_EQ(m_window->PanelText(3), "[1 / 2]");
  EXPECT_EQ(m_window->PanelText(4), "[3000000000 / 5000000000]");
  EXPECT_EQ(m_window->PanelText(5), " 0: 0: 1");
  now = 7000;  // a stall: no block for six seconds
  // Longer than the one second between repaints, so at least one falls inside. The figure jumps to
  // 7 because the panel reads the staged time, not the time that really passed.
  Pump(1300);
  EXPECT_EQ(m_window->PanelText(5), " 0: 0: 7");
  // With files_done equal to files_total the panel is finished; the time of this last report, 9
  // seconds, is the one that must stay.
  progress.files_done = 2;
  progress.bytes_done = progress.bytes_total;
  progress.file_done = progress.file_total;
  now = 9000;
  m_window->ShowDelivery(progress, now);
  EXPECT_EQ(m_window->PanelText(3), "[2 / 2]");
  EXPECT_EQ(m_window->PanelText(5), " 0: 0: 9");
  now = 20000;
  Pump(1300);
  EXPECT_EQ(m_window->PanelText(5), " 0: 0: 9") << "the time stops with the last file";

  // A step the worker ended before its last file was done.
  m_window->StartDownload(2, 0);
  progress.files_done = 1;
  m_window->ShowDelivery(progress, now = 3000);
  // One of two files is still open, so here the answer of the callback alone has to stop the
  // clock. It stays at the 3 seconds last shown, not the 8 that have since passed.
  going = false;
  now = 8000;
  Pump(1300);
  EXPECT_EQ(m_window->PanelText(5), " 0: 0: 3");

  // Windows gives the same number to every program that registers the same name, so a reader needs
  // to know just the name.
  UINT message = ::RegisterWindowMessageA(CZeruVoroz_TolmarkDlg::kPanelTextMessage);
  // wParam selects the text, here number 3. The reply is a global atom because a pointer would
  // mean nothing in another process. The reader deletes it after copying the text, and 256 bytes
  // suffice as an atom's name has at most 255 characters.
  auto atom = static_cast<ATOM>(::SendMessageA(Hwnd(), message, 3, 0));
  char text[256] = {};
  ASSERT_NE(atom, 0);
  ::GlobalGetAtomNameA(atom, text, sizeof text);
  ::GlobalDeleteAtom(atom);
  EXPECT_STREQ(text, "[1 / 2]");
}

TEST_F(MainWindowTest, AShorterFigureLeavesNoOldDigitsBesideIt) {
  // Where the "10" of "100" stands, left of where a lone "7" ends up.
  const RECT oldDigits{261, 351, 267, 363};
  // 6 by 12 pixels, 72 in all. With "100" some of them are not background; with "7" all 72 must be
  // background again, which fails if the new text is drawn without clearing the patch first.
  const int area = (oldDigits.right - oldDigits.left) * (oldDigits.bottom - oldDigits.top);
  m_window->ShowStatusText(2, "100");
  EXPECT_LT(CountColor(Capture(Hwnd()), oldDigits, RGB(53, 53, 53)), area) << "100 is drawn there";
  m_window->ShowStatusText(2, "7");
  EXPECT_EQ(CountColor(Capture(Hwnd()), oldDigits, RGB(53, 53, 53)), area) << "no 107 left standing";
}

TEST_F(MainWindowTest, WorkerThreadOperationsReachTheWindow) {
  // Written by the worker and read by the loop below, hence atomic.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The tabs must not make the notice wrap: one line is expected in the list at the end.
    m_window->AddNoticeLine("\t\t\t\t\tV1.02 notes", 0xFF0000);
    m_window->ShowControl(IDC_START, true);
    m_window->EnableControl(IDC_START, false);
    // This text and the status line are not read back; the point is that the calls return when
    // made from another thread.
    m_window->SetControlText(IDC_VERSION_LABEL, "12.3456");
    m_window->ShowStatusText(0, "from the worker");
    done = true;
  });
  // The worker's calls are served by this thread's message loop.
  for (int i = 0; i < 200 && !done; ++i) Pump(20);
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(m_window->NoticeList().SendMessage(LB_GETCOUNT), 1);
  // Showing and enabling are separate: the button must be visible and still disabled.
  EXPECT_TRUE(::IsWindowVisible(m_window->Button(IDC_START).GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowEnabled(m_window->Button(IDC_START).GetSafeHwnd()));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The region list on its own template (142), skinned like the region
// dialog skins it.
class RegionListHost : public CDialog {
 public:
  RegionListHost() : CDialog(IDD_REGION_DIALOG) {}
  // The window is destroyed here, while m_list, m_background and this class's OnMessage still
  // exist. In a base destructor they would already be gone.
  ~RegionListHost() override { DestroyWindow(); }
  CVSListBox m_list;

 protected:
  void DoDataExchange() override { DDX_Control(*this, IDC_REGION_LIST, m_list); }
  BOOL OnInitDialog() override {
    // The base call comes first, since the lines below already work with m_list, which
    // DoDataExchange ties to the dialog's control.
    CDialog::OnInitDialog();
    m_background.CreateFromResource(IDB_REGION_BACKGROUND);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_background.GetWidth(), m_background.GetHeight(),
                   SWP_NOMOVE | SWP_NOZORDER);
    m_list.MoveWindow(78, 67, 300, 340);
    // The cut starts at 78, 67, the same point the list was moved to. If the two differ, the
    // picture inside the list no longer continues the one around it.
    m_list.SetBackgroundCut(m_background, 283, 340, 78, 67);
    m_list.LoadMarkers();
    for (const char* region : {"Gamma", "Alpha", "Beta"}) m_list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(region));
    m_list.SendMessage(LB_SETCURSEL, 1);
    return TRUE;
  }
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    // An erase can arrive before OnInitDialog has loaded the picture. The surface DC is null until
    // then, and the base class handles the message.
    if (msg == WM_ERASEBKGND && m_background.GetSurfaceDC()) {
      ::BitBlt(reinterpret_cast<HDC>(wp), 0, 0, m_background.GetWidth(), m_background.GetHeight(),
               m_background.GetSurfaceDC(), 0, 0, SRCCOPY);
      // TRUE tells Windows that the background is already drawn, so it is not filled over again.
      result = TRUE;
      return true;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
  }

 private:
  CMemoryDC m_background;
};

TEST(RegionList, SelectedLineShowsTheLitMarkerAndYellowText) {
  RegionListHost host;
  ASSERT_TRUE(host.Create(nullptr));
  host.ShowWindow(SW_SHOW);
  Pump(300);
  Capture shot(host.GetSafeHwnd());
  Picture lit(IDB_MARKER_LIT), dark(IDB_MARKER_DARK), background(IDB_REGION_BACKGROUND);
  ASSERT_EQ(host.m_list.SendMessage(LB_GETCOUNT), 3);
  for (int line = 0; line < 3; ++line) {
    RECT item{};
    host.m_list.SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&item));
    // Item rectangles are relative to the list, so its origin 78, 67 is added to reach the
    // dialog's coordinates. The marker stands 2 pixels in from the item's left edge.
    int x = 78 + item.left + 2, y = 67 + item.top;
    bool selected = line == 1;  // sorted: Alpha, Beta, Gamma
    EXPECT_EQ(shot.At(x + 7, y + 7), (selected ? lit : dark).At(7, 7)) << "line " << line;
    EXPECT_EQ(shot.At(x, y), background.At(x, y)) << "marker corners are transparent, line " << line;
    // Starts 24 pixels in, beyond the marker that covers pixels 2 to 16, so its colours cannot be
    // counted as text.
    RECT text{78 + item.left + 24, 67 + item.top, 78 + item.right, 67 + item.bottom};
    EXPECT_EQ(CountColor(shot, text, RGB(255, 255, 0)) > 0, selected) << "line " << line;
    EXPECT_EQ(CountColor(shot, text, RGB(245, 245, 245)) > 0, !selected) << "line " << line;
  }
  // Inside the list, which reaches to 378, 407, but below its three lines, so nothing but the
  // background should be there.
  EXPECT_EQ(shot.At(300, 380), background.At(300, 380)) << "the list shows the dialog picture behind it";
}

}  // namespace
}  // namespace uitest
