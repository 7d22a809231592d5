// Shared libraries over the dynamic loader, with names resolved the Windows way.
#include "platform/plat_library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

struct PLAT_LIBRARY {
  void* handle;
};

namespace {

// Finds the entry of folder that matches component: the exact name first, then any
// entry equal regardless of case. Empty when none matches.
std::string match_component(const std::string& folder, const std::string& component) {
  std::string exact = folder + "/" + component;
  struct stat st;
  if (::stat(exact.c_str(), &st) == 0) return component;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool plat_ResolvePath(const char* path, char* out, int capacity) {
  if (!path || !out || capacity <= 0) return false;
  out[0] = 0;
  std::string name(path);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  bool absolute = !name.empty() && name[0] == '/';
  std::string resolved = absolute ? "" : ".";
  size_t pos = absolute ? 1 : 0;
  while (pos <= name.size()) {
    size_t end = name.find('/', pos);
    if (end == std::string::npos) end = name.size();
    std::string component = name.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      resolved += "/..";
      continue;
    }
    std::string entry = match_component(resolved.empty() ? "/" : resolved, component);
    if (entry.empty()) return false;
    resolved += "/" + entry;
  }
  if (resolved.size() + 1 > static_cast<size_t>(capacity)) return false;
  std::memcpy(out, resolved.c_str(), resolved.size() + 1);
  return true;
}

PLAT_LIBRARY* plat_LoadLibrary(const char* path) {
  char resolved[4096];
  if (!plat_ResolvePath(path, resolved, sizeof(resolved))) return nullptr;
  // The resolved name always holds a slash, so the loader takes it as a path.
  void* handle = ::dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "cannot load %s: %s\n", resolved, ::dlerror());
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
