// The patch itself, on the worker thread: the file lists of every newer
// version, the choice of needed files, the downloads, the installation and
// the clean-up, with one message for the first step that fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/flow/patch/download_attempts.h"

namespace flow {

class LauncherContext;

class PatchSequence {
 public:
  explicit PatchSequence(LauncherContext& ctx, bool repair = false) : ctx_(ctx), repair_(repair) {}
  PatchSequence(const PatchSequence&) = delete;
  PatchSequence& operator=(const PatchSequence&) = delete;

  // 1 when the client has been patched; 0 after a failure (message shown) or a stop.
  int Run();

  // The server versions newer than the local one (every one for a repair),
  // in the server's order; 0 when a stop was requested on the way.
  int CreatePatchList();
  // Every archive of the download list, with up to three attempts each;
  // with several transfer slots, in parallel and unpacked as they arrive.
  int DownloadStep();

  const std::vector<std::int32_t>& needed_versions() const { return needed_versions_; }

 private:
  int ParseVersionLists();
  int FetchRepairLists();
  void Fail(const std::string& message);

  LauncherContext& ctx_;
  bool repair_;  // every server version, and only the files not intact
  std::vector<std::int32_t> needed_versions_;
};

// The address of an archive: the file base, the entry's folder with
// slashes, and the archive name in lower case.
std::string ArchiveAddress(const std::string& file_base, const std::string& folder, const std::string& lower_name);

}  // namespace flow
