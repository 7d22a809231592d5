// The software flight frame of the demo's first quick mission over its airfield, at 640 x 480
// and 1024 x 768 in 16 bits: the whole frame and its sky and terrain layers, each as frames a
// second and as a ratio to a memset of the same surface.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/hw3d.h"
#include "graphics/sky.h"
#include "graphics/view/frame_render.h"
#include "graphics/view/view.h"
#include "graphics/viewcam.h"
#include "shell/app/app.h"
#include "shell/app/app_run.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/terrain_art.h"
#include "world/flight/level_load.h"
#include "world/flight/plane.h"

namespace {

constexpr int32_t kFoot = 4096;
constexpr int32_t kBlock = 1 << 25;

// The demo installation and its level, loaded once; false when any step fails.
bool load_demo(TestFolder* folder) {
  testkit_InitPools();
  if (!app_State.main_window && (app_RegisterMainClass() != 0 || app_CreateGameWindow() != 0)) return false;
  std::string demo = folder->path() + "/demo";
  if (content_WriteDemoInstallation(demo) != 0) return false;
  if (efile_SetCurrentDirectory(demo.c_str()) != 0) return false;
  file_ResetState();
  char dir[1024];
  if (efile_GetCurrentDirectory(dir, sizeof dir) != 0) return false;
  for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
    _KVF_STRUCT* archive = kvf_Open((std::string(dir) + "\\" + name).c_str());
    if (!archive) return false;
    kvf_AddToSlot(archive);
  }
  file_SetDiskOnly(1);
  app_FillProductProfile();
  app_State.focus = 1;
  hw3d_Unload();
  disp_SetDesktopSize(1280, 1024);
  if (disp_Init(640, 480, 2, 1, 0) != 0) return false;
  settings_SetDefaults();
  settings_Current.screen_size = 0;
  settings_Current.hardware_3d = 0;
  session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
  level_ResetGlobals();
  Level.quick_mission = 1;
  std::snprintf(level_StartupMission, sizeof level_StartupMission, "z29m1.orf");
  acft_InstallBuiltIns();
  plane_RegistryInit();
  acft_ZephrDescribeChoice(&PlayerDescription, 1);
  level_Hooks = {};
  level_Hooks.create_cursor = vcur_Create;
  level_Hooks.free_cursor = vcur_Free;
  pit_AssignViewSlots();
  level_LoadServer();
  std::vector<uint8_t> packed;
  for (int32_t i = 0; i < Level.mission.model_name_count; ++i) {
    const char* name = Level.model_names[Level.first_mission_slot + i];
    packed.insert(packed.end(), name, name + std::strlen(name) + 1);
  }
  level_LoadTerrain(packed.data(), static_cast<int32_t>(packed.size()), Level.mission.model_name_count);
  app_InstallHooks();
  frame_ResetState();
  sky_CloudDeck = 2000;  // as the program's start sets it
  return true;
}

// The camera 1,500 ft over the runway's threshold, looking north along it and a little down.
void place_camera() {
  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  view_CameraPosition = {static_cast<int32_t>(static_cast<uint32_t>(region.airfield_column) * kBlock + kBlock / 2),
                         1500 * kFoot, static_cast<int32_t>(static_cast<uint32_t>(region.airfield_row) * kBlock)};
  view_CameraAngles = {0, -0x2000000 / 36, 0};  // 10 degrees down
  view_RebuildCameraMatrix();
  view_Flags = 0;
  view_Object = view_PlayerObject = nullptr;
}

bool set_size(int32_t w, int32_t h) {
  if (disp_SetMode(DISP_ALL_FIELDS, w, h, 2, 1, 0) != 0) return false;
  place_camera();
  return true;
}

double memset_seconds(int32_t w, int32_t h) {
  std::vector<uint8_t> surface(static_cast<size_t>(w) * h * 2);
  auto start = std::chrono::steady_clock::now();
  const int32_t passes = 200;
  for (int32_t i = 0; i < passes; ++i) {
    benchmark::DoNotOptimize(surface.data());
    std::memset(surface.data(), i, surface.size());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}

enum Layer { FULL, SKY, TERRAIN };
const char* const kLayerNames[] = {"full", "sky", "terrain"};

void run(benchmark::State& state, int32_t w, int32_t h, Layer layer) {
  if (!set_size(w, h)) {
    state.SkipWithError("the display mode could not be set");
    return;
  }
  if (layer == TERRAIN && !frame_Layers.draw_terrain) {
    state.SkipWithError("no terrain renderer is installed in the frame yet");
    return;
  }
  const double fill = memset_seconds(w, h);
  for (auto _ : state) {
    if (layer == FULL) {
      frame_DrawFrameSw();
      continue;
    }
    disp_Lock();
    if (layer == SKY)
      sky_DrawPlaneSw();
    else
      frame_Layers.draw_terrain();
    disp_Unlock();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The memset's time over the layer's: 1.0 would be a layer as fast as a plain fill.
  state.counters["vs_fill"] =
      benchmark::Counter(fill * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TestFolder folder;
  if (!load_demo(&folder)) {
    std::fprintf(stderr, "the demo level could not be loaded\n");
    return 1;
  }
  const int32_t sizes[2][2] = {{640, 480}, {1024, 768}};
  for (const auto& s : sizes)
    for (Layer layer : {FULL, SKY, TERRAIN}) {
      std::string name =
          std::string("frame/") + kLayerNames[layer] + "/" + std::to_string(s[0]) + "x" + std::to_string(s[1]);
      int32_t w = s[0], h = s[1];
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { run(st, w, h, layer); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  disp_Shutdown();
  return 0;
}
