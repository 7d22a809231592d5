// KVF archives: opening with a checked directory, entry look-up, reads clipped to the entry.
#include "shell/kvf.h"

#include <cstdio>
#include <cstring>

#include "platform/plat_file.h"
#include "platform/plat_msgbox.h"
#include "shell/app_state.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"

namespace {

// Serves named entries out of an archive through one file handle and a directory held in memory.
// kvf_Open checks the directory once, and the later routines rely on the bounds it proved.
// kvf_OpenEntry chooses the current entry and puts position at 0; kvf_Read and kvf_Seek work
// relative to that entry and answer -1 while there is none. kvf_LoadEntry and kvf_RawLoadEntry
// chain these steps to fetch a whole entry. An archive has a single current entry, so opening
// another one gives up the place in the first.
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The NUL takes part in the comparison, so "map" and "map1" differ at index 3 and neither string
// is read past its end.
bool name_equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

// Refuses the archive: closes its file and returns its blocks.
_KVF_STRUCT* refuse(_KVF_STRUCT* archive) {
  // kvf_Open stores the result of its open call before it first comes here, so the zero left by
  // memset is not mistaken for an open handle.
  if (archive->handle >= 0) plat_FileClose(archive->handle);
  if (archive->directory) mem_SysFree(archive->directory);
  mem_SysFree(archive);
  return nullptr;
}

// Reads the directory into its block, decoding and checking every entry against the file.
bool read_directory(_KVF_STRUCT* archive, uint32_t count, uint32_t file_size) {
  if (count == 0) return true;
  // kvf_Open has shown that count times 32 bytes fit in the file, so the product cannot overflow.
  // On a later failure the block stays in archive->directory, where refuse finds and frees it.
  archive->directory = static_cast<_KVF_ENTRY*>(mem_SysAllocLabelled(count * sizeof(_KVF_ENTRY), "KVF HEADERS"));
  if (!archive->directory) return false;
  if (plat_FileSeek(archive->handle, static_cast<int32_t>(archive->header[4]), 0) < 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t raw[KVF_ENTRY_SIZE];
    if (plat_FileRead(archive->handle, raw, KVF_ENTRY_SIZE) != KVF_ENTRY_SIZE) return false;
    _KVF_ENTRY& e = archive->directory[i];
    e.word0 = bytes_U32(raw);
    e.offset = bytes_U32(raw + 4);
    e.size = bytes_U32(raw + 8);
    e.word3 = bytes_U32(raw + 12);
    std::memcpy(e.name, raw + 16, KVF_NAME_SIZE);
    // name_equal runs until a NUL, so a name filling all 16 bytes would lead it out of the field.
    if (!std::memchr(e.name, 0, KVF_NAME_SIZE)) return false;
    // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass.
    if (static_cast<uint64_t>(e.offset) + e.size > file_size) return false;
  }
  return true;
}

}  // namespace

_KVF_STRUCT* kvf_Open(const char* path) {
  if (!path || !*path) return nullptr;
  auto* archive = static_cast<_KVF_STRUCT*>(mem_SysAllocLabelled(sizeof(_KVF_STRUCT), "KVF STRUCT"));
  if (!archive) return nullptr;
  std::memset(archive, 0, sizeof *archive);
  std::snprintf(archive->path, sizeof archive->path, "%s", path);
  archive->handle = plat_FileOpen(path, PLAT_FILE_READ);
  if (archive->handle < 0) return refuse(archive);

  int32_t file_size = plat_FileSeek(archive->handle, 0, 2);
  uint8_t raw[KVF_HEADER_SIZE];
  if (file_size < KVF_HEADER_SIZE || plat_FileSeek(archive->handle, 0, 0) != 0 ||
      plat_FileRead(archive->handle, raw, KVF_HEADER_SIZE) != KVF_HEADER_SIZE)
    return refuse(archive);
  for (int i = 0; i < 5; ++i) archive->header[i] = bytes_U32(raw + 4 * i);
  uint32_t count = archive->header[2];
  // A count of 0x08000000 times 32 is 2^32, which 32-bit arithmetic would turn into 0; the wide
  // type keeps such a header refusable.
  uint64_t directory_end = static_cast<uint64_t>(archive->header[4]) + static_cast<uint64_t>(count) * KVF_ENTRY_SIZE;
  if (directory_end > static_cast<uint64_t>(file_size)) return refuse(archive);
  if (!read_directory(archive, count, static_cast<uint32_t>(file_size))) return refuse(archive);

  archive->open = 1;
  archive->not_found = 0;
  return archive;
}

int32_t kvf_EntryCount(const _KVF_STRUCT* archive) { return archive ? static_cast<int32_t>(archive->header[2]) : 0; }

void kvf_AddToSlot(_KVF_STRUCT* archive) { file_MountSlot(archive); }

int32_t kvf_CountSlots() { return file_CountSlots(); }

