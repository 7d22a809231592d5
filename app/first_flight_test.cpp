// The first flight, end to end: the whole program run headless in a copy of the demo
// installation, on the virtual clock and the hand-driven sound device, driven by key events at
// given ticks. The input it takes is recorded per tick; played back into a fresh run it gives a
// text dump (the screens entered; once a second the aircraft's position and attitude and
// checksums of that second's frames and sound) that must match app/first_flight_expected.txt.
// tools/rewrite_expected.sh records and dumps anew when a change means to alter the flight.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "frontend/mnu.h"
#include "graphics/cam.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "platform/plat_audio.h"
#include "platform/plat_timer.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/testkit_dirs.h"
#include "tools/content.h"
#include "world/dcb.h"

namespace fs = std::filesystem;

namespace {

// One key event of the script: at the tick, the key goes down or up.
struct KeyStep {
  uint32_t tick;
  uint32_t vk;
  bool down;
};

// One step of a path: once the chain has been in the screen (null: any) for the ticks given,
// counted from the step before, its keys go down and up; a routine may look at the run first.
struct PathStep {
  const _SCREEN_DESC* screen;
  uint32_t after;
  std::vector<uint32_t> taps;  // keys pressed and released, in order
  uint32_t hold = 0;           // a key pressed now and released by a later step's release
  uint32_t release = 0;
  void (*look)() = nullptr;
};

// The run: its script, what was seen, and when it gives up.
struct FlightRun {
  std::vector<PathStep> path;
  size_t path_next = 0;
  uint32_t armed_tick = 0;
  const _SCREEN_DESC* armed_screen = nullptr;
  std::vector<KeyStep> script;
  void (*watch)() = nullptr;  // once a tick
  size_t next = 0;
  uint32_t last_tick = 0;
  uint32_t give_up_tick = 0;
  bool gave_up = false;
  std::vector<const _SCREEN_DESC*> screens;                   // in the order entered
  std::ostringstream dump;                                    // the path's steps, for a failure's message
  std::ostringstream recording;                               // the input taken, a line an event
  std::vector<std::pair<uint32_t, PLAT_INPUT_EVENT>> replay;  // input to play back at its tick
  size_t replay_next = 0;
  // The text dump: the screens entered and a line a second; the current second's frames and
  // sound folded into checksums.
  std::ostringstream text;
  uint32_t second = 0;
  uint32_t frames = 0;
  uint64_t video_sum = 0;
  uint64_t sound_total = 0;
};
FlightRun* g_run = nullptr;

// A 64-bit checksum of bytes, folded in 8 at a time.
uint64_t fold(uint64_t sum, const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    sum = (sum ^ w) * 0x100000001B3ull;
    sum ^= sum >> 29;
  }
  for (; i < count; ++i) sum = (sum ^ bytes[i]) * 0x100000001B3ull;
  return sum;
}

// Every image shown joins the second's checksum (an 8-bit one with its palette).
void on_present(const void* pixels, int32_t width, int32_t height, int32_t pitch, const PLAT_PIXEL_FORMAT* format) {
  FlightRun& r = *g_run;
  const uint8_t* rows = static_cast<const uint8_t*>(pixels);
  size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(format->bits / 8);
  for (int32_t y = 0; y < height; ++y)
    r.video_sum = fold(r.video_sum, rows + static_cast<size_t>(y) * pitch, row_bytes);
  if (format->bits == 8) {
    uint8_t palette[768];
    plat_VideoGetPalette(palette);
    r.video_sum = fold(r.video_sum, palette, sizeof palette);
  }
  ++r.frames;
}

// The names of the screens the path goes through.
const char* screen_name(const _SCREEN_DESC* s) {
  if (s == &mnu_MainMenu) return "main-menu";
  if (s == &mnu_QuickMisScreen) return "quick-missions";
  if (s == &mnu_MisBriefScreen) return "briefing";
  if (s == &mnu_AnimeScreen) return "anime";
  if (s == &mnu_LoadingScreen) return "loading";
  if (s == &client_HostMode) return "host-mode";
  if (s == &client_JoinMode) return "join-mode";
  return s ? "other" : "none";
}

