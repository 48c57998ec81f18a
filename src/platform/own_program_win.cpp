#include <windows.h>

#include <string>

#include "platform/codepage.h"

#include "platform/own_program.h"

namespace platform {
namespace {

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

bool Identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, info) != 0;
}

// Opened for no access at all: a running program's file and one another
// program holds can both be asked who they are.
HANDLE OpenForIdentity(const char* path) {
  return ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The command line after the program's own name, as Windows parses argv[0]:
// a quoted name ends at the next quote, an unquoted one at white space.
const wchar_t* ArgumentsOf(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::wstring Wide(const std::string& text) {
  std::u16string wide;
  MultiByteToWide(CP_ACP, text.data(), text.size(), wide);
  return std::wstring(wide.begin(), wide.end());
}

std::string& MovedPath() {
  static std::string path;
  return path;
}

}  // namespace

void NoteRunningProgramMoved(const std::string& path) { MovedPath() = path; }

std::string RunningProgramPath() {
  if (!MovedPath().empty()) return MovedPath();
  char own[MAX_PATH * 2];
  DWORD n = ::GetModuleFileNameA(nullptr, own, sizeof own);
  return n == 0 || n >= sizeof own ? std::string() : std::string(own, n);
}

// The name first: nearly every installed file differs from the program's
// own there, without opening anything.
bool IsRunningProgram(const std::string& path) {
  const std::string own = RunningProgramPath();
  if (own.empty() || ::lstrcmpiA(BaseName(own).c_str(), BaseName(path).c_str()) != 0) return false;
  Handle mine{OpenForIdentity(own.c_str())}, other{OpenForIdentity(path.c_str())};
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!Identity(mine.h, &a) || !Identity(other.h, &b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool StartWithOwnArguments(const std::string& program) {
  std::wstring file = Wide(program);
  std::wstring line = L"\"" + file + L"\"" + ArgumentsOf(::GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(file.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace platform
