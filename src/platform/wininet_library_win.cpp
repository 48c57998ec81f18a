/*
 * Loads wininet.dll on the first call to WinInet and fills a table of its functions, which later
 * calls return without loading again. The result is remembered either way: if the library or one
 * function is missing, WinInet returns null for the rest of the process.
 */
#include "platform/wininet_library.h"

#include <mutex>

namespace platform {

namespace {

template <class F>
bool Resolve(HMODULE lib, const char* name, F* out) {
  // Through a plain function pointer type: the cast every GetProcAddress needs.
  *out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(lib, name)));
  return *out != nullptr;
}

bool Load(WinInetLibrary* w) {
  // The library stays loaded for the rest of the process.
  HMODULE lib = ::LoadLibraryA("wininet.dll");
  // The chain stops at the first function not found, and the partly filled table is then never
  // handed out.
  return lib && Resolve(lib, "InternetOpenA", &w->InternetOpenA) &&
         Resolve(lib, "InternetSetOptionA", &w->InternetSetOptionA) &&
         Resolve(lib, "InternetCanonicalizeUrlA", &w->InternetCanonicalizeUrlA) &&
         Resolve(lib, "InternetCrackUrlA", &w->InternetCrackUrlA) &&
         Resolve(lib, "InternetConnectA", &w->InternetConnectA) &&
         Resolve(lib, "HttpOpenRequestA", &w->HttpOpenRequestA) &&
         Resolve(lib, "HttpSendRequestA", &w->HttpSendRequestA) &&
         Resolve(lib, "HttpQueryInfoA", &w->HttpQueryInfoA) &&
         Resolve(lib, "InternetQueryDataAvailable", &w->InternetQueryDataAvailable) &&
         Resolve(lib, "InternetReadFile", &w->InternetReadFile) &&
         Resolve(lib, "InternetCloseHandle", &w->InternetCloseHandle);
}

}  // namespace

const WinInetLibrary* WinInet() {
  static WinInetLibrary library;
  static bool loaded = false;
  static std::once_flag once;
  // Threads that arrive during the load wait here, so they read loaded only once it is final.
  std::call_once(once, [] { loaded = Load(&library); });
  return loaded ? &library : nullptr;
}

}  // namespace platform
