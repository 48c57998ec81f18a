// ServiceList: the services of the selected server group and nation,
// collected from "SettingList.dat" in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SettingsStore;

struct ServiceEntry {
  std::int32_t nation = 0;
  std::int32_t type = 0;
  char server_address[512] = {};         // VSIP
  char title[512] = {};                  // ServiceTitle
  char install_path_item_name[128] = {};  // RegItemNameInstallPath
};

class ServiceList {
 public:
  // Longest texts taken from the table; longer ones are cut.
  static constexpr std::size_t kTitleBytes = 47;
  static constexpr std::size_t kAddressBytes = 127;

  // Appends the rows of `member` (extracted from the store's container slot
  // 2) whose ServerGroup and ServiceNation equal `group` and `nation`.
  // 0 with an "OperationManager" message box when the table is unreadable.
  int BuildServiceList(const char* member, SettingsStore& store, std::int32_t group, std::int32_t nation);
  const std::vector<ServiceEntry>& GetServiceList() const { return entries_; }
  // Copies the first entry of `nation` and `type` into the two fields
  // (each cleared over its capacity first); 0 when none matches.
  int FindService(std::int32_t nation, std::int32_t type, char* server_address, std::size_t address_capacity,
                  char* install_path_item_name, std::size_t item_capacity) const;

 private:
  std::vector<ServiceEntry> entries_;
};