// The line of a second that ended: the screen, the frames shown and their checksum, the sound
// played and its checksum, and in a flight the aircraft and the replicas.
void dump_second(uint32_t tick) {
  FlightRun& r = *g_run;
  static std::vector<uint8_t> sound(22050 * 4 * 4);
  uint64_t total = plat_AudioHandPlayedTotal();
  uint64_t fresh = total - r.sound_total;
  r.sound_total = total;
  uint32_t n = plat_AudioHandPlayed(sound.data(), static_cast<uint32_t>(fresh < sound.size() ? fresh : sound.size()));
  uint64_t sound_sum = fold(0xCBF29CE484222325ull, sound.data(), n);
  const _SCREEN_DESC* now = g_run->screens.empty() ? nullptr : g_run->screens.back();
  char line[320];
  int32_t at = std::snprintf(line, sizeof line, "second %u tick %u %s frames %u video %016llx sound %llu %016llx",
                             r.second, tick, screen_name(now), r.frames, static_cast<unsigned long long>(r.video_sum),
                             static_cast<unsigned long long>(fresh), static_cast<unsigned long long>(sound_sum));
  const DCB* a = Player.object;
  if (now == &client_HostMode && a && at > 0 && at < static_cast<int32_t>(sizeof line))
    std::snprintf(line + at, sizeof line - at, " aircraft %d %d %d attitude %d %d %d replicas %d", a->position.x,
                  a->position.y, a->position.z, a->attitude.yaw, a->attitude.pitch, a->attitude.roll,
                  client_ReplicaCount());
  r.text << line << "\n";
  r.frames = 0;
  r.video_sum = 0xCBF29CE484222325ull;
}

// The input recording's lines: the tick, the kind, the kind's fields.
const char* const kInputKinds[] = {nullptr, "key-down", "key-up", "text", "move", "button-down", "button-up"};

void on_input(const PLAT_INPUT_EVENT* in) {
  FlightRun& r = *g_run;
  if (in->kind < PLAT_INPUT_KEY_DOWN || in->kind > PLAT_INPUT_BUTTON_UP) return;
  r.recording << app_TickCount.load() << " " << kInputKinds[in->kind];
  if (in->kind == PLAT_INPUT_KEY_DOWN || in->kind == PLAT_INPUT_KEY_UP)
    r.recording << " " << in->code << " " << in->symbol << " " << in->mods;
  else if (in->kind == PLAT_INPUT_TEXT)
    for (const char* c = in->text; *c && c < in->text + sizeof in->text; ++c)
      r.recording << " " << (static_cast<unsigned>(*c) & 255u);
  else if (in->kind == PLAT_INPUT_MOUSE_MOVE)
    r.recording << " " << in->x << " " << in->y;
  else
    r.recording << " " << in->code << " " << in->x << " " << in->y;
  r.recording << "\n";
}

