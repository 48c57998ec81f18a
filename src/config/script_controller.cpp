/*
 * Opening a container reads its header and records, under the key of each member's name, where
 * that member's entry starts. A request looks up the key, seeks back to the entry and decodes from
 * the stream, which therefore stays open until CloseController. GetFile and GetFileData share this
 * path through DecodeNamed and differ only in where the bytes go. The stream position is shared
 * state: DecodeMember reads from wherever DecodeNamed left it. A failed open closes the controller
 * again, while a failed request leaves it open.
 */
#include "config/script_controller.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "config/script_codec.h"
#include "platform/folders.h"

namespace {

// Larger members are refused instead of allocated: the launcher's tables are
// a few kilobytes, and the sizes come from the file.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{256} << 20;
// Deflate expands a byte into at most 1,032 (LZO into fewer): a member
// claiming more than that of its stored bytes cannot decode to its size.
constexpr std::uint64_t kMaxExpansion = 1032;
// Compared byte for byte, so only this exact spelling, case and final space included, is shortened
// in DecodeNamed.
constexpr char kPirateName[] = "Online\\FieldMap\\pirate01.map ";

}  // namespace

ScriptController::~ScriptController() { CloseController(); }

// The format may take one string at most. A null argument prints as nothing, and texts over 1,023
// bytes are cut by snprintf.
void ScriptController::SetError(const char* format, const char* argument) {
  char text[1024];
  std::snprintf(text, sizeof text, format, argument ? argument : "");
  error_text_ = text;
}

// CloseController resets the stream, index and header but not the error text, so the caller can
// still read the reason and then try another open on the same object.
int ScriptController::FailInit(const char* format, const char* argument) {
  SetError(format, argument);
  CloseController();
  return 0;
}

int ScriptController::InitScriptController(const char* path, std::uint32_t expected_key, bool no_key) {
  if (!path || stream_) return 0;
  path_ = path;
  stream_ = std::fopen(path, "rb");
  if (!stream_) return FailInit("Error [ InitScriptController:%s ] - Cannot find initialize file!", path);
  container::ReadResult r = container::ReadHeader(stream_, header_);
  if (r != container::ReadResult::kOk) {
    return FailInit("Error [ InitScriptController:%s ] - Script File is invalid!", path);
  }
  if (!no_key && header_.key_value != expected_key) {
    return FailInit("Error [ InitScriptController:%s ] - Script File Key Value is invalid!", path);
  }
  if (!IndexEntries()) return 0;
  // Only a current container goes on to the size check; for others the index is enough.
  if (!header_.IsCurrent()) return 1;
  // IndexEntries leaves the stream just behind the last entry, which is where the recorded file
  // size is read from. Nothing may move the stream between the two steps.
  std::uint64_t stored_size = 0;
  if (!container::ReadU64(stream_, stored_size)) {
    return FailInit("Error [ InitScriptController:%s ] - Script File is invalid!", path);
  }
  long end = -1;
  if (std::fseek(stream_, 0, SEEK_END) == 0) end = std::ftell(stream_);
  if (end < 0) return FailInit("Error [ InitScriptController:%s ] - Cannot check file size!", path);
  // Only the low 32 bits are compared, so a recorded 0x100000500 agrees with a real size of 0x500.
  if (static_cast<std::uint32_t>(end) != static_cast<std::uint32_t>(stored_size)) {
    return FailInit("Error [ InitScriptController:%s ] - Original and current file size are mismatched!", path);
  }
  return 1;
}

// Walks the entry headers with seeks; member data is not read here.
bool ScriptController::IndexEntries() {
  std::uint64_t offset = static_cast<std::uint64_t>(std::ftell(stream_));
  for (std::uint32_t i = 0; i < header_.member_count; ++i) {
    container::Entry entry;
    if (!container::ReadEntry(stream_, offset, entry)) {
      FailInit("Error [ InitScriptController:%s ] - Script File is invalid!", path_.c_str());
      return false;
    }
    // Folder entries count towards member_count and are stepped over like the rest, but get no key
    // and so cannot be requested.
    if (!entry.IsFolder()) {
      std::uint64_t key = container::MemberKey(entry.name);
      // Names are not kept, only their keys, so two members with one key could not be told apart
      // later; the whole container is refused.
      if (members_.count(key)) {
        FailInit("Error [ InitScriptController:%s ] - HashCode is already exist!\n", entry.name.c_str());
        return false;
      }
      members_[key] = offset;
    }
    offset = entry.NextOffset();
    // fseek takes a long, so the range is checked before the cast. This also covers the cast in
    // DecodeNamed, which reuses the offsets stored here.
    if (offset > static_cast<std::uint64_t>(LONG_MAX) || std::fseek(stream_, static_cast<long>(offset), SEEK_SET) != 0) {
      FailInit("Error [ InitScriptController:%s ] - Script File is invalid!", path_.c_str());
      return false;
    }
  }
  return true;
}

int ScriptController::FailGet(const char* format, const char* name) {
  SetError(format, name);
  return 0;
}

