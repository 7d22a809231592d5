// Shared libraries over the dynamic loader, with names resolved the Windows way.
#include "platform/plat_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat_file.h"

struct PLAT_LIBRARY {
  void* handle;
};

PLAT_LIBRARY* plat_LoadLibrary(const char* path) {
  bool is_directory = false;
  if (!path || plat_FindMatches(path, 1, &is_directory) != 1 || is_directory) return nullptr;
  char found[PLAT_PATH_MAX];
  if (!plat_ResolvePath(path, found, sizeof(found))) return nullptr;
  // The loader knows a library by the name it was opened with: an absolute path keeps two
  // libraries of one name in different folders apart, and never starts its own search.
  char absolute[PATH_MAX];
  if (!::realpath(found, absolute)) return nullptr;
  std::string resolved = absolute;
  void* handle = ::dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "cannot load %s: %s\n", resolved.c_str(), ::dlerror());
    return nullptr;
  }
  return new PLAT_LIBRARY{handle};
}

void* plat_GetProcAddress(PLAT_LIBRARY* library, const char* name) {
  if (!library || !name) return nullptr;
  return ::dlsym(library->handle, name);
}

void plat_FreeLibrary(PLAT_LIBRARY* library) {
  if (!library) return;
  ::dlclose(library->handle);
  delete library;
}

const char* plat_Runtime3DPath() {
  const char* named = std::getenv("ZPH_GLIDE_RUNTIME");
  return named && named[0] ? named : "libglide2x.so";
}
