// A flight in hardware mode over the recording 3-D runtime, end to end: the renderer plug-in and
// the runtime in the program folder, the quick mission flown, left to the briefing and flown
// again (its level loaded, freed and loaded anew), the plug-in's statistics read in flight and
// the runtime's trace read afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/mnu.h"
#include "graphics/hw3d.h"
#include "platform/plat_win.h"
#include "session/net/gamemode.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace {

// What the flights showed.
struct Seen {
  int32_t active[2] = {-1, -1};
  std::vector<std::string> stats[2];
  int32_t flights = 0;
};
Seen g_seen;

void look() {
  int32_t n = g_seen.flights < 2 ? g_seen.flights : 1;
  g_seen.active[n] = hw3d_Active;
  const char* text = nullptr;
  int32_t stride = 0, count = 0;
  if (hw3d_Active && hw3d_Descriptor.hw3d_GetStatsLines) hw3d_Descriptor.hw3d_GetStatsLines(&text, &stride, &count);
  for (int32_t i = 0; i < count; ++i) g_seen.stats[n].emplace_back(text + i * stride);
  g_seen.flights += 1;
}

class GlideFlight : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    demo_AddRendererPlugin(dir_, "");
  }
  void TearDown() override {
    demo_ForgetRendererBoard();
    DemoCopy::TearDown();
  }
};

}  // namespace

TEST_F(GlideFlight, AFlightInHardwareModeGoesThroughTheSlotsAndFliesAgainAfterItsLevelIsFreed) {
  g_seen = Seen{};
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  WholeRun run;
  run.path = {
      {menu, 40, {VK_ESCAPE}},
      {menu, 200, {'S'}},
      {quick, 80, {VK_RETURN}},
      {brief, 80, {VK_RETURN}},
      {flight, 30, {VK_BACK}},  // the afterburner's exhaust
      {flight, 20, {VK_ESCAPE}, 0, 0, look},
      {flight, 20, {'Y'}},
      {flight, 20, {VK_ESCAPE}},  // the statistics page: back to the briefing
      {brief, 80, {VK_RETURN}},
      {flight, 20, {VK_ESCAPE}, 0, 0, look},
      {flight, 20, {'Y'}},
      {flight, 20, {VK_ESCAPE}},
      {brief, 80, {VK_ESCAPE}},
      {quick, 80, {VK_ESCAPE}},
      {menu, 80, {'E'}},
  };
  run.give_up_tick = 20000;
  const size_t steps = run.path.size();
  int32_t code = run_Play(&run, "MANY");
  EXPECT_FALSE(run.gave_up) << run.log.str();
  EXPECT_EQ(run.path_next, steps) << run.log.str();
  EXPECT_EQ(code, 0);
  for (int32_t n = 0; n < 2; ++n) {
    EXPECT_EQ(g_seen.active[n], 1) << n;
    const std::vector<std::string>& s = g_seen.stats[n];
    // The flight's frames are not swapped through the plug-in yet, so its last frame counts nothing;
    // the error text shows whatever the frame.
    EXPECT_EQ(s.size(), 13u) << n;
    for (const std::string& line : s) EXPECT_NE(line.rfind("ERR:", 0), 0u) << n << ": " << line;
  }
  std::string trace = run_ReadFile((dir_ / "glide.txt").string());
  for (const char* call : {"grTexDownloadMipMap", "grTexSource", "guDrawTriangleWithClip", "grLfbLock", "grLfbUnlock",
                           "grBufferSwap", "grConstantColorValue"})
    EXPECT_NE(trace.find(std::string("\n") + call + "("), std::string::npos) << call;
  // The exhaust's sprites load the plug-in's own disc.
  EXPECT_NE(trace.find("{lod 5 5 aspect 3 format 2}) bytes 64\n"), std::string::npos);
}
