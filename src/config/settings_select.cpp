// Choosing the service's row of "SettingList.dat" and copying its columns
// into the store.
#include <cstdio>

#include "config/settings_store.h"
#include "platform/message_box.h"

namespace {

constexpr char kCaption[] = "OperationManager";
constexpr char kSettingList[] = "SettingList.dat";

// Signed values keep their bit pattern, so -1 becomes 0xFFFFFFFF and Matches casts it back before
// comparing. 64-bit values lose their upper half. Text cells and absent cells give no value.
std::optional<std::uint32_t> CellNumber(const CommonParser2::Cell* cell) {
  if (!cell) return std::nullopt;
  switch (cell->type) {
    case CommonParser2::kChr: return cell->value.chr;
    case CommonParser2::kInt: return static_cast<std::uint32_t>(cell->value.i32);
    case CommonParser2::kHex: return cell->value.u32;
    case CommonParser2::kI64: return static_cast<std::uint32_t>(cell->value.i64);
    default: return std::nullopt;
  }
}

bool Matches(std::int32_t wanted, const CommonParser2::Cell* cell) {
  // Tested before the cell is looked at, so a wanted 0 accepts even a row whose cell is missing or
  // holds text. Any other value needs a numeric cell equal to it.
  if (wanted == 0) return true;
  std::optional<std::uint32_t> v = CellNumber(cell);
  return v && static_cast<std::int32_t>(*v) == wanted;
}

// Reading by name: a missing column has been shown by FindColumnKey and
// leaves the setting as it was.
const CommonParser2::Cell* Column(CommonParser2& table, std::uint64_t row, const char* name) {
  std::uint64_t column = table.FindColumnKey(name);
  return column ? table.GetCell(row, column) : nullptr;
}

// A cell of another type is ignored like a missing one. The mask must be the one the getters pass
// to Get, which is why the store hands in its own.
void SetText(MaskedText& setting, CommonParser2& table, std::uint64_t row, const char* name, std::uint32_t mask) {
  const CommonParser2::Cell* cell = Column(table, row, name);
  if (cell && cell->type == CommonParser2::kStr) setting.Set(cell->value.str, mask);
}

void SetNumber(std::optional<std::uint32_t>& setting, CommonParser2& table, std::uint64_t row, const char* name) {
  if (std::optional<std::uint32_t> v = CellNumber(Column(table, row, name))) setting = v;
}

// Walks the rows to the first one whose group, nation and type match.
std::uint64_t FindMatchingRow(CommonParser2& table, std::int32_t group, std::int32_t nation, std::int32_t type) {
  // Row key 0 stands for "no row" here and in SelectSettings; an empty table ends the same way.
  if (!table.SetCursor(0, 0)) return 0;
  do {
    std::uint64_t row = table.GetCursorKey(nullptr);
    // The three identical calls deliver successive cells, so group, nation and type are taken by
    // position, not by column name. All three are read before the test, because its short-circuit
    // would otherwise skip a read and shift the later ones.
    const CommonParser2::Cell* g = table.GetCursorCell(1);
    const CommonParser2::Cell* n = table.GetCursorCell(1);
    const CommonParser2::Cell* t = table.GetCursorCell(1);
    if (Matches(group, g) && Matches(nation, n) && Matches(type, t)) return row;
  } while (table.AdvanceCursor());
  return 0;
}

}  // namespace

// A closed container slot returns 0 silently; later failures show a message box. In each failing
// case the settings keep their earlier values, since ApplySettingsRow runs only for a row that was
// found.
int SettingsStore::SelectSettings(std::int32_t group, std::int32_t nation, std::int32_t type) {
  if (!scripts_[kGcsSlot].IsOpen()) return 0;
  std::string bytes, path;
  if (!ReadMember(kGcsSlot, kSettingList, &bytes, &path)) {
    platform::ShowMessageBox("Cannot Find SettingList", kCaption, platform::kMbOk);
    return 0;
  }
  CommonParser2 table;
  if (!table.Initialize(std::string_view(bytes), path.c_str(), 0)) {
    platform::ShowMessageBox(table.GetErrorText(), kCaption, platform::kMbOk);
    return 0;
  }
  std::uint64_t row = FindMatchingRow(table, group, nation, type);
  if (row == 0) {
    platform::ShowMessageBox("Cannot find Settings in SettingList_TextType!", kCaption, platform::kMbOk);
  } else {
    ApplySettingsRow(table, row);
  }
  // `row` is a plain number, so it can still decide the result once the table has been emptied.
  table.ClearCursor();
  table.Reset();
  return row != 0 ? 1 : 0;
}

// Each column is applied on its own, so the row is laid over what the store already holds. If a
// first row set CodePage and a second table lacks that column, the first value remains.
void SettingsStore::ApplySettingsRow(CommonParser2& table, std::uint64_t row) {
  SetText(service_language_name_, table, row, "ServiceLanguageName", mask_);
  SetText(service_country_name_, table, row, "ServiceCountryName", mask_);
  SetText(service_corp_name_, table, row, "ServiceCorpName", mask_);
  SetText(service_title_, table, row, "ServiceTitle", mask_);
  SetNumber(lc_setting_, table, row, "LCSetting");
  SetNumber(cl_setting_, table, row, "CLSetting");
  SetNumber(sv_setting_, table, row, "SVSetting");
  SetText(vsip_, table, row, "VSIP", mask_);
  SetText(svsip_, table, row, "SVSIP", mask_);
  SetText(fsip_, table, row, "FSIP", mask_);
  SetText(reg_devel_sub_key_, table, row, "RegDevelSubKey", mask_);
  SetText(reg_service_corp_sub_key_, table, row, "RegServiceCorpSubKey", mask_);
  SetText(gts_file_, table, row, "GTSFile", mask_);
  // GTSQM is stored masked, unlike the other numbers, so it needs the mask and cannot go through
  // SetNumber.
  if (std::optional<std::uint32_t> qm = CellNumber(Column(table, row, "GTSQM"))) gtsqm_.Set(*qm, mask_);
  SetNumber(code_page_, table, row, "CodePage");
  SetNumber(language_code_, table, row, "LanguageCode");
  SetNumber(western_notation_, table, row, "WesternNotation");
  SetText(gts_license_text_, table, row, "GTSLicenseText", mask_);
  SetText(gts_company_text_, table, row, "GTSCompanyText", mask_);
  SetText(gts_run_text_, table, row, "GTSRunText", mask_);
  SetText(return_page_address_, table, row, "ReturnPageAddress", mask_);
}
