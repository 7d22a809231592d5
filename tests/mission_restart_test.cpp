// Leaving and flying a mission again, end to end: the whole program run headless in a copy of the demo
// installation on the virtual clock; in a flight the abort pop-up, its confirmation and the statistics page,
// whose keys restart the round or go back to the briefing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "cockpit/overlay/ovl.h"
#include "combat/goal.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "frontend/mnu.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_context.h"
#include "graphics/gfx_font.h"
#include "platform/plat_audio.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "session/rules/mission_start.h"
#include "session/server.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"

namespace fs = std::filesystem;

namespace {

// The main pool's blocks and bytes in use.
struct PoolMark {
  uint32_t blocks = 0, used = 0;
};
PoolMark pool_mark() {
  PoolMark m;
  uint32_t wasted = 0;
  mem_GetStats(&m.blocks, &m.used, &wasted);
  return m;
}

// The kept frame as 16-bit 5-6-5 pixels (the flight draws in 16 bits).
struct Frame {
  int32_t w = 0, h = 0;
  std::vector<uint16_t> p;
};
Frame kept_frame() {
  Frame f;
  std::vector<uint32_t> rgb(2048 * 1536);
  if (!plat_VideoLastFrame(rgb.data(), static_cast<int32_t>(rgb.size()), &f.w, &f.h)) return f;
  f.p.resize(static_cast<size_t>(f.w) * f.h);
  for (size_t i = 0; i < f.p.size(); ++i) {
    const uint32_t c = rgb[i];
    f.p[i] = static_cast<uint16_t>((c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31));
  }
  return f;
}

// The statistics page's result line for each result (0 running .. 3 aborted), laid out as the page lays it out
// in a blank picture of the frame's size: for each, the glyph pixels that do not show in the kept frame in the
// line's colour.
struct ResultLines {
  int32_t glyph_pixels[4] = {};
  int32_t missing[4] = {};
};
ResultLines result_lines(const Frame& f) {
  ResultLines out;
  const _TEXT_RESOURCE_ENTRY* format = bin_GameStrings ? bin_GetEntry(bin_GameStrings, 612) : nullptr;
  const _FONT* font = &level_Fonts[LEVEL_FONT_KEY11];
  if (!format || !format->data || f.w <= 0) return out;
  const int32_t ratio = (f.w << 16) / 320;
  auto S = [ratio](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * ratio) >> 16); };
  const _GFX_COLOUR& c5 = gfx_Context.colours[gfx_Context.colour_codes[5] & 31];
  const uint16_t colour = static_cast<uint16_t>(c5.pixel);
  std::vector<uint16_t> blank(static_cast<size_t>(f.w) * f.h);
  const _SCREEN_VIEW keep = draw_CurrentView;
  _SCREEN_VIEW scratch;
  for (int32_t r = 0; r < 4; ++r) {
    const _TEXT_RESOURCE_ENTRY* word = bin_GetEntry(bin_GameStrings, 613 + r);
    char line[128];
    print_Format(format->data, line, sizeof line, word && word->data ? word->data : "???");
    std::fill(blank.begin(), blank.end(), static_cast<uint16_t>(~colour));
    draw_InitView(&scratch, blank.data(), f.w, f.h, 2);
    draw_SetCurrentView(&scratch);
    gfx_PutString(line, font, S(30), S(50), gfx_Context.colour_codes[5], 1);
    draw_SetCurrentView(&keep);
    for (size_t i = 0; i < blank.size(); ++i) {
      if (blank[i] != colour) continue;
      ++out.glyph_pixels[r];
      if (f.p[i] != colour) ++out.missing[r];
    }
  }
  draw_SetCurrentView(&keep);
  return out;
}

