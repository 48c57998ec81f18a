/*
 * Checks the launcher's main window from outside: the tests send it messages, drive the mouse and
 * capture its pixels, then compare these with the layout tables and the background picture.
 * Captures, client coordinates and picture pixels share one origin, because the window has no
 * border and is exactly as large as the picture. Posted messages and repaints are given time with
 * Pump before a result is read, whereas a sent message has been handled when SendMessageA returns.
 * Handlers set on the window refer to locals of the test that set them.
 */
#include <cstring>
#include <thread>
#include <vector>

#include "ui/model/status_panel_model.h"
#include "ui/model/window_layout.h"
#include "window_fixture.h"

namespace uitest {
namespace {

// Compared without tolerance, so a picture whose frame lines differ by even one colour step fails
// the tests.
constexpr COLORREF kRule = RGB(147, 151, 164);

TEST_F(MainWindowTest, TakesTheBackgroundSizeWhateverTheTemplateSays) {
  RECT window{}, client{};
  ::GetWindowRect(Hwnd(), &window);
  ::GetClientRect(Hwnd(), &client);
  // Equal window and client sizes mean that no caption or border takes up space, which the pixel
  // tests below rely on.
  EXPECT_EQ(window.right - window.left, 544);
  EXPECT_EQ(window.bottom - window.top, 430);
  EXPECT_EQ(client.right, 544);
  EXPECT_EQ(client.bottom, 430);
  char title[64] = {};
  ::GetWindowTextA(Hwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Tolmark Patch");
  ASSERT_NE(m_window->Background(), nullptr);
  EXPECT_EQ(m_window->Background()->GetWidth(), 544);
  EXPECT_EQ(m_window->Background()->GetHeight(), 430);
}

TEST_F(MainWindowTest, FrameRulesSitWhereTheLayoutExpectsThem) {
  // The start-up fill happens before the window is first shown; repeat it
  // on the visible window to see it.
  m_window->FillStatusPatches();
  Capture shot(Hwnd());
  ASSERT_EQ(shot.Width(), 544);
  shot.SaveBmp(ProgramFolder() + "ui-main-window.bmp");  // test artefact: the skinned window
  // Each of these rows is a line one pixel thick: the row has the rule colour and the row below it
  // does not.
  for (int y : {159, 282, 288, 311, 314, 337, 342, 388}) {
    EXPECT_EQ(shot.At(300, y), kRule) << "row " << y;
    EXPECT_EQ(shot.At(5, y), kRule) << "row " << y;
    EXPECT_NE(shot.At(300, y + 1), kRule) << "row " << y + 1;
  }
  // These rows lie between the horizontal rules, so a rule pixel at column 5 can come from nothing
  // but the vertical line; column 6 shows that it is one pixel wide.
  for (int y : {200, 300, 325, 360}) {
    EXPECT_EQ(shot.At(5, y), kRule) << "column 5, row " << y;
    EXPECT_NE(shot.At(6, y), kRule);
  }
  for (int y : {300, 325, 360}) EXPECT_EQ(shot.At(537, y), kRule) << "column 537, row " << y;
  // Free parts of the window show the picture itself.
  for (POINT p : {POINT{20, 20}, POINT{300, 100}, POINT{100, 400}, POINT{540, 420}})
    EXPECT_EQ(shot.At(p.x, p.y), BackgroundAt(p.x, p.y)) << p.x << "," << p.y;
  // The status patches are filled once at start.
  EXPECT_EQ(shot.At(100, 300), RGB(15, 15, 20));
  EXPECT_EQ(shot.At(100, 360), RGB(53, 53, 53));
  EXPECT_EQ(shot.At(490, 375), RGB(53, 53, 53));
  EXPECT_EQ(shot.At(505, 375), BackgroundAt(505, 375)) << "the figures end at their anchor, x 500";
}

// Pixels that differ between two captures of the same window.
std::vector<POINT> Changed(const Capture& before, const Capture& after) {
  std::vector<POINT> changed;
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x)
      if (before.At(x, y) != after.At(x, y)) changed.push_back({x, y});
  return changed;
}

// All three channels must pass, so the grey edge pixels of smoothed white text count down to 171,
// but a bright colour with one weak channel does not.
bool IsLabelWhite(COLORREF c) { return GetRValue(c) > 170 && GetGValue(c) > 170 && GetBValue(c) > 170; }

// Whatever font the machine maps, every text of the status panel stays in
// its own patch: figures far longer than their patches are cut there, and
// the labels sit on the panel beside their figures, inside the window.
TEST_F(MainWindowTest, StatusPanelTextsStayInsideTheirPatches) {
  OpenWindowWithWebButtons();
  const std::string longText = "textures.dat [4000000/4000000] WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  m_window->ShowStatusText(7, "");  // the labels take their texts
  Pump(150);
  // A new `before` is captured in each round, so texts written to earlier fields are in both
  // captures and drop out of the difference.
  for (int index = 0; index < ui::kPanelFieldCount; ++index) {
    Capture before(Hwnd());
    m_window->ShowStatusText(index, longText.c_str());
    Capture after(Hwnd());
    const ui::PanelRect& patch = ui::kPanelFields[index].patch;
    std::vector<POINT> changed = Changed(before, after);
    int inside = 0;
    for (POINT p : changed) {
      ASSERT_TRUE(patch.Contains(p.x, p.y)) << "field " << index << " drew at " << p.x << "," << p.y;
      // Writing a text also repaints the patch behind it. A changed pixel that now has the patch
      // colour is background, so it is left out of the count.
      inside += after.At(p.x, p.y) != ui::kPanelFields[index].patchColor;
    }
    EXPECT_GT(inside, 30) << "field " << index << " shows its text";
  }
  Capture shot(Hwnd());
  shot.SaveBmp(ProgramFolder() + "ui-status-panel.bmp");  // test artefact
  // Label texts are white; nothing else on the figures panel is near white.
  for (int y = ui::kFiguresPanel.top; y < ui::kFiguresPanel.bottom; ++y)
    for (int x = ui::kFiguresPanel.left; x < ui::kFiguresPanel.right; ++x) {
      if (!IsLabelWhite(shot.At(x, y))) continue;
      bool inLabel = false;
      for (const ui::ControlPlace& label : ui::kPanelLabelPlaces) inLabel = inLabel || label.rect.Contains(x, y);
      ASSERT_TRUE(inLabel) << "label text at " << x << "," << y;
    }
  for (const ui::ControlPlace& label : ui::kPanelLabelPlaces) {
    // Without this count, a label that was not drawn at all would pass the check above, which
    // merely looks for white in the wrong place.
    int white = 0;
    for (int y = label.rect.top; y < label.rect.bottom; ++y)
      for (int x = label.rect.left; x < label.rect.right; ++x) white += IsLabelWhite(shot.At(x, y));
    EXPECT_GT(white, 3) << "label " << label.id << " is drawn on the panel";
    bool besideAFigure = false;
    for (const ui::PanelField& field : ui::kPanelFields) besideAFigure = besideAFigure || field.anchorY == label.rect.top;
    EXPECT_TRUE(besideAFigure) << "label " << label.id << " on a figure's row";
  }
}

// The version label keeps its black text; the picture gives it a light
// plate to stand on.
TEST_F(MainWindowTest, VersionLabelStandsOnALightPlate) {
  const ui::PixelRect& plate = ui::kVersionPlate;
  const ui::PixelRect& label = ui::kVersionLabelPlace.rect;
  // Right and bottom edges are exclusive, so the last pixel of the label is at right - 1, bottom -
  // 1. Two opposite corners inside the plate put the whole label inside it.
  ASSERT_TRUE(plate.Contains(label.left, label.top) && plate.Contains(label.right - 1, label.bottom - 1));
  for (int y = label.top; y < label.bottom; ++y)
    for (int x = label.left; x < label.right; ++x) {
      COLORREF c = BackgroundAt(x, y);
      // The sum must exceed 510, an average above 170 per channel. This reads the picture alone,
      // before any text is drawn over it.
      ASSERT_GT(GetRValue(c) + GetGValue(c) + GetBValue(c), 3 * 170) << "plate at " << x << "," << y;
    }
  m_window->SetControlText(IDC_VERSION_LABEL, "Ver 12.3456");
  m_window->ShowControl(IDC_VERSION_LABEL, true);
  Pump(150);
  Capture shot(Hwnd());
  int dark = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      COLORREF c = shot.At(x, y);
      // Dark means a sum of at most 270, an average of 90 per channel. Lighter pixels and those
      // off the plate are skipped.
      if (!plate.Contains(x, y) || GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 90) continue;
      // Besides the label, the plate's own outline, one pixel wide, may be dark. Text running out
      // of the label would show up between the two.
      ASSERT_TRUE(label.Contains(x, y) || x == plate.left || x == plate.right - 1 || y == plate.top ||
                  y == plate.bottom - 1)
          << "dark pixel on the plate outside the label at " << x << "," << y;
      dark += label.Contains(x, y);
    }
  EXPECT_GT(dark, 20) << "the version text is drawn in black on the plate";
}

TEST_F(MainWindowTest, ProgressFillsOneTenthOfTheCellPerTenPercent) {
  Picture fill(IDB_PROGRESS_FILL);
  // One index walks the whole picture: the remainder by the width is the column and the quotient
  // is the row.
  for (int key = 0; key < fill.Width() * fill.Height(); ++key)
    ASSERT_NE(fill.At(key % fill.Width(), key / fill.Width()), RGB(252, 224, 252)) << "fill has no key pixel";
  struct Case {
    int percent, filled;
  } cases[] = {{99, 162}, {9, 0}, {100, 180}, {-20, 0}, {140, 180}};
  for (const Case& c : cases) {
    m_window->Progress().SetPercent(c.percent);
    ::InvalidateRect(m_window->Progress().GetSafeHwnd(), nullptr, TRUE);
    Pump(150);
    Capture shot(Hwnd());
    for (int x = 0; x < 180; ++x) {
      // Row 8 of the fill is compared with window row 326, as the bar starts at 330, 318. Beyond
      // the filled part the background picture must show through.
      COLORREF expected = x < c.filled ? fill.At(x, 8) : BackgroundAt(330 + x, 326);
      ASSERT_EQ(shot.At(330 + x, 326), expected) << "percent " << c.percent << ", column " << x;
    }
  }
  m_window->Progress().SetPercent(0);
  // The number is padded with spaces to three places.
  EXPECT_EQ(m_window->Progress().GetToolTipText(), "  0%");
  m_window->Progress().SetPercent(100);
  EXPECT_EQ(m_window->Progress().GetToolTipText(), "100%");
}

TEST_F(MainWindowTest, EscapeEnterAndUnpermittedClosesLeaveTheWindowOpen) {
  // GetFocus returns null when no window of this thread has the focus; the keys then go to the
  // main window itself.
  HWND target = ::GetFocus() ? ::GetFocus() : Hwnd();
  // The last arguments imitate real key messages: bits 30 and 31 mark a key being released, and
  // bit 29 in the F4 message marks Alt as held down.
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    ::PostMessageA(target, WM_KEYDOWN, key, 1);
    ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    ::PostMessageA(Hwnd(), WM_KEYDOWN, key, 1);
  }
  ::PostMessageA(Hwnd(), WM_SYSKEYDOWN, VK_F4, 0x20000001);
  ::PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
  ::PostMessageA(Hwnd(), CZeruVoroz_TolmarkDlg::kCloseMessage, 9, 0);
  Pump(300);
  ASSERT_TRUE(::IsWindow(Hwnd()));
  EXPECT_TRUE(::IsWindowVisible(Hwnd()));

