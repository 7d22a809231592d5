// The file layer: one current file (a disk file or an archive entry), whole-file loads, and the archive slots.
#pragma once
#include <cstdint>

struct _KVF_STRUCT;

constexpr int32_t FILE_SLOTS = 16;

// The layer's state (one record, cleared by file_ResetState at start-up).
struct _FILE_STATE {
  int32_t current_handle;          // the current disk file, or the current entry's archive
  int32_t last_loaded_size;        // bytes of the last whole file loaded into a block
  int32_t disk_first;              // file_SetDiskOnly: look on the disk before the archives
  int32_t error;                   // 1 when the last disk operation failed
  int32_t error_boxes;             // 1 = show "Cannot open file %s" boxes
  _KVF_STRUCT* slots[FILE_SLOTS];  // mounted archives in mount order, null = free
  int32_t reading_slot;            // 1 while an archive entry is current
  _KVF_STRUCT* current_slot;       // that entry's archive
  int32_t slot_count;              // filled slots
};
extern _FILE_STATE file_State;

// Archive-aware operations: disk first when the disk-first flag is set or no archive is
// mounted, then the slots in order (the first archive holding the name answers).
int32_t file_ExistsEx(const char* name);
// The disk handle or 1 for an archive entry; on failure 0 when archives were searched,
// -1 when only the disk was.
int32_t file_OpenEx(const char* name);
int32_t file_ReadEx(void* buffer, int32_t count);
int32_t file_SeekEx(int32_t offset, int32_t origin);
void file_CloseEx();
// Size, or -1.
int32_t file_FileSizeEx(const char* name);
// The whole file in a MEMMGR block ("LOADED FILE" or "KVF LOADED FILE"), its size in
// last_loaded_size; null when missing or no block is free.
void* file_LoadFileEx(const char* name);
// The file's size, after reading it into buffer when buffer is given; -1 when missing, or
// when the file is larger than capacity (nothing is written then).
int32_t file_RawLoaderEx(const char* name, void* buffer, int32_t capacity);

// Disk-only operations (names relative to the current directory).
int32_t file_Exists(const char* name);
int32_t file_Open(const char* name);
int32_t file_Read(void* buffer, int32_t count);
int32_t file_Write(const void* buffer, int32_t count);
int32_t file_Seek(int32_t offset, int32_t origin);
int32_t file_Close();
// Creates or empties the file and makes it current: the handle, or -1.
int32_t file_Create(const char* name);
void* file_LoadFile(const char* name);
int32_t file_FileSize(const char* name);
int32_t file_RawLoader(const char* name, void* buffer, int32_t capacity);
// 0, or -1 when the file cannot be created or written.
int32_t file_SaveFile(const char* name, const void* data, int32_t count);
// Deletes the disk file: 0, or -1.
int32_t file_Delete(const char* name);

// What the archive reader tells the file layer: an archive mounted in the first free slot
// (not mounted when every slot is taken), the filled slots recounted, the disk handle an entry
// read moved, and the size of an entry loaded whole.
void file_MountSlot(_KVF_STRUCT* archive);
int32_t file_CountSlots();
void file_SetCurrentHandle(int32_t handle);
void file_SetLastLoadedSize(int32_t size);

// Tests: told each name the game asks to read (through the archive-aware operations and the
// E-library's reads from the disk), with 1 when it was there; writes are not told. Null: none.
using FILE_READ_WATCH = void (*)(const char* name, int32_t found);
extern FILE_READ_WATCH file_ReadWatch;

void file_ResetState();
void file_SetDiskOnly(int32_t flag);
void file_SetErrorBoxes(int32_t flag);
