// The settings store and the service list as the startup sequence uses
// them. settings_store_config.cpp implements it over SettingsStore and
// ServiceList; tests give their own answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/flow/ports/view_port.h"

namespace flow {

enum class AccessLevel { kDeveloper, kAdministrator, kService };

class LauncherConfig {
 public:
  virtual ~LauncherConfig() = default;

  // Creates the settings store and makes it the process-wide one.
  virtual void CreateStore() = 0;
  // Frees the store and the service list; safe to call twice.
  virtual void DestroyStore() = 0;

  // The loading steps of the startup, in their order; each returns 1 or 0
  // (the store may have shown its own message first).
  virtual int LoadSystemGts() = 0;
  virtual int LoadErrorTexts() = 0;
  virtual int ReadNationFile() = 0;
  virtual int LoadSystemGcs() = 0;
  virtual int SelectSettings() = 0;
  virtual int ReadVersionFile() = 0;
  virtual int LoadRunTexts() = 0;
  virtual int BuildServiceList() = 0;

  // 1 when the option file was accepted for that access level.
  virtual int CheckOptionFile(AccessLevel level) = 0;
  virtual std::string FormatTextMessage(const char* key) = 0;

  // Values read from the files and the selected settings row.
  virtual std::int32_t ServerGroup() = 0;
  virtual std::int32_t Nation() = 0;
  virtual std::int32_t ServiceType() = 0;
  virtual std::int32_t ClientVersion() = 0;
  virtual std::uint32_t SVSetting() = 0;
  virtual std::string ReturnPageAddress() = 0;
  virtual std::string ServiceLanguageName() = 0;
  // Version server addresses: `VSIP` (used with admin options) and the fallback `SVSIP`.
  virtual std::string Vsip() = 0;
  virtual std::string Svsip() = 0;

  // The collected services, in list order.
  virtual std::vector<RegionChoice> Services() = 0;
  virtual std::string FirstServiceInstallItem() = 0;
  // Fills the server address and install path item name of the selected
  // service from the first entry of that nation and type; 0 without a match.
  virtual int FindService(std::int32_t nation, std::int32_t type, SelectedService& service) = 0;
};

}  // namespace flow
