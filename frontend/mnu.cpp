// Stand-in: the front end's first screen, until the front-end start (W2-21) builds the main menu.
// The main menu is a blank screen that closes the loading window and ends on Escape.
#include "frontend/mnu.h"

#include <cstdint>

#include "platform/plat_win.h"
#include "shell/app_hooks.h"
#include "shell/ekey.h"
#include "shell/screen_chain.h"

namespace {

int32_t main_update() {
  if (!ekey_State.pressed[VK_ESCAPE]) return 0;
  // The exit choice: stop the chain with no next record.
  state_Chain.next = nullptr;
  state_Chain.stop = 1;
  return 1;
}

}  // namespace

const _SCREEN_DESC mnu_MainMenu = {mnu_MainEnter, main_update, mnu_MainDraw, nullptr, 0};

// Closes the loading window through the start-up hook.
void mnu_MainEnter() {
  if (app_Hooks.set_loading_progress) app_Hooks.set_loading_progress(101);
}
void mnu_MainDraw() { mnu_DrawFontDemo(); }
void mnu_QuickMissionListBuild() {}
