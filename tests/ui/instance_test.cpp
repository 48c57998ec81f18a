/*
 * Runs the launcher as real processes to check that a second copy gives way to the first, and
 * calls the application object's command-line checks inside the test process. The process test
 * finds the launcher by window title, so it must begin with no such window open and needs run.exe
 * in the program folder. The command-line tests set m_lpCmdLine, run the check and read the
 * message boxes a recorder collected.
 */
#include "platform/message_box_recorder.h"
#include "ui/window/app.h"
#include "window_fixture.h"

namespace uitest {
namespace {

// A started process that is ended (by its id) if the test does not end it.
class Process {
 public:
  explicit Process(const std::string& commandLine) {
    STARTUPINFOA startup{sizeof startup};
    // CreateProcessA takes a non-const command line, so it gets a local copy. With a null
    // application name the program is the first token of that line, so a path with spaces must be
    // quoted.
    std::string line = commandLine;
    m_started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info);
  }
  ~Process() {
    if (!m_started) return;
    // The zero timeout just polls. Ending a running process here keeps a failed ASSERT, which
    // returns early, from leaving a launcher open for the next test.
    if (::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_info.hProcess, 99);
    ::CloseHandle(m_info.hThread);
    ::CloseHandle(m_info.hProcess);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool Started() const { return m_started; }
  // The exit code, or STILL_ACTIVE when it did not end within `ms`.
  DWORD Wait(int ms) const {
    DWORD code = STILL_ACTIVE;
    if (::WaitForSingleObject(m_info.hProcess, static_cast<DWORD>(ms)) == WAIT_OBJECT_0) ::GetExitCodeProcess(m_info.hProcess, &code);
    return code;
  }
  DWORD Id() const { return m_info.dwProcessId; }

 private:
  bool m_started = false;
  PROCESS_INFORMATION m_info{};
};

// Looks every 50 ms, so 10000 allows 200 tries; null means the time ran out.
HWND WaitForWindow(const char* title, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (HWND hwnd = ::FindWindowA(nullptr, title)) return hwnd;
    ::Sleep(50);
  }
  return nullptr;
}

int CountWindowsOwnedBy(DWORD processId) {
  struct Search {
    DWORD id;
    int count;
  } search{processId, 0};
  ::EnumWindows(
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->id && ::IsWindowVisible(hwnd)) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

TEST(SingleInstance, SecondCopyEndsSilentlyWhileTheFirstWindowExists) {
  // A window already open would be found at once and mistaken for the one that belongs to `first`.
  ASSERT_EQ(::FindWindowA(nullptr, "Tolmark Patch"), nullptr) << "no launcher window before the test";
  std::string run = "\"";
  run.append(ProgramFolder()).append("run.exe\"");
  Process first(run);
  ASSERT_TRUE(first.Started());
  HWND window = WaitForWindow("Tolmark Patch", 10000);
  ASSERT_NE(window, nullptr);

  Process second(run);
  ASSERT_TRUE(second.Started());
  DWORD code = second.Wait(10000);
  EXPECT_NE(code, STILL_ACTIVE) << "the second copy ends by itself";
  EXPECT_NE(code, 0u) << "a refused start is not a clean exit";
  // `second` still holds its process handle, so Windows cannot give this id to another process
  // before the count.
  EXPECT_EQ(CountWindowsOwnedBy(second.Id()), 0);
  EXPECT_EQ(::FindWindowA(nullptr, "Tolmark Patch"), window);

  // A plain WM_CLOSE is refused; the launcher's close message ends it.
  ::PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Wait(500), STILL_ACTIVE);
  ::PostMessageA(window, WM_USER + 5, 10, 0);
  EXPECT_EQ(first.Wait(10000), 0u);
}

TEST(CommandLineKey, MissingKeyIsReportedInAPlainBox) {
  CZeruVoroz_TolmarkApp app;
  platform::MessageBoxRecorder boxes;
  struct Case {
    const char* line;
    int result;
    size_t boxes;
  } cases[] = {{"", 0, 0}, {"word", 0, 1}, {"two words", 0, 2}, {"user\tkey", 1, 2}};
  for (const Case& c : cases) {
    app.m_lpCmdLine = c.line;
    EXPECT_EQ(app.CheckCommandLineKey(), c.result) << c.line;
    EXPECT_EQ(boxes.Boxes().size(), c.boxes) << c.line;
  }
  EXPECT_STREQ(app.CommandLineCopy(), "user\tkey");
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes()[0].text, "Key is empty.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "ui_window_tests");
  EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(platform::kMbOk));
}

// "/repair" is taken off before the key check: the check, its message and
// the copy the client gets are those of the line without the word.
TEST(CommandLineKey, RepairWordLeavesTheKeyWordsAsTheyWere) {
  CZeruVoroz_TolmarkApp app;
  platform::MessageBoxRecorder boxes;
  app.m_lpCmdLine = "user /REPAIR\tkey";
  // The space before the word goes with it and the tab stays, and upper case matches too.
  EXPECT_TRUE(app.TakeRepairWord());
  EXPECT_STREQ(app.m_lpCmdLine, "user\tkey");
  EXPECT_EQ(app.CheckCommandLineKey(), 1);
  EXPECT_STREQ(app.CommandLineCopy(), "user\tkey");
  app.m_lpCmdLine = "/repair";
  EXPECT_TRUE(app.TakeRepairWord());
  EXPECT_EQ(app.CheckCommandLineKey(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  app.m_lpCmdLine = "user\t/repairs";
  EXPECT_FALSE(app.TakeRepairWord());
  EXPECT_STREQ(app.m_lpCmdLine, "user\t/repairs");
}

}  // namespace
}  // namespace uitest
