// The engine's courtesy to the other threads: its steps hand the processor
// over between blocks, so the window stays lively during a patch.
#pragma once

namespace engine {

// Gives the processor to the other threads between steps and blocks, at
// most once every few milliseconds per thread.
void Yield();

}  // namespace engine
