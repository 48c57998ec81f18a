// The launcher's last act: finish a pending client replacement, build the
// launch ticket and start "Tolmark.exe" of the install folder through the
// shell. Nothing of it is reported: the launcher closes right after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/selected_service.h"

namespace app {

inline constexpr char kClientFile[] = "Tolmark.exe";
inline constexpr char kPendingClientFile[] = "Tolmark.ori";
inline constexpr char kPendingMarkerFile[] = "Finish.ini";
// The client keeps its parameter text in a 256-byte buffer.
inline constexpr std::size_t kMaxClientParameters = 255;

// When both "Finish.ini" and "Tolmark.ori" are in the current directory,
// copies "Tolmark.ori" over "Tolmark.exe" and deletes both, pausing 100 ms
// after each action. When the copy fails both are kept for the next start.
// True when the replacement was due (failed steps are not reported).
bool FinishClientReplacement();

// " -AX:" and the ticket, with a tab and the command-line copy appended for
// nations 82 and 886 with service types 1001, 101 and 103. Longer than 255
// characters, the appended copy is cut so that the text fits.
std::string ClientParameters(const std::string& ticket, std::int32_t nation, std::int32_t service_type,
                             const std::string& command_line_copy);

// "runas" on systems whose real major version is 6, else no verb.
std::string LaunchVerb(int os_major_version);

struct GameLaunch {
  std::string install_folder;     // ends with a backslash
  std::string command_line_copy;
  bool admin_options_active = false;
};

// The whole launch; returns without starting the client when the ticket
// cannot be built.
// False when the client could not be started (no "Tolmark.exe", no ticket).
bool LaunchGameClient(SelectedService& service, const GameLaunch& launch);

}  // namespace app