// Reads a recording back; a line it cannot read fails the test with its number.
std::vector<std::pair<uint32_t, PLAT_INPUT_EVENT>> read_recording(const std::string& path) {
  std::vector<std::pair<uint32_t, PLAT_INPUT_EVENT>> out;
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::string line;
  for (int32_t number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    uint32_t tick = 0;
    std::string kind;
    PLAT_INPUT_EVENT e{};
    in >> tick >> kind;
    for (int32_t k = PLAT_INPUT_KEY_DOWN; k <= PLAT_INPUT_BUTTON_UP; ++k)
      if (kind == kInputKinds[k]) e.kind = k;
    if (e.kind == PLAT_INPUT_KEY_DOWN || e.kind == PLAT_INPUT_KEY_UP) {
      in >> e.code >> e.symbol >> e.mods;
    } else if (e.kind == PLAT_INPUT_TEXT) {
      unsigned c = 0;
      for (size_t i = 0; i + 1 < sizeof e.text && in >> c; ++i) e.text[i] = static_cast<char>(c);
      in.clear();
    } else if (e.kind == PLAT_INPUT_MOUSE_MOVE) {
      in >> e.x >> e.y;
    } else if (e.kind) {
      in >> e.code >> e.x >> e.y;
    }
    if (!e.kind || in.fail() || (!out.empty() && tick < out.back().first)) {
      ADD_FAILURE() << path << ":" << number << ": not an input line in tick order: " << line;
      return {};
    }
    out.push_back({tick, e});
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream all;
  all << file.rdbuf();
  return all.str();
}

// The lines of two texts that differ, with a little context, as a readable diff.
std::string line_diff(const std::string& want, const std::string& got) {
  auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  std::vector<std::string> a = split(want), b = split(got);
  // The longest common run of lines, by the usual table (the dumps are a few hundred lines).
  std::vector<std::vector<uint16_t>> common(a.size() + 1, std::vector<uint16_t>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::string> out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      out.push_back("  " + a[i]);
      ++i, ++j;
    } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      out.push_back("- " + a[i++]);
    } else {
      out.push_back("+ " + b[j++]);
    }
  }
  std::string text;
  int32_t shown = 0;
  bool skipped = false;
  for (size_t k = 0; k < out.size() && shown < 80; ++k) {
    bool near = false;
    for (size_t d = k >= 2 ? k - 2 : 0; d < out.size() && d <= k + 2; ++d) near = near || out[d][0] != ' ';
    if (!near) {
      skipped = true;
      continue;
    }
    if (skipped && shown) text += "  ...\n";
    skipped = false;
    text += out[k] + "\n";
    ++shown;
  }
  return text;
}

// The screen the chain entered last.
const _SCREEN_DESC* current_screen() { return g_run->screens.empty() ? nullptr : g_run->screens.back(); }

void run_path(uint32_t tick) {
  FlightRun& r = *g_run;
  if (r.path_next >= r.path.size()) return;
  const PathStep& step = r.path[r.path_next];
  const _SCREEN_DESC* now = current_screen();
  if (step.screen && now != step.screen) {
    r.armed_screen = nullptr;
    return;
  }
  if (r.armed_screen != now || r.armed_tick == 0) {
    r.armed_screen = now;
    r.armed_tick = tick;
  }
  if (tick - r.armed_tick < step.after) return;
  if (step.look) step.look();
  for (uint32_t vk : step.taps) {
    plat_TestKeyEvent(app_State.main_window, vk, true);
    plat_TestKeyEvent(app_State.main_window, vk, false);
  }
  if (step.hold) plat_TestKeyEvent(app_State.main_window, step.hold, true);
  if (step.release) plat_TestKeyEvent(app_State.main_window, step.release, false);
  r.dump << "tick " << tick << " step " << r.path_next << "\n";
  ++r.path_next;
  r.armed_tick = tick;
}

void on_clock(uint32_t now_ms) {
  FlightRun& r = *g_run;
  uint32_t tick = app_TickCount.load();
  if (tick == r.last_tick) return;
  r.last_tick = tick;
  // Forty ticks a second.
  while (tick / 40 > r.second) {
    ++r.second;
    dump_second(tick);
  }
  while (r.next < r.script.size() && r.script[r.next].tick <= tick) {
    const KeyStep& k = r.script[r.next++];
    plat_TestKeyEvent(app_State.main_window, k.vk, k.down);
  }
  while (r.replay_next < r.replay.size() && r.replay[r.replay_next].first <= tick)
    plat_InputPlay(app_State.main_window, &r.replay[r.replay_next++].second);
  run_path(tick);
  if (r.watch) r.watch();
  // The hang guard also counts virtual time, for a game clock that stops (a window without the focus).
  if ((tick >= r.give_up_tick || now_ms / 25 >= r.give_up_tick + 2400) && !r.gave_up) {
    r.gave_up = true;
    plat_RaiseCloseRequest();
  }
}

