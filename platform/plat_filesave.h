// Whole-file saves that never leave a short file: a new file beside the old one, flushed, then renamed over it.
#pragma once
#include <cstdint>

// Writes size bytes of data as the whole file name (a Windows-style name): they go into a
// new file in the same folder, which is flushed to the disk and then renamed over the old
// one, so that the old file stays whole until the new one is complete. The new file keeps
// the old one's permission bits (an owner-only file stays owner-only); owner_only makes it
// readable and writable by its owner only in any case. Answers false when a step fails: the
// old file is then unchanged and no new file is left behind.
bool plat_FileReplace(const char* name, const void* data, int32_t size, bool owner_only);

// Tests: the next replacing saves stop writing after `bytes` bytes (-1: never again). With
// `killed` the save stops there as a killed process would, leaving its unfinished new file
// behind; otherwise the write fails there as on a full disk.
void plat_FileReplaceFailAfter(int32_t bytes, bool killed);
