// A drive that fills: a tmpfs file system of a few hundred KiB mounted at a
// folder for the life of the object, where the tests run as root on Linux.
// Elsewhere (another user, Windows) it is not available and the test skips
// what needs it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace test_support {

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool available() const { return mounted_; }
  // Why it is not available.
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace test_support
