// Any bytes as a version list, read by the engine as from its file: a list
// that reads gives rows whose texts end inside their fields, and the
// comparison of rows across versions (the same list twice, and the list
// after itself) stays inside the rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/supersede_index.h"

namespace {

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

void NoYield() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::Scratch();  // quiet message boxes
  fuzz_support::MemoryStream stream(data, size);
  if (!stream.file) return 0;
  CHTTPDownloader engine;
  auto list = std::make_unique<VersionFileList>();
  if (!engine.ReadVersionList(&list->entries, stream.file)) return 0;
  for (const auto& e : list->entries) {
    if (!Terminated(e->archiveName) || !Terminated(e->fileName) || !Terminated(e->folder)) std::abort();
  }
  VersionFileLists lists;
  auto copy = std::make_unique<VersionFileList>();
  for (const auto& e : list->entries) copy->entries.push_back(std::make_unique<PatchFileEntry>(*e));
  const std::size_t rows = list->entries.size();
  lists.push_back(std::move(list));
  lists.push_back(std::move(copy));
  SupersedeIndex index(lists, &NoYield);
  // Every row of the first list is named again by the second.
  for (std::size_t row = 0; row < rows; ++row) {
    if (!index.IsSupersededLater(0, row) || index.IsSupersededLater(1, row)) std::abort();
  }
  return 0;
}
