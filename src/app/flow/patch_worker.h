// The patch worker: asks the version server again, applies the delete
// list, shows the patch notes, runs the patch and starts the client. Every
// end of the worker requests the close of the launcher.
#pragma once

namespace flow {

class LauncherContext;

// The worker's whole life, run on its own thread.
void RunPatchWorker(LauncherContext& ctx);

// The server's delete list, fetched and applied.
int DeleteListStep(LauncherContext& ctx);
// The patch notes, fetched and shown in the notice list.
int NotesStep(LauncherContext& ctx);

}  // namespace flow
