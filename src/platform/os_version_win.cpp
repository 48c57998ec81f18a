#include <windows.h>

namespace platform {

// RtlGetVersion answers from the kernel; GetVersionEx is subject to the
// manifest-based version lie and to compatibility shims.
int SystemOsMajorVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get_version =
      ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (get_version && get_version(&info) == 0) return static_cast<int>(info.dwMajorVersion);
  return 0;
}

}  // namespace platform
