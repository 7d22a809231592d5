// The status display of a server without a local player: its status text and the receive-load chart.
#pragma once
#include <cstdint>

// The status text of a server-only process.
void ovl_NetStatusDraw();
// The 32 receive-load counters as a chart of vertical lines, with its caption, in the 320-wide coordinates of
// the current view; null draws nothing.
void ovl_ReceiveLoadDraw(const uint32_t* counters);
// One frame of the status display: the frame rate measured, the cleared frame, the status text, the chart, the flip.
void ovl_ServerStatusDraw(const uint32_t* counters);
