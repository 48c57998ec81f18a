/*
 * Writes one folder to as many as three registry keys: the service's own in every case, the others
 * by nation and by a settings bit. RecordInstallFolder takes the current directory, so the working
 * folder must be set before it is called.
 */
#include "app/install_registry.h"

#include "platform/current_folder.h"
#include "platform/registry.h"

namespace app {

namespace {
constexpr std::int32_t kNationJapan = 81;
}

const char* KoreanInstallValueName(std::int32_t service_type) {
  switch (service_type) {
    case 1001: return "InstallPath";
    case 101: return "TestPath";
    case 103: return "InQMPath";
    default: return nullptr;
  }
}

void WriteInstallFolder(const std::string& folder, const SelectedService& service, std::uint32_t sv_setting) {
  using platform::RegistryRoot;
  const char* item = service.install_path_item_name.c_str();
  platform::WriteRegistryString(RegistryRoot::kCurrentUser, kServiceRegistryKey + service.service_folder_name,
                                item, folder);
  // Writing under HKEY_LOCAL_MACHINE usually needs administrator rights, so this write can fail
  // where the per-user ones succeed.
  if (service.nation == kNationJapan)
    platform::WriteRegistryString(RegistryRoot::kLocalMachine, kJapanRegistryKey, item, folder);
  // Independent of the nation: a setting of 12 contains bit value 8, a setting of 7 does not.
  if (sv_setting & kSvSettingKoreanKey)
    platform::WriteRegistryString(RegistryRoot::kCurrentUser, kKoreanRegistryKey,
                                  KoreanInstallValueName(service.service_type), folder);
}

int RecordInstallFolder(const SelectedService& service, std::uint32_t sv_setting) {
  WriteInstallFolder(platform::CurrentFolder(), service, sv_setting);
  return 1;
}

}  // namespace app
