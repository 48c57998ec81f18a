/*
 * Carries out the four commands on whole files and folders. Packing gathers every member in memory
 * first and hands the list to the container writer in one call. Listing walks the entries by their
 * offsets without unpacking them, and extraction goes through the script controller and a file it
 * names. Failures end in one line on standard error and status 1.
 */
#include "pack_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "config/container_format.h"
#include "config/container_writer.h"
#include "config/script_controller.h"
#include "config/utf8_table.h"
#include "files.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tolmark-pack: %s\n", message.c_str());
  return 1;
}

// A time that cannot be read gives 0, and the member is still packed. The epoch of file_clock is
// left to the library, so the time is moved to the system clock before its seconds since 1970 are
// counted.
std::uint64_t FileTimeOf(const fs::path& path) {
  std::error_code ec;
  auto t = fs::last_write_time(path, ec);
  if (ec) return 0;
  auto sys = std::chrono::file_clock::to_sys(t);
  return container::FileTimeFromUnix(
      std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());
}

// Member name: the path below the folder with backslashes.
std::string MemberName(const fs::path& relative) {
  std::string name = relative.generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

bool CollectMembers(const fs::path& root, std::vector<container::MemberSource>& members, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> paths;
  // The error_code forms report a failed step in ec instead of throwing; the loop then stops, and
  // the test below tells that from a normal end.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    paths.push_back(it->path());
  }
  if (ec) {
    error = "cannot read folder " + root.string() + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting makes the member order repeatable and puts a folder
  // before what lies in it.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) {
    container::MemberSource m;
    m.name = MemberName(fs::relative(p, root, ec));
    m.folder = fs::is_directory(p, ec);
    // A folder becomes an entry too, with no data read and no time set, so an empty one is listed
    // as well.
    if (!m.folder) {
      if (!ReadWholeFile(p.string(), m.data)) {
        error = "cannot read " + p.string();
        return false;
      }
      m.time = FileTimeOf(p);
    }
    members.push_back(std::move(m));
  }
  return true;
}

}  // namespace

int PackFolder(const std::string& folder, const std::string& path, std::uint32_t method, std::uint32_t key) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail("not a folder: " + folder);
  std::vector<container::MemberSource> members;
  std::string error;
  if (!CollectMembers(folder, members, error)) return Fail(error);
  container::WriteOptions options;
  options.method = method;
  options.key_value = key;
  options.text1 = "Tolmark script container";
  options.text2 = "made by tolmark-pack";
  auto now = std::chrono::system_clock::now().time_since_epoch();
  options.time = container::FileTimeFromUnix(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  if (!container::WriteContainer(path, options, members, error)) return Fail(error);
  std::printf("%s: %zu entries\n", path.c_str(), members.size());
  return 0;
}

int ListContainer(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail("cannot open " + path);
  container::Header header;
  container::ReadResult r = container::ReadHeader(file, header);
  if (r != container::ReadResult::kOk) {
    std::fclose(file);
    return Fail(path + (r == container::ReadResult::kBadMagic ? ": not a script container" : ": truncated header"));
  }
  std::printf("%s: %s format, %s, key value %u, %u entries\n", path.c_str(), header.IsCurrent() ? "current" : "older",
              header.script_type == container::kMethodLzo ? "lzo" : header.script_type == container::kMethodZlib ? "zlib" : "unknown method",
              header.key_value, header.member_count);
  // The first entry is expected where ReadHeader left the file position; from there each entry's
  // NextOffset leads to the next, so packed data is skipped unread.
  std::uint64_t offset = static_cast<std::uint64_t>(std::ftell(file));
  int status = 0;
  for (std::uint32_t i = 0; i < header.member_count; ++i) {
    container::Entry e;
    if (!container::ReadEntry(file, offset, e)) {
      status = Fail(path + ": entry " + std::to_string(i + 1) + " is truncated");
      break;
    }
    if (e.IsFolder()) {
      std::printf("  %-40s (folder)\n", e.name.c_str());
    } else {
      std::printf("  %-40s %10llu bytes (%u packed)\n", e.name.c_str(),
                  static_cast<unsigned long long>(e.original_size), e.compressed_size);
    }
    offset = e.NextOffset();
    // fseek takes a long, which has 32 bits on Windows: 0x7FFFFFFF is the last offset that fits,
    // so the limit is tested before the cast.
    if (offset > 0x7FFFFFFF || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
      status = Fail(path + ": entry " + std::to_string(i + 1) + " runs past the end");
      break;
    }
  }
  std::fclose(file);
  return status;
}

int ExtractMember(const std::string& path, const std::string& member, const std::string& out) {
  ScriptController controller;
  if (!controller.InitScriptController(path.c_str(), 0, true)) return Fail(controller.GetErrorText());
  char temp[1024];
  if (!controller.GetFile(member.c_str(), temp, sizeof temp)) return Fail(controller.GetErrorText());
  std::string bytes;
  bool ok = ReadWholeFile(temp, bytes) && WriteWholeFile(out, bytes);
  // Released whether or not the copy succeeded, and only after it, as the bytes are read from the
  // path GetFile put in temp.
  controller.ReleaseFile(member.c_str());
  return ok ? 0 : Fail("cannot write " + out);
}

// The output is opened only after the whole input has been converted, so a malformed table leaves
// an existing output as it was.
int ConvertTable(const std::string& tsv, const std::string& table) {
  std::string text, utf16, error;
  if (!ReadWholeFile(tsv, text)) return Fail("cannot read " + tsv);
  if (!Utf8TableToUtf16(text, utf16, error)) return Fail(tsv + ": " + error);
  if (!WriteWholeFile(table, utf16)) return Fail("cannot write " + table);
  return 0;
}
