// The file layer: disk files and archive entries behind one current file, whole-file loads.
#include "shell/file.h"

#include <cstdio>
#include <cstring>

#include "platform/plat_file.h"
#include "platform/plat_msgbox.h"
#include "shell/app_state.h"
#include "shell/kvf.h"
#include "shell/mem.h"

// The layer keeps one current file in file_State, and reads and seeks act on it without being
// given a handle. The plain operations go to the disk. The Ex operations search the disk, the
// mounted archives or both, and record in reading_slot and current_slot which side answered, so
// that file_ReadEx and file_SeekEx follow it. Their public forms wrap the *_anywhere functions and
// report each name to the read watch. Opening must come before reading, and a new open replaces
// the current file.
FILE_READ_WATCH file_ReadWatch = nullptr;
_FILE_STATE file_State = {-1, 0, 0, 0, 0, {}, 0, nullptr, 0};

namespace {

// Tells the read watch of a name asked for.
void tell(const char* name, bool found) {
  if (file_ReadWatch && name) file_ReadWatch(name, found ? 1 : 0);
}

bool archives_mounted() { return file_State.slot_count > 0; }
// With no archive mounted the disk is searched whatever the flag says, as there is nowhere else to
// look.
bool disk_searched() { return file_State.disk_first || !archives_mounted(); }

// Has to run whenever the disk answers; with the flags still set, file_ReadEx would go on reading
// the previous archive entry.
void clear_slot_flags() {
  file_State.reading_slot = 0;
  file_State.current_slot = nullptr;
}

// "Cannot open file %s" captioned with the operation, while the boxes are on.
void report_missing(const char* name, const char* operation) {
  if (!file_State.error_boxes) return;
  char text[160];
  // The name is limited to 127 characters, which with the 17 before it and the terminator takes
  // 145 of the 160 bytes.
  std::snprintf(text, sizeof text, "Cannot open file %.127s", name ? name : "");
  plat_MessageBox(app_State.main_window, text, operation, MB_OK);
}

// The size of an open disk file, leaving its position at 0; -1 on failure.
int32_t disk_size(int32_t handle) {
  // Seeking to the end (origin 2) gives the position there, which is the size. Going back to 0
  // lets the callers read the whole file straight afterwards.
  int32_t size = plat_FileSeek(handle, 0, 2);
  if (size < 0 || plat_FileSeek(handle, 0, 0) != 0) return -1;
  return size;
}

}  // namespace

void file_ResetState() {
  std::memset(&file_State, 0, sizeof file_State);
  // Zero could be a real handle, so "no file" needs -1 after the clearing.
  file_State.current_handle = -1;
}

void file_SetDiskOnly(int32_t flag) { file_State.disk_first = flag; }
void file_SetErrorBoxes(int32_t flag) { file_State.error_boxes = flag; }

// Disk-only operations.

int32_t file_Delete(const char* name) { return plat_FileDelete(name); }

int32_t file_Exists(const char* name) {
  // The probe uses a handle of its own and leaves the current file and the error flag untouched.
  int32_t handle = plat_FileOpen(name, PLAT_FILE_READ);
  if (handle < 0) return 0;
  plat_FileClose(handle);
  return 1;
}

int32_t file_Open(const char* name) {
  int32_t handle = plat_FileOpen(name, PLAT_FILE_READ);
  file_State.current_handle = handle;
  file_State.error = handle < 0 ? 1 : 0;
  return handle;
}

int32_t file_Read(void* buffer, int32_t count) { return plat_FileRead(file_State.current_handle, buffer, count); }
int32_t file_Write(const void* buffer, int32_t count) {
  return plat_FileWrite(file_State.current_handle, buffer, count);
}
int32_t file_Seek(int32_t offset, int32_t origin) { return plat_FileSeek(file_State.current_handle, offset, origin); }

int32_t file_Close() {
  int32_t result = plat_FileClose(file_State.current_handle);
  // The handle is forgotten even when closing fails, so it cannot be used again by mistake.
  file_State.current_handle = -1;
  return result;
}