// What the path sees on its way.
struct Seen {
  PoolMark briefing_after, briefing_again, before_restart, after_restart_pool;
  int32_t page_after_abort = -2, result_after_abort = -1;
  int32_t page_after_statistics_key = -2, result_after_restart = -1;
  uint32_t server_round_before = 0, server_round_after = 0;
  int32_t client_round_before = 0, client_round_after = 0;
  _FIX_VECTOR moved = {}, after_restart = {}, server_after_restart = {}, start = {};
  _BINANGLE heading_after_restart = 0, start_heading = 0;
  int32_t replicas_before = 0, replicas_after = 0;
  ResultLines statistics;
  bool same_aircraft = false;
  bool pages_aircraft = false;  // the mission pages command the server's seated aircraft
  DCB* aircraft_before = nullptr;
};
Seen g_seen;

// The start slot of the local player's seat.
int32_t own_start_slot() {
  const DCB* a = Server.last_aircraft;
  int32_t s = a ? a->start_slot : 0;
  return s < START_SLOTS && level_StartSlots.record[s] ? s : -1;
}

// A run in a copy of the demo installation of its own.
class MissionRestart : public DemoCopy {
 protected:
  int32_t play(std::vector<PathStep> path, uint32_t give_up_tick) {
    run_.path = std::move(path);
    run_.give_up_tick = give_up_tick;
    return run_Play(&run_);
  }

  WholeRun run_;
};

