// Least stand-ins for the display and settings calls of start-up, until their modules arrive.
#include "shell/startup_pending.h"

#include <cstring>

struct _SCREEN_VIEW {
  int32_t unused;
};
_SCREEN_VIEW disp_ScreenView;
int32_t settings_PageFlipping = 0;
int32_t settings_DirectSound = 1;
_SETTINGS settings_Current = {{'S', 'A', 'V', 'D'}, 652, 14, {}, 2, {}};

// No display exists yet: every mode request is refused.
int32_t disp_Init(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t disp_SetMode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
void disp_Shutdown() {}
_OTW_FUNCTION* disp_AddOtwCallback(int32_t, void (*)()) { return nullptr; }
void disp_RemoveOtwCallback(_OTW_FUNCTION*) {}
void draw_SetCurrentView(const _SCREEN_VIEW*) {}
void dd_SetDoubleBuffered(int32_t) {}
int32_t dd_SetMode(int32_t, int32_t, int32_t) { return -1; }
void dd_RestoreDisplayMode() {}
// No plug-in can be loaded yet: missing library.
int32_t hw3d_LoadPlugin(void*, PLAT_HWND, const char*) { return -2; }
void hw3d_StopHardware() {}
void tri_InitFpuConstants() {}
// The settings record keeps its defaults and nothing is written.
void settings_LoadAll() {}
void settings_Save() {}
