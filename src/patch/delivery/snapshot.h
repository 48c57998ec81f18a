// What the status panel and the console show of a download step, read from
// the delivery ledger in one piece: every figure is consistent with the
// others, so a view never shows more files or bytes done than there are.
#pragma once

#include <cstdint>
#include <string>

namespace delivery {

struct Snapshot {
  std::int32_t files_done = 0;
  std::int32_t files_total = 0;
  std::uint64_t bytes_done = 0;   // never past bytes_total
  std::uint64_t bytes_total = 0;
  std::string file;               // the file most recently started
  std::uint64_t file_done = 0;    // of that file, never past file_total
  std::uint64_t file_total = 0;
  // Counts every change of the ledger: of two snapshots that several
  // transfers hand in, the one with the higher number is the newer
  // (0: a snapshot made elsewhere, of no known age).
  std::uint64_t sequence = 0;
  // Every file of the step is done: the elapsed time stops here.
  bool Finished() const { return files_total > 0 && files_done >= files_total; }
};

}  // namespace delivery
