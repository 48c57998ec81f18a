// Path rules of the patch engine: every name that comes from the patch
// server (version-list rows, archive members, delete-list lines) must stay
// inside the install or temporary folder.
#pragma once

#include <string>
#include <string_view>

namespace patchpath {

// False for a text holding ":", a zero byte or a ".." component, or
// beginning with "\" or "/" (an absolute path where a relative one is expected).
bool IsSafeRelative(std::string_view path);
// A folder column: "\" followed by a safe relative path (or nothing).
bool IsSafeFolder(const std::string& folder);

// The folder column without its leading "\" ("" for the install folder itself).
std::string FolderPart(const std::string& folder);

// Lower case by the ANSI code page: single-byte letters are lowered,
// double-byte characters are kept as they are.
std::string ToLowerAnsi(const std::string& text);

// Only "\Online\vsn.dat" is the client's version file: a "vsn.dat" in any
// other folder is an ordinary file, or the real one would never advance.
bool IsClientVersionFile(const std::string& folder, const std::string& file);

// The text with every "\" turned into "/".
std::string ToSlashes(const std::string& text);

// Ensures one closing backslash.
std::string WithBackslash(const std::string& folder);

}  // namespace patchpath