void on_enter(const _SCREEN_DESC* record) {
  g_run->screens.push_back(record);
  g_run->armed_screen = nullptr;
  g_run->text << "enter " << screen_name(record) << " tick " << app_TickCount.load() << "\n";
}

// True where the run has a real window (ctest's first_flight_real_window, under the virtual X server).
bool real_window() {
  const char* on = std::getenv("ZPH_REAL_WINDOW");
  return on && on[0] == '1';
}

// A demo installation of its own with private runtime and configuration folders, entered.
class FirstFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zph_flight_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    ASSERT_EQ(content_WriteDemoInstallation(dir_.string()), 0);
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    if (!real_window()) setenv("SDL_VIDEODRIVER", "dummy", 1);
    fs::current_path(dir_);
    plat_AudioSelectHandDriven(true);
    plat_ClockSelectVirtual(true);
    app_TickCount.store(0);  // the game clock as a new process starts it, whatever ran before
    plat_ClockSetVirtualHook(on_clock);
    state_EnterWatch = on_enter;
    plat_InputSetWatch(on_input);
    plat_VideoSetPresentWatch(on_present);
    run_.video_sum = 0xCBF29CE484222325ull;
    g_run = &run_;
  }
  void TearDown() override {
    plat_VideoSetPresentWatch(nullptr);
    plat_InputSetWatch(nullptr);
    state_EnterWatch = nullptr;
    plat_ClockSetVirtualHook(nullptr);
    plat_ClockSelectVirtual(false);
    plat_AudioSelectHandDriven(false);
    g_run = nullptr;
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  int32_t play_path(std::vector<PathStep> path, uint32_t give_up_tick) {
    run_.path = std::move(path);
    return play({}, give_up_tick);
  }
  int32_t play(std::vector<KeyStep> script, uint32_t give_up_tick) {
    run_.script = std::move(script);
    run_.give_up_tick = give_up_tick;
    int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
    run_.text << "exit " << code << "\n";
    return code;
  }

  fs::path old_, dir_;
  FlightRun run_;
};

TEST_F(FirstFlight, TheGameStartsAndEndsByTheMainMenusExitWithTheSettingsSaved) {
  // A key ends the intro movie; E is the Exit button's hot key.
  int32_t code = play({{200, VK_ESCAPE, true}, {202, VK_ESCAPE, false}, {600, 'E', true}, {602, 'E', false}}, 4000);
  EXPECT_FALSE(run_.gave_up) << "the game ended by its own exit\n" << run_.dump.str();
  EXPECT_EQ(code, 0);
  EXPECT_GE(run_.screens.size(), 1u);
  EXPECT_TRUE(fs::exists("ZEPHR.SAV"));
}

// The screens of the whole path in order, the flight among them and the menus again after it.
bool the_whole_path_entered(const std::vector<const _SCREEN_DESC*>& screens) {
  const _SCREEN_DESC* wanted[] = {&mnu_MainMenu,       &mnu_QuickMisScreen, &mnu_MisBriefScreen,
                                  &mnu_AnimeScreen,    &mnu_LoadingScreen,  &client_HostMode,
                                  &mnu_MisBriefScreen, &mnu_QuickMisScreen, &mnu_MainMenu};
  size_t at = 0;
  for (const _SCREEN_DESC* s : screens)
    if (at < std::size(wanted) && s == wanted[at]) ++at;
  return at == std::size(wanted);
}

// A picture as 0x00RRGGBB pixels, row after row.
struct Picture {
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
};