_KVF_ENTRY* kvf_FindEntry(const char* name, _KVF_STRUCT* archive) {
  if (!archive) return nullptr;
  if (name) {
    uint32_t count = archive->header[2];
    for (uint32_t i = 0; i < count; ++i)
      if (name_equal(name, archive->directory[i].name)) return &archive->directory[i];
  }
  // Only a miss touches the flag here; kvf_HasEntry, kvf_OpenEntry and kvf_EntrySize clear it
  // themselves after a hit.
  archive->not_found = 1;
  return nullptr;
}

int32_t kvf_HasEntry(const char* name, _KVF_STRUCT* archive) {
  if (!archive) return 0;
  bool found = kvf_FindEntry(name, archive) != nullptr;
  archive->not_found = found ? 0 : 1;
  return found ? 1 : 0;
}

int32_t kvf_OpenEntry(const char* name, _KVF_STRUCT* archive) {
  if (!archive) return 0;
  _KVF_ENTRY* entry = kvf_FindEntry(name, archive);
  // After a miss the entry opened before stays current, with its position.
  if (!entry) {
    kvf_ReportReadError(name, archive);
    archive->not_found = 1;
    return 0;
  }
  archive->current = entry;
  file_SetCurrentHandle(archive->handle);
  plat_FileSeek(archive->handle, static_cast<int32_t>(entry->offset), 0);
  archive->position = 0;
  archive->not_found = 0;
  return 1;
}

int32_t kvf_Read(void* buffer, int32_t count, _KVF_STRUCT* archive) {
  if (!archive || !archive->current || !buffer || count < 0) return -1;
  file_SetCurrentHandle(archive->handle);
  const _KVF_ENTRY* e = archive->current;
  int64_t remaining = static_cast<int64_t>(e->size) - archive->position;
  if (remaining <= 0) return 0;
  // With size 100 and position 90, a request for 32 bytes is cut to 10; the next call finds
  // nothing remaining and answers 0.
  if (count > remaining) count = static_cast<int32_t>(remaining);
  // The file position is set afresh from the entry's own position, so other seeks on the shared
  // handle do not disturb a sequence of reads.
  if (plat_FileSeek(archive->handle, static_cast<int32_t>(e->offset + static_cast<uint32_t>(archive->position)), 0) < 0)
    return -1;
  int32_t got = plat_FileRead(archive->handle, buffer, count);
  if (got < 0) return -1;
  archive->position += got;
  return got;
}

int32_t kvf_Seek(int32_t offset, int32_t origin, _KVF_STRUCT* archive) {
  if (!archive || !archive->current) return -1;
  int64_t base = origin == 0 ? 0 : origin == 1 ? archive->position : origin == 2 ? archive->current->size : -1;
  if (base < 0) return -1;
  int64_t target = base + offset;
  // The upper limit keeps offset plus position within int32_t for the file seek. It is not the
  // entry's end: a position beyond that is accepted, and kvf_Read then answers 0.
  if (target < 0 || target > INT32_MAX - static_cast<int64_t>(archive->current->offset)) return -1;
  archive->position = static_cast<int32_t>(target);
  plat_FileSeek(archive->handle, static_cast<int32_t>(archive->current->offset + archive->position), 0);
  archive->not_found = 0;
  return archive->position;
}

void* kvf_LoadEntry(const char* name, _KVF_STRUCT* archive) {
  if (!kvf_OpenEntry(name, archive)) return nullptr;
  int32_t size = kvf_Seek(0, 2, archive);
  kvf_Seek(0, 0, archive);
  archive->last_size = size;
  file_SetLastLoadedSize(size);
  // The block comes from the pool current at the call, so mem_Free must run with the same pool
  // current. An empty entry still yields a block, of size 0.
  void* block = mem_Alloc(static_cast<uint32_t>(size), 4, 0, "KVF LOADED FILE");
  if (!block) return nullptr;
  if (kvf_Read(block, size, archive) != size) {
    mem_Free(block);
    return nullptr;
  }
  return block;
}

int32_t kvf_RawLoadEntry(const char* name, void* buffer, int32_t capacity, _KVF_STRUCT* archive) {
  if (!kvf_OpenEntry(name, archive)) return -1;
  int32_t size = static_cast<int32_t>(archive->current->size);
  // Without a buffer capacity is ignored and only the size is answered, but the entry has become
  // current all the same.
  if (buffer) {
    if (size > capacity) return -1;
    if (kvf_Read(buffer, size, archive) != size) return -1;
  }
  return size;
}

int32_t kvf_EntrySize(const char* name, _KVF_STRUCT* archive) {
  _KVF_ENTRY* entry = kvf_FindEntry(name, archive);
  if (!entry) return -1;
  archive->not_found = 0;
  return static_cast<int32_t>(entry->size);
}

void kvf_ReportReadError(const char* name, _KVF_STRUCT* archive) {
  if (!archive || !archive->show_errors) return;
  // The fixed text takes 28 characters, the name at most 127 and the stored path at most 127, so
  // 282 and the NUL fit.
  char text[320];
  std::snprintf(text, sizeof text, "Error reading %.127s in KVF file %s.", name ? name : "", archive->path);
  plat_MessageBox(app_State.main_window, text, "kvfmgr", MB_OK);
}
