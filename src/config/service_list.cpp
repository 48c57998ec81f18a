/*
 * Turns the rows of one table member into fixed-size entries and looks them up by nation and type.
 * BuildServiceList reads the member in memory through the store, parses it, and copies the
 * matching rows, so the entries do not depend on the table afterwards. FindService searches only
 * what earlier builds have collected. Helper functions make absent or mistyped cells harmless by
 * reading them as no number or as empty text.
 */
#include "config/service_list.h"

#include <cstring>
#include <optional>
#include <string>

#include "config/common_parser2.h"
#include "config/settings_store.h"
#include "platform/message_box.h"

namespace {

constexpr int kSlot = SettingsStore::kGcsSlot;

// Copies at most `limit` bytes of `text` and a terminator into `out`.
void CopyCut(char* out, std::size_t capacity, const char* text, std::size_t limit) {
  // Clearing the whole field first supplies the terminator, so the source must not overlap it. The
  // smaller of the limit and capacity - 1 wins: a 200-byte text with limit 127 gives 127 bytes in
  // a 512-byte field. A zero capacity returns early, as capacity - 1 would wrap.
  std::memset(out, 0, capacity);
  if (!text || capacity == 0) return;
  std::size_t n = std::strlen(text);
  if (n > limit) n = limit;
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(out, text, n);
}

// Absent cells and text cells give no value, which callers can tell from a real 0. Wider values
// keep their low 32 bits: hex 0xFFFFFFFF reads as -1.
std::optional<std::int32_t> NumberAt(const CommonParser2& table, std::uint64_t row, std::uint64_t column) {
  const CommonParser2::Cell* cell = table.GetCell(row, column);
  if (!cell) return std::nullopt;
  switch (cell->type) {
    case CommonParser2::kChr: return cell->value.chr;
    case CommonParser2::kInt: return cell->value.i32;
    case CommonParser2::kHex: return static_cast<std::int32_t>(cell->value.u32);
    case CommonParser2::kI64: return static_cast<std::int32_t>(cell->value.i64);
    default: return std::nullopt;
  }
}

// The pointer belongs to the table's cell, so it must be copied before the table is reset.
const char* TextAt(const CommonParser2& table, std::uint64_t row, std::uint64_t column) {
  const CommonParser2::Cell* cell = table.GetCell(row, column);
  return (cell && cell->type == CommonParser2::kStr) ? cell->value.str : "";
}

}  // namespace

// Entries are added to those already held, so building twice from one table lists its services
// twice. A readable table without a matching row still returns 1.
int ServiceList::BuildServiceList(const char* member, SettingsStore& store, std::int32_t group, std::int32_t nation) {
  if (!member) return 0;
  std::string name = member;
  std::string bytes, path;
  if (!store.ReadMember(kSlot, name.c_str(), &bytes, &path)) {
    platform::ShowMessageBox(store.ScriptErrorText(kSlot), "OperationManager", platform::kMbOk);
    return 0;
  }
  CommonParser2 table;
  // The view points into `bytes`, which is declared before the table and therefore outlives it.
  if (!table.Initialize(std::string_view(bytes), path.c_str(), 0)) {
    platform::ShowMessageBox(table.GetErrorText(), "OperationManager", platform::kMbOk);
    return 0;
  }
  // Each missing column is shown once; its cells then read as absent.
  const std::uint64_t group_col = table.FindColumnKey("ServerGroup");
  const std::uint64_t nation_col = table.FindColumnKey("ServiceNation");
  const std::uint64_t type_col = table.FindColumnKey("ServiceType");
  const std::uint64_t title_col = table.FindColumnKey("ServiceTitle");
  const std::uint64_t vsip_col = table.FindColumnKey("VSIP");
  const std::uint64_t item_col = table.FindColumnKey("RegItemNameInstallPath");
  if (table.SetCursor(0, 0)) {
    do {
      std::uint64_t row = table.GetCursorKey(nullptr);
      std::optional<std::int32_t> g = NumberAt(table, row, group_col);
      std::optional<std::int32_t> n = NumberAt(table, row, nation_col);
      // Both numbers must be present and equal; 0 is no wildcard here, unlike in SelectSettings.
      // In a do-while loop, continue jumps to the condition, so the cursor still advances.
      if (!g || !n || *g != group || *n != nation) continue;
      ServiceEntry& e = entries_.emplace_back();
      e.nation = *n;
      e.type = NumberAt(table, row, type_col).value_or(0);
      CopyCut(e.title, sizeof e.title, TextAt(table, row, title_col), kTitleBytes);
      CopyCut(e.server_address, sizeof e.server_address, TextAt(table, row, vsip_col), kAddressBytes);
      CopyCut(e.install_path_item_name, sizeof e.install_path_item_name, TextAt(table, row, item_col), kAddressBytes);
    } while (table.AdvanceCursor());
  }
  table.ClearCursor();
  table.Reset();
  return 1;
}

// Either output may be null and is then skipped. The first match in build order wins, and on 0
// both fields are left empty.
int ServiceList::FindService(std::int32_t nation, std::int32_t type, char* server_address,
                             std::size_t address_capacity, char* install_path_item_name,
                             std::size_t item_capacity) const {
  if (server_address) std::memset(server_address, 0, address_capacity);
  if (install_path_item_name) std::memset(install_path_item_name, 0, item_capacity);
  for (const ServiceEntry& e : entries_) {
    if (e.nation != nation || e.type != type) continue;
    if (server_address) CopyCut(server_address, address_capacity, e.server_address, address_capacity);
    if (install_path_item_name) {
      CopyCut(install_path_item_name, item_capacity, e.install_path_item_name, item_capacity);
    }
    return 1;
  }
  return 0;
}
