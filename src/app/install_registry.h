// Where the client is installed, for the publisher's other programs: the
// launcher writes its working folder into the registry and never reads it.
#pragma once

#include <cstdint>
#include <string>

#include "app/selected_service.h"

namespace app {

inline constexpr char kServiceRegistryKey[] = "Software\\VANDU\\Tolmark\\";
inline constexpr char kJapanRegistryKey[] = "Software\\Helvorn\\brelinvar";
inline constexpr char kKoreanRegistryKey[] = "Software\\Vandu\\Tolmark\\Korean";
inline constexpr std::uint32_t kSvSettingKoreanKey = 8;  // SVSetting bit 3

// The value name of the Korean key for a service type; null for other types.
const char* KoreanInstallValueName(std::int32_t service_type);

// Writes `folder` under HKEY_CURRENT_USER (always), HKEY_LOCAL_MACHINE
// (nation 81) and the Korean key (SVSetting bit 3). Failures are ignored.
void WriteInstallFolder(const std::string& folder, const SelectedService& service, std::uint32_t sv_setting);

// The same with the current directory as the system reports it. Always 1.
int RecordInstallFolder(const SelectedService& service, std::uint32_t sv_setting);

}  // namespace app
