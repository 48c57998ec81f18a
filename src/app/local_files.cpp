#include "app/local_files.h"

#include <thread>

#include "platform/durable_file.h"

namespace app {

namespace {

// Written beside the file and renamed over it: a kill at any instant
// leaves the old words or the new ones, never an empty file.
bool WriteWords(const std::string& path, const std::int32_t* words, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    auto v = static_cast<std::uint32_t>(words[i]);
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>(v >> (8 * k));
  }
  return platform::WriteFileDurably(path, bytes.data(), bytes.size());
}

}  // namespace

bool WriteServiceFile(const std::string& path, const ServiceFileValues& values) {
  const std::int32_t words[] = {kServiceFileLongTag, values.server_group, values.nation, values.service_type};
  return WriteWords(path, words, 4);
}

bool WriteLocalVersionFile(const std::string& path, std::uint32_t version) {
  const std::int32_t words[] = {static_cast<std::int32_t>(~version)};
  return WriteWords(path, words, 1);
}

int RewriteServiceFile(SelectedService& service, const std::string& install_folder, bool admin_options_active) {
  // The install folder ends with a backslash; the doubled one is harmless.
  std::string path = install_folder + "\\Online\\ntn.con";
  std::this_thread::yield();
  if (admin_options_active) return 0;
  service.service_file_tag = kServiceFileLongTag;
  ServiceFileValues values{service.server_group, service.nation, service.service_type};
  return WriteServiceFile(path, values) ? 1 : 0;
}

}  // namespace app
