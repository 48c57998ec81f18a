#include "patch/paths/client_path_rule.h"

#include <vector>

namespace clientpath {
namespace {

constexpr char kEmpty[] = "is empty";
constexpr char kControl[] = "holds a zero or control byte";
constexpr char kOutside[] = "leaves the client folder";
constexpr char kColon[] = "names a drive or a data stream (\":\")";
constexpr char kDotOrBlank[] = "has a part that ends with \".\" or a blank, which Windows drops";
constexpr char kDevice[] = "names a Windows device";
constexpr char kTrustState[] = "names the launcher's trust state (Online\\trust.*)";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The parts between separators, empty ones included, in order.
std::vector<std::string_view> Parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` begins with `lower` (lower-case ASCII), letter case ignored.
bool StartsWithIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (LowerAscii(text[i]) != lower[i]) return false;
  return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && StartsWithIgnoringCase(text, lower);
}

// Windows takes a part for a device by what comes before its first dot,
// blanks before that dot left out: "aux", "AUX.dat", "con .cfg",
// "nul.tar.gz".
bool NamesDevice(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.size() == 3) {
    for (std::string_view device : {"con", "prn", "aux", "nul"})
      if (EqualsIgnoringCase(base, device)) return true;
    return false;
  }
  return base.size() == 4 && (StartsWithIgnoringCase(base, "com") || StartsWithIgnoringCase(base, "lpt")) &&
         base[3] >= '1' && base[3] <= '9';
}

const char* PartRefusal(std::string_view part) {
  if (part.empty()) return nullptr;
  if (part == "..") return kOutside;
  if (part.back() == '.' || part.back() == ' ') return kDotOrBlank;
  if (NamesDevice(part)) return kDevice;
  return nullptr;
}

bool HoldsControlByte(std::string_view path) {
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

}  // namespace

const char* Refusal(std::string_view path) {
  if (path.empty()) return kEmpty;
  if (HoldsControlByte(path)) return kControl;
  if (IsSeparator(path[0])) return kOutside;
  if (path.find(':') != std::string_view::npos) return kColon;
  for (std::string_view part : Parts(path))
    if (const char* why = PartRefusal(part)) return why;
  return IsTrustStatePath(path) ? kTrustState : nullptr;
}

bool IsTrustStatePath(std::string_view path) {
  // The parts as Windows reads them: trailing dots and blanks dropped, so
  // that empty parts and "." fall away and "Online." is "Online".
  std::vector<std::string_view> named;
  for (std::string_view part : Parts(path)) {
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    if (!part.empty()) named.push_back(part);
  }
  return named.size() >= 2 && EqualsIgnoringCase(named[0], "online") &&
         (StartsWithIgnoringCase(named[1], "trust.") || StartsWithIgnoringCase(named[1], "trust~"));
}

}  // namespace clientpath
