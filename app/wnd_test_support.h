// Test support: the main window under SDL's dummy video driver, created once per test program.
#pragma once
#include <cstdlib>

#include "app/app.h"
#include "app/wnd.h"
#include "platform/plat_window.h"

inline PLAT_HWND test_MainWindow() {
  if (!app_State.main_window || !plat_IsWindow(app_State.main_window)) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    app_ClearState();
    app_State.timer_period_ms = 25;
    if (app_RegisterMainClass() != 0 || app_CreateGameWindow() != 0) std::abort();
  }
  return app_State.main_window;
}

// Runs every queued message through the window procedure.
inline void test_Pump() {
  PLAT_MSG msg;
  while (plat_PeekMessage(&msg, 0, 0, true)) {
    if (msg.message == WM_QUIT) continue;
    plat_DispatchMessage(&msg);
  }
}
