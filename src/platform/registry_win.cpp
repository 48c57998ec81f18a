/*
 * Creates or opens a registry key and, if asked, stores one string value in it; RegistryKey closes
 * the key on every return path.
 */
#include <windows.h>

#include "platform/registry.h"

namespace platform {

namespace {

class RegistryKey {
 public:
  RegistryKey(HKEY root, const std::string& path) {
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key_, &disposition) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

bool SystemWriteRegistry(const RegistryWrite& write) {
  HKEY root = write.root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  RegistryKey key(root, write.key);
  if (!key.get()) return false;
  // Opening or creating the key was all that was asked for.
  if (!write.has_value) return true;
  // RegSetValueExA takes a null name as the key's default value.
  const char* name = write.value_name.empty() ? nullptr : write.value_name.c_str();
  return RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(write.data.c_str()),
                        static_cast<DWORD>(write.data.size())) == ERROR_SUCCESS;
}

}  // namespace platform
