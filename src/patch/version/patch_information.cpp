/*
 * Keeps one record for the whole process and clamps its version count to 0..kMaxServerVersions
 * before the array is read.
 */
#include "patch/version/patch_information.h"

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
