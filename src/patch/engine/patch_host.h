// What the patch engine needs from its owner (the main window, a console
// front end, a test): folders, the stop flag and the status panel. The
// engine never includes window code, so it runs without a window.
#pragma once

#include <cstdint>
#include <string>

#include "patch/delivery/snapshot.h"

class PatchHost {
 public:
  virtual ~PatchHost() = default;

  // Both end with a backslash (the temporary folder is
  // "<install>\Temporary ZeruVoroz\" in the launcher).
  virtual std::string InstallFolder() const = 0;
  virtual std::string TemporaryFolder() const = 0;

  // Polled after every block and step; set by the user-interface thread.
  virtual bool StopRequested() const = 0;
  // Where the owner holds the engine's threads (while a question or a box
  // is open): called at every yield point and before every stop check.
  virtual void WaitWhileHeld() const {}

  // Status panel: field 0 is the status line.
  virtual void ShowStatusText(int field, const char* text) = 0;
  virtual void ShowFileProgress(const char* name, std::int64_t done, std::int64_t total) = 0;
  // The download step's figures after a block of any transfer. Parallel
  // transfers report from their own threads, so an owner that runs them
  // must take these from several threads at once.
  virtual void ShowDelivery(const delivery::Snapshot& progress) { (void)progress; }

  // Adds to the expected download total and returns the new total.
  virtual std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) = 0;

  // The detail behind a refusal the player sees only as one short message.
  virtual void LogDiagnostic(const std::string& text) { (void)text; }
};
