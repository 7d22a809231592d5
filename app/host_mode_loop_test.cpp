// Host mode over the test halves under the program's state loop: four hundred ticks and back to the front end.
#include <gtest/gtest.h>

#include "app/state.h"
#include "app/wnd.h"
#include "app/wnd_test_support.h"
#include "graphics/frame.h"
#include "platform/plat_window.h"
#include "session/net/gamemode_test_support.h"

namespace {

// The front end of the run: it chooses host mode as the game's front end does and names itself
// as the record to come back to; coming back ends the loop.
int g_front_end_entries = 0;
// One tick put on the clock from the window thread's queue, as the clock's timer would.
void post_tick() {
  plat_PostRoutine(
      app_State.main_window, [](intptr_t) { app_TickCount += 1; }, 0);
}
void front_end_init() {
  post_tick();
  if (++g_front_end_entries > 1) return;
  session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
  state_SetGameMode(&client_HostMode);
}
int32_t front_end_update() { return 1; }
void front_end_exit();
const _SCREEN_DESC kFrontEnd = {front_end_init, front_end_update, nullptr, front_end_exit, 0};
void front_end_exit() {
  if (g_front_end_entries > 1) {
    state_SetNext(nullptr);
    return;
  }
  state_SetReturnTo(&kFrontEnd);
  state_SetNext(state_Chain.game_mode);
  post_tick();
}

TEST_F(HostMode, RunsFourHundredTicksUnderTheStateLoopAndGoesBack) {
  test_MainWindow();
  test_Pump();
  wnd_ResetState();
  app_SetTimeCompression(1);
  app_TickCount = 5000;
  g_front_end_entries = 0;
  t.end_after = 400;
  t.draw_advances_clock = 1;
  state_RunChain(&kFrontEnd);
  EXPECT_EQ(g_front_end_entries, 2);
  EXPECT_EQ(t.client_ticks, 400);
  // The client sent on its 200 even frames; the server took all but the last, a tick late.
  ASSERT_EQ(t.server_got.size(), 199u);
  for (size_t i = 0; i < t.server_got.size(); ++i) EXPECT_EQ(t.server_got[i], 2 * (i + 1));
  ASSERT_EQ(t.client_got.size(), 400u);
  EXPECT_EQ(t.client_got.back(), 400u);
  EXPECT_EQ(t.pool_ids_at_end, t.pool_ids_after_first);
  EXPECT_TRUE(bridge_is_zero());
}

}  // namespace
