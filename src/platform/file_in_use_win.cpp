/*
 * Finds out whether a file is held against renaming, and by which programs. The first is a trial
 * open judged by its error code; the second loads the Restart Manager, registers the path in a
 * session and lists the processes. Small owning types release the file handle and the library on
 * each return, while the session is ended by hand. A failed step in the lookup gives an empty
 * string.
 */
#include <windows.h>
#include <restartmanager.h>

#include <string>

#include "platform/codepage.h"
#include <vector>

#include "platform/file_in_use.h"

namespace platform {
namespace {

// CreateFileA reports failure as INVALID_HANDLE_VALUE, not as null, so that is the value to leave
// unclosed.
struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

struct Library {
  HMODULE module;
  ~Library() {
    if (module) ::FreeLibrary(module);
  }
};

// The Restart Manager takes wide paths; copying unit by unit works because wchar_t has 16 bits on
// Windows.
std::wstring Wide(const std::string& text) {
  std::u16string wide;
  MultiByteToWide(CP_ACP, text.data(), text.size(), wide);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const wchar_t* text) {
  std::u16string wide(reinterpret_cast<const char16_t*>(text));
  std::string out;
  WideToMultiByte(CP_ACP, wide.data(), wide.size(), out);
  return out;
}

using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using EndSession = DWORD(WINAPI*)(DWORD);
using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);

template <typename F>
F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

bool SystemIsFileHeld(const std::string& path) {
  // Delete access is what a rename needs; every sharing is offered, so only
  // a holder that refuses delete sharing makes the open fail.
  Handle file{::CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h != INVALID_HANDLE_VALUE) return false;
  DWORD e = ::GetLastError();
  return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION;
}

// Loaded when needed: the names are only for the log, and a system without
// the Restart Manager still installs.
std::string ProgramsHolding(const std::string& path) {
  // The entry points below are valid only while `rm` keeps the library loaded.
  Library rm{::LoadLibraryA("rstrtmgr.dll")};
  if (!rm.module) return std::string();
  auto start = Entry<StartSession>(rm.module, "RmStartSession");
  auto end = Entry<EndSession>(rm.module, "RmEndSession");
  auto add = Entry<RegisterResources>(rm.module, "RmRegisterResources");
  auto list = Entry<GetList>(rm.module, "RmGetList");
  if (!start || !end || !add || !list) return std::string();
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (start(&session, 0, key) != ERROR_SUCCESS) return std::string();
  std::wstring wide = Wide(path);
  LPCWSTR files[] = {wide.c_str()};
  std::string names;
  UINT needed = 0, count = 0;
  DWORD reasons = 0;
  // This first list call offers no room and only asks for the count: ERROR_MORE_DATA means there
  // are holders, while success means there are none.
  if (add(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
      list(session, &needed, &count, nullptr, &reasons) == ERROR_MORE_DATA && needed > 0) {
    std::vector<RM_PROCESS_INFO> info(needed);
    // `count` goes in as the room in `info` and comes back as the number of entries filled.
    count = needed;
    if (list(session, &needed, &count, info.data(), &reasons) == ERROR_SUCCESS) {
      for (UINT i = 0; i < count; ++i) {
        if (!names.empty()) names += ", ";
        names += Narrow(info[i].strAppName) + " (" + std::to_string(info[i].Process.dwProcessId) + ")";
      }
    }
  }
  end(session);
  return names;
}

}  // namespace platform
