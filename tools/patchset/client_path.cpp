#include "client_path.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "patch/paths/client_path_rule.h"
#include "platform/codepage.h"

namespace patchset {

namespace {

// The launcher's archive member buffer holds 255 bytes; the list columns 511.
constexpr size_t kMaxFileBytes = 255;
// Counts the bytes of the encoded folder with its leading and trailing "\".
constexpr size_t kMaxColumnBytes = 511;

// Strict decoding: a stray trail byte, a cut-off sequence, an overlong form, a surrogate or a
// value above 10FFFF fails the whole text. `out` may then hold the characters decoded so far.
bool DecodeUtf8(const std::string& text, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
    // The mask keeps the payload bits of the first byte. For C3 A9, `extra` is 1 and C3 & 1F is 3;
    // the trail byte adds 29 hex, which makes E9, "é".
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin refuses a character written in more bytes than it needs: C0 AF would decode to 2F, a
    // "/" that a search of the raw bytes for that character does not see.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    out->push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string ToUtf16(const std::u32string& text) {
  std::u16string out;
  for (char32_t cp : text) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Above FFFF a character becomes a surrogate pair: 1F600 less 10000 is F600, whose upper
      // bits give D83D and lower ten bits DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    AppendUtf8(cp, &out);
  }
  return out;
}

// Maps one character to one character, so folding keeps the number of characters. What is not
// listed here comes back unchanged.
char32_t FoldChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // D7 is the multiplication sign, which sits among the capitals and has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs its letters upper-lower, with an odd stretch.
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // In the odd stretches the capital has the odd code, 139 to 13A; elsewhere in the block it has
    // the even one, 100 to 101.
    if (odd_upper) return (c & 1) ? c + 1 : c;
    return (c & 1) ? c : c + 1;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // This row lies 80 before its small letters, not 32: 401 becomes 451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

// Characters no name may hold, with the reason.
const char* ForbiddenReason(char32_t c) {
  if (c < 0x20 || c == 0x7F) return "holds a control character";
  if (c == ';' || c == '#') return "holds \";\" or \"#\", which end a line of the version list";
  if (c == ':' || c == '\\') return "holds \":\" or \"\\\", which the launcher refuses in a name";
  if (c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
    return "holds a character that Windows does not allow in a file name";
  return nullptr;
}

// Bytes of the encoded text that the list reader or the launcher's paths
// would take for something else (a trail byte of a double-byte character
// can be one of them).
bool HasForbiddenByte(const std::string& bytes) {
  for (unsigned char b : bytes) {
    // The test for control bytes has to come first: strchr also finds the terminating zero, though
    // a zero byte is refused either way.
    if (b < 0x20 || b == 0x7F || std::strchr(";#:\\*?\"<>|", b)) return true;
  }
  return false;
}

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

bool CheckCharacters(const std::string& utf8, const std::u32string& text, std::string* error) {
  for (char32_t c : text) {
    if (const char* reason = ForbiddenReason(c)) {
      *error = Quote(utf8) + ": the name " + reason;
      return false;
    }
  }
  // Every part names a folder or the file; the rest of what Windows and the
  // launcher refuse in a part is the client path rule's, on the list's bytes.
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '/') continue;
    if (i == start) {
      *error = Quote(utf8) + ": a part of the path is empty";
      return false;
    }
    start = i + 1;
  }
  return true;
}

// The launcher's own rule, on the bytes it will read: what it would refuse
// is never published.
bool CheckLauncherRule(const std::string& utf8, const ClientPath& path, std::string* error) {
  if (const char* why = clientpath::Refusal(path.InstallPath())) {
    *error = Quote(utf8) + ": the path " + why;
    return false;
  }
  return true;
}

// `utf8` is the full path and serves the messages only; `text` is the part to encode.
bool Encode(const std::string& utf8, const std::u32string& text, const CodePage& cp, std::string* out,
            std::string* error) {
  std::u16string wide = ToUtf16(text);
  std::u16string back;
  // Converting back and comparing catches a character that the code page lacks and the conversion
  // replaced with another.
  if (!platform::WideToMultiByte(cp.number(), wide.data(), wide.size(), *out) ||
      !platform::MultiByteToWide(cp.number(), out->data(), out->size(), back) || back != wide) {
    *error = Quote(utf8) + ": the name cannot be written in code page " + std::to_string(cp.number());
    return false;
  }
  // ForbiddenReason saw characters, this looks at bytes: in code page 932 the character U+8868 is
  // 95 5C, and its second byte would read as "\".
  if (HasForbiddenByte(*out)) {
    *error = Quote(utf8) + ": in code page " + std::to_string(cp.number()) +
             " the name's bytes hold one the version list or the launcher reads as a separator";
    return false;
  }
  return true;
}

}  // namespace

bool CodePage::IsSupported(unsigned n) {
  return n == 874 || (n >= 1250 && n <= 1258) || n == 932 || n == 936 || n == 949 || n == 950;
}

