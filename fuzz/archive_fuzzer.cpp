// Any bytes as a downloaded patch archive, extracted by the engine into a
// folder three levels deep in a scratch box (watched with Linux's inotify). Nothing may appear in the box
// outside that folder, and an archive whose member name leads out of the
// folder (as the file system reads it: "\" and "/" both separate folders)
// must be refused before anything is written.
#include <sys/inotify.h>
#include <unistd.h>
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
#include "patch/engine/patch_engine.h"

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
__attribute__((no_sanitize("coverage"))) uLong ZCALLBACK ReadInput(voidpf, voidpf stream, void* buf, uLong size) {
  auto& in = *static_cast<Input*>(stream);
  uLong n = static_cast<uLong>(std::min<std::size_t>(size, in.size - in.pos));
  std::memcpy(buf, in.data + in.pos, n);
  in.pos += n;
  return n;
}
uLong ZCALLBACK WriteInput(voidpf, voidpf, const void*, uLong) { return 0; }
__attribute__((no_sanitize("coverage"))) ZPOS64_T ZCALLBACK TellInput(voidpf, voidpf stream) { return static_cast<Input*>(stream)->pos; }
__attribute__((no_sanitize("coverage"))) long ZCALLBACK SeekInput(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& in = *static_cast<Input*>(stream);
  std::size_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : (origin == ZLIB_FILEFUNC_SEEK_CUR ? in.pos : in.size);
  if (offset > in.size - base) return -1;
  in.pos = base + static_cast<std::size_t>(offset);
  return 0;
}
int ZCALLBACK CloseInput(voidpf, voidpf) { return 0; }
__attribute__((no_sanitize("coverage"))) int ZCALLBACK InputError(voidpf, voidpf) { return 0; }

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

// The box is watched rather than listed after every input (listing it cost
// more than the extraction): every entry created in the box, in the folders
// leading to the extraction folder or in the install folder is reported by
// the system. An entry created anywhere but in the extraction folder means
// a member left it; what the extraction folder got is removed for the next
// input. A member that reached a folder further out created an entry in one
// of the watched folders on its way.
class BoxWatch {
 public:
  explicit BoxWatch(const fs::path& box) : out_(box / "out" / "a" / "b") {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) std::abort();
    for (const fs::path& p : {box.parent_path(), box, box / "out", box / "out" / "a", box / "install"}) Watch(p);
    out_wd_ = Watch(out_);
  }

  void CheckAndEmpty() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->wd != out_wd_ || e->len == 0) std::abort();
        std::error_code ec;
        fs::remove_all(out_ / e->name, ec);
      }
    }
  }

 private:
  int Watch(const fs::path& p) {
    int wd = inotify_add_watch(fd_, p.c_str(), IN_CREATE | IN_MOVED_TO);
    if (wd < 0) std::abort();
    return wd;
  }

  fs::path out_;
  int fd_ = -1;
  int out_wd_ = -1;
};

const fs::path& Box() {
  static const fs::path box = [] {
    fs::path b = fs::path(fuzz_support::Scratch()) / "box";
    fs::create_directories(b / "out" / "a" / "b");
    fs::create_directories(b / "install");
    // The archive's file exists before the watch starts: rewriting it
    // creates no entry.
    fuzz_support::WriteScratchFile("box/in.zip", nullptr, 0);
    return b;
  }();
  return box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& box = Box();
  static BoxWatch watch(box);
  const std::string archive = fuzz_support::WriteScratchFile("box/in.zip", data, size);
  // One engine for every input: extraction keeps no state between archives.
  static BoxHost host(box.string() + "/");
  static CHTTPDownloader& engine = *[] {
    auto* e = new CHTTPDownloader;
    e->SetContext(&host);
    return e;
  }();
  int result = engine.ExtractArchive(archive, host.TemporaryFolder(), false, nullptr);
  // Only an archive the engine took can have let a name through.
  if (result == 0) {
    const std::string name = MemberName(data, size);
    if (!name.empty() && !StaysInside(name)) std::abort();
  }
  watch.CheckAndEmpty();
  return 0;
}
