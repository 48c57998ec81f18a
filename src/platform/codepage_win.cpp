/*
 * Converts text between UTF-16 and a Windows code page. Both directions call the system twice,
 * first to learn the size and then to fill the string, and leave the output empty on failure.
 */
#include <windows.h>

#include <climits>

#include "platform/codepage.h"

namespace platform {

unsigned AnsiCodePage() { return GetACP(); }

bool WideToMultiByte(unsigned code_page, const char16_t* text, std::size_t length, std::string& out) {
  out.clear();
  // The Windows call treats a length of 0 as an error, so empty text has to succeed here.
  if (length == 0) return true;
  // The call takes an int, so lengths over 536,870,911 are refused before the cast could overflow.
  if (length > INT_MAX / 4) return false;
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  // With no output buffer the call only returns the number of bytes needed.
  int n = WideCharToMultiByte(code_page, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  n = WideCharToMultiByte(code_page, 0, wide, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  if (n <= 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(n));
  return true;
}

bool MultiByteToWide(unsigned code_page, const char* text, std::size_t length, std::u16string& out) {
  out.clear();
  if (length == 0) return true;
  if (length > INT_MAX / 2) return false;
  int n = MultiByteToWideChar(code_page, 0, text, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  n = MultiByteToWideChar(code_page, 0, text, static_cast<int>(length),
                          reinterpret_cast<wchar_t*>(out.data()), n);
  if (n <= 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(n));
  return true;
}

}  // namespace platform
