// The display manager: modes, the screen view, the frame's lock, present and clear, the
// viewport and the five lists of display callbacks.
#pragma once
#include <cstdint>

#include "graphics/draw_view.h"
#include "platform/plat_window.h"
#include "shell/elist.h"

// Mask bits of disp_SetMode.
constexpr int32_t DISP_WIDTH = 0x1;
constexpr int32_t DISP_HEIGHT = 0x2;
constexpr int32_t DISP_BYTES = 0x4;
constexpr int32_t DISP_WINDOWED = 0x8;
constexpr int32_t DISP_HARDWARE = 0x10;
constexpr int32_t DISP_FORCE = 0x20;
// Every field, no force: the value callers pass to set everything.
constexpr int32_t DISP_ALL_FIELDS = -33;

// A display callback node; each list runs at a fixed point of the frame cycle.
struct _OTW_FUNCTION {
  _OTW_FUNCTION* next;      // the next older node
  _OTW_FUNCTION* previous;  // the next newer node
  int32_t kind;             // 0-4
  void (*function)();
};

// A callback list, newest first: head is the newest node, tail the oldest.
using _OTW_LIST = ELIST<_OTW_FUNCTION>;

// Kinds: 0 after a mode change, 1 before the present, 2 after it, 3 after a lock, 4 after
// an unlock.
constexpr int32_t DISP_OTW_KINDS = 5;

// The view of the whole screen.
extern _SCREEN_VIEW disp_ScreenView;
extern _OTW_LIST disp_OtwLists[DISP_OTW_KINDS];
// The window scales the virtual cursor reads: 1.0, or the mode's size over the window's.
extern float disp_WindowScaleX;
extern float disp_WindowScaleY;

// Starts the back end and sets the first mode; answers disp_SetMode's result.
int32_t disp_Init(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware);
void disp_Shutdown();
// 0, or -1 when the mode is refused or could not be made (a software mode is then in force).
int32_t disp_SetMode(int32_t mask, int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware);
int32_t disp_ValidateMode(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware);
void disp_StoreGeometry(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware, int32_t caps);

void disp_Lock();
void disp_Unlock();
void disp_LockForCaps(int32_t mask);
void disp_Flip();
void disp_Clear();
void disp_ClearAllBuffers();

void disp_SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void disp_SetFullViewport();
void disp_ResetViewport();

_OTW_FUNCTION* disp_AddOtwCallback(int32_t kind, void (*function)());
void disp_RemoveOtwCallback(_OTW_FUNCTION* node);

void disp_ClipCursor();
// Sizes and centres the window for a mode of width x height on the desktop.
void disp_FitWindow(PLAT_HWND window, int32_t width, int32_t height);

// The desktop size that windowed modes are checked against (start-up measures it; until
// then disp_Init measures it).
void disp_SetDesktopSize(int32_t width, int32_t height);
// Read-outs of the manager's state.
bool disp_IsHardware();
bool disp_IsLocked();
bool disp_IsInitialised();
int32_t disp_Windowed();