// The image presented last.
Picture last_frame() {
  Picture p;
  p.px.resize(2048 * 2048);
  if (!plat_VideoLastFrame(p.px.data(), static_cast<int32_t>(p.px.size()), &p.w, &p.h)) p.w = p.h = 0;
  p.px.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
  return p;
}

// Distinct colours in a sample of the picture.
uint32_t colours(const Picture& p) {
  std::vector<uint32_t> seen;
  for (int32_t y = 0; y < p.h; y += 7)
    for (int32_t x = 0; x < p.w; x += 7) {
      uint32_t c = p.px[y * p.w + x];
      bool known = false;
      for (uint32_t k : seen) known = known || k == c;
      if (!known && seen.size() < 64) seen.push_back(c);
    }
  return static_cast<uint32_t>(seen.size());
}

// The mean loudness of the last half second of sound played.
double recent_sound() {
  static std::vector<uint8_t> bytes(22050 * 2);
  uint32_t n = plat_AudioHandPlayed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  double sum = 0;
  for (uint32_t i = 0; i + 1 < n; i += 2) sum += std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return n ? sum / (n / 2) : 0;
}

// Sky above, terrain below: most samples of the picture's bottom band are in colours that its top
// band does not hold.
bool sky_over_ground(const Picture& p) {
  std::vector<uint32_t> top;
  for (int32_t y = 0; y < p.h / 5; y += 4)
    for (int32_t x = 0; x < p.w; x += 4) top.push_back(p.px[y * p.w + x]);
  std::sort(top.begin(), top.end());
  int32_t below = 0, other = 0;
  for (int32_t y = p.h * 4 / 5; y < p.h; y += 4)
    for (int32_t x = 0; x < p.w; x += 4) {
      ++below;
      if (!std::binary_search(top.begin(), top.end(), p.px[y * p.w + x])) ++other;
    }
  return below > 0 && other * 2 > below;
}

// The briefing's header: light text on the dark band at the top left (the mission's kind, its
// title, the time and region), as a share of that band in thousandths.
int32_t header_text(const Picture& p) {
  int32_t light = 0, all = 0;
  for (int32_t y = p.h * 3 / 100; y < p.h * 15 / 100; ++y)
    for (int32_t x = 0; x < p.w * 55 / 100; ++x) {
      uint32_t c = p.px[y * p.w + x];
      ++all;
      if ((c >> 16 & 255) > 170 && (c >> 8 & 255) > 170 && (c & 255) > 170) ++light;
    }
  return all ? light * 1000 / all : 0;
}

// Pixels of the picture in the HUD's green (green well above red and blue).
uint32_t hud_pixels(const Picture& p) {
  uint32_t n = 0;
  for (uint32_t c : p.px) {
    uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    if (g > 150 && g > r + 40 && g > b + 40) ++n;
  }
  return n;
}

// What the real window shows, read back from it, against the image presented last: samples of the
// window compared with the image's pixels under them (the present scales it keeping the aspect,
// centred), and the window's pixels kept as a picture file in the build folder for a person to see.
struct WindowShot {
  Picture screen;
  int32_t image_w = 0, image_h = 0;
  int32_t compared = 0, wrong = 0;
};
bool g_window_shots = false;  // the path reads the real window back at its looks

