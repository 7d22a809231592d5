// File streams of the E-library, whole-file load and save, the single-match test and the current directory.
#pragma once
#include <cstdint>

// Open flags of efile_Open.
constexpr int32_t EFILE_CREATE = 0x2;  // create when missing; with EFILE_WRITE the file starts empty
constexpr int32_t EFILE_READ = 0x4;
constexpr int32_t EFILE_WRITE = 0x8;
constexpr int32_t EFILE_SHARED = 0x10;  // deny none (otherwise exclusive)

// Stream flags.
constexpr int32_t EFILE_OPEN = 0x1;
constexpr int32_t EFILE_AT_END = 0x4;  // the position is at or past the end

// One open file (a named block "_EFILE").
struct _EFILE {
  int32_t handle;
  int32_t flags;  // EFILE_OPEN, EFILE_AT_END
  int32_t size;   // bytes
  int32_t position;
};

// The stream, or null without a name, without read or write flag, or when the file
// cannot be opened (or made with EFILE_CREATE).
_EFILE* efile_Open(const char* name, int32_t flags);
// Closes and frees the stream: 0, or -1.
int32_t efile_Close(_EFILE* file);
// Bytes read (0 at the end), or -1.
int32_t efile_Read(_EFILE* file, void* buffer, int32_t count);
// 4 and the little-endian word in out, or -1 when fewer than four bytes remain.
int32_t efile_ReadU32(_EFILE* file, uint32_t* out);
// One line without its LF (CR and form feed dropped; a line longer than size - 1 continues
// as the next line): the characters stored, or -1 when the file ended before any byte.
int32_t efile_ReadLine(_EFILE* file, char* buffer, int32_t size);
// Bytes written, or -1.
int32_t efile_Write(_EFILE* file, const void* buffer, int32_t count);
// The text and CR LF: the bytes written, or a negative error.
int32_t efile_WriteLine(_EFILE* file, const char* text);
// The text formatted as by printf (cut at 1023 characters): the bytes written, or -1.
int32_t efile_Print(_EFILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Opens name for writing after its last byte, making it when missing: the stream, or null.
_EFILE* efile_OpenAppend(const char* name);
// The new position (origin 0 start, 1 current, 2 end), or -1.
int32_t efile_Seek(_EFILE* file, int32_t offset, int32_t origin);
int32_t efile_Size(_EFILE* file);

// The whole file in a named block "EFILE buffer" and its length in length (optional);
// null for a missing or empty file or when no block can be had.
void* efile_LoadWhole(const char* name, int32_t* length);
// Writes data as the whole file: 0, or -1 (also for no name or data or length <= 0). The
// bytes go into a new file beside the old one, which replaces it only once complete, so a
// failed or interrupted save leaves the old file whole; the file keeps its permission bits.
int32_t efile_SaveWhole(const char* name, const void* data, int32_t length);
// The same for a file that holds secrets: it ends readable and writable by its owner only.
int32_t efile_SaveWholeOwnerOnly(const char* name, const void* data, int32_t length);
// 1 when exactly one directory entry matches name (wildcards allowed, case ignored) and
// it is not a directory, else 0.
int32_t efile_ExistsSingle(const char* name);
// 0, or -1.
int32_t efile_GetCurrentDirectory(char* buffer, int32_t size);
int32_t efile_SetCurrentDirectory(const char* path);
