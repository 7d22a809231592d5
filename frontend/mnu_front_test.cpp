// The front end's start over the demo's menu files: the first start (loading bar, intro ended by a key,
// music, no transition), later entries, the music switch, the hover count, movies found nowhere, the
// pop-up box, the loading screen's hand-over to a game mode and back, and the exit routines.
#include <gtest/gtest.h>

#include <vector>

#include "combat/goal.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_test_support.h"
#include "graphics/dd.h"
#include "graphics/kdv.h"
#include "platform/plat_win.h"
#include "shell/ejoy.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "sound/snd_music.h"
#include "tools/content_menu.h"
#include "tools/content_movies.h"
#include "tools/content_music.h"

namespace {

std::vector<int32_t> g_progress;
int32_t g_movie_turns = 0;

int32_t record_progress(int32_t percent) {
  g_progress.push_back(percent);
  return 0;
}
// The movie's frame routine: a key after the third turn ends it.
void press_during_movie() {
  if (++g_movie_turns == 3) winput_PushKey(VK_SPACE, 1);
}

// The tests' game mode: it ends at once and, as the game modes do, goes back to the return-to record.
int32_t g_mode_runs = 0;
void mode_init() { ++g_mode_runs; }
int32_t mode_update() { return 1; }
void mode_exit() { state_GoBack(); }
const _SCREEN_DESC kTestMode = {mode_init, mode_update, nullptr, mode_exit, 0};

class FrontEndTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    std::vector<KVFW_ENTRY> entries;
    std::string error;
    ASSERT_TRUE(content_AddMenuFiles(&entries, &error)) << error;
    ASSERT_TRUE(content_WriteMusic(".", &entries, &error)) << error;
    for (const KVFW_ENTRY& e : entries) testkit_WriteFile(e.name, e.data);
    testkit_WriteFile(mnu_IntroMovie, content_IntroMovie().movie.bytes);
    saved_settings_ = settings_Current;
    settings_Current.windowed_menus = 1;
    settings_Current.music_on = 1;
    settings_Current.music_level = 200;
    app_Hooks.set_loading_progress = record_progress;
    g_progress.clear();
    g_movie_turns = 0;
    kdv_SetFrameCallback(press_during_movie);
    mnu_MusicStop();
    mnu_IntroPending = 0;
    state_ClearChain();
  }
  void TearDown() override {
    kdv_SetFrameCallback(nullptr);
    mnu_MusicStop();
    app_Hooks.set_loading_progress = nullptr;
    settings_Current = saved_settings_;
    MenuTest::TearDown();
  }
  // One pass of the state loop's fixed tick over the current record: update, and when it ends the
  // exit, the next record and its init; then the draw.
  void Step() {
    app_TickCount++;
    if (current_->update && !current_->update()) {
      if (current_->draw) current_->draw();
      return;
    }
    if (current_->exit) current_->exit();
    state_SetPrevious(current_);
    current_ = state_Chain.next;
    if (current_ && current_->init) current_->init();
  }
  void Run(const _SCREEN_DESC* first) {
    current_ = first;
    current_->init();
  }
  static uint32_t Rgb(uint16_t pixel) {
    uint32_t r, g, b, a;
    dd_GetChannelMasks(&r, &g, &b, &a);
    auto channel = [pixel](uint32_t mask) {
      int shift = __builtin_ctz(mask);
      uint32_t max = mask >> shift, v = (pixel & mask) >> shift;
      return (v * 255u + max / 2) / max;
    };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
  }
  const _SCREEN_DESC* current_ = nullptr;
  _SETTINGS saved_settings_;
};

