// Turns a table written as UTF-8 text (tabs between fields) into the UTF-16LE
// table file the launcher reads, with its FF FE mark, so that nobody has to
// edit UTF-16 by hand.
#pragma once

#include <string>

// False with `error` naming the line of the first byte sequence that is not
// UTF-8. A UTF-8 byte order mark at the start is dropped.
bool Utf8TableToUtf16(const std::string& utf8, std::string& utf16le, std::string& error);
