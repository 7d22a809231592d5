// File streams of the E-library over the platform's files.
#include "shell/efile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/plat_file.h"
#include "platform/plat_filesave.h"
#include "shell/bytes.h"
#include "shell/emem.h"
#include "shell/file.h"

namespace {

// Wraps the platform's file handles in streams that track size and position themselves, and builds
// line, formatted and whole-file access on them. Opening finds the size by seeking to the end and
// back. Each successful read, write or seek then updates the position and calls this helper, so
// EFILE_AT_END follows the position, and an empty file is at its end from the start. A stream must
// be given back through efile_Close, which also frees its block. Whole-file saves do not use
// streams but go straight to the platform's replace call.
void update_end_flag(_EFILE* f) {
  if (f->position >= f->size)
    f->flags |= EFILE_AT_END;
  else
    f->flags &= ~EFILE_AT_END;
}

// Guards the stream calls: a null stream, one not marked open or one with a negative handle is
// refused.
bool usable(const _EFILE* f) { return f && (f->flags & EFILE_OPEN) && f->handle >= 0; }

}  // namespace

_EFILE* efile_Open(const char* name, int32_t flags) {
  if (!name || !*name || !(flags & (EFILE_READ | EFILE_WRITE))) return nullptr;
  uint32_t mode = 0;
  if (flags & EFILE_READ) mode |= PLAT_FILE_READ;
  if (flags & EFILE_WRITE) mode |= PLAT_FILE_WRITE;
  // The platform's files are always shared; the exclusive mode is not enforced.
  int32_t handle = -1;
  // Write with create empties the file. Create without write first tries the file as it stands and
  // makes it only when that fails, so existing content is kept.
  if ((flags & EFILE_WRITE) && (flags & EFILE_CREATE)) {
    handle = plat_FileOpen(name, mode | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  } else {
    handle = plat_FileOpen(name, mode);
    if (handle < 0 && (flags & EFILE_CREATE)) handle = plat_FileOpen(name, mode | PLAT_FILE_CREATE);
  }
  // The watcher is told of each open without write access, with 0 when it failed, so it also
  // learns of files that were looked for and not found.
  if (file_ReadWatch && !(flags & EFILE_WRITE)) file_ReadWatch(name, handle >= 0 ? 1 : 0);
  if (handle < 0) return nullptr;
  // The position at the end is the size in bytes; the handle must then go back to 0, where the
  // stream starts.
  int32_t size = plat_FileSeek(handle, 0, 2);
  if (size < 0 || plat_FileSeek(handle, 0, 0) != 0) {
    plat_FileClose(handle);
    return nullptr;
  }
  auto* f = static_cast<_EFILE*>(emem_Alloc("_EFILE", sizeof(_EFILE)));
  // No stream holds the handle yet, so it has to be closed here.
  if (!f) {
    plat_FileClose(handle);
    return nullptr;
  }
  f->handle = handle;
  f->size = size;
  f->position = 0;
  f->flags = EFILE_OPEN;
  update_end_flag(f);
  return f;
}

// The block is freed even when the handle is unusable or closing it fails, so a non-null pointer
// is dead after either result.
int32_t efile_Close(_EFILE* file) {
  if (!file) return -1;
  int32_t result = usable(file) ? plat_FileClose(file->handle) : -1;
  file->flags = 0;
  file->handle = -1;
  emem_Free(file);
  return result == 0 ? 0 : -1;
}

int32_t efile_Read(_EFILE* file, void* buffer, int32_t count) {
  if (!usable(file) || !buffer || count < 0) return -1;
  int32_t got = plat_FileRead(file->handle, buffer, count);
  if (got < 0) return -1;
  file->position += got;
  update_end_flag(file);
  return got;
}

// With fewer than four bytes left, out stays unchanged, but the position has moved past the bytes
// that were read.
int32_t efile_ReadU32(_EFILE* file, uint32_t* out) {
  uint8_t b[4];
  if (!out || efile_Read(file, b, 4) != 4) return -1;
  *out = bytes_U32(b);
  return 4;
}

// Reads one byte at a time, so the position stays right behind the last byte taken. A full buffer
// ends the call without a look for the LF: with size 4, a line abc gives 3, and the next call
// takes the LF alone and gives 0.
int32_t efile_ReadLine(_EFILE* file, char* buffer, int32_t size) {
  if (!usable(file) || !buffer || size <= 0) return -1;
  int32_t stored = 0;
  bool any = false;
  while (stored < size - 1) {
    char c;
    if (efile_Read(file, &c, 1) != 1) break;
    // Set by a dropped byte or a lone LF too, so an empty line returns 0 and only a file already
    // at its end returns -1.
    any = true;
    if (c == '\n') break;
    if (c == '\r' || c == '\f') continue;
    buffer[stored++] = c;
  }
  buffer[stored] = 0;
  return any ? stored : -1;
}

int32_t efile_Write(_EFILE* file, const void* buffer, int32_t count) {
  if (!usable(file) || !buffer || count < 0) return -1;
  int32_t put = plat_FileWrite(file->handle, buffer, count);
  if (put < 0) return -1;
  file->position += put;
  // Only a write past the old end makes the file larger; overwriting inside it leaves the size
  // alone.
  if (file->position > file->size) file->size = file->position;
  update_end_flag(file);
  return put;
}

// Returns -1 when the text was not written whole and -2 when only the line end failed; in the
// second case the text is already in the file.
int32_t efile_WriteLine(_EFILE* file, const char* text) {
  if (!usable(file) || !text) return -1;
  int32_t len = static_cast<int32_t>(std::strlen(text));
  int32_t a = efile_Write(file, text, len);
  if (a != len) return -1;
  int32_t b = efile_Write(file, "\r\n", 2);
  if (b != 2) return -2;
  return a + b;
}

int32_t efile_Seek(_EFILE* file, int32_t offset, int32_t origin) {
  if (!usable(file)) return -1;
  int32_t pos = plat_FileSeek(file->handle, offset, origin);
  if (pos < 0) return -1;
  file->position = pos;
  update_end_flag(file);
  return pos;
}

int32_t efile_Size(_EFILE* file) { return usable(file) ? file->size : -1; }

void* efile_LoadWhole(const char* name, int32_t* length) {
  if (length) *length = 0;
  _EFILE* f = efile_Open(name, EFILE_READ);
  if (!f) return nullptr;
  void* block = f->size > 0 ? emem_Alloc("EFILE buffer", f->size) : nullptr;
  if (block && efile_Read(f, block, f->size) != f->size) {
    emem_Free(block);
    block = nullptr;
  }
  // Set only on success; after a failure length keeps the 0 from the start.
  if (block && length) *length = f->size;
  efile_Close(f);
  return block;
}

int32_t efile_SaveWhole(const char* name, const void* data, int32_t length) {
  if (!name || !data || length <= 0) return -1;
  return plat_FileReplace(name, data, length, false) ? 0 : -1;
}

int32_t efile_SaveWholeOwnerOnly(const char* name, const void* data, int32_t length) {
  if (!name || !data || length <= 0) return -1;
  return plat_FileReplace(name, data, length, true) ? 0 : -1;
}

int32_t efile_ExistsSingle(const char* name) {
  if (!name || !*name) return 0;
  bool directory = false;
  int32_t found = (plat_FindMatches(name, 2, &directory) == 1 && !directory) ? 1 : 0;
  if (file_ReadWatch) file_ReadWatch(name, found);
  return found;
}

int32_t efile_GetCurrentDirectory(char* buffer, int32_t size) {
  return plat_GetCurrentDirectory(buffer, size) ? 0 : -1;
}

int32_t efile_SetCurrentDirectory(const char* path) { return plat_SetCurrentDirectory(path) ? 0 : -1; }

int32_t efile_Print(_EFILE* file, const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  int32_t length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length < 0) return -1;
  // vsnprintf returns the length the full text would have had, so a text of 1500 characters is
  // written as the 1023 that were stored.
  if (length >= static_cast<int32_t>(sizeof text)) length = sizeof text - 1;
  return efile_Write(file, text, length);
}

// The first try leaves out EFILE_CREATE, because together with EFILE_WRITE it would empty an
// existing file. The seek is needed since a stream opens at position 0.
_EFILE* efile_OpenAppend(const char* name) {
  _EFILE* file = efile_Open(name, EFILE_WRITE | EFILE_SHARED);
  if (!file) file = efile_Open(name, EFILE_CREATE | EFILE_WRITE | EFILE_SHARED);
  if (file && efile_Seek(file, 0, 2) < 0) {
    efile_Close(file);
    return nullptr;
  }
  return file;
}
