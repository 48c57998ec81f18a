// Any bytes as a script container: opening and extracting every member must
// fail cleanly or give the member, never read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "config/container_format.h"
#include "config/script_controller.h"
#include "fuzz_support.h"

namespace {

// Names of the entries as far as they can be read, from the input in
// memory (opening the scratch file again would cost more than the target).
std::vector<std::string> EntryNames(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  if (size == 0) return names;
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return names;
  container::Header h;
  if (container::ReadHeader(f, h) == container::ReadResult::kOk) {
    std::uint64_t offset = static_cast<std::uint64_t>(std::ftell(f));
    for (std::uint32_t i = 0; i < h.member_count && i < 32; ++i) {
      container::Entry e;
      if (!container::ReadEntry(f, offset, e)) break;
      names.push_back(e.name);
      offset = e.NextOffset();
      if (offset > 0x7FFFFFFF || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) break;
    }
  }
  std::fclose(f);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzz_support::WriteScratchFile("fuzz.gts", data, size);
  ScriptController controller;
  bool no_key = size == 0 || (data[0] & 1) == 0;
  if (!controller.InitScriptController(path.c_str(), 0x2A, no_key)) return 0;
  for (const std::string& name : EntryNames(data, size)) {
    char out[260];
    if (controller.GetFile(name.c_str(), out, sizeof out)) controller.ReleaseFile(name.c_str());
  }
  controller.CloseController();
  return 0;
}
