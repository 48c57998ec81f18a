// Loading of a table: the first pass checks the command lines and counts the
// rows (this file), the second pass converts the cells (parser2_blocks.cpp).
//
// File grammar, UTF-16LE after the FF FE mark, lines ending at LF:
//   ;comment             skipped; ";" elsewhere ends a line
//   #Name1<TAB>Name2     the column line (first line beginning with "#")
//   $INT<TAB>STR         the type line (first "$" line after it)
//   Row<TAB>1<TAB>text   one data line per row: row name, then one field per column
#include "config/common_parser2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "config/name_key.h"
#include "config/wide_text.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"

namespace {

constexpr std::size_t kErrorUnits = 1024;
constexpr std::size_t kFileNameUnits = 260;
constexpr std::size_t kNameBytes = 1023;

std::uint32_t TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

bool EqualsNoCase(std::u16string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t c = a[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != static_cast<char16_t>(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

std::int32_t TypeOfName(std::u16string_view name) {
  static const char* const kNames[] = {"CHR", "INT", "HEX", "I64", "STR", "CMT"};
  for (int t = 0; t < 6; ++t) {
    if (EqualsNoCase(name, kNames[t])) return t + 1;
  }
  return CommonParser2::kUntyped;
}

}  // namespace

CommonParser2::~CommonParser2() { Reset(); }

namespace {

bool ReadWhole(std::FILE* stream, std::string* bytes) {
  char block[16384];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, stream)) > 0) bytes->append(block, n);
  return !std::ferror(stream);
}

}  // namespace

int CommonParser2::Initialize(const char* path, const char* display_name, unsigned code_page) {
  if (path) SetFileName(path, code_page);
  if (!path || loaded_) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - File is NULL or already Exist!", {file_name_});
    return 0;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - Cannot Open File!", {file_name_});
    return 0;
  }
  std::string bytes;
  ReadWhole(file, &bytes);
  std::fclose(file);
  return Initialize(std::string_view(bytes), display_name ? display_name : path, code_page);
}

int CommonParser2::Initialize(std::FILE* stream, const char* display_name, unsigned code_page) {
  if (display_name) SetFileName(display_name, code_page);
  if (!stream || loaded_) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - File is NULL or already Exist!", {file_name_});
    return 0;
  }
  std::rewind(stream);
  std::string bytes;
  ReadWhole(stream, &bytes);
  return Initialize(std::string_view(bytes), nullptr, code_page);
}

int CommonParser2::Initialize(std::string_view bytes, const char* display_name, unsigned code_page) {
  if (display_name) SetFileName(display_name, code_page);
  if (loaded_) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - File is NULL or already Exist!", {file_name_});
    return 0;
  }
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - This File is not Based UNICODE!", {file_name_});
    return 0;
  }
  error_text_.clear();
  error_text_.reserve(kErrorUnits);  // messages are appended line by line
  if (!ScanTable(bytes)) {
    Reset();
    return 0;
  }
  fields_per_line_ = static_cast<int>(column_keys_.size()) + 1;
  stored_columns_ = static_cast<int>(column_keys_.size()) - comment_columns_;
  if (row_count_ == 0) {
    Reset();
    return 0;
  }
  loaded_ = true;
  code_page_ = code_page;
  cell_count_ = static_cast<std::size_t>(stored_columns_) * static_cast<std::size_t>(row_count_);
  if (!ParseDataBlocks(bytes)) {
    Reset();
    return 0;
  }
  return 1;
}

// The first pass: command lines, names and counts; 1 when the table is sound.
int CommonParser2::ScanTable(std::string_view bytes) {
  seed_ = TickCount();
  load_failed_ = false;
  Phase phase = Phase::kColumns;
  std::u16string& buffer = line_;
  std::vector<std::u16string_view>& fields = fields_;
  // Room for the longest line and a row's fields at once, rather than
  // growing a step at a time on the first lines.
  buffer.reserve(std::min(wide_text::kLineUnits, bytes.size() / 2));
  fields.reserve(32);
  std::size_t pos = 2;  // after the byte order mark
  while (wide_text::ReadLine(bytes, pos, buffer)) {
    ++line_count_;
    std::u16string_view line = buffer;
    if (wide_text::StartsWithAny(line, u";\r\n")) continue;
    line = wide_text::CutAtAny(line, u";\r\n");
    if (phase == Phase::kColumns) {
      if (line.front() != u'#') continue;
      if (!ScanColumnLine(wide_text::CutAtAny(line.substr(1), u"#"))) return 0;
      phase = Phase::kTypes;
    } else if (phase == Phase::kTypes) {
      if (line.front() != u'$') continue;
      if (!ScanTypeLine(wide_text::CutAtAny(line.substr(1), u"$"))) return 0;
      phase = Phase::kRows;
    } else {
      wide_text::SplitFields(line, fields);
      if (!fields.empty()) ScanRowLine(fields.front());
    }
  }
  if (phase != Phase::kRows) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - Cannot Find Index Name (#) or Column Type ($) Command!",
               {file_name_});
    return 0;
  }
  return load_failed_ ? 0 : 1;
}

bool CommonParser2::ScanColumnLine(std::u16string_view line) {
  std::vector<std::u16string_view>& names = fields_;
  wide_text::SplitFields(line, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    int k = static_cast<int>(i) + 1;
    std::uint64_t key = FileNameKey(names[i]);
    auto found = column_map_.find(key);
    if (found != column_map_.end()) {
      AppendError(u"OCP2 Error [ %s:Initialize ][ Line:%d,Col:%d ] - Command Line Column Index ( %s )'s HashCode is "
                  "Already Exist in ( Col:%d )!\n",
                  {file_name_, line_count_, k + 1, names[i], found->second.position});
      load_failed_ = true;
      continue;  // the first column of that key keeps its place
    }
    column_keys_.push_back(key);
    column_map_[key] = ColumnEntry{kUntyped, k, k + 1};
  }
  return !load_failed_;
}

