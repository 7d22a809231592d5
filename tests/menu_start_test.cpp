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

#include "app/app_run.h"
#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/kdv.h"
#include "platform/plat_audio.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"
#include "tests/demo_fixture.h"
#include "tools/content_art.h"

namespace fs = std::filesystem;

namespace {

// The driver's state: one run of the program in the child.
struct Driver {
  bool window = false;  // read the real window instead of the presented frame
  bool flow = false;    // the single-mission flow instead of the overview
  int32_t stage = 0;    // 0 intro and first menu, 1 the overview, 2 the menu again, 3 exit pressed
  int32_t presents = 0;
  int32_t movie_turns = 0;
  bool intro = false, overview = false;
  bool menu_first = false, menu_again = false, sound = false;
  BMPW_PICTURE splash;
  // The single-mission flow: picked the third mission, saw the briefing, came back to the main menu.
  bool picked = false, briefing = false, back = false;
  int32_t total = 0, mouse = 0;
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

bool visible(const char* window) {
  _MNU_WINDOW* w = mnu_WindowFind(mnu_Context, window);
  return w && (w->flags & MNU_WND_VISIBLE);
}

// Bright text pixels (the menu font's ink) in a rectangle of what the player sees.
int32_t ink_pixels(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::vector<uint32_t> frame;
  if (!shown(&frame)) return 0;
  int32_t n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) {
      uint32_t c = frame[size_t(y) * 640 + x];
      n += (c >> 16 & 255) > 170 && (c >> 8 & 255) > 170 && (c & 255) > 170;
    }
  return n;
}

// After each present of the single-mission flow: one step once a screen has settled for four frames.
void flow_step() {
  Driver& d = g_driver;
  // A guard against a flow that stops: the program is asked to quit.
  if (++d.total == 3000) plat_PostQuitMessage(0);

  const char* window = d.stage == 0 || d.stage == 4 ? "WndMain" : d.stage == 2 ? "WndMisBrief" : "WndQuickMis";
  if (d.stage == 1 && d.picked) window = "WndQuickMis";
  if (!visible(window) || ++d.presents < 4) return;
  d.presents = 0;
  PLAT_HWND w = app_State.main_window;
  switch (d.stage) {
    case 0:  // the main menu: the single mission
      plat_TestLetterKey(w, 's');
      d.stage = 1;
      break;
    case 1:  // the quick missions: the third row, then Enter once it is picked
      if (d.mouse < 3) {
        // Over the row, down, up: one event for each settled frame.
        plat_TestMouseEvent(w, d.mouse++, 120, 30 + 2 * 64 + 20);
        d.picked = d.mouse == 3;
      } else if (mnu_QuickMissionSelected() && mnu_QuickMissionSelected()->mission == 3) {
        winput_PushKey(VK_RETURN, 1);
        d.stage = 2;
      }
      break;
    case 2:  // the briefing: its header and text, then Esc
      d.briefing = std::string(mnu_BriefingHeader).find("Night Crossing") != std::string::npos &&
                   ink_pixels(24, 24, 380, 90) > 40 && ink_pixels(24, 100, 356, 420) > 40;
      winput_PushKey(VK_ESCAPE, 1);
      d.stage = 3;
      break;
    case 3:  // the quick missions again: Esc
      winput_PushKey(VK_ESCAPE, 1);
      d.stage = 4;
      break;
    case 4:  // the main menu again: Exit
      d.back = true;
      plat_TestLetterKey(w, 'e');
      d.stage = 5;
      break;
  }
}

void after_present() {
  run_sound();
  if (!mnu_Context->mark || mnu_Transition.running) return;
  if (g_driver.flow) {
    flow_step();
    return;
  }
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

void run_program(bool window, bool flow) {
  fs::path dir = demo_EnterFreshCopy("zph_menu");
  if (dir.empty()) std::exit(3);
  g_driver.window = window;
  g_driver.flow = flow;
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
  if (flow)
    std::fprintf(stderr, "flow: picked %d briefing %d back %d exit %d\n", g_driver.picked, g_driver.briefing,
                 g_driver.back, code);
  std::fprintf(stderr, "run: intro %d menu %d overview %d again %d sound %d saved %d exit %d\n", g_driver.intro,
               g_driver.menu_first, g_driver.overview, g_driver.menu_again, g_driver.sound, saved, code);
  demo_Leave(dir, fs::temp_directory_path());
  std::exit(code);
}

TEST(MenuStart, IntroMainMenuOverviewAndExitByItsHotKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* window = std::getenv("ZPH_MENU_WINDOW");
  EXPECT_EXIT(run_program(window && window[0] == '1', false), ::testing::ExitedWithCode(0),
              "run: intro 1 menu 1 overview 1 again 1 sound 1 saved 1 exit 0");
}

TEST(MenuStart, SingleMissionTheThirdMissionsBriefingAndBackToTheMainMenu) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_program(false, true), ::testing::ExitedWithCode(0), "flow: picked 1 briefing 1 back 1 exit 0");
}

}  // namespace
