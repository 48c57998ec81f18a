#include "app/local_files.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "platform/durable_file.h"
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

bool ReadWord(std::FILE* f, std::int32_t& out) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  out = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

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

bool ReadServiceFile(const std::string& path, ServiceFileValues& out) {
  File f = Open(path, "rb");
  std::int32_t tag = 0;
  if (!f || !ReadWord(f.get(), tag)) return false;
  ServiceFileValues v;
  if (tag == kServiceFileLongTag) {
    if (!ReadWord(f.get(), v.server_group)) return false;
  } else if (tag != kServiceFileShortTag) {
    return false;
  }
  if (!ReadWord(f.get(), v.nation) || !ReadWord(f.get(), v.service_type)) return false;
  out = v;
  return true;
}

bool WriteServiceFile(const std::string& path, const ServiceFileValues& values) {
  const std::int32_t words[] = {kServiceFileLongTag, values.server_group, values.nation, values.service_type};
  return WriteWords(path, words, 4);
}

bool ReadLocalVersionFile(const std::string& path, std::uint32_t& version) {
  File f = Open(path, "rb");
  std::int32_t stored = 0;
  if (!f || !ReadWord(f.get(), stored)) return false;
  version = ~static_cast<std::uint32_t>(stored);
  return true;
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