bool CodePage::IsLeadByte(unsigned char c) const {
  // The gap from A0 to DF holds the single-byte katakana of 932, which must not swallow the byte
  // after them.
  if (number_ == 932) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  if (number_ == 936 || number_ == 949 || number_ == 950) return c >= 0x81 && c <= 0xFE;
  return false;
}

std::string CodePage::EngineKey(const std::string& bytes) const {
  std::string out = bytes;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // Skips the trail byte, which may lie in the range A to Z: in 949 the bytes 81 41 stay as they
    // are, while a lone 41 becomes 61. A lead byte at the very end has no trail byte and is kept.
    if (IsLeadByte(c) && i + 1 < out.size()) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    }
  }
  return out;
}

std::string ClientPath::ServerFolder() const {
  std::string out = folder.substr(1);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string FoldName(const std::string& utf8) {
  std::u32string text;
  // Text that is not UTF-8 is its own key, so it still compares equal to itself.
  if (!DecodeUtf8(utf8, &text)) return utf8;
  std::string out;
  for (char32_t c : text) AppendUtf8(FoldChar(c), &out);
  return out;
}

bool MakeClientPath(const std::string& utf8, const CodePage& cp, ClientPath* out, std::string* error) {
  std::u32string text;
  if (!DecodeUtf8(utf8, &text)) {
    *error = Quote(utf8) + ": the name is not UTF-8";
    return false;
  }
  if (!CheckCharacters(utf8, text, error)) return false;
  size_t slash = utf8.rfind('/');
  std::string dir = slash == std::string::npos ? "" : utf8.substr(0, slash + 1);
  std::string name = utf8.substr(dir.size());
  std::u32string dir32, name32;
  DecodeUtf8(dir, &dir32);
  DecodeUtf8(name, &name32);
  std::string dir_bytes;
  if (!Encode(utf8, dir32, cp, &dir_bytes, error) || !Encode(utf8, name32, cp, &out->file, error)) return false;
  for (char& c : dir_bytes) {
    if (c == '/') c = '\\';
  }
  out->utf8 = utf8;
  out->folder = "\\" + dir_bytes;
  out->fold = FoldName(utf8);
  if (!CheckLauncherRule(utf8, *out, error)) return false;
  if (out->file.size() > kMaxFileBytes || out->folder.size() > kMaxColumnBytes) {
    *error = Quote(utf8) + ": the name is too long for the launcher (file name at most 255 bytes, folder at most 511)";
    return false;
  }
  if (cp.EngineKey(out->file) == "vsn.dat" && out->fold != "online/vsn.dat") {
    *error = Quote(utf8) + ": \"vsn.dat\" names the client's version file, which only Online/vsn.dat may be";
    return false;
  }
  return true;
}

// Makes no checks and reports no error, unlike MakeClientPath: the bytes are split at the last "\"
// and kept as given, and only `utf8` and `fold` are converted.
ClientPath ClientPathFromInstallPath(const std::string& install_path, const CodePage& cp) {
  ClientPath p;
  size_t slash = install_path.rfind('\\');
  std::string dir = slash == std::string::npos ? "" : install_path.substr(0, slash + 1);
  p.folder = "\\" + dir;
  p.file = install_path.substr(dir.size());
  std::u16string wide;
  platform::MultiByteToWide(cp.number(), install_path.data(), install_path.size(), wide);
  p.utf8 = Utf16ToUtf8(wide);
  for (char& c : p.utf8) {
    if (c == '\\') c = '/';
  }
  p.fold = FoldName(p.utf8);
  return p;
}

// "Map.dat" in version 12 gives "map.dat.v12.zip". Lowering a letter does not count as a change,
// but a replaced byte or a cut does and adds a digest; each byte of a UTF-8 sequence becomes its
// own "_".
std::string ArchiveName(const std::string& file_utf8, int version, bool removal) {
  constexpr size_t kMaxStem = 80;
  std::string stem;
  bool changed = false;
  for (unsigned char c : file_utf8) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    stem.push_back(plain ? static_cast<char>(c) : '_');
    changed = changed || !plain;
  }
  if (stem.size() > kMaxStem) {
    stem.resize(kMaxStem);
    changed = true;
  }
  if (changed) {
    // Distinct names that lose their differences keep apart by their digest.
    char hash[16];
    // The digest covers the name as given, before lowering and cutting: "a b.dat" and "a+b.dat"
    // both reduce to "a_b.dat" and differ only here. Dash, eight digits and the ending zero take
    // 10 of the 16 bytes.
    std::snprintf(hash, sizeof hash, "-%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(file_utf8.data()), static_cast<uInt>(file_utf8.size())));
    stem += hash;
  }
  return stem + ".v" + std::to_string(version) + (removal ? ".gone.zip" : ".zip");
}

}  // namespace patchset