WindowShot window_shot(const char* name) {
  WindowShot shot;
  Picture frame = last_frame();
  shot.image_w = frame.w;
  shot.image_h = frame.h;
  Picture& s = shot.screen;
  s.px.resize(2048 * 2048);
  if (!plat_VideoReadScreen(s.px.data(), static_cast<int32_t>(s.px.size()), &s.w, &s.h)) s.w = s.h = 0;
  s.px.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
  if (s.w > 0 && frame.w > 0) {
    int64_t dx = 0, dy = 0, dw = s.w, dh = s.h;
    if (int64_t{s.w} * frame.h > int64_t{s.h} * frame.w) {
      dw = int64_t{s.h} * frame.w / frame.h;
      dx = (s.w - dw) / 2;
    } else {
      dh = int64_t{s.w} * frame.h / frame.w;
      dy = (s.h - dh) / 2;
    }
    auto near = [](uint32_t a, uint32_t b) {
      for (int32_t shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int32_t>(a >> shift & 255) - static_cast<int32_t>(b >> shift & 255)) > 12)
          return false;
      return true;
    };
    for (int64_t y = dy + 2; y < dy + dh - 2; y += 5)
      for (int64_t x = dx + 2; x < dx + dw - 2; x += 5) {
        int64_t ix = (x - dx) * frame.w / dw, iy = (y - dy) * frame.h / dh;
        bool match = false;
        for (int64_t ny = std::max<int64_t>(iy - 1, 0); ny <= std::min<int64_t>(iy + 1, frame.h - 1); ++ny)
          for (int64_t nx = std::max<int64_t>(ix - 1, 0); nx <= std::min<int64_t>(ix + 1, frame.w - 1); ++nx)
            match = match || near(s.px[y * s.w + x], frame.px[ny * frame.w + nx]);
        ++shot.compared;
        if (!match) ++shot.wrong;
      }
  }
  std::ofstream file(std::string(ZPH_BINARY_DIR) + "/first_flight_window_" + name + ".ppm", std::ios::binary);
  file << "P6\n" << s.w << " " << s.h << "\n255\n";
  for (uint32_t c : s.px) file.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
  return shot;
}

// What the whole path looks at on its way.
struct PathSeen {
  uint32_t menu_colours = 0;      // distinct colours of the main menu's frame
  uint32_t briefing_colours = 0;  // of the briefing's frame
  int32_t briefing_header = 0;    // its header's text (header_text)
  int32_t climb_start = 0, climb_end = 0;
  bool sky_above_ground = false;  // in the pilot's view
  double menu_sound = 0, idle_sound = 0, full_sound = 0;
  uint32_t hud_pixels = 0;                           // pixels of the HUD's green in the pilot's view
  WindowShot menu_shot, briefing_shot, flight_shot;  // the real window at the same looks
};
PathSeen g_seen;

int32_t altitude() { return Player.object ? Player.object->position.y : 0; }

// Every tick of the flight: the camera stays above the terrain under it.
struct CameraWatch {
  uint32_t flight_ticks = 0, below_ground = 0;
  bool intro_seen = false;  // the start-of-flight sequence ran (its states 2 and on)
  int32_t intro_state_later = -1;
  bool normal_gains_later = false;
  bool canopy_opened = false, canopy_closed_after = false;
};
CameraWatch g_camera;
void watch_camera() {
  if (current_screen() != &client_HostMode || !Player.object) return;
  ++g_camera.flight_ticks;
  if (view_CameraPosition.y < terrain_Height(&view_CameraPosition)) ++g_camera.below_ground;
  if (cam_IntroState >= 2) g_camera.intro_seen = true;
  if (Plane.instance) {
    if (Plane.instance->canopy.target > 0.5f) g_camera.canopy_opened = true;
    g_camera.canopy_closed_after = g_camera.canopy_opened && Plane.instance->canopy.target < 0.5f;
  }
}

