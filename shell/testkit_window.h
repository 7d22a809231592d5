// Test support: a headless main window for the layers below the program, with the platform's
// default window procedure in place of the program's.
#pragma once
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "shell/app_state.h"

// Creates the main window once (again after a suite that shut the platform layer down); false
// when the platform layer or the window could not be made.
inline bool testkit_MainWindow() {
  if (app_State.main_window && plat_IsWindow(app_State.main_window)) return true;
  if (!plat_Init()) return false;
  if (!plat_FindWindow("ZPHTESTCLASS")) plat_RegisterClass("ZPHTESTCLASS", plat_DefWindowProc);
  PLAT_HWND window = plat_CreateWindow("ZPHTESTCLASS", "zph test", 0, 0, 640, 480);
  if (!window) return false;
  app_State.main_window = window;
  app_State.window_rect = plat_GetWindowRect(window);
  plat_SetCloseTarget(window);
  plat_ShowWindow(window, SW_SHOWNORMAL);
  return true;
}
