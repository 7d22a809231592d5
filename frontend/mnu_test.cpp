// The main-menu screen record: its start closes the loading window, Escape ends the chain.
#include "frontend/mnu.h"

#include <gtest/gtest.h>

#include "platform/plat_window.h"
#include "shell/app/app_run.h"
#include "shell/app/loading.h"
#include "shell/app/state.h"
#include "shell/ekey.h"

namespace {

TEST(MainMenuTest, StartClosesTheLoadingWindowAndEscapeStopsTheChain) {
  app_InstallHooks();  // the menu closes the loading window through the start-up hook
  ASSERT_TRUE(plat_Init());
  ASSERT_EQ(app_SetLoadingProgress(75), 0);
  ASSERT_TRUE(app_LoadingWindowOpen());
  mnu_MainMenu.init();
  EXPECT_FALSE(app_LoadingWindowOpen());

  state_Chain = _SCREEN_CHAIN{};
  state_Chain.next = &mnu_MainMenu;
  ekey_State.pressed[VK_ESCAPE] = 0;
  EXPECT_EQ(mnu_MainMenu.update(), 0);
  EXPECT_EQ(state_Chain.stop, 0);
  ekey_State.pressed[VK_ESCAPE] = 1;
  EXPECT_NE(mnu_MainMenu.update(), 0);
  EXPECT_EQ(state_Chain.stop, 1);
  EXPECT_EQ(state_Chain.next, nullptr);
  ekey_State.pressed[VK_ESCAPE] = 0;
  plat_Shutdown();
}

}  // namespace
