// Start-up's calls into the display and settings modules that are still being written.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Display manager and back end.
struct _SCREEN_VIEW;
extern _SCREEN_VIEW disp_ScreenView;
constexpr int32_t DISP_ALL_FIELDS = -33;
struct _OTW_FUNCTION;
int32_t disp_Init(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware);
int32_t disp_SetMode(int32_t mask, int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware);
void disp_Shutdown();
_OTW_FUNCTION* disp_AddOtwCallback(int32_t kind, void (*function)());
void disp_RemoveOtwCallback(_OTW_FUNCTION* node);
void draw_SetCurrentView(const _SCREEN_VIEW* view);
void dd_SetDoubleBuffered(int32_t flag);
int32_t dd_SetMode(int32_t width, int32_t height, int32_t windowed);
void dd_RestoreDisplayMode();
int32_t hw3d_LoadPlugin(void* instance, PLAT_HWND window, const char* library_name);
void hw3d_StopHardware();
void tri_InitFpuConstants();

// Settings and the product configuration's start-up words.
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
