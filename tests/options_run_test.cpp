// The options screen in the whole program, reached from the main menu and driven by clicks: the
// resolution of page 1 sizes the next flight, the music slider of page 2 silences the menu music and
// is saved, a keyboard binding changed on page 5 is written and acts in flight, and the 3-D card
// dialog tells what the plug-in found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cockpit/input/inmap.h"
#include "frontend/mnu.h"
#include "frontend/mnu_options.h"
#include "platform/plat_audio.h"
#include "platform/plat_dialog.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/input_packet.h"
#include "shell/settings.h"
#include "shell/testkit_dirs.h"
#include "shell/testkit_files.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace fs = std::filesystem;

namespace {

const _SCREEN_DESC* const kMenu = &mnu_MainMenu;
const _SCREEN_DESC* const kOptions = &mnu_OptionScreen;

// The clicks of a run, in order: a button's middle, or a point of the screen; the run resolves each
// when its pointer moves there.
struct Target {
  std::string button;
  int32_t x = 0, y = 0;
  int32_t (*y_of)() = nullptr;  // a point whose height the run decides
};
std::vector<Target> g_targets;
size_t g_target = 0;
int32_t g_x = 0, g_y = 0;

void pointer_move() {
  const Target& t = g_targets[g_target];
  g_x = t.x;
  g_y = t.y_of ? t.y_of() : t.y;
  if (!t.button.empty()) {
    _MNU_BUTTON* b = mnu_ButtonFind(mnu_Context, t.button.c_str());
    _MNU_WINDOW* w = b ? mnu_WindowFind(mnu_Context, b->window_name) : nullptr;
    if (b && w) g_x = w->x + b->x + b->width / 2, g_y = w->y + b->y + b->height / 2;
  }
  plat_TestMouseEvent(app_State.main_window, 0, g_x, g_y);
}
void pointer_down() { plat_TestMouseEvent(app_State.main_window, 1, g_x, g_y); }
void pointer_up() {
  plat_TestMouseEvent(app_State.main_window, 2, g_x, g_y);
  ++g_target;
}

// A click on a screen: over the target, down, up, a few ticks apart (held longer when asked).
void click(std::vector<PathStep>* path, const _SCREEN_DESC* screen, Target target, uint32_t hold = 4) {
  g_targets.push_back(std::move(target));
  path->push_back({screen, 30, {}, 0, 0, pointer_move});
  path->push_back({screen, 4, {}, 0, 0, pointer_down});
  path->push_back({screen, hold, {}, 0, 0, pointer_up});
}
Target button(const char* name) { return {name}; }

// What the runs saw.
struct Seen {
  int32_t flight_width = 0, flight_height = 0;
  int32_t resolution = -1;
  double music_before = 0, music_after = 0;
  int32_t gear_row = -1;
  std::string gear_binding, map_file;
  uint32_t gear_by_g = 0, gear_by_h = 0;
  int32_t phase = 0;  // 1 after G was tapped in flight, 2 after H
  std::string lines[5];
};
Seen g_seen;

double recent_sound() {
  static std::vector<uint8_t> bytes(22050 * 2);
  uint32_t n = plat_AudioHandPlayed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  double sum = 0;
  for (uint32_t i = 0; i + 1 < n; i += 2) sum += std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return n ? sum / (n / 2) : 0;
}

std::vector<PathStep> into_options() { return {{kMenu, 40, {VK_ESCAPE}}, {kMenu, 200, {'P'}}, {kOptions, 60, {}}}; }

// Out of a flight by its abort, the statistics page, the briefing and the quick missions to the main
// menu's Exit.
void out_of_flight(std::vector<PathStep>* path) {
  for (PathStep s : std::vector<PathStep>{{&client_HostMode, 40, {VK_ESCAPE}},
                                          {&client_HostMode, 40, {'Y'}},
                                          {&client_HostMode, 80, {VK_ESCAPE}},
                                          {&mnu_MisBriefScreen, 80, {VK_ESCAPE}},
                                          {&mnu_QuickMisScreen, 80, {VK_ESCAPE}},
                                          {kMenu, 80, {'E'}}})
    path->push_back(s);
}

std::vector<PathStep> into_flight() {
  return {{kMenu, 80, {'S'}}, {&mnu_QuickMisScreen, 80, {VK_RETURN}}, {&mnu_MisBriefScreen, 80, {VK_RETURN}}};
}

class Options : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    g_seen = Seen{};
    g_targets.clear();
    g_target = 0;
  }
  // Runs the path; the program is asked to close at its end unless the path ends it.
  int32_t play(std::vector<PathStep> path, const char* words = "MANY") {
    run_.path = std::move(path);
    run_.give_up_tick = 30000;
    const int32_t code = run_Play(&run_, words);
    EXPECT_FALSE(run_.gave_up) << run_.log.str();
    EXPECT_EQ(run_.path_next, run_.path.size()) << run_.log.str();
    return code;
  }
  std::vector<uint8_t> saved_settings() {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_))
      if (e.path().filename() == "ZEPHR.SAV") return testkit_ReadFile(e.path().string());
    return {};
  }
  WholeRun run_;
};