// Writes the key before the lookup, but the bytes only after a full decode, so a failed request
// leaves the caller's string as it was.
int ScriptController::DecodeNamed(const char* name, std::uint64_t* key, std::string* bytes) {
  // One shipped member is asked for with a stray trailing space.
  std::string lookup = name;
  if (lookup == kPirateName) lookup.pop_back();
  *key = container::MemberKey(lookup);
  auto member = members_.find(*key);
  if (member == members_.end()) {
    return FailGet("Error [ GetFile:%s ] - Cannot find this file in Script Controller!\n", name);
  }
  container::Entry entry;
  // Earlier requests have moved the stream, so the entry is read afresh; DecodeMember and
  // MemberFits then take the position behind it as the start of the stored bytes.
  if (std::fseek(stream_, static_cast<long>(member->second), SEEK_SET) != 0 ||
      !container::ReadEntry(stream_, member->second, entry)) {
    return FailGet("Error [ GetFile:%s ] - Cannot decode from Script Controller!\n", name);
  }
  if (header_.script_type != container::kMethodLzo && header_.script_type != container::kMethodZlib) {
    return FailGet("Error [ GetFile:%s ] - Script Type is Invalid!\n", name);
  }
  int code = 0;
  // The code tells the causes apart, but the text set here is the same for all of them.
  if (!DecodeMember(entry, *bytes, code)) {
    return FailGet("Error [ GetFile:%s ] - Cannot decode from Script Controller!\n", name);
  }
  return 1;
}

int ScriptController::GetFile(const char* name, char* out_path, std::size_t capacity) {
  if (!name || !out_path || !stream_) return 0;
  std::uint64_t key = 0;
  std::string bytes;
  if (!DecodeNamed(name, &key, &bytes)) return 0;
  std::string path = TemporaryPath(key);
  // The length is tested before the write, so a path that does not fit leaves no file behind. With
  // the default capacity of 260, a path of 259 characters still fits with its terminator.
  if (path.size() + 1 > capacity || !WriteTemporary(path, bytes)) {
    return FailGet("Error [ GetFile:%s ] - Cannot decode from Script Controller!\n", name);
  }
  // Recorded only after a complete write; ReleaseFile deletes just what is listed here.
  extracted_[key] = path;
  std::memcpy(out_path, path.c_str(), path.size() + 1);
  return 1;
}

int ScriptController::GetFileData(const char* name, std::string* bytes, std::string* display_path) {
  if (!name || !bytes || !stream_) return 0;
  std::uint64_t key = 0;
  if (!DecodeNamed(name, &key, bytes)) return 0;
  if (display_path) *display_path = TemporaryPath(key);
  return 1;
}

// A damaged entry's sizes are refused before anything is allocated for
// them: its stored bytes must lie in the file, and its size must be one
// they can decode to.
bool ScriptController::MemberFits(const container::Entry& entry) {
  // The position is put back before returning because DecodeMember reads the stored bytes from it
  // next.
  const long here = std::ftell(stream_);
  if (here < 0 || std::fseek(stream_, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(stream_);
  if (end < here || std::fseek(stream_, here, SEEK_SET) != 0) return false;
  // The sum is widened to 64 bits before it is multiplied. For 10 stored bytes the limit is 11 *
  // 1032 = 11,352 decoded bytes.
  return entry.compressed_size <= static_cast<std::uint64_t>(end - here) &&
         entry.original_size <= (std::uint64_t{entry.compressed_size} + 1) * kMaxExpansion;
}

bool ScriptController::DecodeMember(const container::Entry& entry, std::string& bytes, int& code) {
  const std::uint32_t method = header_.script_type;
  // Exactly 256 MiB still passes. Both size checks come before the allocations, whose lengths are
  // taken from the entry.
  if (entry.original_size > kMaxMemberBytes || entry.compressed_size > script_codec::InputBound(method, entry.original_size)) {
    code = script_codec::kBufferTooSmall;
    return false;
  }
  if (!MemberFits(entry)) {
    code = script_codec::kCorruptData;
    return false;
  }
  // The nothrow form turns a failed allocation into kNoMemory instead of an exception. The extra
  // byte keeps the request above zero for an empty member.
  std::unique_ptr<unsigned char[]> in(new (std::nothrow) unsigned char[entry.compressed_size + 1]);
  std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[entry.original_size + 1]);
  if (!in || !out) {
    code = script_codec::kNoMemory;
    return false;
  }
  if (std::fread(in.get(), 1, entry.compressed_size, stream_) != entry.compressed_size) {
    code = script_codec::kCorruptData;
    return false;
  }
  code = script_codec::Decode(method, header_.key_value, entry.checksum, in.get(), entry.compressed_size, out.get(),
                              static_cast<std::size_t>(entry.original_size));
  if (code != script_codec::kOk) return false;
  bytes.assign(reinterpret_cast<const char*>(out.get()), static_cast<std::size_t>(entry.original_size));
  return true;
}

std::string ScriptController::TemporaryPath(std::uint64_t key) {
  char name[32];
  // Only the low half of the key goes into the name: 0x1122334455667788 gives "nt55667788.tmp".
  std::snprintf(name, sizeof name, "nt%08x.tmp", static_cast<unsigned>(key & 0xFFFFFFFFu));
  return platform::TempFolder() + name;
}

bool ScriptController::WriteTemporary(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write. It also flushes buffered data,
  // so its failure counts as a failed write and the partial file is removed.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

void ScriptController::ReleaseFile(const char* name) {
  if (!name) {
    for (const auto& [key, path] : extracted_) std::remove(path.c_str());
    extracted_.clear();
    return;
  }
  auto it = extracted_.find(container::MemberKey(name));
  // A file that cannot be deleted, for instance because it is still open on Windows, stays listed,
  // so a later release or close tries again.
  if (it != extracted_.end() && std::remove(it->second.c_str()) == 0) extracted_.erase(it);
}

// Can be repeated: the maps are then empty and the stream null. The null stream is also what lets
// InitScriptController open again.
void ScriptController::CloseController() {
  ReleaseFile(nullptr);
  members_.clear();
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  header_.script_type = 0;
  header_.key_value = 0;
  header_.member_count = 0;
  header_.largest_member = 0;
}
