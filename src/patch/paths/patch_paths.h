// Path rules of the patch engine: every name that comes from the patch
// server (version-list rows, archive members, delete-list lines) must stay
// inside the install or temporary folder and pass the client path rule
// (patch/paths/client_path_rule.h), which these apply.
#pragma once

#include <string>
#include <string_view>

namespace patchpath {

// A relative path that the client path rule allows.
bool IsSafeRelative(std::string_view path);
// A folder column: "\" followed by a path the rule allows (or nothing).
bool IsSafeFolder(std::string_view folder);
// Why a version-list row may not be used, or null: its folder column, and
// the paths of its file and of its archive below that folder (where both
// are written), each judged whole.
const char* RowRefusal(std::string_view folder, std::string_view file, std::string_view archive);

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
