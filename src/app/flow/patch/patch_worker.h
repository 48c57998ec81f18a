// The patch worker: asks the version server again, applies the delete
// list, shows the patch notes, runs the patch and starts the client. Every
// end of the worker requests the close of the launcher.
#pragma once

namespace flow {

inline constexpr char kRepairNeedsSignedText[] =
    "Repairing the game files needs a signed patch set, and this installation's patch server has none.\n"
    "Nothing was changed.";
inline constexpr char kRepairCheckingText[] = "Checking the game files...";
inline constexpr char kRepairDoneText[] = "Repair finished. Files restored: ";
inline constexpr char kRepairNothingText[] = "Repair finished. Every game file was intact.";

class LauncherContext;

// The worker's whole life, run on its own thread.
void RunPatchWorker(LauncherContext& ctx);

// The server's delete list, fetched and applied.
int DeleteListStep(LauncherContext& ctx);
// The patch notes, fetched and shown in the notice list.
int NotesStep(LauncherContext& ctx);

}  // namespace flow
