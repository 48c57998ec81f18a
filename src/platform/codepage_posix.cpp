// Code page conversion outside Windows, through iconv, giving what the
// Windows conversion gives: a character the code page lacks (or a lone
// surrogate) becomes '?', a byte that does not decode becomes U+FFFD.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/codepage.h"

namespace platform {

unsigned AnsiCodePage() {
  const char* acp = std::getenv("TOLMARK_ACP");
  if (acp && *acp) {
    unsigned long v = std::strtoul(acp, nullptr, 10);
    if (v > 0 && v < 65536) return static_cast<unsigned>(v);
  }
  return 1252;
}

namespace {

// iconv's name of a Windows code page number.
std::string IconvName(unsigned code_page) {
  if (code_page == 0) code_page = AnsiCodePage();
  if (code_page == 65001) return "UTF-8";
  if (code_page == 1200) return "UTF-16LE";
  char name[16];
  std::snprintf(name, sizeof name, "CP%u", code_page);
  return name;
}

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `bytes` into `out`; at each sequence it cannot convert, calls
  // `skip` (which appends the replacement and returns how many bytes to
  // pass over) and goes on from the bytes after it.
  template <class Skip>
  void Convert(std::string bytes, std::string& out, Skip skip) {
    char* in = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const std::size_t r = Step(&in, &left, out);
      if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      Step(nullptr, nullptr, out);
      const std::size_t n = std::min(skip(in, left), left);
      in += n;
      left -= n;
    }
    Step(nullptr, nullptr, out);
  }

 private:
  // One call of iconv, its output appended. Without input it writes out
  // what the converter holds back (a code page that combines characters
  // keeps the last one until it sees the next) and starts afresh.
  std::size_t Step(char** in, std::size_t* left, std::string& out) {
    char buf[256];
    char* dst = buf;
    std::size_t room = sizeof buf;
    const std::size_t r = iconv(cd_, in, left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return r;
  }

  iconv_t cd_;
};

// Opening a converter loads its tables; each thread keeps the ones it used.
Iconv* Converter(const std::string& to, const std::string& from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Iconv>> kept;
  std::unique_ptr<Iconv>& slot = kept[{to, from}];
  if (!slot) slot = std::make_unique<Iconv>(to, from);
  return slot->ok() ? slot.get() : nullptr;
}

unsigned UnitAt(const char* p) { return static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8; }

}  // namespace

bool WideToMultiByte(unsigned code_page, const char16_t* text, std::size_t length, std::string& out) {
  out.clear();
  Iconv* cv = Converter(IconvName(code_page), "UTF-16LE");
  if (!cv) return false;
  std::string bytes(length * 2, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  // One '?' for the unit, or for the whole surrogate pair.
  cv->Convert(std::move(bytes), out, [&out](const char* at, std::size_t left) -> std::size_t {
    out.push_back('?');
    const bool high = UnitAt(at) >= 0xD800 && UnitAt(at) < 0xDC00;
    const bool pair = high && left >= 4 && UnitAt(at + 2) >= 0xDC00 && UnitAt(at + 2) < 0xE000;
    return pair ? 4 : 2;
  });
  return true;
}

bool MultiByteToWide(unsigned code_page, const char* text, std::size_t length, std::u16string& out) {
  out.clear();
  Iconv* cv = Converter("UTF-16LE", IconvName(code_page));
  if (!cv) return false;
  std::string wide;
  cv->Convert(std::string(text, length), wide, [&wide](const char*, std::size_t) -> std::size_t {
    wide.append("\xFD\xFF", 2);
    return 1;
  });
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) out.push_back(static_cast<char16_t>(UnitAt(&wide[i])));
  return true;
}

}  // namespace platform