  bool closed = false;
  // Set after the refused attempts, so `closed` can become true through the permitted request
  // alone.
  m_window->SetClosedHandler([&] { closed = true; });
  ::PostMessageA(Hwnd(), CZeruVoroz_TolmarkDlg::kCloseMessage, CZeruVoroz_TolmarkDlg::kCloseRequest, 0);
  Pump(300);
  EXPECT_TRUE(closed);
  // The C++ object outlives its window, so it can still be asked for its handle, which is now
  // null.
  EXPECT_EQ(m_window->GetSafeHwnd(), nullptr);
}

TEST_F(MainWindowTest, SystemMenuHasTheAboutItemBelowASeparator) {
  // FALSE asks for the window's own copy of the menu with its added items; TRUE would reset it to
  // the standard one.
  HMENU menu = ::GetSystemMenu(Hwnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  int count = ::GetMenuItemCount(menu);
  int about = -1;
  for (int i = 0; i < count; ++i)
    if (::GetMenuItemID(menu, i) == static_cast<UINT>(IDM_ABOUTBOX)) about = i;
  // At least 1 rather than 0, because the item above is read next and position 0 has none.
  ASSERT_GE(about, 1) << "item 16 is in the system menu";
  MENUITEMINFOA info{sizeof info, MIIM_FTYPE};
  ::GetMenuItemInfoA(menu, about - 1, TRUE, &info);
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  char text[128] = {};
  ::GetMenuStringA(menu, about, text, sizeof text, MF_BYPOSITION);
  EXPECT_GT(std::strlen(text), 0u);
  EXPECT_TRUE(::GetWindowLongPtrA(Hwnd(), GWL_STYLE) & WS_SYSMENU);
}

TEST_F(MainWindowTest, SystemMenuHasTheRepairItemAfterTheAboutItem) {
  HMENU menu = ::GetSystemMenu(Hwnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  int count = ::GetMenuItemCount(menu);
  int about = -1, repair = -1;
  // Looks the items up by position, since the test is about their order and not just their
  // presence.
  for (int i = 0; i < count; ++i) {
    if (::GetMenuItemID(menu, i) == static_cast<UINT>(IDM_ABOUTBOX)) about = i;
    if (::GetMenuItemID(menu, i) == static_cast<UINT>(IDM_REPAIR)) repair = i;
  }
  ASSERT_GE(about, 1);
  EXPECT_EQ(repair, about + 1);
  char text[128] = {};
  ::GetMenuStringA(menu, repair, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Repair game files");
  // The choice reaches the window's repair handler (and no other command).
  int repairs = 0, commands = 0;
  // Both handlers are set so that a choice passed on as an ordinary command as well would show in
  // the second counter.
  m_window->SetRepairHandler([&] { ++repairs; });
  m_window->SetCommandHandler([&](int) { ++commands; });
  ::SendMessageA(Hwnd(), WM_SYSCOMMAND, IDM_REPAIR, 0);
  EXPECT_EQ(repairs, 1);
  EXPECT_EQ(commands, 0);
  m_window->SetRepairHandler(nullptr);
  ::SendMessageA(Hwnd(), WM_SYSCOMMAND, IDM_REPAIR, 0);  // nothing to call: nothing happens
  EXPECT_TRUE(::IsWindow(Hwnd()));
}

// The entry is greyed when the system menu opens while a repair cannot start.
TEST_F(MainWindowTest, RepairItemIsGreyedWhileNoRepairCanStart) {
  HMENU menu = ::GetSystemMenu(Hwnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  bool available = false;
  // The lambda reads `available` by reference, so the change made further down shows that the
  // window asks again at each opening instead of keeping the first answer.
  m_window->SetRepairAvailability([&] { return available; });
  // Sends the message that Windows sends before showing a menu. The menu is not really opened, as
  // that would hold the test in its modal loop. The TRUE in the high word marks it as the window's
  // system menu.
  auto open_menu = [&] {
    ::SendMessageA(Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    return ::GetMenuState(menu, IDM_REPAIR, MF_BYCOMMAND);
  };
  EXPECT_TRUE(open_menu() & MF_GRAYED);
  available = true;
  EXPECT_FALSE(open_menu() & MF_GRAYED);
  // Removes the handler before `available`, which it refers to, goes out of scope.
  m_window->SetRepairAvailability(nullptr);
}

TEST_F(MainWindowTest, AboutBoxOpensFromTheSystemMenu) {
  HWND about = nullptr;
  // The box is modal and holds the SendMessageA below until it closes, so the thread that closes
  // it must be running first. It looks for the box for about five seconds, 100 times 50 ms.
  std::thread closer([&] {
    for (int i = 0; i < 100 && !about; ++i) {
      ::Sleep(50);
      HWND found = ::FindWindowA("#32770", nullptr);
      // "#32770" is the window class of every standard dialog, so dialogs of other programs can
      // match too. The search goes on until it finds one owned by the main window.
      while (found && (found == Hwnd() || ::GetWindow(found, GW_OWNER) != Hwnd()))
        found = ::FindWindowExA(nullptr, found, "#32770", nullptr);
      about = found;
    }
    if (about) ::PostMessageA(about, WM_COMMAND, IDOK, 0);
  });
  ::SendMessageA(Hwnd(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);  // returns when the box is closed
  // The thread writes `about`, so it is read here only after the join.
  closer.join();
  EXPECT_NE(about, nullptr);
  EXPECT_TRUE(::IsWindow(Hwnd()));
}

TEST_F(MainWindowTest, DraggingThePictureMovesTheWindowAndRepaintsIt) {
  ::SetWindowPos(Hwnd(), HWND_TOPMOST, 100, 100, 0, 0, SWP_NOSIZE);
  ::SetForegroundWindow(Hwnd());
  Pump(200);
  RECT before{};
  ::GetWindowRect(Hwnd(), &before);
  auto mouse = [](DWORD flags, int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its size. On a
    // screen 1920 pixels wide, x = 400 becomes 400 * 65535 / 1919 = 13660.
    input.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof input);
  };
  int x = before.left + 300, y = before.top + 100;  // the title artwork: no control there
  mouse(0, x, y);
  Pump(100);
  // The move loop runs inside the press handler, so the rest of the drag
  // comes from another thread.
  std::thread hand([&] {
    // Ten steps of 6 and 4 pixels end at 60, 40, where the button is then released. The pause
    // before the first step lets the press below come first.
    for (int step = 1; step <= 10; ++step) {
      ::Sleep(40);
      mouse(0, x + 6 * step, y + 4 * step);
    }
    ::Sleep(60);
    mouse(MOUSEEVENTF_LEFTUP, x + 60, y + 40);
  });
  mouse(MOUSEEVENTF_LEFTDOWN, x, y);
  // Must outlast the whole drag, which sleeps for 10 * 40 + 60 = 460 ms, since the window moves
  // while this thread handles its messages.
  Pump(1200);
  hand.join();
  Pump(200);
  RECT after{};
  ::GetWindowRect(Hwnd(), &after);
  EXPECT_EQ(after.left - before.left, 60);
  EXPECT_EQ(after.top - before.top, 40);
  Capture shot(Hwnd());
  EXPECT_EQ(shot.At(300, 159), kRule) << "the window is repainted after the move";
}

}  // namespace
}  // namespace uitest
