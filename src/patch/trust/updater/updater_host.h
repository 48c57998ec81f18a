// What the updater needs from the run it serves: the client folder whose
// stored trust it reads and writes, the delivery room its fetches go
// through, the stop flag, the log, and the installed client's version.
// The launcher's flow implements it over its run-time state.
#pragma once

#include <cstdint>
#include <string>

namespace delivery {
class Room;
}

namespace trust {

class UpdaterHost {
 public:
  virtual ~UpdaterHost() = default;

  // A launcher path (backslashes) ending with one.
  virtual std::string InstallFolder() const = 0;
  virtual delivery::Room& Delivery() = 0;
  virtual bool StopRequested() const = 0;
  virtual void LogDiagnostic(const std::string& text) = 0;
  // The installed client's version, and false when the version file could
  // not be believed (the version then vouches for nothing).
  virtual std::int32_t InstalledVersion() const = 0;
  virtual bool InstalledVersionKnown() const = 0;
};

}  // namespace trust
