// SettingsStore: the launcher's one settings object. It owns the script
// container slots, the text table slots, the selected row of
// "SettingList.dat" and the values of "Online\ntn.con" and "Online\vsn.dat".
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "config/masked_setting.h"
#include "config/online_text.h"
#include "config/option_file.h"
#include "config/script_controller.h"
#include "config/text_format.h"

class SettingsStore {
 public:
  static constexpr int kScriptSlots = 5;  // also "all slots" for CloseScriptFiles
  static constexpr int kTextSlots = 17;   // also "all slots" for ReleaseOnlineTexts
  static constexpr int kGcsSlot = 2;
  static constexpr int kGtsSlot = 3;
  static constexpr int kErrorTextSlot = 0;
  static constexpr int kRunTextSlot = 11;

  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens container `slot`; key value 0 skips the key check.
  int LoadScriptFile(int slot, const char* path, std::uint32_t key_value);
  int ExtractFile(int slot, const char* member, char* out_path, std::size_t capacity = 260);
  // A member's bytes straight from container `slot`, without a temporary
  // file; `display_path` is the path ExtractFile would have given.
  int ReadMember(int slot, const char* member, std::string* bytes, std::string* display_path);
  void ReleaseExtractedFile(int slot, const char* member);
  void CloseScriptFiles(int slot);
  const char* ScriptErrorText(int slot) const;

  int LoadOnlineText(int text_slot, int script_slot, const char* member, const char* prefix, unsigned code_page);
  OnlineText* GetOnlineText(int text_slot);
  void ReleaseOnlineTexts(int text_slot);
  // The key, four LFs, and the key's error text (or that of
  // "ET_UNKNOWN_INDEX") filled with `args`; "" before the error texts load.
  const char* FormatTextMessage(const char* key, std::initializer_list<TextArg> args = {});

  // 0 matches any value.
  int SelectSettings(std::int32_t group, std::int32_t nation, std::int32_t type);
  int ReadNationFile(const char* path);
  int ReadVersionFile(const char* path);
  int CheckOptionFile(std::uint32_t access_code);

  std::uint32_t ClientVersion() const { return client_version_.value_or(0); }
  void SetClientVersion(std::uint32_t version) { client_version_ = version; }
  std::int32_t Nation() const { return static_cast<std::int32_t>(nation_.value_or(0)); }
  std::int32_t Group() const { return static_cast<std::int32_t>(group_.value_or(0)); }
  std::int32_t Type() const { return static_cast<std::int32_t>(type_.value_or(0)); }
  void SetService(std::int32_t group, std::int32_t nation, std::int32_t type);
  std::uint32_t LCSetting() const { return lc_setting_.value_or(0); }
  std::uint32_t CLSetting() const { return cl_setting_.value_or(0); }
  std::uint32_t SVSetting() const { return sv_setting_.value_or(0); }
  std::uint32_t LanguageCode() const { return language_code_.value_or(0); }
  std::uint32_t CodePage() const { return code_page_.value_or(0); }
  std::uint32_t WesternNotation() const { return western_notation_.value_or(0); }
  std::uint32_t GTSQM() const { return gtsqm_.Get(mask_); }

  const char* ServiceLanguageName() { return service_language_name_.Get(mask_); }
  const char* ServiceCountryName() { return service_country_name_.Get(mask_); }
  const char* ServiceCorpName() { return service_corp_name_.Get(mask_); }
  const char* ServiceTitle() { return service_title_.Get(mask_); }
  const char* ReturnPageAddress() { return return_page_address_.Get(mask_); }
  const char* VSIP() { return vsip_.Get(mask_); }
  const char* SVSIP() { return svsip_.Get(mask_); }
  const char* FSIP() { return fsip_.Get(mask_); }
  const char* RegDevelSubKey() { return reg_devel_sub_key_.Get(mask_); }
  const char* RegServiceCorpSubKey() { return reg_service_corp_sub_key_.Get(mask_); }
  const char* GTSFile() { return gts_file_.Get(mask_); }
  const char* GTSLicenseText() { return gts_license_text_.Get(mask_); }
  const char* GTSCompanyText() { return gts_company_text_.Get(mask_); }
  const char* GTSRunText() { return gts_run_text_.Get(mask_); }

 private:
  bool ValidScriptSlot(int slot) const { return slot >= 0 && slot < kScriptSlots; }
  bool ValidTextSlot(int slot) const { return slot >= 0 && slot < kTextSlots; }
  void ApplySettingsRow(CommonParser2& table, std::uint64_t row);
  void ApplyOptionRecord(const option_file::Record& record, std::uint32_t access_code);

  std::uint32_t mask_;
  std::optional<std::uint32_t> client_version_;
  MaskedText service_language_name_, service_country_name_, service_corp_name_, service_title_,
      return_page_address_;
  std::optional<std::uint32_t> nation_, group_, type_;
  std::optional<std::uint32_t> lc_setting_, cl_setting_, sv_setting_;
  MaskedText vsip_, svsip_, fsip_, reg_devel_sub_key_, reg_service_corp_sub_key_, gts_file_;
  MaskedNumber gtsqm_;
  std::optional<std::uint32_t> language_code_, code_page_, western_notation_;
  MaskedText gts_license_text_, gts_company_text_, gts_run_text_;
  ScriptController scripts_[kScriptSlots];
  OnlineText texts_[kTextSlots];
  std::string message_;
};

// The process-wide store: set by the main window from its creation to its
// cleanup, null otherwise.
SettingsStore* GetSettingsStore();
void SetSettingsStore(SettingsStore* store);