// The whole path, each step waiting for its screen: the intro, the main menu, the quick missions,
// the briefing, the flight (idle, full afterburner, the stick back, the pilot's view), the abort,
// the statistics page, back through the briefing and the quick missions to the main menu's Exit.
std::vector<PathStep> whole_path() {
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  return {
      {menu, 40, {VK_ESCAPE}},  // the intro ends
      {menu,
       200,
       {'S'},
       0,
       0,
       [] {
         g_seen.menu_colours = colours(last_frame());
         g_seen.menu_sound = recent_sound();
         if (g_window_shots) g_seen.menu_shot = window_shot("menu");
       }},
      {quick, 80, {VK_RETURN}},
      {brief,
       80,
       {VK_RETURN},
       0,
       0,
       [] {
         Picture frame = last_frame();
         g_seen.briefing_colours = colours(frame);
         g_seen.briefing_header = header_text(frame);
         if (g_window_shots) g_seen.briefing_shot = window_shot("briefing");
       }},
      {flight, 200, {'7'}},                                                        // idle
      {flight, 120, {VK_BACK}, 0, 0, [] { g_seen.idle_sound = recent_sound(); }},  // full afterburner
      {flight,
       400,
       {0x71},
       0,
       0,
       [] {
         g_seen.full_sound = recent_sound();
         g_camera.intro_state_later = cam_IntroState;
         g_camera.normal_gains_later = cam_WantedGains.x == cam_NormalGains.x &&
                                       cam_WantedGains.y == cam_NormalGains.y && cam_WantedGains.z == cam_NormalGains.z;
       }},  // F2: the pilot's view, with the HUD
      {flight,
       40,
       {},
       VK_DOWN,
       0,
       [] {
         Picture frame = last_frame();
         g_seen.hud_pixels = hud_pixels(frame);
         g_seen.sky_above_ground = sky_over_ground(frame);
         g_seen.climb_start = altitude();
         if (g_window_shots) g_seen.flight_shot = window_shot("flight");
       }},  // the stick back
      {flight, 240, {}, 0, VK_DOWN, [] { g_seen.climb_end = altitude(); }},
      {flight, 80, {VK_ESCAPE}},  // the abort pop-up
      {flight, 40, {'Y'}},
      {flight, 80, {'1'}},         // the statistics page: fly again
      {flight, 120, {0x72}},       // F3: the follow view of the flight flown again
      {flight, 200, {VK_ESCAPE}},  // the abort pop-up
      {flight, 40, {'Y'}},
      {flight, 80, {VK_ESCAPE}},  // the statistics page: back to the briefing
      {brief, 80, {VK_ESCAPE}},
      {quick, 80, {VK_ESCAPE}},
      {menu, 80, {'E'}},
  };
}

TEST_F(FirstFlight, FromTheMainMenuThroughAQuickMissionIntoAFlightAndBack) {
  g_seen = PathSeen{};
  g_camera = CameraWatch{};
  run_.watch = watch_camera;
  int32_t code = play_path(whole_path(), 20000);
  std::printf("%s", run_.dump.str().c_str());
  // The input the path gave, for tools/rewrite_expected.sh to check in as the recording.
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/first_flight_input.txt")
      << "# The first flight's input as the desktop delivered it, a line an event: the game tick it was\n"
         "# taken at, the kind, and its fields (key-down and key-up: scan code, key code, modifiers;\n"
         "# text: its bytes; move: x y; button-down and button-up: button x y).\n"
      << run_.recording.str();
  EXPECT_FALSE(run_.gave_up) << "the path reached its end";
  EXPECT_EQ(run_.path_next, whole_path().size()) << "steps taken";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists("ZEPHR.SAV"));
  EXPECT_TRUE(the_whole_path_entered(run_.screens)) << "screens entered in order";
  EXPECT_GT(g_seen.menu_colours, 8u) << "the main menu's background";
  EXPECT_GT(g_seen.briefing_colours, 4u) << "the briefing's header and text";
  EXPECT_GT(g_seen.briefing_header, 5) << "the briefing's header: its text";
  EXPECT_LT(g_seen.briefing_header, 300) << "on its dark band";
  EXPECT_GT(g_seen.menu_sound, 50.0) << "music in the menus";
  EXPECT_GT(g_seen.full_sound, g_seen.idle_sound) << "the engine louder at full throttle than at idle";
  EXPECT_GT(g_seen.climb_end, g_seen.climb_start) << "the aircraft climbs while the stick is held back";
  EXPECT_TRUE(g_seen.sky_above_ground) << "sky above the terrain in the pilot's view";
  EXPECT_GT(g_seen.hud_pixels, 200u) << "the HUD in its green in the pilot's view";
  EXPECT_GT(g_camera.flight_ticks, 1000u);
  EXPECT_EQ(g_camera.below_ground, 0u) << "the camera stays above the terrain on every tick of the flight";
  EXPECT_TRUE(g_camera.intro_seen) << "the start-of-flight camera sequence ran";
  EXPECT_EQ(g_camera.intro_state_later, 0) << "and ended";
  EXPECT_TRUE(g_camera.normal_gains_later) << "with the normal gains";
  EXPECT_TRUE(g_camera.canopy_opened && g_camera.canopy_closed_after) << "the canopy opened and closed again";
}

