#include "app/flow/startup/settings_store_config.h"

#include "app/selected_service.h"
#include "deployment.h"

namespace flow {
namespace {

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

std::uint32_t AccessCode(AccessLevel level) {
  switch (level) {
    case AccessLevel::kDeveloper:
      return deployment::kDeveloperCode;
    case AccessLevel::kAdministrator:
      return deployment::kAdministratorCode;
    case AccessLevel::kService:
      break;
  }
  return deployment::kServiceCode;
}

}  // namespace

SettingsStoreConfig::~SettingsStoreConfig() { DestroyStore(); }

void SettingsStoreConfig::CreateStore() {
  DestroyStore();
  store_ = std::make_unique<SettingsStore>();
  SetSettingsStore(store_.get());
}

void SettingsStoreConfig::DestroyStore() {
  if (!store_) return;
  SetSettingsStore(nullptr);
  store_.reset();
  services_ = ServiceList{};
}

int SettingsStoreConfig::LoadSystemGts() {
  return store_ ? store_->LoadScriptFile(SettingsStore::kGtsSlot, ".\\System.gts", 0) : 0;
}

int SettingsStoreConfig::LoadErrorTexts() {
  return store_ ? store_->LoadOnlineText(SettingsStore::kErrorTextSlot, SettingsStore::kGtsSlot,
                                         "ErrorText_Eng.dat", "EET", 0)
                : 0;
}

int SettingsStoreConfig::ReadNationFile() { return store_ ? store_->ReadNationFile("Online\\ntn.con") : 0; }

int SettingsStoreConfig::LoadSystemGcs() {
  return store_ ? store_->LoadScriptFile(SettingsStore::kGcsSlot, ".\\System.gcs", deployment::kGcsKey) : 0;
}

int SettingsStoreConfig::SelectSettings() {
  return store_ ? store_->SelectSettings(store_->Group(), store_->Nation(), store_->Type()) : 0;
}

int SettingsStoreConfig::ReadVersionFile() { return store_ ? store_->ReadVersionFile("Online\\vsn.dat") : 0; }

int SettingsStoreConfig::LoadRunTexts() {
  if (!store_) return 0;
  std::string member = Text(store_->ServiceLanguageName()) + "\\Run.dat";
  return store_->LoadOnlineText(SettingsStore::kRunTextSlot, SettingsStore::kGtsSlot, member.c_str(), "RT",
                                store_->CodePage());
}

int SettingsStoreConfig::BuildServiceList() {
  if (!store_) return 0;
  return services_.BuildServiceList("SettingList.dat", *store_, store_->Group(), store_->Nation());
}

int SettingsStoreConfig::CheckOptionFile(AccessLevel level) {
  return store_ ? store_->CheckOptionFile(AccessCode(level)) : 0;
}

std::string SettingsStoreConfig::FormatTextMessage(const char* key) {
  return store_ ? Text(store_->FormatTextMessage(key)) : std::string();
}

std::int32_t SettingsStoreConfig::ServerGroup() { return store_ ? store_->Group() : 0; }
std::int32_t SettingsStoreConfig::Nation() { return store_ ? store_->Nation() : 0; }
std::int32_t SettingsStoreConfig::ServiceType() { return store_ ? store_->Type() : 0; }
std::int32_t SettingsStoreConfig::ClientVersion() {
  return store_ ? static_cast<std::int32_t>(store_->ClientVersion()) : 0;
}
std::uint32_t SettingsStoreConfig::SVSetting() { return store_ ? store_->SVSetting() : 0; }
std::string SettingsStoreConfig::ReturnPageAddress() { return store_ ? Text(store_->ReturnPageAddress()) : ""; }
std::string SettingsStoreConfig::ServiceLanguageName() {
  return store_ ? Text(store_->ServiceLanguageName()) : "";
}
std::string SettingsStoreConfig::Vsip() { return store_ ? Text(store_->VSIP()) : ""; }
std::string SettingsStoreConfig::Svsip() { return store_ ? Text(store_->SVSIP()) : ""; }

std::vector<RegionChoice> SettingsStoreConfig::Services() {
  std::vector<RegionChoice> out;
  for (const ServiceEntry& e : services_.GetServiceList()) out.push_back({e.title, e.type, e.server_address});
  return out;
}

std::string SettingsStoreConfig::FirstServiceInstallItem() {
  const auto& list = services_.GetServiceList();
  return list.empty() ? std::string() : std::string(list.front().install_path_item_name);
}

int SettingsStoreConfig::FindService(std::int32_t nation, std::int32_t type, SelectedService& service) {
  char address[128] = {};
  char item[128] = {};
  int found = services_.FindService(nation, type, address, sizeof address, item, sizeof item);
  service.version_server_address = address;
  service.install_path_item_name = item;
  return found;
}

}  // namespace flow
