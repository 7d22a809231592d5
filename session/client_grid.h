// The client's entry of its objects into the terrain renderer's per-frame object grid.
#pragma once

// Enters every client object, first the replicas and then the active list, into the frame's
// object grid of the current frame stamp; the terrain renderer calls it at the start of every frame.
void client_GridObjects();