TEST_F(Options, TheResolutionOfPageOneSizesTheNextFlight) {
  std::vector<PathStep> path = into_options();
  click(&path, kOptions, button("BtnOpt2Right"));
  path.push_back({kOptions, 10, {VK_ESCAPE}, 0, 0, [] { g_seen.resolution = settings_Current.resolution; }});
  for (PathStep& s : into_flight()) path.push_back(s);
  path.push_back({&client_HostMode, 200, {}, 0, 0, [] {
                    static std::vector<uint32_t> frame(1024 * 768);
                    plat_VideoLastFrame(frame.data(), int32_t(frame.size()), &g_seen.flight_width,
                                        &g_seen.flight_height);
                  }});
  out_of_flight(&path);
  run_.close_at_path_end = false;
  play(path);
  EXPECT_EQ(g_seen.resolution, 1);
  EXPECT_EQ(g_seen.flight_width, 800);
  EXPECT_EQ(g_seen.flight_height, 600);
}

TEST_F(Options, TheMusicSliderAtItsLeftEndSilencesTheMenuMusicAndIsSaved) {
  std::vector<PathStep> path = into_options();
  click(&path, kOptions, button("BtnOptPageRight"));
  path.push_back({kOptions, 40, {}, 0, 0, [] { g_seen.music_before = recent_sound(); }});
  click(&path, kOptions, {"", MNU_OPT_TRACK_LEFT + 1, 126});
  path.push_back({kOptions, 40, {}, 0, 0, [] { g_seen.music_after = recent_sound(); }});
  path.push_back({kOptions, 10, {VK_ESCAPE}});
  path.push_back({kMenu, 60, {'E'}});
  run_.close_at_path_end = false;
  play(path);
  EXPECT_GT(g_seen.music_before, 50.0) << "the menu music plays on the sound page";
  EXPECT_LT(g_seen.music_after, 5.0) << "and is silent with the slider at its left end";
  const std::vector<uint8_t> file = saved_settings();
  ASSERT_EQ(file.size(), size_t(SETTINGS_SIZE));
  EXPECT_EQ(file[36] | file[37] << 8 | file[38] << 16 | file[39] << 24, 0);
}

// The gear action's index in the map as the keyboard page lists it, and where the scroll bar puts it.
int32_t gear_index() {
  int32_t i = 0;
  for (const _INMAP_ACTION* a = inmap_Current ? inmap_Current->first_action : nullptr; a; a = a->next, ++i)
    if (std::string(a->name) == "GEAR") return i;
  return -1;
}
int32_t gear_scroll_y() {
  const int32_t count = mnu_RemapCount();
  return count > 12 ? 125 + (gear_index() * (308 - 125) + (count - 12) - 1) / (count - 12) : 125;
}
int32_t gear_row_y() {
  g_seen.gear_row = gear_index() - mnu_RemapScrollIndex();
  return 96 + 20 * g_seen.gear_row + 10;
}

void watch_gear() {
  if (run_Screen() != &client_HostMode) return;
  if (!(InputPacket.input_flags & INPUT_GEAR)) return;
  if (g_seen.phase == 1) ++g_seen.gear_by_g;
  if (g_seen.phase == 2) ++g_seen.gear_by_h;
}

