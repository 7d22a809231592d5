// The whole program in the demo installation, driven by injected key events after each presented
// frame: the loading window, the intro ended by a key, the main menu read back, the overview movie and
// back, then Exit by its hot key; the run ends with 0 and saves the settings. Under a virtual X server
// (ZPH_MENU_WINDOW=1) the main menu is read back from the real window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/kdv.h"
#include "platform/plat_audio.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "shell/app/app_run.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"
#include "tools/content.h"
#include "tools/content_art.h"

namespace fs = std::filesystem;

namespace {

// The driver's state: one run of the program in the child.
struct Driver {
  bool window = false;  // read the real window instead of the presented frame
  int32_t stage = 0;    // 0 intro and first menu, 1 the overview, 2 the menu again, 3 exit pressed
  int32_t presents = 0;
  int32_t movie_turns = 0;
  bool intro = false, overview = false;
  bool menu_first = false, menu_again = false, sound = false;
  BMPW_PICTURE splash;
};
Driver g_driver;

void run_sound() {
  plat_AudioHandTick();
  plat_AudioHandAdvance(2205 * 4);
}

// What the player sees at (x, y) as 0xRRGGBB.
bool shown(std::vector<uint32_t>* frame) {
  frame->assign(640 * 480, 0);
  int32_t w = 0, h = 0;
  bool ok = g_driver.window ? plat_VideoReadScreen(frame->data(), 640 * 480, &w, &h)
                            : plat_VideoLastFrame(frame->data(), 640 * 480, &w, &h);
  return ok && w == 640 && h == 480;
}

int32_t channel_distance(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  int32_t d = std::abs(int32_t(a >> 16 & 255) - int32_t(r));
  d = std::max(d, std::abs(int32_t(a >> 8 & 255) - int32_t(g)));
  return std::max(d, std::abs(int32_t(a & 255) - int32_t(b)));
}

// The main menu: the splash background at chosen points and the Overview and Exit buttons.
bool menu_shown() {
  std::vector<uint32_t> frame;
  if (!shown(&frame)) return false;
  const BMPW_PICTURE& p = g_driver.splash;
  for (auto [x, y] : {std::pair{400, 40}, {600, 300}, {320, 440}, {100, 300}, {500, 200}}) {
    const uint8_t* rgb = &p.rgb[(size_t(y) * 640 + x) * 3];
    if (channel_distance(frame[size_t(y) * 640 + x], rgb[0], rgb[1], rgb[2]) > 12) return false;
  }
  // The buttons' panels (grey, or amber while the last one pressed keeps its highlight) over the sky.
  for (auto [x, y] : {std::pair{30, 72}, {30, 116}, {205, 95}}) {
    const uint8_t* rgb = &p.rgb[(size_t(y) * 640 + x) * 3];
    if (channel_distance(frame[size_t(y) * 640 + x], rgb[0], rgb[1], rgb[2]) < 40) return false;
  }
  return true;
}

bool sound_heard() {
  std::vector<uint8_t> played(22050 * 4 * 4);
  uint32_t n = plat_AudioHandPlayed(played.data(), uint32_t(played.size()));
  for (uint32_t i = 0; i < n; ++i)
    if (played[i] != 0) return true;
  return false;
}

void after_present() {
  run_sound();
  if (!mnu_Context->mark || mnu_Transition.running) return;
  _MNU_WINDOW* main = mnu_WindowFind(mnu_Context, "WndMain");
  if (!main || !(main->flags & MNU_WND_VISIBLE)) return;
  if (++g_driver.presents < 4) return;
  g_driver.presents = 0;
  if (g_driver.stage == 0) {
    g_driver.menu_first = g_driver.intro && menu_shown();
    g_driver.stage = 1;
    plat_TestLetterKey(app_State.main_window, 'o');
  } else if (g_driver.stage == 2) {
    g_driver.menu_again = menu_shown();
    g_driver.sound = sound_heard();
    g_driver.stage = 3;
    plat_TestLetterKey(app_State.main_window, 'e');
  }
}

void movie_turn() {
  run_sound();
  if (++g_driver.movie_turns != 3) return;
  g_driver.movie_turns = 0;
  if (g_driver.stage == 0) g_driver.intro = true;
  if (g_driver.stage == 1) g_driver.overview = true, g_driver.stage = 2;
  winput_PushKey(VK_SPACE, 1);
}

void run_program(bool window) {
  fs::path dir = fs::temp_directory_path() / ("zph_menu_" + std::to_string(getpid()));
  fs::remove_all(dir);
  if (content_WriteDemoInstallation(dir.string()) != 0) std::exit(3);
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  fs::current_path(dir);
  g_driver.window = window;
  g_driver.splash = art_Splash();
  if (window) {
    // Windowed menus, from the settings file.
    settings_SetDefaults();
    settings_Current.windowed_menus = 1;
    uint8_t bytes[SETTINGS_SIZE];
    settings_Encode(settings_Current, bytes);
    testkit_WriteFile("ZEPHR.SAV", std::vector<uint8_t>(bytes, bytes + SETTINGS_SIZE));
  }
  plat_AudioSelectHandDriven(true);
  disp_AddOtwCallback(2, after_present);
  kdv_SetFrameCallback(movie_turn);
  int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
  bool saved = fs::exists("ZEPHR.SAV") && fs::file_size("ZEPHR.SAV") == SETTINGS_SIZE;
  std::fprintf(stderr, "run: intro %d menu %d overview %d again %d sound %d saved %d exit %d\n", g_driver.intro,
               g_driver.menu_first, g_driver.overview, g_driver.menu_again, g_driver.sound, saved, code);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  std::exit(code);
}

TEST(MenuStart, IntroMainMenuOverviewAndExitByItsHotKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* window = std::getenv("ZPH_MENU_WINDOW");
  EXPECT_EXIT(run_program(window && window[0] == '1'), ::testing::ExitedWithCode(0),
              "run: intro 1 menu 1 overview 1 again 1 sound 1 saved 1 exit 0");
}

}  // namespace
