/*
 * Builds a whole container in memory and then writes it to disk in one call, so a member that
 * fails to encode never touches the target file. The field order has to mirror ReadHeader and
 * ReadEntry. The header carries the largest member size and the member count, so the largest size
 * is found before the first byte is laid down.
 */
#include "config/container_writer.h"

#include <cstdio>

#include "config/container_format.h"
#include "config/script_codec.h"
#include "deployment.h"

namespace container {

namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v) {
  // Low half first, the order in which ReadU64 takes the halves back.
  PutU32(out, static_cast<std::uint32_t>(v));
  PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

bool PutText(std::string& out, const std::string& text, const char* what, std::string& error) {
  if (text.size() >= kMaxTextBytes) {
    error = std::string(what) + " is longer than 1023 bytes: " + text.substr(0, 40) + "...";
    return false;
  }
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += Scramble(text);
  return true;
}

bool PutMember(std::string& out, std::uint32_t method, std::uint32_t key, const MemberSource& m,
               std::string& error) {
  PutU32(out, m.folder ? kFolderAttribute : 0x20 /* archive */);
  if (!PutText(out, m.name, "member name", error)) return false;
  if (m.folder) return true;
  std::vector<unsigned char> packed;
  const auto* raw = reinterpret_cast<const unsigned char*>(m.data.data());
  int r = script_codec::Encode(method, raw, m.data.size(), packed);
  // The packed size is stored in 32 bits, so a larger result is refused rather than cut short.
  if (r != script_codec::kOk || packed.size() > 0xFFFFFFFFu) {
    error = "cannot compress " + m.name + " (code " + std::to_string(r) + ")";
    return false;
  }
  // From here 24 fixed bytes precede the data, as Entry::NextOffset counts them: a 5-byte name
  // with 100 packed bytes makes an entry of 8 + 5 + 24 + 100 = 137 bytes.
  PutU32(out, static_cast<std::uint32_t>(packed.size()));
  PutU64(out, m.data.size());
  // The checksum covers the packed bytes, not the original ones, so it can only be taken after
  // Encode.
  PutU32(out, script_codec::Checksum(method, key, packed.data(), packed.size()));
  PutU64(out, m.time);
  out.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  return true;
}

}  // namespace

bool BuildContainer(const WriteOptions& options, const std::vector<MemberSource>& members, std::string& bytes,
                    std::string& error) {
  if (options.method != kMethodLzo && options.method != kMethodZlib) {
    error = "unknown compression method";
    return false;
  }
  std::uint64_t largest = 0;
  for (const MemberSource& m : members) {
    if (!m.folder && m.data.size() > largest) largest = m.data.size();
  }
  // A failure after this point leaves a partial container in bytes; only a true return makes it
  // usable.
  bytes.clear();
  PutU32(bytes, kMagic);
  PutU32(bytes, kCurrentVersion);
  PutU32(bytes, options.revision);
  if (!PutText(bytes, options.text1, "text 1", error) || !PutText(bytes, options.text2, "text 2", error)) return false;
  PutU32(bytes, options.method);
  PutU64(bytes, largest);
  PutU64(bytes, options.time);
  // Folders count as members here, as each has an entry of its own.
  PutU32(bytes, static_cast<std::uint32_t>(members.size()));
  PutU32(bytes, options.key_value ^ deployment::kKeyMask);
  for (const MemberSource& m : members) {
    if (!PutMember(bytes, options.method, options.key_value, m, error)) return false;
  }
  // The total includes its own 8 bytes: after 100 bytes of header and entries, 108 is stored.
  PutU64(bytes, bytes.size() + 8);
  return true;
}

bool WriteContainer(const std::string& path, const WriteOptions& options, const std::vector<MemberSource>& members,
                    std::string& error) {
  std::string bytes;
  if (!BuildContainer(options, members, bytes, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write; buffered data may also fail only
  // at this point.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    error = "cannot write " + path;
  }
  return ok;
}

std::uint64_t FileTimeFromUnix(std::int64_t seconds) {
  // Seconds from 1601 to 1970, as file times count 100-nanosecond steps from 1601. Unix time 0
  // gives 116444736000000000, and a moment before 1601 gives 0.
  constexpr std::int64_t kEpochDelta = 11644473600LL;
  if (seconds < -kEpochDelta) return 0;
  return static_cast<std::uint64_t>(seconds + kEpochDelta) * 10000000ULL;
}

}  // namespace container
