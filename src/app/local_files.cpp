#include "app/local_files.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "platform/folders.h"

namespace app {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) {
  return File(std::fopen(platform::NativePath(path).c_str(), mode));
}

bool WriteWords(const std::string& path, const std::int32_t* words, int count) {
  File f = Open(path, "wb");
  if (!f) return false;
  for (int i = 0; i < count; ++i) {
    auto v = static_cast<std::uint32_t>(words[i]);
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    if (std::fwrite(b, 1, 4, f.get()) != 4) return false;
  }
  // A full disk shows only when the buffered bytes go out.
  return std::fclose(f.release()) == 0;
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