TEST_F(Options, TheGearRebindIsWrittenAtThePageChangeAndActsInFlight) {
  std::vector<PathStep> path = into_options();
  click(&path, kOptions, button("BtnOptPageLeft"));
  click(&path, kOptions, button("BtnOptPageLeft"));  // page 5, the keyboard
  // The scroll bar held where the gear's row comes into the list, then the row, then H.
  click(&path, kOptions, {"", 43, 0, gear_scroll_y}, 240);
  click(&path, kOptions, {"", 200, 0, gear_row_y});
  path.push_back({kOptions, 10, {'H'}});
  path.push_back({kOptions, 10, {}, 0, 0, [] {
                    const int32_t row = g_seen.gear_row + 1;
                    g_seen.gear_binding = row >= 1 && row <= 12 ? mnu_RemapRowText(row, true) : "";
                  }});
  click(&path, kOptions, button("BtnOptPageRight"));
  path.push_back({kOptions, 10, {}, 0, 0, [] { g_seen.map_file = run_ReadFile("ZEPHR.INP"); }});
  path.push_back({kOptions, 10, {VK_ESCAPE}});
  for (PathStep& s : into_flight()) path.push_back(s);
  path.push_back({&client_HostMode, 200, {'G'}, 0, 0, [] { g_seen.phase = 1; }});
  path.push_back({&client_HostMode, 60, {'H'}, 0, 0, [] { g_seen.phase = 2; }});
  path.push_back({&client_HostMode, 60, {}, 0, 0, [] { g_seen.phase = 3; }});
  out_of_flight(&path);
  run_.close_at_path_end = false;
  run_.watch = watch_gear;
  play(path);
  EXPECT_GE(g_seen.gear_row, 0);
  EXPECT_LT(g_seen.gear_row, 12);
  EXPECT_EQ(g_seen.gear_binding.find("H"), 0u) << g_seen.gear_binding;
  EXPECT_NE(g_seen.map_file.find("GEAR"), std::string::npos);
  EXPECT_EQ(g_seen.gear_by_g, 0u) << "G no longer moves the gear";
  EXPECT_GT(g_seen.gear_by_h, 0u) << "H does";
}

void look_3d() {
  for (int32_t i = 0; i < 5; ++i) {
    const std::string name = "Txt3DDlgLine" + std::to_string(i + 1);
    _MNU_TEXT* t = mnu_TextFind(mnu_Context, name.c_str());
    g_seen.lines[i] = t && t->text ? t->text : "";
  }
}

TEST_F(Options, The3DCardDialogTellsWhatThePluginFound) {
  for (const char* name : {"libhw_glide.so", "libglide2x.so"})
    fs::copy_file(fs::path(ZPH_BINARY_DIR) / name, dir_ / name, fs::copy_options::overwrite_existing);
  unsetenv("ZPH_GLIDE_RUNTIME");
  setenv("ZPH_GLIDE_BOARD", "type=0,revision=2,units=1,sli=1,version=2.43", 1);
  std::vector<PathStep> path = into_options();
  click(&path, kOptions, button("BtnOptVidQuestion"));
  path.push_back({kOptions, 20, {}, 0, 0, look_3d});
  click(&path, kOptions, button("Btn3DDlgOk"));
  path.push_back({kOptions, 20, {VK_ESCAPE}});
  path.push_back({kMenu, 60, {'E'}});
  run_.close_at_path_end = false;
  play(path);
  EXPECT_EQ(g_seen.lines[0], "3-D driver: detected (SLI)");
  EXPECT_EQ(g_seen.lines[1].find("Status: working"), 0u) << g_seen.lines[1];
  EXPECT_EQ(g_seen.lines[2], "640 x 480 with depth buffer");
  EXPECT_EQ(g_seen.lines[3], "800 x 600 with depth buffer");

  // Without the runtime file the plug-in finds no driver.
  fresh_copy();
  fs::copy_file(fs::path(ZPH_BINARY_DIR) / "libhw_glide.so", dir_ / "libhw_glide.so");
  g_seen = Seen{};
  g_targets.clear();
  g_target = 0;
  run_ = WholeRun{};
  path = into_options();
  click(&path, kOptions, button("BtnOptVidQuestion"));
  path.push_back({kOptions, 20, {}, 0, 0, look_3d});
  click(&path, kOptions, button("Btn3DDlgOk"));
  path.push_back({kOptions, 20, {VK_ESCAPE}});
  path.push_back({kMenu, 60, {'E'}});
  play(path);
  EXPECT_EQ(g_seen.lines[0], "3-D driver: not detected");
  EXPECT_EQ(g_seen.lines[1], "Status: Not available");
  EXPECT_EQ(g_seen.lines[2], "");
}

