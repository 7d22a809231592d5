// Shell services of the E-library: the next free snapshot name.
#pragma once
#include <cstdint>

// The first of "SNAP0000.RAW" .. "SNAP9999.RAW" that no file of the current directory
// bears, or "SNAPXXXX.RAW" when all exist, into text (at most size - 1 characters); 0.
int32_t app_NextSnapshotName(char* text, int32_t size);
