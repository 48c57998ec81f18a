// tolmark-driver: drives a running run.exe from a second program in the same
// Wine prefix, one command per call, so a shell script can play the user.
//   window MS | gone MS          wait until the main window exists / is gone
//   box MS                       wait for a message box; prints caption and text
//   answer ID                    presses button ID (1 OK, 6 Yes, 7 No) of the box
//   click ID                     clicks control ID of the main window
//   post MSG WPARAM              posts a message to the main window
//   region MS                    waits for the region dialog; prints its lines
//   region-select LINE           selects LINE there and presses Select
//   limit MS                     waits for the download speed limit dialog; prints
//                                its caption and the text of its box
//   limit-enter TEXT             writes TEXT into that box and presses OK
//   limit-gone MS                waits until that dialog is gone
//   shown ID                     exit 0 when control ID is visible
//   enabled ID                   exit 0 when control ID is enabled
//   panel                        prints the six status-panel fields as last painted, one a line
//                                (exit 3 when the window did not answer in time)
// Exit status 0 on success, 1 when the window or box did not come, 2 on usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kTitle[] = "Tolmark Patch";
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kRegionListId = 1022;
constexpr int kRegionSelectId = 1020;
constexpr int kLimitEditId = 1041;

HWND MainWindow() { return ::FindWindowA(nullptr, kTitle); }

bool IsDialogClass(HWND hwnd) {
  char name[32] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  return std::strcmp(name, "#32770") == 0;
}

struct Search {
  DWORD process = 0;
  int childId = 0;
  HWND found = nullptr;
};

// A visible dialog of the launcher's process that has the child `childId`.
BOOL CALLBACK FindDialog(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  if (search->process && process != search->process) return TRUE;
  if (!::IsWindowVisible(hwnd) || !IsDialogClass(hwnd) || !::GetDlgItem(hwnd, search->childId)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND FindLauncherDialog(int childId) {
  Search search;
  search.childId = childId;
  if (HWND main = MainWindow()) ::GetWindowThreadProcessId(main, &search.process);
  ::EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

template <typename Ready>
bool WaitFor(long milliseconds, Ready ready) {
  DWORD start = ::GetTickCount();
  for (;;) {
    if (ready()) return true;
    if (static_cast<long>(::GetTickCount() - start) >= milliseconds) return false;
    ::Sleep(50);
  }
}

std::string TextOf(HWND hwnd) {
  char text[2048] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

int WaitBox(long ms) {
  HWND box = nullptr;
  if (!WaitFor(ms, [&] { return (box = FindLauncherDialog(kMessageBoxTextId)) != nullptr; })) return 1;
  char text[2048] = {};
  ::GetDlgItemTextA(box, kMessageBoxTextId, text, sizeof text);
  std::printf("%s\n%s\n", TextOf(box).c_str(), text);
  return 0;
}

int Answer(int id) {
  HWND box = FindLauncherDialog(kMessageBoxTextId);
  if (!box) return 1;
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return 0;
}

// Posted, never sent: a click that opens a message box would block us.
int Click(int id) {
  HWND main = MainWindow();
  if (!main) return 1;
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(main, id)));
  return 0;
}

int Post(unsigned msg, WPARAM wp) {
  HWND main = MainWindow();
  if (!main) return 1;
  return ::PostMessageA(main, msg, wp, 0) ? 0 : 1;
}

// Lines are read as UTF-16: the list's text crosses the process boundary.
int Region(long ms) {
  HWND dialog = nullptr;
  if (!WaitFor(ms, [&] { return (dialog = FindLauncherDialog(kRegionListId)) != nullptr; })) return 1;
  HWND list = ::GetDlgItem(dialog, kRegionListId);
  int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  int selected = static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t line[512] = {};
    if (::SendMessageW(list, LB_GETTEXTLEN, i, 0) >= 511) continue;
    ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
    char text[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, line, -1, text, sizeof text, nullptr, nullptr);
    std::printf("%c %s\n", i == selected ? '*' : ' ', text);
  }
  return 0;
}

int RegionSelect(int line) {
  HWND dialog = FindLauncherDialog(kRegionListId);
  if (!dialog) return 1;
  ::SendMessageW(::GetDlgItem(dialog, kRegionListId), LB_SETCURSEL, line, 0);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kRegionSelectId, BN_CLICKED), 0);
  return 0;
}

int Limit(long ms) {
  HWND dialog = nullptr;
  if (!WaitFor(ms, [&] { return (dialog = FindLauncherDialog(kLimitEditId)) != nullptr; })) return 1;
  // Asked with WM_GETTEXT: GetWindowText does not ask another process's edit box.
  char text[256] = {};
  ::SendMessageA(::GetDlgItem(dialog, kLimitEditId), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  std::printf("%s\n%s\n", TextOf(dialog).c_str(), text);
  return 0;
}

int LimitEnter(const char* text) {
  HWND dialog = FindLauncherDialog(kLimitEditId);
  if (!dialog) return 1;
  ::SendMessageA(::GetDlgItem(dialog, kLimitEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}

HWND Control(int id) {
  HWND main = MainWindow();
  return main ? ::GetDlgItem(main, id) : nullptr;
}

// The figures are painted, not controls: the window hands each field's
// text over in a global atom, which is ours to delete.
int Panel() {
  HWND main = MainWindow();
  UINT message = ::RegisterWindowMessageA("Tolmark.PanelText");
  if (!main || !message) return 1;
  for (int field = 0; field < 6; ++field) {
    DWORD_PTR answer = 0;
    // A window busy for long is not gone: the caller may ask again.
    if (!::SendMessageTimeoutA(main, message, field, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return 3;
    char text[256] = {};
    if (auto atom = static_cast<ATOM>(answer)) {
      ::GlobalGetAtomNameA(atom, text, sizeof text);
      ::GlobalDeleteAtom(atom);
    }
    std::printf("%s\n", text);
  }
  return 0;
}

long Number(const char* text) { return std::strtol(text, nullptr, 0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string command = argv[1];
  const char* a = argc > 2 ? argv[2] : "0";
  const char* b = argc > 3 ? argv[3] : "0";
  int status = 2;
  if (command == "window") status = WaitFor(Number(a), [] { return MainWindow() != nullptr; }) ? 0 : 1;
  else if (command == "gone") status = WaitFor(Number(a), [] { return MainWindow() == nullptr; }) ? 0 : 1;
  else if (command == "box") status = WaitBox(Number(a));
  else if (command == "answer") status = Answer(static_cast<int>(Number(a)));
  else if (command == "click") status = Click(static_cast<int>(Number(a)));
  else if (command == "post") status = Post(static_cast<unsigned>(Number(a)), static_cast<WPARAM>(Number(b)));
  else if (command == "region") status = Region(Number(a));
  else if (command == "region-select") status = RegionSelect(static_cast<int>(Number(a)));
  else if (command == "limit") status = Limit(Number(a));
  else if (command == "limit-enter") status = LimitEnter(argc > 2 ? argv[2] : "");
  else if (command == "limit-gone")
    status = WaitFor(Number(a), [] { return FindLauncherDialog(kLimitEditId) == nullptr; }) ? 0 : 1;
  else if (command == "shown") status = ::IsWindowVisible(Control(static_cast<int>(Number(a)))) ? 0 : 1;
  else if (command == "panel") status = Panel();
  else if (command == "enabled") status = ::IsWindowEnabled(Control(static_cast<int>(Number(a)))) ? 0 : 1;
  std::fflush(stdout);
  return status;
}
