// The startup's view of the settings store and the service list, over the
// real SettingsStore and ServiceList.
#pragma once

#include <memory>

#include "app/flow/ports/settings_port.h"
#include "config/service_list.h"
#include "config/settings_store.h"

namespace flow {

class SettingsStoreConfig : public LauncherConfig {
 public:
  SettingsStoreConfig() = default;
  ~SettingsStoreConfig() override;
  SettingsStoreConfig(const SettingsStoreConfig&) = delete;
  SettingsStoreConfig& operator=(const SettingsStoreConfig&) = delete;

  void CreateStore() override;
  void DestroyStore() override;
  int LoadSystemGts() override;
  int LoadErrorTexts() override;
  int ReadNationFile() override;
  int LoadSystemGcs() override;
  int SelectSettings() override;
  int ReadVersionFile() override;
  int LoadRunTexts() override;
  int BuildServiceList() override;
  int CheckOptionFile(AccessLevel level) override;
  std::string FormatTextMessage(const char* key) override;
  std::int32_t ServerGroup() override;
  std::int32_t Nation() override;
  std::int32_t ServiceType() override;
  std::int32_t ClientVersion() override;
  std::uint32_t SVSetting() override;
  std::string ReturnPageAddress() override;
  std::string ServiceLanguageName() override;
  std::string Vsip() override;
  std::string Svsip() override;
  std::vector<RegionChoice> Services() override;
  std::string FirstServiceInstallItem() override;
  int FindService(std::int32_t nation, std::int32_t type, SelectedService& service) override;

 private:
  std::unique_ptr<SettingsStore> store_;
  ServiceList services_;
};

}  // namespace flow
