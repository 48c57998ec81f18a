// The one rule for a path the patch server names in the client folder:
// version-list rows, delete-list lines, archive members, manifest rows and
// chunks lines. The launcher judges every such path as it reads it, before
// anything is fetched or opened for it, and the publisher judges every name
// before it writes one, so the two never disagree about a name.
//
// A path is relative to the client folder, its parts separated by "\" or
// "/", in the players' ANSI code page. Every "\" byte separates here, even
// the second byte of a double-byte character (code pages 932, 936 and 950
// have such characters): no reading of the bytes finds more separators than
// that, and every test below then refuses at least what any reading would.
#pragma once

#include <string_view>

namespace clientpath {

// Why `path` must not be used, as a phrase that follows the path in a
// message ("names a Windows device"), or null when it may be used:
//   - an empty path, or one holding a zero or control byte (the file system
//     reads a name only up to its first zero);
//   - a path leaving the client folder: a leading separator, a ":" anywhere
//     (a drive, or a data stream of a file), a ".." part;
//   - a part ending with "." or a blank: Windows drops them, so "a." would
//     be the file "a" under a name the engine compares as another;
//   - a Windows device name as any part (CON, PRN, AUX, NUL, COM1-COM9,
//     LPT1-LPT9 in any letter case, with or without an extension, with
//     blanks before the dot): opening one waits on the device;
//   - the launcher's trust state (IsTrustStatePath).
// Empty parts (the closing separator of a folder, or two separators in a
// row, which Windows reads as one) are allowed.
const char* Refusal(std::string_view path);
inline bool IsAllowed(std::string_view path) { return Refusal(path) == nullptr; }

// True for a file (or folder) in the client's top folder "Online" whose name
// begins with "trust." or is a short-name alias beginning with "trust~",
// letter case ignored: "Online\trust.root", "Online\trust.dat" and the
// files they are written through belong to the launcher alone.
bool IsTrustStatePath(std::string_view path);

}  // namespace clientpath
