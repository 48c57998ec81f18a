// The launcher only ever writes the registry (the install folder), never
// reads it. Writes go to the system's registry on Windows; a recorder takes
// them instead in tests, and natively, where there is no registry, they are
// dropped unless a recorder is listening.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot { kCurrentUser, kLocalMachine };

// Creates or opens `key` (non-volatile, full access) and, unless `value_name`
// is null, stores `data` as REG_SZ under that name (an empty name is the
// key's default value). The stored length is the text's length, without a
// terminating zero. True when the key was created and the value written.
bool WriteRegistryString(RegistryRoot root, const std::string& key, const char* value_name,
                         const std::string& data);

struct RegistryWrite {
  RegistryRoot root;
  std::string key;
  bool has_value;  // false: the key was only created
  std::string value_name;
  std::string data;
};

class RegistrySink {
 public:
  virtual ~RegistrySink() = default;
  virtual bool Write(const RegistryWrite& write) = 0;
};

// Routes every later write to `sink`; nullptr restores the system.
void SetRegistrySink(RegistrySink* sink);

}  // namespace platform
