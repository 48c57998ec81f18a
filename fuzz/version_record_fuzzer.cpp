// Any bytes as the version server's reply, arriving in pieces whose sizes
// the input's first byte picks: the record holds exactly the first 948
// bytes (zeros after a short reply), and every field the launcher reads
// from it stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "patch/version_server_client/patch_information.h"

namespace {

void CheckField(const std::string& text, std::size_t field_size) {
  if (text.size() > field_size || text.find('\0') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 97;  // 1 byte to about a tenth of the record
  ++data, --size;
  PatchInformation record{};
  RecordReceiver receiver(record);
  for (std::size_t at = 0; at < size; at += piece) receiver.Append(data + at, std::min(piece, size - at));
  const std::size_t kept = std::min(size, kPatchInformationSize);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  if (receiver.Full() != (size >= kPatchInformationSize) || std::memcmp(bytes, data, kept) != 0) std::abort();
  for (std::size_t i = kept; i < kPatchInformationSize; ++i)
    if (bytes[i] != 0) std::abort();
  CheckField(record.NoticeBase(), sizeof record.notice_base);
  CheckField(record.FileListBase(), sizeof record.file_list_base);
  CheckField(record.FileBase(), sizeof record.file_base);
  const int usable = record.UsableVersionCount();
  const std::vector<std::int32_t> versions = record.ServerVersions();
  if (usable < 0 || usable > kMaxServerVersions || versions.size() != static_cast<std::size_t>(usable)) std::abort();
  return 0;
}