TEST_F(FrontEndTest, FirstStartLoadsWithTheBarPlaysTheIntroAndStartsTheMusic) {
  Run(&mnu_MainMenu);
  ASSERT_NE(mnu_Context->mark, nullptr);
  // The bar climbs from 75 to 100 while the file loads, then the window closes.
  ASSERT_GE(g_progress.size(), 3u);
  EXPECT_EQ(g_progress.front(), 75);
  for (size_t i = 1; i + 1 < g_progress.size(); ++i) EXPECT_GE(g_progress[i], g_progress[i - 1]);
  EXPECT_EQ(g_progress[g_progress.size() - 2], 100);
  EXPECT_EQ(g_progress.back(), 101);
  // The intro ran until the key.
  EXPECT_EQ(g_movie_turns, 3);
  EXPECT_EQ(mnu_IntroPending, 0);
  EXPECT_EQ(mnu_MusicOn, 1);
  EXPECT_EQ(snd_MusicBankOpen(), 1);
  EXPECT_EQ(snd_MusicVariable(1), 0);
  EXPECT_FALSE(mnu_Transition.running);
  EXPECT_EQ(ejoy_PollEnabled, 0);
  ejoy_PollEnabled = 1;
  EXPECT_EQ(mnu_TransInKind, 2);
  EXPECT_EQ(mnu_TransOutKind, 3);

  // A later entry: no intro, the out kind's transition.
  g_movie_turns = 0;
  g_progress.clear();
  state_SetPrevious(&mnu_MainMenu);
  Run(&mnu_MainMenu);
  EXPECT_EQ(g_movie_turns, 0);
  EXPECT_TRUE(g_progress.empty());
  EXPECT_TRUE(mnu_Transition.running);
  EXPECT_EQ(mnu_Transition.kind, 3);
  for (int32_t i = 0; i < 40 && mnu_Transition.running; ++i) Step();
  EXPECT_FALSE(mnu_Transition.running);
}

TEST_F(FrontEndTest, MusicOffClosesTheBankAndHoversNest) {
  mnu_MusicStart();
  ASSERT_EQ(snd_MusicBankOpen(), 1);
  EXPECT_EQ(snd_MusicLevel(), 200);
  mnu_MusicStart();  // already on: nothing
  EXPECT_EQ(mnu_MusicOn, 1);
  settings_Current.music_on = 0;
  mnu_MusicStart();
  EXPECT_EQ(snd_MusicBankOpen(), 0);
  EXPECT_EQ(mnu_MusicOn, 0);

  state_SetPrevious(&mnu_MainMenu);
  Run(&mnu_MainMenu);
  const uint16_t* arrow = mnu_ImageFind(mnu_Context, "Cursor1")->display;
  const uint16_t* ring = mnu_ImageFind(mnu_Context, "Cursor2")->display;
  cbInHover(0);
  cbInHover(0);
  cbOutHover(0);
  EXPECT_EQ(mnu_HoverCount, 1);
  EXPECT_EQ(mnu_Cursor.frame0, ring);
  cbOutHover(0);
  cbOutHover(0);  // not below 0
  EXPECT_EQ(mnu_HoverCount, 0);
  EXPECT_EQ(mnu_Cursor.frame0, arrow);
}

TEST_F(FrontEndTest, AMovieFoundNowherePlaysNothingAndKeepsTheDiskSetting) {
  const char* (*saved)() = app_Hooks.cd_root;
  for (auto root : {static_cast<const char* (*)()>(nullptr), +[]() -> const char* { return nullptr; },
                    +[]() -> const char* { return "/nonexistent-cd"; }}) {
    app_Hooks.cd_root = root;
    for (int32_t disk : {0, 1}) {
      file_SetDiskOnly(disk);
      mnu_MoviePlay("NOSUCH.KDV", "WndMain", mnu_Context);
      EXPECT_EQ(file_State.disk_first, disk);
      EXPECT_EQ(g_movie_turns, 0);
    }
  }
  // Through the CD root's movie folder.
  std::filesystem::create_directories("cd/ZPHSETUP");
  std::filesystem::rename(mnu_IntroMovie, std::string("cd/ZPHSETUP/") + mnu_IntroMovie);
  static std::string root;
  root = std::filesystem::absolute("cd").string();
  app_Hooks.cd_root = [] { return root.c_str(); };
  file_SetDiskOnly(0);
  mnu_MoviePlay(mnu_IntroMovie, "WndMain", mnu_Context);
  EXPECT_EQ(g_movie_turns, 3);
  EXPECT_EQ(file_State.disk_first, 0);
  app_Hooks.cd_root = saved;
}

