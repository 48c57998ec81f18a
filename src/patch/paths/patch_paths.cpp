/*
 * Puts the client path rule into the forms the patch engine meets: a bare relative path, a folder
 * column with its leading "\", and a whole version-list row. Both column checks go through
 * FolderRefusal, and the rule's own phrases are passed on unchanged. The rest are text helpers
 * that open no file.
 */
#include "patch/paths/patch_paths.h"

#include "patch/paths/client_path_rule.h"
#include "platform/file_system.h"

namespace patchpath {

namespace {

// The rule refuses an empty path, so a column of just "\" (the install folder itself) is let
// through before the rule is asked.
const char* FolderRefusal(std::string_view folder) {
  if (folder.empty() || folder[0] != '\\') return "is not a folder column (\"\\\" first)";
  folder.remove_prefix(1);
  return folder.empty() ? nullptr : clientpath::Refusal(folder);
}

}  // namespace

bool IsSafeRelative(std::string_view path) { return clientpath::IsAllowed(path); }

bool IsSafeFolder(std::string_view folder) { return FolderRefusal(folder) == nullptr; }

const char* RowRefusal(std::string_view folder, std::string_view file, std::string_view archive) {
  if (const char* why = FolderRefusal(folder)) return why;
  // An empty name would leave only the folder's path to judge, which the rule can allow.
  if (file.empty() || archive.empty()) return "names no file or no archive";
  const std::string below = FolderPart(std::string(folder));
  // Judged joined, since parts that pass alone can fail together: "\Online\" with "trust.dat"
  // gives "Online\trust.dat", which is trust state.
  if (const char* why = clientpath::Refusal(below + std::string(file))) return why;
  return clientpath::Refusal(below + std::string(archive));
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
