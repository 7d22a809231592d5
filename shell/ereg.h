// Registry paths of the E-library: ROOT\KEY\...\KEY opened key by key, string values read from the last key.
#pragma once
#include <cstdint>

constexpr int32_t EREG_MAX_PATH = 512;
constexpr int32_t EREG_MAX_COMPONENTS = 32;

// One opened path (a named block "_REGISTRY").
struct _REGISTRY {
  char path[EREG_MAX_PATH];        // a copy of the path
  char components[EREG_MAX_PATH];  // the path's components as separate texts
  int32_t count;                   // the component count
  struct {
    const char* text;  // the component
    int32_t handle;    // its opened key (0 = not opened)
  } keys[EREG_MAX_COMPONENTS];
  int32_t last_handle;  // the handle of the last opened key
};

// The record with every key of the path opened, or null when the path has fewer than two
// components, its root is none of the six root names or a key cannot be opened.
// The second argument is always 0.
_REGISTRY* ereg_OpenPath(const char* path, int32_t reserved);
void ereg_ClosePath(_REGISTRY* record);
// 0 when the value exists in the last key and is a string (copied into buffer, at most
// size bytes with its terminator), -1 otherwise.
int32_t ereg_QueryString(_REGISTRY* record, const char* value_name, char* buffer, int32_t size);
// The number of backslash-separated components (0 for an empty text).
int32_t ereg_CountComponents(const char* path);
// Copies the first component of path into component (at most size - 1 characters) and
// answers the rest after the next backslash, or null after the last component.
const char* ereg_NextComponent(const char* path, char* component, int32_t size);
// 1 when the two texts are equal ignoring case, else 0.
int32_t ereg_EqualNoCase(const char* a, const char* b);