int32_t file_Create(const char* name) {
  int32_t handle = plat_FileOpen(name, PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  file_State.current_handle = handle;
  file_State.error = handle < 0 ? 1 : 0;
  if (handle < 0) report_missing(name, "file_Create");
  return handle;
}

void* file_LoadFile(const char* name) {
  if (file_Open(name) < 0) return nullptr;
  int32_t size = disk_size(file_State.current_handle);
  void* block = size >= 0 ? mem_Alloc(static_cast<uint32_t>(size), 4, 0, "LOADED FILE") : nullptr;
  // A short read counts as failure: the block is freed, so callers never get a partly filled one.
  if (block && file_Read(block, size) != size) {
    mem_Free(block);
    block = nullptr;
  }
  file_Close();
  file_State.error = 0;
  // The recorded size changes only on success; after a failed load it still describes the previous
  // file.
  if (block) file_State.last_loaded_size = size;
  return block;
}

int32_t file_FileSize(const char* name) {
  if (file_Open(name) < 0) return -1;
  int32_t size = disk_size(file_State.current_handle);
  file_Close();
  return size;
}

int32_t file_RawLoader(const char* name, void* buffer, int32_t capacity) {
  if (file_Open(name) < 0) return -1;
  int32_t size = disk_size(file_State.current_handle);
  if (size >= 0 && buffer) {
    // Capacity is tested before the read, so a file that is too large leaves the buffer untouched.
    // Without a buffer this block is skipped and the call merely answers the size.
    if (size > capacity || file_Read(buffer, size) != size) size = -1;
  }
  file_Close();
  return size;
}

int32_t file_SaveFile(const char* name, const void* data, int32_t count) {
  if (file_Create(name) < 0) {
    file_State.error = 1;
    return -1;
  }
  int32_t put = (count > 0 && data) ? file_Write(data, count) : 0;
  int32_t closed = file_Close();
  // A count of zero or less saves an empty file and succeeds, while a positive count with null
  // data fails because nothing was put. The result of closing counts too, since a write error may
  // show up only then.
  bool ok = put == (count > 0 ? count : 0) && closed == 0;
  file_State.error = ok ? 0 : 1;
  return ok ? 0 : -1;
}

// Archive-aware operations.

static int32_t exists_anywhere(const char* name) {
  // The disk is asked first, so a disk file hides an archive entry of the same name.
  if (disk_searched() && file_Exists(name)) return 1;
  if (!archives_mounted()) return 0;
  for (_KVF_STRUCT* archive : file_State.slots)
    if (archive && kvf_HasEntry(name, archive)) return 1;
  return 0;
}

static int32_t open_anywhere(const char* name) {
  if (disk_searched()) {
    int32_t handle = file_Open(name);
    if (handle >= 0) {
      clear_slot_flags();
      return handle;
    }
  }
  if (archives_mounted()) {
    for (_KVF_STRUCT* archive : file_State.slots) {
      // An archive that lists the name but fails to open it does not end the search; the next slot
      // is tried.
      if (archive && kvf_HasEntry(name, archive) && kvf_OpenEntry(name, archive)) {
        file_State.current_slot = archive;
        file_State.reading_slot = 1;
        // The 1 only signals success and is no handle; later reads find the entry through the slot
        // flags set above.
        return 1;
      }
    }
  }
  report_missing(name, "file_OpenEx");
  return archives_mounted() ? 0 : -1;
}

int32_t file_ReadEx(void* buffer, int32_t count) {
  if (file_State.reading_slot && file_State.current_slot) return kvf_Read(buffer, count, file_State.current_slot);
  return file_Read(buffer, count);
}

int32_t file_SeekEx(int32_t offset, int32_t origin) {
  if (file_State.reading_slot && file_State.current_slot) return kvf_Seek(offset, origin, file_State.current_slot);
  return file_Seek(offset, origin);
}

void file_CloseEx() {
  // An archive entry has nothing to close here: the current handle may be the archive's own, which
  // later entries still need. The slot flags stay set until a file is found on the disk.
  if (file_State.reading_slot) return;
  file_Close();
}

static int32_t size_anywhere(const char* name) {
  if (disk_searched()) {
    int32_t size = file_FileSize(name);
    // A size of 0 is a valid answer for an empty file; only a negative one sends the search on to
    // the archives.
    if (size >= 0) return size;
  }
  if (archives_mounted()) {
    for (_KVF_STRUCT* archive : file_State.slots) {
      if (!archive) continue;
      int32_t size = kvf_EntrySize(name, archive);
      if (size >= 0) return size;
    }
  }
  report_missing(name, "file_FileSizeEx");
  return -1;
}

static void* load_anywhere(const char* name) {
  if (disk_searched()) {
    // Existence alone decides who answers: if the disk file is there but cannot be loaded, the
    // result is null and the archives are not tried.
    if (file_Exists(name)) {
      clear_slot_flags();
      return file_LoadFile(name);
    }
  }
  if (archives_mounted()) {
    for (_KVF_STRUCT* archive : file_State.slots) {
      if (archive && kvf_HasEntry(name, archive)) {
        // The flags are set before the load, so the archive counts as current even when no block
        // can be had.
        file_State.current_slot = archive;
        file_State.reading_slot = 1;
        return kvf_LoadEntry(name, archive);
      }
    }
  }
  report_missing(name, "file_LoadFileEx");
  return nullptr;
}

static int32_t raw_load_anywhere(const char* name, void* buffer, int32_t capacity) {
  if (disk_searched()) {
    if (file_Exists(name)) {
      clear_slot_flags();
      return file_RawLoader(name, buffer, capacity);
    }
  }
  if (archives_mounted()) {
    for (_KVF_STRUCT* archive : file_State.slots) {
      // The first archive holding the name settles the result, even if its entry does not fit the
      // buffer; later slots are not asked and no box is shown.
      if (archive && kvf_HasEntry(name, archive)) {
        file_State.current_slot = archive;
        file_State.reading_slot = 1;
        return kvf_RawLoadEntry(name, buffer, capacity, archive);
      }
    }
  }
  report_missing(name, "file_RawLoaderEx");
  return -1;
}

int32_t file_ExistsEx(const char* name) {
  int32_t r = exists_anywhere(name);
  tell(name, r == 1);
  return r;
}

int32_t file_OpenEx(const char* name) {
  int32_t r = open_anywhere(name);
  tell(name, r > 0);
  return r;
}

int32_t file_FileSizeEx(const char* name) {
  int32_t r = size_anywhere(name);
  // Tested against 0 inclusive, so that an empty file is reported as found.
  tell(name, r >= 0);
  return r;
}

void* file_LoadFileEx(const char* name) {
  void* r = load_anywhere(name);
  tell(name, r != nullptr);
  return r;
}

int32_t file_RawLoaderEx(const char* name, void* buffer, int32_t capacity) {
  int32_t r = raw_load_anywhere(name, buffer, capacity);
  tell(name, r >= 0);
  return r;
}

void file_MountSlot(_KVF_STRUCT* archive) {
  if (!archive) return;
  // The loop variable is a reference to the pointer, so the assignment lands in the table itself.
  // The first free slot is taken, so an archive mounted into a gap is searched before those in
  // later slots.
  for (_KVF_STRUCT*& slot : file_State.slots) {
    if (!slot) {
      slot = archive;
      break;
    }
  }
  file_CountSlots();
}

// Counting afresh keeps slot_count right after a slot was filled or emptied. The count decides
// whether archives are searched at all, so it has to be called after any direct change to the
// slots.
int32_t file_CountSlots() {
  int32_t n = 0;
  for (_KVF_STRUCT* slot : file_State.slots)
    if (slot) ++n;
  file_State.slot_count = n;
  return n;
}

void file_SetCurrentHandle(int32_t handle) { file_State.current_handle = handle; }
void file_SetLastLoadedSize(int32_t size) { file_State.last_loaded_size = size; }
