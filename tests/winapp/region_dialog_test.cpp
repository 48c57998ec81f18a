// The region dialog run modally on a second thread, as the patch worker
// runs it, and driven from the test thread like a user.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "ui/region/region_dialog.h"
#include "ui/window/resource_ids.h"

namespace {

// What the dialog thread hands back. The -2 differs from both a list index and the -1 expected
// after a cancel, so an unset field shows up.
struct Answer {
  INT_PTR result = 0;
  int chosen = -2;
};

// EnumWindows visits the top-level windows of other programs too, so the process, visibility and
// list control are all checked. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindRegionDialog(HWND hwnd, LPARAM param) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  if (process != ::GetCurrentProcessId() || !::IsWindowVisible(hwnd) || !::GetDlgItem(hwnd, IDC_REGION_LIST))
    return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

class RegionDialogTest : public ::testing::Test {
 protected:
  // Titles sort as Alpha, Mid, Zeta; the third entry is "Mid".
  std::vector<flow::RegionChoice> m_regions{
      {"Zeta", 5, "10.0.0.5"}, {"Alpha", 7, "10.0.0.7"}, {"Mid", 9, "10.0.0.9"}};

  // DoModal blocks until the dialog ends, so it runs on its own thread while this one polls for
  // the window every 20 ms, for about 10 seconds at most. The other thread reads m_regions, so a
  // test must change the list before calling this.
  void Open(std::int32_t currentType) {
    m_answer = std::async(std::launch::async, [this, currentType] {
      CDlgChinaMVSL dialog(m_regions, currentType, 852);
      Answer answer;
      answer.result = dialog.DoModal(nullptr);
      answer.chosen = dialog.ChosenIndex();
      return answer;
    });
    for (int waited = 0; waited < 10000 && !m_dialog; waited += 20) {
      ::EnumWindows(FindRegionDialog, reinterpret_cast<LPARAM>(&m_dialog));
      if (!m_dialog) ::Sleep(20);
    }
    ASSERT_NE(m_dialog, nullptr) << "the dialog did not appear";
    m_list = ::GetDlgItem(m_dialog, IDC_REGION_LIST);
  }

  std::string SelectedTitle() const {
    int line = static_cast<int>(::SendMessageA(m_list, LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL gives LB_ERR, which is -1, when no line is selected, as in an empty list.
    if (line < 0) return "";
    char text[256] = {};
    ::SendMessageA(m_list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text));
    return text;
  }

  // Posted, so the test thread goes on without waiting for the dialog to handle the press.
  void Press(int id) const { ::PostMessageA(m_dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Returns early when the dialog thread finishes; with 0 it only looks.
  bool Ended(int ms) { return m_answer.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready; }

  void TearDown() override {
    // A test that already called get() leaves the future invalid, and waiting on that is not
    // allowed. A dialog still open must be closed here, because the future's destructor would
    // otherwise block on its thread.
    if (m_answer.valid() && !Ended(0)) {
      Press(IDC_REGION_EXIT);
      m_answer.wait();
    }
  }

  std::future<Answer> m_answer;
  HWND m_dialog = nullptr;
  HWND m_list = nullptr;
};

TEST_F(RegionDialogTest, PreselectsTheCurrentTypeWhateverItsSortedPlaceAndSelectReturnsIt) {
  Open(9);
  ASSERT_EQ(::SendMessageA(m_list, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SelectedTitle(), "Mid");
  // A different line, picked by the user, is what Select returns.
  ::SendMessageA(m_list, LB_SETCURSEL, 2, 0);
  Press(IDC_REGION_SELECT);
  ASSERT_TRUE(Ended(5000));
  Answer answer = m_answer.get();
  EXPECT_EQ(answer.result, IDOK);
  EXPECT_EQ(answer.chosen, 0) << "Zeta is the first entry";
}

TEST_F(RegionDialogTest, WithoutAMatchTheFirstLineIsSelectedAndExitCancels) {
  Open(42);
  EXPECT_EQ(SelectedTitle(), "Alpha");
  Press(IDC_REGION_EXIT);
  ASSERT_TRUE(Ended(5000));
  Answer answer = m_answer.get();
  EXPECT_EQ(answer.result, IDCANCEL);
  EXPECT_EQ(answer.chosen, -1);
}

TEST_F(RegionDialogTest, EscapeEnterAndCloseLeaveItOpen) {
  Open(7);
  ::SetFocus(m_list);
  // Each key goes to the list and to the dialog itself, so neither route may end it.
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    ::PostMessageA(m_list, WM_KEYDOWN, key, 0);
    ::PostMessageA(m_dialog, WM_KEYDOWN, key, 0);
  }
  ::PostMessageA(m_dialog, WM_CLOSE, 0, 0);
  Press(IDOK);
  Press(IDCANCEL);
  // Waits the whole half second, giving the posted messages time to be handled. TearDown then
  // closes the dialog with the Exit button.
  EXPECT_FALSE(Ended(500));
  EXPECT_TRUE(::IsWindowVisible(m_dialog));
}

TEST_F(RegionDialogTest, SelectWithNoRegionsDoesNothing) {
  // Must come before Open, where the dialog is built from this list on another thread.
  m_regions.clear();
  Open(7);
  EXPECT_EQ(SelectedTitle(), "");
  Press(IDC_REGION_SELECT);
  EXPECT_FALSE(Ended(300));
  Press(IDC_REGION_EXIT);
  ASSERT_TRUE(Ended(5000));
  EXPECT_EQ(m_answer.get().result, IDCANCEL);
}

}  // namespace
