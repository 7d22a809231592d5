// The program's run: window, clock, dispatch queue and a first screen in the state loop.
// The full start-up sequence with its services arrives with the start-up module; until
// then the run shows the window and a screen that ends on Escape or the window's close.
#include "shell/app_run.h"

#include "graphics/dd.h"
#include "graphics/disp.h"
#include "platform/plat_window.h"
#include "shell/app.h"
#include "shell/app_options.h"
#include "shell/edisp.h"
#include "shell/ekey.h"
#include "shell/state.h"
#include "shell/wnd.h"

namespace {

int32_t first_screen_update() { return ekey_State.pressed[VK_ESCAPE] ? 1 : 0; }
void first_screen_draw() {
  disp_Clear();
  disp_Flip();
}

const _SCREEN_DESC kFirstScreen = {nullptr, first_screen_update, first_screen_draw, nullptr, 0};

void app_LoadingTask(intptr_t, intptr_t) {
  disp_Init(640, 480, 2, 1, 0);
  draw_SetCurrentView(&disp_ScreenView);
  state_RunChain(&kFirstScreen);
  disp_Shutdown();
  dd_RestoreDisplayMode();
  edisp_Stop(0);
}

}  // namespace

int32_t app_Run() {
  app_ClearState();
  app_State.timer_period_ms = 25;
  frame_TimeCompression = 1;
  if (app_RegisterMainClass() != 0 || app_CreateGameWindow() != 0) return -1;
  app_StartTimer(0);
  if (edisp_Init(100) != 0) return -1;
  edisp_Queue(app_LoadingTask, 0, 0);
  int32_t code = edisp_Run();
  edisp_Free();
  if (app_State.main_window) plat_SendMessage(app_State.main_window, WM_CLOSE, 0, 0);
  app_StopTimer();
  return code;
}

int32_t WinMain(void* instance, void*, const char* command_line, int32_t show_mode) {
  app_SetShowMode(show_mode);
  app_ReadIniFile();
  int32_t code = app_ParseOptions(command_line);
  app_State.instance = instance;
  plat_Shutdown();
  return code;
}
