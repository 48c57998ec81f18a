// Line and field handling of the UTF-16 table files: reading lines from a
// stream, cutting them at comment and line-end characters, splitting fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace wide_text {

// Lines are read in pieces of at most this many units less one, so a longer
// physical line reads as several lines.
inline constexpr std::size_t kLineUnits = 10240;

// Reads the next line (through its LF, or a full piece) of UTF-16LE units
// from `bytes`, starting at `pos` and moving it on. False at the end with
// nothing read; a stray odd byte at the end carries no unit.
bool ReadLine(std::string_view bytes, std::size_t& pos, std::u16string& line);

// True when the line is empty or its first unit is one of `starters`.
bool StartsWithAny(std::u16string_view line, std::u16string_view starters);
// The line up to (without) its first unit that is one of `cutters`.
std::u16string_view CutAtAny(std::u16string_view line, std::u16string_view cutters);
// Fields separated by runs of TAB, CR or LF; no field is ever empty.
void SplitFields(std::u16string_view line, std::vector<std::u16string_view>& fields);

// Number conversions of a field, as the C library's wide conversions do them
// but always saturating at the stated width.
std::int32_t ToInt32(std::u16string_view field);
std::uint32_t ToHex32(std::u16string_view field);
std::int64_t ToInt64(std::u16string_view field);
// Resolves the backslash escapes of a text field ("\0" ends the text,
// "\\", "\n" as LF CR, "\t"; any other escape drops both units), into
// `out` (replaced; its storage is reused from field to field).
void Unescape(std::u16string_view field, std::u16string& out);

}  // namespace wide_text
