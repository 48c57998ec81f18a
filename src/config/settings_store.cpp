/*
 * Guards and fills the store's slots and reads its two small binary files. Script slots hold open
 * containers; text slots are filled from members of those containers, so a container must be
 * loaded before a text that comes from it. Once loaded, a text table is looked up without going
 * back to the container. Most calls return 0 for a bad slot or null argument without a message,
 * and show a box only when opening or loading itself fails.
 */
#include "config/settings_store.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/folders.h"
#include "platform/message_box.h"

namespace {

constexpr char kCaption[] = "OperationManager";

// Holds the pointer without owning it: setting another store or null deletes nothing.
std::atomic<SettingsStore*> g_store{nullptr};

// Only the low 32 bits are kept, so the count wraps after about 49.7 days; it serves as a mask,
// not as a time.
std::uint32_t TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

bool ReadU32(std::FILE* file, std::uint32_t& value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  // Lowest byte first, whatever the machine's order: E9 03 00 00 gives 1001. The top byte is made
  // unsigned before the shift, as 0x80 or more would not fit a signed int. A short read leaves the
  // value alone.
  value = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
  return true;
}

}  // namespace

SettingsStore* GetSettingsStore() { return g_store.load(); }
void SetSettingsStore(SettingsStore* store) { g_store.store(store); }

// The mask is drawn once and must stay the same for the object's life, because each masked setting
// is stored and read with it.
SettingsStore::SettingsStore() : mask_(TickCount()) {}

SettingsStore::~SettingsStore() {
  ReleaseOnlineTexts(kTextSlots);
  CloseScriptFiles(kScriptSlots);
}

// A slot that is already open is refused, so CloseScriptFiles has to come before loading another
// container into it.
int SettingsStore::LoadScriptFile(int slot, const char* path, std::uint32_t key_value) {
  if (!ValidScriptSlot(slot) || !path) return 0;
  std::string native = platform::NativePath(path);
  if (!scripts_[slot].InitScriptController(native.c_str(), key_value, key_value == 0)) {
    platform::ShowMessageBox(scripts_[slot].GetErrorText(), kCaption, platform::kMbOk);
    return 0;
  }
  return 1;
}

int SettingsStore::ExtractFile(int slot, const char* member, char* out_path, std::size_t capacity) {
  if (!ValidScriptSlot(slot) || !member || !out_path || !scripts_[slot].IsOpen()) return 0;
  return scripts_[slot].GetFile(member, out_path, capacity);
}

int SettingsStore::ReadMember(int slot, const char* member, std::string* bytes, std::string* display_path) {
  if (!ValidScriptSlot(slot) || !member || !bytes || !scripts_[slot].IsOpen()) return 0;
  return scripts_[slot].GetFileData(member, bytes, display_path);
}

void SettingsStore::ReleaseExtractedFile(int slot, const char* member) {
  if (ValidScriptSlot(slot) && member) scripts_[slot].ReleaseFile(member);
}

void SettingsStore::CloseScriptFiles(int slot) {
  // The slot count, one past the last index, means all slots: 5 closes 0 to 4. Other numbers out
  // of range do nothing.
  if (slot == kScriptSlots) {
    for (ScriptController& s : scripts_) s.CloseController();
  } else if (ValidScriptSlot(slot)) {
    scripts_[slot].CloseController();
  }
}

const char* SettingsStore::ScriptErrorText(int slot) const {
  return ValidScriptSlot(slot) ? scripts_[slot].GetErrorText() : "";
}

int SettingsStore::LoadOnlineText(int text_slot, int script_slot, const char* member, const char* prefix,
                                  unsigned code_page) {
  if (!ValidTextSlot(text_slot) || !ValidScriptSlot(script_slot) || !scripts_[script_slot].IsOpen() || !member ||
      !prefix) {
    return 0;
  }
  // Read in memory: a temporary file would only be written to be read back.
  std::string bytes;
  if (!scripts_[script_slot].GetFileData(member, &bytes)) {
    platform::ShowMessageBox(scripts_[script_slot].GetErrorText(), kCaption, platform::kMbOk);
    return 0;
  }
  OnlineText& text = texts_[text_slot];
  // The old table is dropped only after the new member has been decoded, so a missing or damaged
  // member leaves the previous texts in use.
  if (text.IsLoaded()) text.Release();
  if (!text.Load(std::string_view(bytes), member, prefix, code_page)) {
    char message[1024];
    std::snprintf(message, sizeof message, "%s : Cannot Initialize OnlineText!", member);
    platform::ShowMessageBox(message, kCaption, platform::kMbOk);
    return 0;
  }
  return 1;
}

OnlineText* SettingsStore::GetOnlineText(int text_slot) {
  if (!ValidTextSlot(text_slot) || !texts_[text_slot].IsLoaded()) return nullptr;
  return &texts_[text_slot];
}

void SettingsStore::ReleaseOnlineTexts(int text_slot) {
  if (text_slot == kTextSlots) {
    for (OnlineText& t : texts_) t.Release();
  } else if (ValidTextSlot(text_slot)) {
    texts_[text_slot].Release();
  }
}

// The result points into message_, which the next call overwrites; copy it if it has to last.
const char* SettingsStore::FormatTextMessage(const char* key, std::initializer_list<TextArg> args) {
  message_.clear();
  OnlineText* errors = GetOnlineText(kErrorTextSlot);
  if (!errors || !key) return message_.c_str();
  const char* text = errors->HasText(key) ? errors->GetText(key) : errors->GetText("ET_UNKNOWN_INDEX");
  // The key is shown as it stands: only the table's text is a format.
  std::string key_part = FormatChecked("%s\n\n\n\n", {key});
  message_ = key_part + FormatChecked(text, args, 1023);
  // The limit covers both parts together: a 10-character key and its four line feeds leave 1,009
  // bytes for the text.
  if (message_.size() > 1023) message_.resize(1023);
  return message_.c_str();
}

void SettingsStore::SetService(std::int32_t group, std::int32_t nation, std::int32_t type) {
  group_ = static_cast<std::uint32_t>(group);
  nation_ = static_cast<std::uint32_t>(nation);
  type_ = static_cast<std::uint32_t>(type);
}

int SettingsStore::ReadNationFile(const char* path) {
  if (!path) return 0;
  std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "rb");
  if (!file) return 0;
  std::uint32_t tag = 0, group = 0, nation = 0, type = 0;
  bool ok = ReadU32(file, tag);
  // The first number selects the layout: 1001 is followed by group, nation and type, 1000 by
  // nation and type only. In the second case the group stays 0, which SelectSettings takes as any
  // group.
  if (ok && tag == 1001) {
    ok = ReadU32(file, group) && ReadU32(file, nation) && ReadU32(file, type);
  } else if (ok && tag == 1000) {
    ok = ReadU32(file, nation) && ReadU32(file, type);
  } else {
    ok = false;
  }
  std::fclose(file);
  if (!ok) return 0;  // a short record leaves the values as they were
  SetService(static_cast<std::int32_t>(group), static_cast<std::int32_t>(nation), static_cast<std::int32_t>(type));
  return 1;
}

int SettingsStore::ReadVersionFile(const char* path) {
  if (!path) return 0;
  std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "rb");
  if (!file) return 0;
  std::uint32_t stored = 0;
  bool ok = ReadU32(file, stored);
  std::fclose(file);
  if (!ok) return 0;  // a truncated file must not become a version
  // The file holds the version with all its bits inverted: a stored 0xFFFFFFFE means version 1.
  client_version_ = ~stored;
  return 1;
}
