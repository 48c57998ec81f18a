#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace platform {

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
  // Converts as much as it can; returns false at an unconvertible sequence,
  // leaving `in` and `left` at it.
  bool Convert(char*& in, std::size_t& left, std::string& out) {
    char buf[256];
    while (left > 0) {
      char* dst = buf;
      std::size_t room = sizeof buf;
      std::size_t r = iconv(cd_, &in, &left, &dst, &room);
      out.append(buf, static_cast<std::size_t>(dst - buf));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }
  void Restart() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Opening a converter loads its tables; each thread keeps the ones it used.
Iconv* Converter(const std::string& to, const std::string& from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Iconv>> cache;
  std::unique_ptr<Iconv>& slot = cache[{to, from}];
  if (!slot) slot = std::make_unique<Iconv>(to, from);
  if (!slot->ok()) return nullptr;
  slot->Restart();
  return slot.get();
}

// Every code page the launcher meets keeps ASCII as it is; only UTF-16
// itself does not. Plain ASCII text (names, keys, addresses) then needs no
// converter at all.
bool KeepsAscii(unsigned code_page) { return code_page != 1200 && code_page != 1201; }

}  // namespace

unsigned AnsiCodePage() {
  const char* acp = std::getenv("TOLMARK_ACP");
  if (acp && *acp) {
    unsigned long v = std::strtoul(acp, nullptr, 10);
    if (v > 0 && v < 65536) return static_cast<unsigned>(v);
  }
  return 1252;
}

namespace {

// Converts a run of units with iconv, as WideCharToMultiByte does: an
// unmappable character (or a lone surrogate) becomes the default character.
void ConvertUnits(Iconv& cv, const char16_t* text, std::size_t length, std::string& out) {
  // The units as bytes for iconv; kept by the thread, as a table converts
  // a text per cell.
  thread_local std::string bytes;
  bytes.resize(length * 2);
  if constexpr (std::endian::native == std::endian::little) {
    if (length) std::memcpy(bytes.data(), text, length * 2);
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
  }
  cv.Restart();
  char* in = bytes.data();
  std::size_t left = bytes.size();
  while (!cv.Convert(in, left, out)) {
    out.push_back('?');
    std::size_t skip = 2;
    unsigned unit = static_cast<unsigned char>(in[0]) | (left > 1 ? static_cast<unsigned char>(in[1]) << 8 : 0);
    if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
      unsigned next = static_cast<unsigned char>(in[2]) | static_cast<unsigned char>(in[3]) << 8;
      if (next >= 0xDC00 && next < 0xE000) skip = 4;
    }
    if (skip > left) skip = left;
    in += skip;
    left -= skip;
    cv.Restart();
  }
}

// A code page of one byte per character, as a table from units to bytes.
// It is made from iconv's own reading of each byte, once per thread and
// code page: converting is then a lookup per unit, where iconv took a call
// for every character it could not map.
class SingleByteTable {
 public:
  // Null when the code page has characters of more than one byte, or bytes
  // that read as the same character.
  static const SingleByteTable* For(unsigned code_page) {
    thread_local std::map<unsigned, std::unique_ptr<SingleByteTable>> tables;
    auto [it, added] = tables.try_emplace(code_page);
    if (added) {
      auto table = std::make_unique<SingleByteTable>();
      if (table->Fill(code_page)) it->second = std::move(table);
    }
    return it->second.get();
  }

  // The byte of `unit`, or 0 when it has none (ASCII is not kept here).
  unsigned char Byte(char16_t unit) const { return bytes_[unit]; }

 private:
  bool Fill(unsigned code_page) {
    Iconv* reader = Converter("UTF-16LE", IconvName(code_page));
    if (!reader) return false;
    for (unsigned b = 0x80; b < 0x100; ++b) {
      char byte = static_cast<char>(b);
      char* in = &byte;
      std::size_t left = 1;
      std::string unit;
      reader->Restart();
      if (!reader->Convert(in, left, unit)) {
        if (errno == EILSEQ) continue;  // a byte the code page leaves unused
        return false;                   // the first byte of a longer character
      }
      if (unit.size() != 2) return false;
      const unsigned value = static_cast<unsigned char>(unit[0]) | static_cast<unsigned char>(unit[1]) << 8;
      if (value < 0x80 || (value >= 0xD800 && value < 0xE000) || bytes_[value] != 0) return false;
      bytes_[value] = static_cast<unsigned char>(b);
    }
    return true;
  }

  std::vector<unsigned char> bytes_ = std::vector<unsigned char>(0x10000);
};

// As ConvertUnits does through iconv: an unmappable unit, or a surrogate
// pair, becomes one default character.
void ConvertByTable(const SingleByteTable& table, const char16_t* text, std::size_t length, std::string& out) {
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    const unsigned char byte = table.Byte(unit);
    out.push_back(byte ? static_cast<char>(byte) : '?');
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
  }
}

// Appends the ASCII run of `text` that starts at `at`; returns where it ends.
std::size_t AppendAscii(const char16_t* text, std::size_t at, std::size_t length, std::string& out) {
  std::size_t end = at;
  while (end < length && text[end] < 0x80) ++end;
  const std::size_t base = out.size();
  out.resize(base + (end - at));
  for (std::size_t i = at; i < end; ++i) out[base + (i - at)] = static_cast<char>(text[i]);
  return end;
}

}  // namespace

bool WideToMultiByte(unsigned code_page, const char16_t* text, std::size_t length, std::string& out) {
  out.clear();
  if (!KeepsAscii(code_page)) {
    Iconv* converter = Converter(IconvName(code_page), "UTF-16LE");
    if (!converter) return false;
    ConvertUnits(*converter, text, length, out);
    return true;
  }
  // ASCII is the same in every such code page: it is copied unit by unit.
  // Plain ASCII text (names, keys) needs nothing more.
  std::size_t at = AppendAscii(text, 0, length, out);
  if (at == length) return true;
  if (const SingleByteTable* table = SingleByteTable::For(code_page == 0 ? AnsiCodePage() : code_page)) {
    ConvertByTable(*table, text + at, length - at, out);
    return true;
  }
  // Other code pages send only the runs of other characters through iconv,
  // whose every call costs more than a short name's whole copy.
  Iconv* converter = nullptr;
  while (at < length) {
    std::size_t end = at;
    while (end < length && text[end] >= 0x80) ++end;
    if (!converter) converter = Converter(IconvName(code_page), "UTF-16LE");
    if (!converter) {
      out.clear();
      return false;
    }
    ConvertUnits(*converter, text + at, end - at, out);
    at = AppendAscii(text, end, length, out);
  }
  return true;
}

bool MultiByteToWide(unsigned code_page, const char* text, std::size_t length, std::u16string& out) {
  out.clear();
  std::size_t ascii = 0;
  while (ascii < length && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  if (ascii == length && KeepsAscii(code_page)) {
    out.resize(length);
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return true;
  }
  Iconv* converter = Converter("UTF-16LE", IconvName(code_page));
  if (!converter) return false;
  Iconv& cv = *converter;
  std::string bytes(text, length);
  std::string wide;
  char* in = bytes.data();
  std::size_t left = bytes.size();
  while (!cv.Convert(in, left, wide)) {
    wide.append("\xFD\xFF", 2);
    ++in;
    --left;
    cv.Restart();
  }
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(wide[i]) |
                                        static_cast<unsigned char>(wide[i + 1]) << 8));
  }
  return true;
}

}  // namespace platform
