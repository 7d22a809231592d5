// KVF archives: a 20-byte header and a directory of 32-byte entries, the entries' data stored plainly.
#pragma once
#include <cstdint>

constexpr int32_t KVF_HEADER_SIZE = 20;
constexpr int32_t KVF_ENTRY_SIZE = 32;
constexpr int32_t KVF_NAME_SIZE = 16;
constexpr int32_t KVF_PATH_SIZE = 128;

// One directory entry as read from the archive (little-endian words decoded).
struct _KVF_ENTRY {
  uint32_t word0;            // not read
  uint32_t offset;           // file offset of the entry's data
  uint32_t size;             // data size in bytes
  uint32_t word3;            // not read
  char name[KVF_NAME_SIZE];  // NUL-terminated, without directory
};

// One mounted archive (a SYSMEM block "KVF STRUCT").
struct _KVF_STRUCT {
  int32_t handle;  // open for the whole run
  char path[KVF_PATH_SIZE];
  uint32_t header[5];     // the file header's five words; header[2] is the entry count
  _KVF_ENTRY* directory;  // a SYSMEM block "KVF HEADERS" (null for an empty archive)
  _KVF_ENTRY* current;    // the current entry
  int32_t position;       // within the current entry
  int32_t open;
  int32_t last_size;    // size of the last entry loaded
  int32_t not_found;    // 1 when the last look-up found nothing
  int32_t show_errors;  // 1 = report missing entries in a box
};

// The archive with its directory read, or null when the file cannot be opened, no memory
// is free, or its header or directory does not fit the file (an entry count, offset or
// size beyond the file's end, a name without a terminator).
_KVF_STRUCT* kvf_Open(const char* path);
// Stores the archive in the first free of the 16 slots (a full table stores nothing).
void kvf_AddToSlot(_KVF_STRUCT* archive);
// Recounts the filled slots into the file state and answers the count.
int32_t kvf_CountSlots();
int32_t kvf_EntryCount(const _KVF_STRUCT* archive);
// The first entry whose name equals name ignoring case, or null (not-found flag set).
_KVF_ENTRY* kvf_FindEntry(const char* name, _KVF_STRUCT* archive);
int32_t kvf_HasEntry(const char* name, _KVF_STRUCT* archive);
// Makes the entry current (position 0) and the archive the file layer's current handle: 1, or 0.
int32_t kvf_OpenEntry(const char* name, _KVF_STRUCT* archive);
// Reads from the current entry, never past its end: the bytes read, or -1.
int32_t kvf_Read(void* buffer, int32_t count, _KVF_STRUCT* archive);
// The new position within the current entry (origin 0 start, 1 current, 2 end), or -1 for
// a target before the entry's start.
int32_t kvf_Seek(int32_t offset, int32_t origin, _KVF_STRUCT* archive);
// The entry in a MEMMGR block "KVF LOADED FILE" (alignment 4), or null.
void* kvf_LoadEntry(const char* name, _KVF_STRUCT* archive);
// The entry's size, after reading it into buffer when buffer is given; -1 when it is
// missing, or when it is larger than capacity (nothing is written then).
int32_t kvf_RawLoadEntry(const char* name, void* buffer, int32_t capacity, _KVF_STRUCT* archive);
// The entry's size, or -1.
int32_t kvf_EntrySize(const char* name, _KVF_STRUCT* archive);
// "Error reading %s in KVF file %s." captioned "kvfmgr", only when the archive's
// show-error flag is set.
void kvf_ReportReadError(const char* name, _KVF_STRUCT* archive);
