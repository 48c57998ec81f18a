// Any bytes as a downloaded patch archive, extracted by the engine into a
// folder three levels deep in a scratch box. Nothing may appear in the box
// outside that folder, and an archive whose member name leads out of the
// folder (as the file system reads it: "\" and "/" both separate folders)
// must be refused before anything is written.
#include <unzip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "patch/http_downloader.h"

namespace {

namespace fs = std::filesystem;

class BoxHost : public PatchHost {
 public:
  explicit BoxHost(std::string box) : box_(std::move(box)) {}
  std::string InstallFolder() const override { return box_ + "install\\"; }
  std::string TemporaryFolder() const override { return box_ + "out\\a\\b\\"; }
  bool StopRequested() const override { return false; }
  void ShowStatusText(int, const char*) override {}
  void ShowFileProgress(const char*, std::int64_t, std::int64_t) override {}
  std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) override { return bytes; }

 private:
  std::string box_;
};

// True when `name` stays below the folder it is extracted into.
bool StaysInside(std::string_view name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
  if (name.find(':') != std::string_view::npos) return false;
  int depth = 0;
  while (!name.empty()) {
    std::size_t end = name.find_first_of("\\/");
    std::string_view part = name.substr(0, end);
    if (part == ".." && --depth < 0) return false;
    if (part != ".." && !part.empty() && part != ".") ++depth;
    name.remove_prefix(end == std::string_view::npos ? name.size() : end + 1);
  }
  return true;
}

// The input as the ZIP reader's file, read from memory: the target's own
// look at the archive must not cost file calls of its own.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
};

voidpf ZCALLBACK OpenInput(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK ReadInput(voidpf, voidpf stream, void* buf, uLong size) {
  auto& in = *static_cast<Input*>(stream);
  uLong n = static_cast<uLong>(std::min<std::size_t>(size, in.size - in.pos));
  std::memcpy(buf, in.data + in.pos, n);
  in.pos += n;
  return n;
}
uLong ZCALLBACK WriteInput(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK TellInput(voidpf, voidpf stream) { return static_cast<Input*>(stream)->pos; }
long ZCALLBACK SeekInput(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& in = *static_cast<Input*>(stream);
  std::size_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : (origin == ZLIB_FILEFUNC_SEEK_CUR ? in.pos : in.size);
  if (offset > in.size - base) return -1;
  in.pos = base + static_cast<std::size_t>(offset);
  return 0;
}
int ZCALLBACK CloseInput(voidpf, voidpf) { return 0; }
int ZCALLBACK InputError(voidpf, voidpf) { return 0; }

// The member name as the engine reads it (255 bytes at most); empty when
// the archive cannot be opened or holds other than one member.
std::string MemberName(const std::uint8_t* data, std::size_t size) {
  Input input{data, size};
  zlib_filefunc64_def io = {OpenInput, ReadInput, WriteInput, TellInput, SeekInput, CloseInput, InputError, &input};
  unzFile zip = unzOpen2_64("input", &io);
  if (!zip) return "";
  std::string name;
  unz_global_info info;
  unz_file_info file;
  char buffer[256] = {};
  if (unzGetGlobalInfo(zip, &info) == UNZ_OK && info.number_entry == 1 &&
      unzGetCurrentFileInfo(zip, &file, buffer, sizeof buffer - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
    name = buffer;
  unzClose(zip);
  return name;
}

// Everything in the box but the archive must lie in the extraction folder
// (or be one of the folders leading to it); what was extracted is then
// removed for the next input.
void CheckAndEmptyBox(const fs::path& box) {
  const fs::path out = box / "out" / "a" / "b";
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(box)) {
    const fs::path& p = e.path();
    if (p == box / "in.zip" || p == box / "out" || p == box / "out" / "a" || p == out || p == box / "install") continue;
    auto [end, rest] = std::mismatch(out.begin(), out.end(), p.begin(), p.end());
    if (end != out.end()) std::abort();
  }
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(out)) fs::remove_all(e.path(), ec);
}

const fs::path& Box() {
  static const fs::path box = [] {
    fs::path b = fs::path(fuzz_support::Scratch()) / "box";
    fs::create_directories(b / "out" / "a" / "b");
    fs::create_directories(b / "install");
    return b;
  }();
  return box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& box = Box();
  const std::string archive = fuzz_support::WriteScratchFile("box/in.zip", data, size);
  BoxHost host(box.string() + "/");
  CHTTPDownloader engine;
  engine.SetContext(&host);
  int result = engine.ExtractArchive(archive, host.TemporaryFolder(), false, nullptr);
  const std::string name = MemberName(data, size);
  if (!name.empty() && !StaysInside(name) && result == 0) std::abort();
  CheckAndEmptyBox(box);
  return 0;
}
