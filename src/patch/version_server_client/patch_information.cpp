/*
 * Holds the one process-wide server record, clamps its version count before the version array is
 * read, and copies reply bytes into it without passing its end.
 */
#include "patch/version_server_client/patch_information.h"

#include <cstring>

int PatchInformation::UsableVersionCount() const {
  if (version_count < 0) return 0;
  return version_count > kMaxServerVersions ? kMaxServerVersions : version_count;
}

std::vector<std::int32_t> PatchInformation::ServerVersions() const {
  return std::vector<std::int32_t>(versions, versions + UsableVersionCount());
}

PatchInformation& PatchInformationRecord() {
  static PatchInformation record{};
  return record;
}

void RecordReceiver::Append(const void* bytes, std::size_t size) {
  if (Full()) return;
  // With 900 bytes received, a 512-byte piece keeps 48, which fills the record to 948.
  std::size_t keep = size < kPatchInformationSize - received_ ? size : kPatchInformationSize - received_;
  std::memcpy(reinterpret_cast<unsigned char*>(&record_) + received_, bytes, keep);
  received_ += keep;
}