bool CommonParser2::ScanTypeLine(std::u16string_view line) {
  std::vector<std::u16string_view>& names = fields_;
  wide_text::SplitFields(line, names);
  const int columns = static_cast<int>(column_keys_.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    int k = static_cast<int>(i) + 1;
    if (k > columns) {
      WriteError(u"OCP2 Error [ %s:Initialize ][ Line:%d ] - Type Count of Command Line is Large! (Std:%d, Cur:%d)",
                 {file_name_, line_count_, columns, k});
      return false;
    }
    ColumnEntry& column = column_map_[column_keys_[i]];
    column.ordinal -= comment_columns_;
    column.type = TypeOfName(names[i]);
    if (column.type == kCmt) ++comment_columns_;
    if (column.type == kUntyped) {
      AppendError(u"OCP2 Error [ %s:Initialize ][ Line:%d,Col:%d ] - Type Name of Command Line ( %s ) is Invalid!\n",
                  {file_name_, line_count_, k + 1, names[i]});
      load_failed_ = true;
    }
  }
  if (static_cast<int>(names.size()) < columns) {
    WriteError(u"OCP2 Error [ %s:Initialize ][ Line:%d ] - Type Count of Command Line is Wanting! (Std:%d, Cur:%d)",
               {file_name_, line_count_, columns, static_cast<int>(names.size())});
    return false;
  }
  return !load_failed_;
}

void CommonParser2::ScanRowLine(std::u16string_view name) {
  ++row_count_;
  std::uint64_t key = FileNameKey(name);
  auto found = row_map_.find(key);
  if (found != row_map_.end()) {
    AppendError(u"OCP2 Error [ %s:Initialize ][ Line:%d ] - Line Index ( %s )'s HashCode is Already Exist in ( "
                "Line:%d )!\n",
                {file_name_, line_count_, name, found->second.line});
    load_failed_ = true;
  }
  row_keys_.push_back(key);
  row_map_[key] = RowEntry{0, row_count_, line_count_};
}

// Names from the file are keyed in the system ANSI code page, as lookups
// hash the caller's multibyte names directly.
std::uint64_t CommonParser2::FileNameKey(std::u16string_view name) const {
  std::string& bytes = converted_;
  platform::WideToMultiByte(0, name.data(), name.size(), bytes);
  if (bytes.size() > kNameBytes) bytes.resize(kNameBytes);
  return ::NameKey(bytes.data(), bytes.size(), seed_);
}

void CommonParser2::Reset() {
  texts_.Clear();
  cells_ = std::vector<Cell>();
  code_page_ = 0;
  loaded_ = false;
  seed_ = 0;
  cell_count_ = 0;
  line_count_ = row_count_ = fields_per_line_ = stored_columns_ = comment_columns_ = 0;
  load_failed_ = false;
  ClearCursor();
  row_keys_.clear();
  column_keys_.clear();
  row_map_.clear();
  column_map_.clear();
  name_nodes_.release();
}

const char* CommonParser2::GetErrorText() {
  platform::WideToMultiByte(code_page_, error_text_.data(), error_text_.size(), error_multibyte_);
  if (error_multibyte_.size() > 2047) error_multibyte_.resize(2047);
  return error_multibyte_.c_str();
}

void CommonParser2::SetFileName(const char* name, unsigned code_page) {
  std::string_view bytes(name);
  if (!platform::MultiByteToWide(code_page, bytes.data(), bytes.size(), file_name_)) {
    platform::MultiByteToWide(0, bytes.data(), bytes.size(), file_name_);
  }
  if (file_name_.size() > kFileNameUnits - 1) file_name_.resize(kFileNameUnits - 1);
}

void CommonParser2::FormatInto(std::u16string& out, const char16_t* format,
                               std::initializer_list<MessageArg> args) {
  // Appended in place, literal runs a run at a time: a table with many
  // faults formats a message per faulty line, and a fresh string for each
  // cost more than the table's own loading.
  auto arg = args.begin();
  const char16_t* run = format;
  const char16_t* p = format;
  for (; *p; ++p) {
    if (p[0] != u'%' || (p[1] != u's' && p[1] != u'd') || arg == args.end()) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    if (arg->is_text) {
      out.append(arg->text);
    } else {
      char number[16];
      int n = std::snprintf(number, sizeof number, "%d", arg->number);
      for (int i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(number[i]));
    }
    ++arg;
    run = ++p + 1;
  }
  out.append(run, static_cast<std::size_t>(p - run));
}

void CommonParser2::WriteError(const char16_t* format, std::initializer_list<MessageArg> args) {
  error_text_.clear();
  FormatInto(error_text_, format, args);
  if (error_text_.size() > kErrorUnits - 1) error_text_.resize(kErrorUnits - 1);
}

// A message that does not fit whole is left out.
void CommonParser2::AppendError(std::u16string_view format, std::initializer_list<MessageArg> args) {
  const std::size_t before = error_text_.size();
  // Each argument takes the place of at least its two-character placeholder
  // less two: a message whose fixed text alone would not fit is not built.
  const std::size_t fixed = format.size();
  if (fixed >= 2 * args.size() && before + fixed - 2 * args.size() >= kErrorUnits) {
    TOLMARK_DIAGNOSTIC("Error Message Buffer is INSUFFICIENT.\n");
    return;
  }
  FormatInto(error_text_, format.data(), args);
  if (error_text_.size() >= kErrorUnits) {
    error_text_.resize(before);
    TOLMARK_DIAGNOSTIC("Error Message Buffer is INSUFFICIENT.\n");
  }
}
