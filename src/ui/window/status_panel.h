// Paints the status panel's fields straight onto the main window's client
// area: a solid patch with the text at the field's anchor, clipped to the
// patch. The counters and texts come from ui::StatusPanelModel; this file
// only draws.
#pragma once

#include <windows.h>

namespace status_panel {

// The labels of the panel that every status text refreshes.
void RefreshLabels(HWND window);
// One field (0 to 5) with its patch colour, text colour and alignment;
// other indexes paint nothing. Safe from any thread (own DC and font).
void PaintField(HWND window, int index, const char* text);
// Fills the six patches once, as the skin's set-up does.
void FillPatches(HWND window);

}  // namespace status_panel
