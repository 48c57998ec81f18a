// Text conversion between UTF-16 (the Unicode tables) and the multibyte code
// pages the launcher's texts and file names use.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Code page 0 stands for the system's ANSI code page. Outside Windows that is
// 1252 unless the environment variable TOLMARK_ACP names another one.
unsigned AnsiCodePage();

// Converts `length` UTF-16 units to multibyte text in `code_page`; a
// character the code page lacks becomes '?'. Returns false (and leaves `out`
// empty) only for a code page the system cannot convert to.
bool WideToMultiByte(unsigned code_page, const char16_t* text, std::size_t length, std::string& out);

// The reverse, for display names handed in as multibyte text; bytes that do
// not decode become U+FFFD.
bool MultiByteToWide(unsigned code_page, const char* text, std::size_t length, std::u16string& out);

// Lower-cases the bytes A to Z in place and leaves every other byte alone,
// so that lead and trail bytes of multibyte characters keep their values
// apart from that one rule (container member names are keyed this way).
void LowerAsciiBytes(std::string& text);

}  // namespace platform
