// Shared helpers of the configuration tests: a scratch folder that stands in
// for the temporary and Windows folders, UTF-16 tables written from UTF-8
// text, and containers built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/container_writer.h"
#include "config/utf8_table.h"
#include "platform/folders.h"

namespace test_support {

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// UTF-16LE table bytes (with FF FE) of a table written as UTF-8.
inline std::string Utf16(const std::string& utf8) {
  std::string out, error;
  EXPECT_TRUE(Utf8TableToUtf16(utf8, out, error)) << error;
  return out;
}

inline std::string Container(std::uint32_t method, std::uint32_t key,
                             const std::vector<container::MemberSource>& members) {
  container::WriteOptions options;
  options.method = method;
  options.key_value = key;
  options.text1 = "test";
  std::string bytes, error;
  EXPECT_TRUE(container::BuildContainer(options, members, bytes, error)) << error;
  return bytes;
}

// A fresh folder per test; the temporary and Windows folders point into it.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("tolmark-cfg-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "temp");
    std::filesystem::create_directories(dir_ / "windows");
    platform::OverrideTempFolder((dir_ / "temp").string() + std::string(1, std::filesystem::path::preferred_separator));
    platform::OverrideWindowsFolder((dir_ / "windows").string());
  }
  void TearDown() override {
    platform::OverrideTempFolder("");
    platform::OverrideWindowsFolder("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Put(const std::string& name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
  // Files left in the temporary folder.
  std::size_t TempFileCount() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "temp")) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  std::filesystem::path dir_;
};

}  // namespace test_support