// The recorded input of the whole path, played back into a fresh run, gives the expected dump.
TEST_F(FirstFlight, TheRecordedInputReplaysToTheExpectedDump) {
  run_.replay = read_recording(std::string(ZPH_SOURCE_DIR) + "/app/first_flight_input.txt");
  ASSERT_FALSE(run_.replay.empty()) << "the recording";
  int32_t code = play({}, run_.replay.back().first + 4000);
  std::string got = run_.text.str();
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/first_flight_dump.txt") << got;
  EXPECT_FALSE(run_.gave_up) << "the replay ends by the main menu's exit";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run_.replay_next, run_.replay.size()) << "every recorded event played";
  EXPECT_TRUE(the_whole_path_entered(run_.screens)) << "the replay goes the whole path";
  std::string want = read_file(std::string(ZPH_SOURCE_DIR) + "/app/first_flight_expected.txt");
  EXPECT_TRUE(got == want)
      << "the replay's dump (build/first_flight_dump.txt) against "
         "app/first_flight_expected.txt; - expected, + replayed:\n"
      << line_diff(want, got)
      << "A change that means to alter the first flight rewrites it: tools/rewrite_expected.sh build";
}

// Under the virtual X server the whole path runs in a real window, which is read back at the main
// menu, the briefing and in flight: it shows each presented picture whole, scaled to the window.
TEST_F(FirstFlight, TheRealWindowShowsTheMainMenuTheBriefingAndTheFlight) {
  if (!real_window()) GTEST_SKIP() << "runs in a real window under the virtual X server (first_flight_real_window)";
  g_seen = PathSeen{};
  g_window_shots = true;
  int32_t code = play_path(whole_path(), 20000);
  g_window_shots = false;
  EXPECT_FALSE(run_.gave_up) << "the path reached its end";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(the_whole_path_entered(run_.screens)) << "screens entered in order";
  const struct {
    const char* name;
    const WindowShot& shot;
  } shots[] = {{"menu", g_seen.menu_shot}, {"briefing", g_seen.briefing_shot}, {"flight", g_seen.flight_shot}};
  for (const auto& row : shots) {
    EXPECT_GT(row.shot.screen.w, 0) << row.name << ": the window read back";
    EXPECT_GT(row.shot.image_w, 0) << row.name << ": an image presented";
    EXPECT_GT(row.shot.compared, 5000) << row.name << ": the picture covers the window";
    EXPECT_LT(row.shot.wrong, row.shot.compared / 100 + 1) << row.name << ": the window shows the picture, scaled";
  }
  EXPECT_GT(colours(g_seen.menu_shot.screen), 8u) << "the main menu's background";
  EXPECT_GT(colours(g_seen.briefing_shot.screen), 4u) << "the briefing's header and text";
  EXPECT_GT(header_text(g_seen.briefing_shot.screen), 5) << "the briefing's header: its text";
  EXPECT_LT(header_text(g_seen.briefing_shot.screen), 300) << "on its dark band";
  EXPECT_TRUE(sky_over_ground(g_seen.flight_shot.screen)) << "sky above the terrain";
  EXPECT_GT(hud_pixels(g_seen.flight_shot.screen), 200u) << "the HUD in its green";
}

}  // namespace
