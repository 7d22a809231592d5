// Shared libraries loaded at run time: open by a Windows-style name, look up exports, close.
#pragma once

struct PLAT_LIBRARY;

// Opens the shared library at path, a Windows-style relative or absolute name (backslashes
// are separators, each component matched regardless of case, exact match first). A relative
// name is taken from the current directory; the system's library search path is never used.
// Null when no such file exists or it cannot be loaded.
PLAT_LIBRARY* plat_LoadLibrary(const char* path);
// The export of that name, or null.
void* plat_GetProcAddress(PLAT_LIBRARY* library, const char* name);
// Unloads the library; a null library is ignored.
void plat_FreeLibrary(PLAT_LIBRARY* library);
// The 3-D runtime that the renderer plug-in opens: the file that ZPH_GLIDE_RUNTIME names, else
// the program folder's "glide2x.dll", the shared library libglide2x.so.
const char* plat_Runtime3DPath();
