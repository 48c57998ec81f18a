// Client file names as the launcher sees them. The build host names files in
// UTF-8; the version lists and the delete list carry them in the launcher's
// ANSI code page, and the launcher compares them in two ways:
//   - the engine's key: folder + name with the ASCII letters lowered, the
//     bytes of double-byte characters kept (a later row of the same key
//     supersedes an earlier one);
//   - the file system's: Windows ignores letter case beyond ASCII too, so
//     "É.dat" and "é.dat" are one file there even though the engine's keys
//     differ.
// Names that the list format cannot carry or Windows cannot hold, and every
// path the launcher's client path rule refuses (patch/paths/client_path_rule.h:
// devices, its trust state), are refused with a message naming them.
#pragma once

#include <string>

namespace patchset {

// A Windows code page the tool can write names in: single-byte ones and the
// double-byte 932, 936, 949 and 950 (whose lead bytes it knows).
class CodePage {
 public:
  // False for a code page the tool does not support.
  static bool IsSupported(unsigned number);
  explicit CodePage(unsigned number) : number_(number) {}
  unsigned number() const { return number_; }
  bool IsLeadByte(unsigned char c) const;
  // The engine's comparison key of list bytes: A-Z lowered outside
  // double-byte characters.
  std::string EngineKey(const std::string& bytes) const;

 private:
  unsigned number_;
};

struct ClientPath {
  std::string utf8;    // "Online/Data/map.dat", as on the build host
  std::string folder;  // list column: "\" or "\Online\Data\", in the code page
  std::string file;    // list column: "map.dat", in the code page
  std::string fold;    // the file system's key: folded UTF-8 of `utf8`

  // Install-relative path in the code page, "Online\Data\map.dat".
  std::string InstallPath() const { return folder.substr(1) + file; }
  // Folder with "/" instead of "\", without the leading one: where the
  // archive sits below the tree's files/ folder (and its address).
  std::string ServerFolder() const;
};

// Makes the list form of a build-host path ("/" separated, UTF-8); false with
// `error` naming the file when the launcher cannot carry or install it.
bool MakeClientPath(const std::string& utf8, const CodePage& cp, ClientPath* out, std::string* error);

// The list form read back from a published list or delete list (code page
// bytes, "\" separated, no leading "\").
ClientPath ClientPathFromInstallPath(const std::string& install_path, const CodePage& cp);

// Case folding of UTF-8 text the way Windows compares file names (ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic and full-width letters).
std::string FoldName(const std::string& utf8);

// An ASCII archive name for a file of a version, unique among the names the
// tool gives in one folder of one version: "<stem>.v<N>.zip", or
// "<stem>.v<N>.gone.zip" for the small archive of a removal row.
std::string ArchiveName(const std::string& file_utf8, int version, bool removal);

}  // namespace patchset
