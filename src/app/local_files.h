// The two small files that tie the launcher to the installed client:
// "Online\vsn.dat" (the installed version, stored as its bitwise complement)
// and "Online\ntn.con" (server group, nation and service type). All values
// are 32-bit little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "app/selected_service.h"

namespace app {

inline constexpr std::int32_t kServiceFileLongTag = 1001;

struct ServiceFileValues {
  std::int32_t server_group = 0;
  std::int32_t nation = 0;
  std::int32_t service_type = 0;
};

// The launcher reads both files through the settings store
// (SettingsStore::ReadNationFile, ReadVersionFile); it only writes them here.
// Paths are launcher paths (backslashes).

// Writes the long form: 1001, group, nation, type (created or truncated).
bool WriteServiceFile(const std::string& path, const ServiceFileValues& values);
bool WriteLocalVersionFile(const std::string& path, std::uint32_t version);

// Rewrites "<install folder>\Online\ntn.con" in the long form from the block
// and stores 1001 back as its service file tag. Never while admin options
// are active. 1 written; 0 skipped or failed (silently: the run goes on with
// the values in memory).
int RewriteServiceFile(SelectedService& service, const std::string& install_folder, bool admin_options_active);

}  // namespace app
