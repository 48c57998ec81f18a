/*
 * Sets up the engine fixture and packs test archives.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/folders.h"
#include "zip_writer.h"

namespace testing_patch {

// scratch_ is declared before host_, so Install() and Temp() already work here.
EngineFixture::EngineFixture() : host_(Install(), Temp()) {
  // The temporary folder lies inside the install folder, so this creates both.
  fs::create_directories(NativeTemp());
  engine_.SetContext(&host_);
  platform::HttpOptions options;
  options.agent = "run";
  options.receive_timeout_ms = 2000;
  engine_.SetHttpOptions(options);
}

std::string Lines(const fs::path& path) { return ReadFile(path); }

std::int32_t MakeArchive(const fs::path& path, const std::string& member, const std::string& data) {
  fs::create_directories(path.parent_path());
  ZipWriter zip(path.string());
  zip.Add(member, data);
  zip.Close();
  return CHTTPDownloader::ComputeFileDigest(path.string());
}

}  // namespace testing_patch