TEST_F(MissionRestart, TheStatisticsPageRestartsTheRoundAtTheStartSlotAndLeavesToTheBriefingWithThePoolsBack) {
  g_seen = Seen{};
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  std::vector<PathStep> path = {
      {menu, 40, {VK_ESCAPE}},  // the intro ends
      {menu, 200, {'S'}},
      {quick, 80, {VK_RETURN}},
      {brief, 80, {VK_RETURN}},
      {flight, 200, {VK_BACK}},  // full afterburner: the aircraft rolls away from its start slot
      {flight, 300, {VK_ESCAPE}, 0, 0, [] { g_seen.moved = Player.object ? Player.object->position : _FIX_VECTOR{}; }},
      {flight, 20, {'Y'}},
      {flight,
       20,
       {'1'},
       0,
       0,
       [] {
         g_seen.statistics = result_lines(kept_frame());
         g_seen.page_after_abort = ovl_CurrentPageNumber();
         g_seen.result_after_abort = goal_MissionResult();
         g_seen.server_round_before = Server.round;
         g_seen.client_round_before = Client.round;
         g_seen.aircraft_before = Server.last_aircraft;
         g_seen.before_restart = pool_mark();
         g_seen.replicas_before = client_ReplicaCount();
       }},
      {flight,
       2,
       {},
       0,
       0,
       [] {
         g_seen.after_restart_pool = pool_mark();
         g_seen.page_after_statistics_key = ovl_CurrentPageNumber();
         g_seen.result_after_restart = goal_MissionResult();
         g_seen.server_round_after = Server.round;
         g_seen.client_round_after = Client.round;
         g_seen.same_aircraft = Server.last_aircraft == g_seen.aircraft_before;
         g_seen.pages_aircraft = Server.last_aircraft && player_LastAircraft() == Server.last_aircraft;
         int32_t s = own_start_slot();
         if (s >= 0) {
           g_seen.start = level_StartSlots.position[s];
           g_seen.start_heading = level_StartSlots.heading[s];
         }
         if (Player.object) {
           g_seen.after_restart = Player.object->position;
           g_seen.heading_after_restart = Player.object->attitude.yaw;
         }
         if (Server.last_aircraft) g_seen.server_after_restart = Server.last_aircraft->position;
       }},
      {flight, 100, {VK_ESCAPE}, 0, 0, [] { g_seen.replicas_after = client_ReplicaCount(); }},
      {flight, 20, {'Y'}},
      {flight, 20, {VK_ESCAPE}},  // the statistics page: back to the briefing
      {brief, 80, {VK_RETURN}, 0, 0, [] { g_seen.briefing_after = pool_mark(); }},
      {flight, 200, {VK_ESCAPE}},  // a second flight from the same briefing
      {flight, 20, {'Y'}},
      {flight, 20, {VK_ESCAPE}},
      {brief, 80, {VK_ESCAPE}, 0, 0, [] { g_seen.briefing_again = pool_mark(); }},
      {quick, 80, {VK_ESCAPE}},
      {menu, 80, {'E'}},
  };
  const size_t steps = path.size();
  int32_t code = play(std::move(path), 30000);
  EXPECT_FALSE(run_.gave_up) << run_.log.str();
  EXPECT_EQ(run_.path_next, steps) << "every step taken\n" << run_.log.str();
  EXPECT_EQ(code, 0);

  // Esc, Y: the statistics page with the aborted result.
  EXPECT_EQ(g_seen.page_after_abort, OVL_PAGE_STATISTICS);
  EXPECT_EQ(g_seen.result_after_abort, 3);
  // The kept frame shows the page's result line as the aborted one, and as no other.
  const ResultLines& lines = g_seen.statistics;
  EXPECT_GT(lines.glyph_pixels[3], 100);
  EXPECT_LE(lines.missing[3], lines.glyph_pixels[3] / 50) << "the aborted line's glyphs in the line's colour";
  for (int32_t r = 0; r < 3; ++r)
    EXPECT_GT(lines.missing[r], lines.glyph_pixels[r] / 10)
        << "result " << r << " is not the line shown (" << lines.missing[r] << " of " << lines.glyph_pixels[r] << ")";
  // '1': the round restarts with the page gone, the result cleared and the same aircraft back at its start.
  EXPECT_EQ(g_seen.page_after_statistics_key, -1);
  EXPECT_EQ(g_seen.result_after_restart, 0);
  EXPECT_EQ(g_seen.server_round_after, g_seen.server_round_before + 1);
  EXPECT_EQ(g_seen.client_round_after, g_seen.client_round_before + 1);
  EXPECT_TRUE(g_seen.same_aircraft) << "the seated aircraft is kept";
  EXPECT_TRUE(g_seen.pages_aircraft) << "the mission pages follow the server's aircraft";
  EXPECT_EQ(player_LastAircraft(), nullptr) << "cleared with the server's records";
  EXPECT_TRUE(g_seen.moved.x != g_seen.start.x || g_seen.moved.z != g_seen.start.z)
      << "the aircraft had left its start slot";
  EXPECT_EQ(g_seen.after_restart.x, g_seen.start.x);
  EXPECT_EQ(g_seen.after_restart.z, g_seen.start.z);
  EXPECT_EQ(g_seen.heading_after_restart, g_seen.start_heading);
  EXPECT_EQ(g_seen.server_after_restart.x, g_seen.start.x);
  EXPECT_EQ(g_seen.server_after_restart.z, g_seen.start.z);
  EXPECT_GT(g_seen.replicas_before, 0) << "the mission's units reach the client";
  EXPECT_EQ(g_seen.replicas_after, g_seen.replicas_before) << "and reach it again after the rebuild";
  EXPECT_EQ(g_seen.after_restart_pool.blocks, g_seen.before_restart.blocks) << "the rebuild reuses the level's memory";
  EXPECT_EQ(g_seen.after_restart_pool.used, g_seen.before_restart.used);

  // Esc on the statistics page goes back to the briefing that started the flight, twice over.
  std::vector<const _SCREEN_DESC*> wanted = {brief, flight, brief, flight, brief, quick, menu};
  size_t at = 0;
  for (const _SCREEN_DESC* s : run_.screens)
    if (at < wanted.size() && s == wanted[at]) ++at;
  EXPECT_EQ(at, wanted.size()) << "screens entered in order";
  // A flight gives back all it took of the main pool: the briefing after the second flight finds the pool as
  // the first flight left it. (Before the first flight the menus still hold art of their own.)
  EXPECT_EQ(g_seen.briefing_again.blocks, g_seen.briefing_after.blocks);
  EXPECT_EQ(g_seen.briefing_again.used, g_seen.briefing_after.used);
}

}  // namespace
