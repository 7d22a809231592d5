// The software flight frame of the running program, at 640 x 480 and 1024 x 768 in 16 bits: the
// whole program is started in a copy of the demo installation on the virtual clock and flown into
// the first quick mission's climb; there, between two ticks, the frame of the follow view (the
// jet in the middle) and of the pilot's view (the HUD on) is drawn again and again, whole and by
// layer, each as frames a second and as a ratio to a memset of the same surface. Each size runs
// in a process of its own (the program starts once a process). Run it on one core
// (taskset -c N) on a quiet machine.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "flight/view/frame_render.h"
#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/sky.h"
#include "platform/plat_audio.h"
#include "platform/plat_timer.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"

namespace fs = std::filesystem;

namespace {

// Seconds of one call of the routine: the least mean of five batches, each at least 0.2 s and
// 20 calls long, after five calls of warming up.
template <typename Routine>
double seconds_per_call(Routine routine) {
  for (int32_t i = 0; i < 5; ++i) routine();
  double best = 1e9;
  for (int32_t batch = 0; batch < 5; ++batch) {
    auto start = std::chrono::steady_clock::now();
    int32_t calls = 0;
    double spent = 0;
    while (calls < 20 || spent < 0.2) {
      routine();
      ++calls;
      spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (spent / calls < best) best = spent / calls;
  }
  return best;
}

double memset_seconds(int32_t w, int32_t h) {
  std::vector<uint8_t> surface(static_cast<size_t>(w) * h * 2);
  int32_t pass = 0;
  volatile uint8_t sink = 0;
  double s = seconds_per_call([&] {
    std::memset(surface.data(), ++pass, surface.size());
    sink = sink + surface[static_cast<size_t>(pass) * 4099 % surface.size()];
  });
  return s;
}

// What one row draws: the whole frame with its present, the world view alone (sky, terrain and
// objects, the HUD and the layers over them, without the overlays and the present), or one layer.
enum Row { WHOLE, WORLD, SKY, TERRAIN, HUD };
const char* const kRowNames[] = {"whole frame", "world view", "sky", "terrain and objects", "HUD"};

void draw(Row row) {
  if (row == WHOLE) {
    frame_DrawFrameSw();
    return;
  }
  disp_Lock();
  switch (row) {
    case WORLD: frame_DrawWorldViewSw(); break;
    case SKY: sky_DrawPlaneSw(); break;
    case TERRAIN:
      if (frame_Layers.draw_terrain) frame_Layers.draw_terrain();
      break;
    default: frame_DrawHud(); break;
  }
  disp_Unlock();
}

// Times the rows of one view and prints them.
void run_view(const char* view, std::initializer_list<Row> rows) {
  const int32_t w = disp_ScreenView.width, h = disp_ScreenView.height;
  const double fill = memset_seconds(w, h);
  for (Row row : rows) {
    double s = seconds_per_call([row] { draw(row); });
    std::printf("%-22s %4dx%-4d %-20s %8.3f ms %8.0f fps  vs_fill %.3f\n", view, w, h, kRowNames[row], s * 1e3, 1.0 / s,
                fill / s);
  }
  std::printf("%-22s %4dx%-4d %-20s %8.3f ms\n", view, w, h, "memset", fill * 1e3);
  std::fflush(stdout);
}

void follow_view() { run_view("follow view, the jet", {WHOLE, WORLD, SKY, TERRAIN}); }
void pilot_view() { run_view("pilot's view, HUD", {WHOLE, WORLD, HUD}); }

// One step of the path: once the chain has been in the screen for the ticks given (counted from
// the step before), the routine runs and the key is pressed and released.
struct Step {
  const _SCREEN_DESC* screen;
  uint32_t after;
  uint32_t key;
  void (*look)();
};

// The run's path and where it is.
struct BenchRun {
  std::vector<Step> path;
  size_t next = 0;
  uint32_t armed = 0, last_tick = 0;
  const _SCREEN_DESC* armed_screen = nullptr;
  const _SCREEN_DESC* screen = nullptr;
  bool done = false;
  bool busy = false;  // a step's routine runs (the frames it draws may reach the clock again)
};
BenchRun g_run;

void on_clock(uint32_t) {
  BenchRun& r = g_run;
  uint32_t tick = app_TickCount.load();
  if (tick == r.last_tick || r.busy) return;
  r.last_tick = tick;
  if (tick >= 20000 || r.next >= r.path.size()) {
    if (!r.done) plat_RaiseCloseRequest();
    r.done = true;
    return;
  }
  const Step& s = r.path[r.next];
  if (r.screen != s.screen) return;
  if (r.armed_screen != r.screen || r.armed == 0) {
    r.armed_screen = r.screen;
    r.armed = tick;
  }
  if (tick - r.armed < s.after) return;
  r.busy = true;
  if (s.look) s.look();
  r.busy = false;
  if (s.key) {
    plat_TestKeyEvent(app_State.main_window, s.key, true);
    plat_TestKeyEvent(app_State.main_window, s.key, false);
  }
  ++r.next;
  r.armed = tick;
}

void on_enter(const _SCREEN_DESC* record) { g_run.screen = record; }

// The program in a demo installation of its own, flown at the settings' resolution 0 (640 x 480)
// or 2 (1024 x 768).
int32_t fly(int32_t resolution) {
  fs::path dir = fs::temp_directory_path() / ("zph_frame_bench_" + std::to_string(getpid()));
  fs::remove_all(dir);
  if (content_WriteDemoInstallation(dir.string()) != 0) return 1;
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fs::current_path(dir);
  settings_SetDefaults();
  settings_Current.screen_size = 1;  // full screen: a window must be smaller than the desktop
  settings_Current.hardware_3d = 0;
  settings_Current.resolution = resolution;
  uint8_t bytes[SETTINGS_SIZE];
  settings_Encode(settings_Current, bytes);
  testkit_WriteFile("ZEPHR.SAV", std::vector<uint8_t>(bytes, bytes + SETTINGS_SIZE));
  plat_AudioSelectHandDriven(true);
  plat_ClockSelectVirtual(true);
  app_TickCount.store(0);
  plat_ClockSetVirtualHook(on_clock);
  state_EnterWatch = on_enter;
  const _SCREEN_DESC* flight = &client_HostMode;
  g_run.path = {
      {&mnu_MainMenu, 40, VK_ESCAPE, nullptr},
      {&mnu_MainMenu, 200, 'S', nullptr},
      {&mnu_QuickMisScreen, 80, VK_RETURN, nullptr},
      {&mnu_MisBriefScreen, 80, VK_RETURN, nullptr},
      {flight, 200, '7', nullptr},
      {flight, 120, VK_BACK, nullptr},
      {flight, 400, 0, [] { plat_TestKeyEvent(app_State.main_window, VK_DOWN, true); }},
      {flight, 240, 0, [] { plat_TestKeyEvent(app_State.main_window, VK_DOWN, false); }},
      {flight, 40, 0x71, follow_view},  // F2: the pilot's view with the HUD
      {flight, 40, 0, pilot_view},
  };
  int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  if (g_run.next < g_run.path.size()) {
    std::fprintf(stderr, "the flight did not reach its views (step %zu)\n", g_run.next);
    return 1;
  }
  return code == 0 ? 0 : 1;
}

}  // namespace

int main() {
  int32_t failed = 0;
  for (int32_t resolution : {0, 2}) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      int32_t code = fly(resolution);
      std::fflush(nullptr);
      std::_Exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed ? 1 : 0;
}
