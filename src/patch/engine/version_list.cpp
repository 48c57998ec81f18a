// Version lists: one tab-separated file per client version naming the
// archives of that version (8 columns: a number, archive name, file name,
// folder, archive digest, two kept numbers, kind).
#include <cstdio>
#include <cstring>

#include "config/run_text.h"
#include "config/table_reader.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/paths/patch_paths.h"
#include "platform/file_system.h"

namespace {

constexpr int kVersionListColumns = 8;

// The player sees the one message rows have always failed with; the log
// says which row and why.
void RefuseRow(PatchHost* owner, const PatchFileEntry& entry, int line, const char* why) {
  if (owner) {
    owner->LogDiagnostic("version list line " + std::to_string(line) + " (folder \"" + entry.folder + "\", file \"" +
                         entry.fileName + "\", archive \"" + entry.archiveName + "\") " + why);
  }
  engine::ShowError("FileList Error");
}

}  // namespace

int CHTTPDownloader::DownLoadPatchFileListInfo(const char* base, const std::vector<std::int32_t>& versions) {
  SetContext(owner_);
  Status(0, GetRunText(16));
  const std::string from = base ? base : "";
  const std::set<std::string> ahead = FetchListsAhead(from, versions);
  for (std::int32_t v : versions) {
    YieldStep();
    std::string name = std::to_string(v);
    if (verifier_.Enabled() && !FetchManifest(from, v, false, ahead.count(name + ".manifest") != 0)) return 0;
    if (!FetchList(from, v, ahead.count(name) != 0)) return 0;
  }
  YieldStep();
  return Stopped() ? 0 : 1;
}

// Each list and manifest costs a round trip; on several slots they travel
// together. Nothing here is checked or shown: the steps above check every
// file in order and fetch again, with their messages, whatever did not arrive.
std::set<std::string> CHTTPDownloader::FetchListsAhead(const std::string& base,
                                                       const std::vector<std::int32_t>& versions) {
  std::vector<std::string> names;
  for (std::int32_t v : versions) {
    names.push_back(std::to_string(v));
    if (verifier_.Enabled() && !verifier_.HasManifest(v)) names.push_back(std::to_string(v) + ".manifest");
  }
  if (room_->slots() <= 1 || names.size() < 2) return {};
  std::vector<char> arrived(names.size(), 0);
  // A manifest comes by a delta from the installed version's where the
  // client holds that one: on every slot at once, so from that one alone.
  RunOnSlots(names.size(), [&](std::size_t k) {
    const std::string& name = names[k];
    const bool manifest = name.size() > 9 && name.compare(name.size() - 9, 9, ".manifest") == 0;
    if (manifest && FetchManifestDelta(base, std::stoi(name), installed_version_)) {
      arrived[k] = 1;
      return;
    }
    arrived[k] = FetchSmallFile((base + "/" + name).c_str(), name.c_str(), SmallFileNotice::kSilent) != 0;
  });
  std::set<std::string> whole;
  for (std::size_t k = 0; k < names.size(); ++k)
    if (arrived[k]) whole.insert(names[k]);
  return whole;
}

int CHTTPDownloader::ParseVersionInfoText(std::vector<std::unique_ptr<PatchFileEntry>>* entries, const char* path) {
  if (!entries || !path) {
    engine::ShowError("ParseVersionInfoText() Error");
    return 0;
  }
  patchfs::File file = patchfs::Open(path, "rt");
  if (!file) {
    engine::ShowError("ParseVersionInfoText() File Open Error");
    return 0;
  }
  return ReadVersionList(entries, file.get());
}

int CHTTPDownloader::ReadVersionList(std::vector<std::unique_ptr<PatchFileEntry>>* entries, std::FILE* file) {
  TableReader reader;
  int error_line = 0, error_kind = 0;
  if (reader.Open(file, &error_line, &error_kind) <= 0) {
    engine::ShowError("ParseVersionInfoText() Initialize Error");
    return 0;
  }
  int result = ReadVersionRows(reader, entries);
  reader.Reset();
  return result;
}

int CHTTPDownloader::ReadVersionRows(TableReader& reader, std::vector<std::unique_ptr<PatchFileEntry>>* entries) {
  if (reader.NextLine() == 0) return 1;
  do {
    auto entry = std::make_unique<PatchFileEntry>();  // value-initialised: every field zero
    std::int32_t first = 0;
    int line = 0, column = 0;
    reader.ReadInt32(&first, &line, &column);
    reader.ReadString(entry->archiveName, sizeof entry->archiveName - 1, &line, &column);
    reader.ReadString(entry->fileName, sizeof entry->fileName - 1, &line, &column);
    reader.ReadString(entry->folder, sizeof entry->folder - 1, &line, &column);
    reader.ReadInt32(&entry->archiveDigest, &line, &column);
    reader.ReadInt32(&entry->column6, &line, &column);
    reader.ReadInt32(&entry->column7, &line, &column);
    reader.ReadInt32(&entry->kind, &line, &column);
    // The reader has already held every row to the header's width, so a
    // header of any other width than the list's 8 columns shows here: with
    // fewer, the last fields read nothing and would stay zero.
    if (reader.column_count() != kVersionListColumns || reader.current_column() != reader.column_count()) {
      ReportTableError("VersonInfo Error : Column is mismatched! [ %s | Last Line-%d | Last Column-%d ]\n",
                       "ServiceListInfo.dat", reader.current_line(), reader.current_column());
      return 0;
    }
    // A row naming a path the rule refuses stops the list as it is read:
    // nothing it names is measured, fetched or opened.
    if (const char* why = patchpath::RowRefusal(entry->folder, entry->fileName, entry->archiveName)) {
      RefuseRow(owner_, *entry, reader.current_line(), why);
      return 0;
    }
    entry->state = kEntryWanted;
    entry->version = 0;
    entry->listRow = static_cast<std::int32_t>(entries->size());
    entries->push_back(std::move(entry));
  } while (reader.current_line() != reader.total_lines() && reader.NextLine() != 0);
  return 1;
}
