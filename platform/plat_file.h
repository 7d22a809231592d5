// Files on the disk under Windows-style names: name resolution, handles, directory matches, the current directory.
#pragma once
#include <cstdint>

// Open modes of plat_FileOpen (combine them).
constexpr uint32_t PLAT_FILE_READ = 0x1;
constexpr uint32_t PLAT_FILE_WRITE = 0x2;
constexpr uint32_t PLAT_FILE_CREATE = 0x4;    // create the file when it is missing
constexpr uint32_t PLAT_FILE_TRUNCATE = 0x8;  // start from an empty file

// Longest disk path the layer builds (terminator included).
constexpr int32_t PLAT_PATH_MAX = 1024;

// Resolves a Windows-style name to a disk path: backslashes and slashes separate
// components; each component matches a directory entry regardless of letter case (an
// exact match first, else the first of the case-insensitive matches in name order).
// Components that do not exist are kept as written, so that new files can be made.
// Answers false when the result does not fit into size characters.
bool plat_ResolvePath(const char* name, char* out, int32_t size);

// A handle (0 or above) or -1. Directories are never opened.
int32_t plat_FileOpen(const char* name, uint32_t mode);
// Bytes moved, or -1.
int32_t plat_FileRead(int32_t handle, void* buffer, int32_t count);
int32_t plat_FileWrite(int32_t handle, const void* buffer, int32_t count);
// Tests: writes put at most this many bytes more in all, then come up short as on a full disk
// (-1 lifts the limit).
void plat_FileTestWriteBudget(int32_t bytes);
// New position (origin 0 start, 1 current, 2 end), or -1.
int32_t plat_FileSeek(int32_t handle, int32_t offset, int32_t origin);
// Makes the file size bytes long (cut, or grown with zero bytes): 0, or -1.
int32_t plat_FileSetSize(int32_t handle, int32_t size);
// 0, or -1.
int32_t plat_FileClose(int32_t handle);
// Deletes a file (never a directory): 0, or -1.
int32_t plat_FileDelete(const char* name);

// Directory entries matching a name whose last component may hold the wildcards * and ?
// (letter case ignored, "*.*" matches every name). Answers how many match, counting no
// further than limit; first_is_directory (optional) tells whether the first match, in
// name order, is a directory.
int32_t plat_FindMatches(const char* pattern, int32_t limit, bool* first_is_directory);
// Calls visit with each match's name (the last component only) in name order until it
// answers false; answers the number visited.
typedef bool (*PLAT_FIND_VISIT)(const char* name, bool is_directory, void* user);
int32_t plat_ListMatches(const char* pattern, PLAT_FIND_VISIT visit, void* user);

// The current directory into buffer; false when it does not fit or cannot be read.
bool plat_GetCurrentDirectory(char* buffer, int32_t size);
// Changes it (the name is resolved first); false on failure.
bool plat_SetCurrentDirectory(const char* path);

// The wildcard test used by plat_FindMatches (letter case ignored).
bool plat_WildcardMatch(const char* pattern, const char* name);
