// Shared bits of the fuzz targets: quiet message boxes, a private scratch
// folder for the files a target must write, and the input as a stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/folders.h"
#include "platform/message_box.h"

namespace fuzz_support {

class QuietBoxes : public platform::MessageBoxSink {
 public:
  int Show(const char*, const char*, unsigned) override { return platform::kIdOk; }
};

// Removes the scratch folder when the fuzzer ends.
struct ScratchFolder {
  std::string path;
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Installs the quiet sink and a scratch temporary folder once per process.
inline const std::string& Scratch() {
  static QuietBoxes boxes;
  static const ScratchFolder folder{[] {
    std::string d = (std::filesystem::temp_directory_path() / ("tolmark-fuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    platform::SetMessageBoxSink(&boxes);
    platform::OverrideTempFolder(d + "/");
    platform::OverrideWindowsFolder(d);
    return d;
  }()};
  return folder.path;
}

// Rewrites the scratch file `name` with the input. The file stays open from
// one input to the next: opening and closing it again cost as much as many
// a reader's whole run. Writing extends it by itself: it is cut only when
// the input is shorter than the last.
inline std::string WriteScratchFile(const char* name, const unsigned char* data, std::size_t size) {
  struct OpenFile {
    int fd = -1;
    std::size_t size = 0;
  };
  static std::map<std::string, OpenFile> open_files;
  std::string path = Scratch() + "/" + name;
  OpenFile& file = open_files[path];
  if (file.fd < 0) {
    file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    file.size = 0;
  }
  if (file.fd >= 0) {
    if (size) (void)!pwrite(file.fd, data, size, 0);
    if (size < file.size) (void)!ftruncate(file.fd, static_cast<off_t>(size));
    file.size = size;
  }
  return path;
}

// Stands for a file the code under test opens: the readers take a stream.
struct MemoryStream {
  std::FILE* file;
  MemoryStream(const std::uint8_t* data, std::size_t size)
      : file(size ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : nullptr) {}
  ~MemoryStream() {
    if (file) std::fclose(file);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
};

}  // namespace fuzz_support