// Under a virtual X server (ZPH_OPTIONS_WINDOW=1): the real window read back at every page and at the
// 3-D card dialog, kept as pictures in the build folder; then the quick missions' User Mission with a
// stand-in file chooser that answers the demo's own mission, one that is cancelled, and none at all.
std::string g_shot_name;
int32_t g_shots = 0;
void shot() {
  static std::vector<uint32_t> frame(640 * 480);
  int32_t w = 0, h = 0;
  if (!plat_VideoReadScreen(frame.data(), int32_t(frame.size()), &w, &h) || w != 640 || h != 480) return;
  std::ofstream file(std::string(ZPH_BINARY_DIR) + "/options_window_" + g_shot_name + ".ppm", std::ios::binary);
  file << "P6\n640 480\n255\n";
  for (uint32_t c : frame) file.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
  ++g_shots;
}
std::string g_chooser;  // the stand-in chooser's folder
void chooser_answers() { plat_OpenFileChooserFolders((g_chooser + "/answers").c_str()); }
void chooser_cancels() { plat_OpenFileChooserFolders((g_chooser + "/cancels").c_str()); }
void chooser_gone() { plat_OpenFileChooserFolders((g_chooser + "/none").c_str()); }

TEST_F(Options, TheRealWindowShowsEveryPageAndTheUserMissionAsksTheFileChooser) {
  if (!std::getenv("ZPH_OPTIONS_WINDOW")) GTEST_SKIP() << "needs a virtual X server";
  settings_SetDefaults();
  settings_Current.windowed_menus = 1;
  uint8_t bytes[SETTINGS_SIZE];
  settings_Encode(settings_Current, bytes);
  testkit_WriteFile("ZEPHR.SAV", std::vector<uint8_t>(bytes, bytes + SETTINGS_SIZE));
  g_chooser = (dir_ / "chooser").string();
  const std::string args = (dir_ / "chooser_args.txt").string();
  for (const char* kind : {"answers", "cancels", "none"}) fs::create_directories(fs::path(g_chooser) / kind);
  testkit_WriteText(g_chooser + "/answers/zenity",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args + "'\necho \"$PWD/usermis.orf\"\n");
  testkit_WriteText(g_chooser + "/cancels/zenity", "#!/bin/sh\nexit 1\n");
  for (const char* kind : {"answers", "cancels"})
    fs::permissions(fs::path(g_chooser) / kind / "zenity", fs::perms::owner_all, fs::perm_options::replace);
  g_shots = 0;

  std::vector<PathStep> path = into_options();
  for (int32_t page = 1; page <= 6; ++page) {
    path.push_back({kOptions, 20, {}, 0, 0, [] { g_shot_name = "page" + std::to_string(mnu_OptionPage()); }});
    path.push_back({kOptions, 10, {}, 0, 0, shot});
    click(&path, kOptions, button("BtnOptPageRight"));
  }
  click(&path, kOptions, button("BtnOptVidQuestion"));
  path.push_back({kOptions, 20, {}, 0, 0, [] { g_shot_name = "3d"; }});
  path.push_back({kOptions, 10, {}, 0, 0, shot});
  click(&path, kOptions, button("Btn3DDlgOk"));
  path.push_back({kOptions, 20, {VK_ESCAPE}});
  path.push_back({kMenu, 80, {'S'}, 0, 0, chooser_answers});
  path.push_back({&mnu_QuickMisScreen, 80, {'U'}});
  path.push_back({&mnu_MisBriefScreen, 80, {VK_ESCAPE}});
  path.push_back({&mnu_QuickMisScreen, 80, {'U'}, 0, 0, chooser_cancels});
  path.push_back({&mnu_QuickMisScreen, 80, {'U'}, 0, 0, chooser_gone});
  path.push_back({&mnu_QuickMisScreen, 80, {VK_ESCAPE}});
  path.push_back({kMenu, 80, {'E'}});
  run_.close_at_path_end = false;
  play(path);
  plat_OpenFileChooserFolders(nullptr);
  EXPECT_EQ(g_shots, 7);
  int32_t briefings = 0;
  for (const _SCREEN_DESC* s : run_.screens) briefings += s == &mnu_MisBriefScreen;
  EXPECT_EQ(briefings, 1) << "only the chosen file brings a briefing";
  const std::string given = run_ReadFile(args);
  EXPECT_NE(given.find("--file-selection\n--title=Open a mission file\n"), std::string::npos) << given;
  EXPECT_NE(given.find("--file-filter=Mission files | *.ORF *.orf\n"), std::string::npos) << given;
  EXPECT_NE(given.find("--filename=" + dir_.string() + "/\n"), std::string::npos) << given;
}

}  // namespace
