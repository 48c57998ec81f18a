#include "patch/patch_paths.h"

#include "patch/file_system.h"

namespace patchpath {

namespace {

bool HasDotDotComponent(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsSafeRelative(std::string_view path) {
  // The file system reads a name only up to its first zero byte: "..\0x"
  // would be checked as one name and used as "..".
  if (path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
  return !HasDotDotComponent(path);
}

bool IsSafeFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '\\') return false;
  return IsSafeRelative(folder.substr(1));
}

std::string FolderPart(const std::string& folder) {
  return (!folder.empty() && folder[0] == '\\') ? folder.substr(1) : folder;
}

bool IsClientVersionFile(const std::string& folder, const std::string& file) {
  return ToLowerAnsi(file) == "vsn.dat" && ToLowerAnsi(folder) == "\\online\\";
}

std::string ToLowerAnsi(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (patchfs::IsLeadByte(c) && i + 1 < out.size()) {
      ++i;  // the trail byte may look like a letter; it is not one
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::string ToSlashes(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string WithBackslash(const std::string& folder) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder;
  return folder + '\\';
}

}  // namespace patchpath
