#include "archive_pack.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "patch/http_downloader.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace patchset {

namespace {

// A scratch file of this run, removed when it goes out of scope. minizip
// writes to files, and the digest is the launcher's own routine over a file.
class ScratchFile {
 public:
  ScratchFile() {
    static const auto run = std::chrono::steady_clock::now().time_since_epoch().count();
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    path_ = fs::temp_directory_path(ec) /
            ("tolmark-patchset-" + std::to_string(run) + "-" + std::to_string(counter++) + ".zip");
  }
  ~ScratchFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

}  // namespace

bool PackArchive(const std::string& member, const std::string& content, PackedArchive* out, std::string* error) {
  ScratchFile scratch;
  {
    ZipWriter zip(scratch.str());
    bool ok = member.empty() || zip.Add(member, content);
    if (!zip.Close() || !ok) {
      *error = "cannot write the scratch archive " + scratch.str();
      return false;
    }
  }
  if (!ReadWholeFile(scratch.str(), &out->bytes)) {
    *error = "cannot read the scratch archive " + scratch.str();
    return false;
  }
  out->digest = CHTTPDownloader::ComputeFileDigest(scratch.str());
  return true;
}

}  // namespace patchset
