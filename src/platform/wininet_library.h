// WinINet, loaded when the first transfer needs it rather than when the
// program starts: loading it brings its own imports and its cache set-up
// (the cache, cookie and history folders), and a launcher whose client is
// up to date never makes an HTTP request. Used by the WinINet transport only.
#pragma once

#include <windows.h>
#include <wininet.h>

namespace platform {

struct WinInetLibrary {
  decltype(&::InternetOpenA) InternetOpenA;
  decltype(&::InternetSetOptionA) InternetSetOptionA;
  decltype(&::InternetCanonicalizeUrlA) InternetCanonicalizeUrlA;
  decltype(&::InternetCrackUrlA) InternetCrackUrlA;
  decltype(&::InternetConnectA) InternetConnectA;
  decltype(&::HttpOpenRequestA) HttpOpenRequestA;
  decltype(&::HttpSendRequestA) HttpSendRequestA;
  decltype(&::HttpQueryInfoA) HttpQueryInfoA;
  decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable;
  decltype(&::InternetReadFile) InternetReadFile;
  decltype(&::InternetCloseHandle) InternetCloseHandle;
};

// The library, loaded once (thread-safe); null when it cannot be loaded.
const WinInetLibrary* WinInet();

}  // namespace platform
