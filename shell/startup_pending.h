// Start-up's calls into the settings module, which is still being written.
#pragma once
#include <cstdint>

// The product configuration's start-up words.
extern int32_t settings_PageFlipping;
extern int32_t settings_DirectSound;
struct _SETTINGS {
  char magic[4];
  int32_t size;
  int32_t version;
  int32_t words[10];
  int32_t memory;  // 52: 0 LOW, 1 MEDIUM, 2 HIGH
  int32_t rest[149];
};
extern _SETTINGS settings_Current;
void settings_LoadAll();
void settings_Save();
