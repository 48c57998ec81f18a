/*
 * Loads a text table from a file or from bytes and answers texts by key, building a substitute for
 * a key that has no text. The path overload reads the whole file and passes its bytes to the other
 * overload, which parses into a separate table and adopts it on success. Once loaded, an object
 * refuses another Load until Release has been called.
 */
#include "config/online_text.h"

#include <cstdio>

#include "platform/folders.h"
#include "platform/message_box.h"

namespace {

constexpr std::size_t kNameBytes = 63;

class File {
 public:
  explicit File(std::FILE* f) : f_(f) {}
  ~File() {
    if (f_) std::fclose(f_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  std::FILE* get() const { return f_; }

 private:
  std::FILE* f_;
};

}  // namespace

int OnlineText::Load(const char* path, const char* name, const char* prefix, unsigned code_page) {
  if (table_ || !path || !name || !prefix) return 0;
  File file(std::fopen(platform::NativePath(path).c_str(), "rb"));
  if (!file.get()) return 0;
  std::string bytes;
  char block[16384];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, n);
  return Load(std::string_view(bytes), name, prefix, code_page);
}

int OnlineText::Load(std::string_view bytes, const char* name, const char* prefix, unsigned code_page) {
  if (table_ || !name || !prefix) return 0;
  std::string short_name = std::string(name).substr(0, kNameBytes);
  auto table = std::make_unique<CommonParser2>();
  if (!table->Initialize(bytes, short_name.c_str(), code_page)) {
    platform::ShowMessageBox(table->GetErrorText(), short_name.c_str(), platform::kMbOk);
    Release();
    return 0;
  }
  table_ = std::move(table);
  name_ = short_name;
  prefix_ = std::string(prefix).substr(0, kNameBytes);
  code_page_ = code_page;
  return 1;
}

const char* OnlineText::FindText(const char* key) const {
  if (!table_ || !key || !table_->ColumnExists("Text")) return nullptr;
  // FindRowKey gives 0 for a missing row and GetCell answers key 0 with null, so the row needs no
  // check of its own.
  const CommonParser2::Cell* cell = table_->GetCell(table_->FindRowKey(key), table_->NameKey("Text"));
  return (cell && cell->type == CommonParser2::kStr) ? cell->value.str : nullptr;
}

int OnlineText::HasText(const char* key) const { return FindText(key) ? 1 : 0; }

const char* OnlineText::GetText(const char* key) {
  if (!table_ || !key) return nullptr;
  if (const char* text = FindText(key)) return text;
  // A long prefix and key are cut to 255 characters plus the NUL. The buffer is shared by later
  // fallbacks, so a caller that keeps the text must copy it.
  std::snprintf(fallback_, sizeof fallback_, "%s-%s", prefix_.c_str(), key);
  return fallback_;
}

const char* OnlineText::GetTextByNumber(int number) {
  if (number == 0) return nullptr;
  char key[16];
  // Number 42 asks for key "00000042"; the longest int, "-2147483648", still fits with its NUL.
  std::snprintf(key, sizeof key, "%08d", number);
  return GetText(key);
}

void OnlineText::Release() {
  table_.reset();
  code_page_ = 0;
  fallback_[0] = '\0';
  name_.clear();
  prefix_.clear();
}
