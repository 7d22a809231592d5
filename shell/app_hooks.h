// The program's routines that lower layers call, filled in by start-up (null until then).
#pragma once
#include <cstdint>

// Each slot is filled once, before the first screen runs; a caller finding a null slot does
// nothing and answers the value given in its comment.
struct _APP_HOOKS {
  // Shows the loading window's percentage (101 closes the window); answers 0, or -1 when the
  // window could not be made or a quit message was met. Null: answers 0.
  int32_t (*set_loading_progress)(int32_t percent);
  // 1 while the display runs on the renderer plug-in. Null: 0 (the software display).
  int32_t (*display_is_hardware)();
  // Dispatches the window messages of one tick and polls the mouse and the joystick (the menus'
  // screens call it first in every update, level loading while it waits); answers false once the
  // program is quitting. Null: nothing, and false.
  bool (*pump_frame)();
  // The CD root's path that start-up read from the CD drive file and accepted. Null (or a
  // null answer): no CD drive file was found or accepted.
  const char* (*cd_root)();
};
extern _APP_HOOKS app_Hooks;
