// Applying the option access file to the store for one access level.
#include "config/settings_store.h"
#include "deployment.h"
#include "platform/folders.h"

namespace {

// CLSetting bit 4 is reserved to the developer level.
constexpr std::uint32_t kDeveloperOnlyClBit = 0x10;

}  // namespace

// A file that cannot be read for this access code leaves the store untouched.
int SettingsStore::CheckOptionFile(std::uint32_t access_code) {
  std::string path = platform::WindowsFolder() + "\\" + option_file::kFileName;
  option_file::Record record;
  if (!option_file::ReadFile(platform::NativePath(path), access_code, record)) return 0;
  ApplyOptionRecord(record, access_code);
  return 1;
}

void SettingsStore::ApplyOptionRecord(const option_file::Record& record, std::uint32_t access_code) {
  const bool developer = access_code == deployment::kDeveloperCode;
  // The row is selected before the current bits are read below, so the file's bits are added to
  // the new row's values, not to the old ones.
  if (developer && record.has_service) {
    SetService(record.group, record.nation, record.type);
    SelectSettings(record.group, record.nation, record.type);
  }
  std::uint32_t cl = CLSetting();
  std::uint32_t sv = SVSetting();
  if (record.client_version != 0) client_version_ = record.client_version;
  if (record.has_server) vsip_.Set(record.server.c_str(), mask_);
  if (record.has_file_server) fsip_.Set(record.file_server.c_str(), mask_);
  // LCSetting is replaced, while the CL and SV bits are only added, so the file can clear none of
  // them.
  lc_setting_ = record.lc_setting;
  // Below developer level, 0x13 becomes 0x03. A 0x10 already set by the row stays.
  std::uint32_t bits = developer ? record.cl_bits : record.cl_bits & ~kDeveloperOnlyClBit;
  cl_setting_ = cl | bits;
  sv_setting_ = sv | record.sv_bits;
}