TEST_F(FrontEndTest, PopupLayoutOnceAndColours) {
  state_SetPrevious(&mnu_MainMenu);
  Run(&mnu_MainMenu);
  // A text wider than 320 pixels: a box 320 wide, two lines high, centred, its bottom at 472.
  std::string text;
  int32_t w = 0, h = 0;
  while (w <= 320 || w < 480) {
    text += "Wide text ";
    mnu_TextMeasure(mnu_Context, "MenuText", text.c_str(), &w, &h);
  }
  ASSERT_LT(w, 640);
  ASSERT_GT(h, 0);
  mnu_PopupSet(mnu_Context, text.c_str(), "MenuText", -1, 0);
  EXPECT_EQ(mnu_Popup.left, 160);
  EXPECT_EQ(mnu_Popup.right, 480);
  EXPECT_EQ(mnu_Popup.bottom, 472);
  EXPECT_EQ(mnu_Popup.top, 472 - 2 * h);
  EXPECT_EQ(mnu_Popup.colour, 5);
  mnu_PopupSet(mnu_Context, "Short", "MenuText", 3, MNU_POPUP_TOP);
  EXPECT_EQ(mnu_Popup.top, 8);
  EXPECT_EQ(mnu_Popup.colour, 3);
  mnu_PopupSet(mnu_Context, "Short", "MenuText", 3, MNU_POPUP_MIDDLE);
  EXPECT_EQ(mnu_Popup.top + mnu_Popup.bottom, 480);

  // Once per set; no text over the whole screen shades the whole menu picture.
  mnu_Invalidate(mnu_Context, "WndMain", nullptr, 0);
  disp_Lock();
  draw_SetCurrentView(&disp_ScreenView);
  mnu_MainRedraw();
  disp_Unlock();
  std::vector<uint16_t> before;
  for (int32_t y = 1; y < 479; y += 17)
    for (int32_t x = 1; x < 639; x += 13) before.push_back(Pixel(x, y));
  mnu_PopupSet(mnu_Context, nullptr, "MenuText", -1, 0);
  mnu_PopupSetRect(0, 0, 640, 480, 0);
  disp_Lock();
  draw_SetCurrentView(&disp_ScreenView);
  EXPECT_TRUE(mnu_PopupDraw(mnu_Context));
  EXPECT_FALSE(mnu_PopupDraw(mnu_Context));
  disp_Unlock();
  size_t changed = 0, i = 0;
  for (int32_t y = 1; y < 479; y += 17)
    for (int32_t x = 1; x < 639; x += 13) changed += Pixel(x, y) != before[i++];
  EXPECT_GT(changed, before.size() * 9 / 10);
}

TEST_F(FrontEndTest, LoadingShowsOneFrameThenHandsOverAndTheReturnReloads) {
  Run(&mnu_MainMenu);
  state_SetGameMode(&kTestMode);
  state_SetReturnTo(&mnu_MainMenu);
  state_SetNext(&mnu_LoadingScreen);
  session_IsMission = 1;
  goal_MissionState.bytes[0] = 7;
  mnu_ScreenDone = 1;
  g_mode_runs = 0;
  Step();  // WndMain ends, WndLoading starts
  ASSERT_EQ(current_, &mnu_LoadingScreen);
  int32_t frames = 0;
  while (current_ == &mnu_LoadingScreen && frames < 60) {
    if (!mnu_Transition.running) ++frames;
    Step();
  }
  // After the transition's frames, exactly one picture, then the update that ends the screen.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(mnu_Context->mark, nullptr);
  EXPECT_EQ(mnu_MusicOn, 0);
  EXPECT_EQ(snd_MusicBankOpen(), 0);
  EXPECT_EQ(goal_MissionState.bytes[0], 0);
  EXPECT_EQ(app_State.keep_clock_running.load(), 0);
  EXPECT_EQ(ejoy_PollEnabled, 1);
  EXPECT_EQ(g_mode_runs, 1);
  // The game mode ended at once and the return-to screen came back: the menus again and the music.
  Step();
  ASSERT_EQ(current_, &mnu_MainMenu);
  EXPECT_NE(mnu_Context->mark, nullptr);
  EXPECT_EQ(mnu_MusicOn, 1);
  EXPECT_EQ(snd_MusicBankOpen(), 1);
  EXPECT_NE(mnu_Cursor.frame0, nullptr);
  session_IsMission = 0;
}

TEST_F(FrontEndTest, ExitRoutinesEndTheChain) {
  for (void (*routine)(intptr_t) : {cbExit, cbSplashExit}) {
    state_ClearChain();
    state_SetNext(&mnu_MainMenu);
    mnu_ScreenDone = 0;
    mnu_MusicStart();
    routine(0);
    EXPECT_EQ(state_Chain.next, nullptr);
    EXPECT_EQ(state_Chain.stop, 1);
    EXPECT_EQ(mnu_ScreenDone, 1);
  }
  EXPECT_EQ(mnu_MusicOn, 1);  // cbSplashExit leaves the music alone
}

}  // namespace
