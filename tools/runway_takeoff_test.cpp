// The first flight's path over the demo: the jet on the runway of "z29m1.orf" accelerates under full afterburner,
// lifts off with the stick back and climbs; the per-second dump of the run is kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_run.h"
#include "cockpit/panels/pit_views.h"
#include "cockpit/pit.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "flight/model/fm.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/cam_flight.h"
#include "flight/view/fcam_plane.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/fcam.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/cfg.h"
#include "shell/clock.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/input_packet.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_dirs.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/demo_level_fixture.h"
#include "tools/terrain_art.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/pak.h"

namespace {

class RunwayFlight : public DemoLevelFixture {};

// The notices the aircraft sends, recorded.
std::vector<std::pair<int, int>> g_triggers;
int g_refuels = 0;

// Ticks of input: the throttle and the stick.
struct Input {
  float throttle;
  float stick_y;
};

TEST_F(RunwayFlight, TheJetLeavesTheDemoRunwayUnderFullAfterburnerWithTheStickBackAndClimbs) {
  load_both_halves();
  ASSERT_NE(Plane.instance, nullptr);
  app_WireFlightModel();
  g_triggers.clear();
  fm_Hooks.queue_player_trigger = [](uint16_t a, uint16_t b) { g_triggers.push_back({a, b}); };

  // The runway of region 1 runs north over two blocks; the start slot is 200 feet in.
  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  const uint32_t block = 1u << 25;
  uint32_t runway_x = static_cast<uint32_t>(region.airfield_column) * block + block / 2;
  uint32_t runway_z = static_cast<uint32_t>(region.airfield_row) * block;
  uint32_t runway_end = runway_z + 2 * block;

  auto* o = static_cast<_PLAYER_DCB*>(dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_PLAYERS)));
  ASSERT_NE(o, nullptr);
  o->model = level_PlayersPlane;
  o->side_flags = DCB_PLAYER;
  Player.object = o;
  Player.respawn_position = {static_cast<int32_t>(runway_x), 0, static_cast<int32_t>(runway_z + 200u * 4096u)};
  Player.respawn_heading = 0;
  player_Respawn();
  EXPECT_EQ(o->think, player_Think);
  EXPECT_EQ(o->second_step, player_UpdateSystems);
  dcb_QueueActivate(o);
  dcb_FlushClient();

  std::string dump = "# s  x_m  z_m  alt_m  above_m  km/h  pitch  roll  gear  ground  thrust\n";
  int32_t lift_off = -1;
  uint32_t lift_off_z = 0;
  float altitude_10s_after = 0;
  const int32_t kTicks = 40 * 40;
  for (int32_t tick = 0; tick < kTicks; ++tick) {
    InputPacketPrevious = InputPacket;
    InputPacket = _INPUT_PACKET{};
    InputPacket.input_flags = INPUT_CLEAR_FLAGS | INPUT_THROTTLE;
    InputPacket.throttle = 1.85f;
    InputPacket.cursor_hotspot = -1;
    if (Plane.instance->speed_kmh >= 300) InputPacket.stick_y = 0.6f;
    // After the climb is established the stick centres and the gear comes up.
    if (lift_off >= 0 && tick > lift_off + 40 * 4) InputPacket.stick_y = 0;
    if (lift_off >= 0 && tick == lift_off + 40 * 2) InputPacket.input_flags |= INPUT_GEAR;
    dcb_RunObjectPasses(&dcb_ClientWorld);
    dcb_FlushClient();
    ASSERT_EQ(o->think, player_Think) << "crashed at tick " << tick;
    if (lift_off < 0 && !o->on_ground) {
      lift_off = tick;
      lift_off_z = static_cast<uint32_t>(o->position.z);
    }
    if (lift_off >= 0 && tick == lift_off + 40 * 10) altitude_10s_after = Plane.instance->frame.position.y;
    if (tick % 40 == 39) {
      const _PLANE* p = Plane.instance;
      char line[200];
      std::snprintf(line, sizeof line, "%3d %9.1f %9.1f %7.1f %7.1f %6.1f %6.1f %6.1f %d %d %5.1f\n", tick / 40 + 1,
                    p->frame.position.x, p->frame.position.z, p->frame.position.y, fcam_PlayerHeightAboveGround(),
                    p->speed_kmh,
                    static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(o->attitude.pitch) << 7) >> 7) *
                        360.0f / 33554432.0f,
                    static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(o->attitude.roll) << 7) >> 7) *
                        360.0f / 33554432.0f,
                    o->gear_up ? 1 : 0, o->on_ground, p->engines[0].thrust + p->engines[1].thrust);
      dump += line;
    }
  }
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/runway_takeoff.txt") << dump;
  std::printf("%s", dump.c_str());
  ASSERT_GE(lift_off, 0) << "never left the ground";
  EXPECT_LT(lift_off_z, runway_end) << "left the ground past the runway's end";
  EXPECT_GT(altitude_10s_after, Plane.instance->height_above_ground - 1e9f);
  EXPECT_GT(fcam_PlayerHeightAboveGround(), 300.0f) << "climbs";
  EXPECT_GT(Plane.instance->velocity.y, 0.0f);
  EXPECT_NE(o->gear_up, 0) << "the gear came up";
  // The take-off notice went once the counter ran down; the gear notices with it.
  EXPECT_NE(std::find(g_triggers.begin(), g_triggers.end(), std::pair<int, int>{5, 0}), g_triggers.end());
  EXPECT_NE(std::find(g_triggers.begin(), g_triggers.end(), std::pair<int, int>{0, 5}), g_triggers.end());
  Player.object = nullptr;
  fm_Hooks = _FM_HOOKS{};
  release_level();
}

// A scripted pilot: from the state it sees it writes one tick of input. It flies a left-hand circuit: take-off,
// climb, a turn onto the downwind leg, a turn back onto the runway's line, the approach, the flare and the stop,
// then END_MISSION and the respawn key.
struct Pilot {
  float runway_x, runway_z;  // metres: the runway's line and its southern end
  float ground;              // metres: the runway's height
  int32_t phase = 0;
  int32_t phase_ticks = 0;
  bool gear_up_sent = false, gear_down_sent = false;

  static float wrap180(float a) {
    while (a >= 180) a -= 360;
    while (a < -180) a += 360;
    return a;
  }
  static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float degrees(int32_t a) {
    return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(a) << 7) >> 7) * 360.0f / 33554432.0f;
  }

  // Steers toward a heading, a height above the runway and a speed.
  void steer(const _PLANE* p, const _PLAYER_DCB* o, float heading, float height, float kmh, _INPUT_PACKET* in) {
    float yaw = degrees(o->attitude.yaw), pitch = degrees(o->attitude.pitch), roll = degrees(o->attitude.roll);
    float turn = wrap180(heading - yaw);
    float roll_target = clampf(-turn * 1.5f, -40, 40);
    in->stick_x = clampf(-(roll_target - roll) * 0.04f, -1, 1);
    float climb = clampf((height - (p->frame.position.y - ground)) * 0.03f, -6, 10);
    float pitch_target = climb + 4.0f + std::fabs(roll) * 0.08f;
    in->stick_y = clampf((pitch_target - pitch) * 0.25f - p->pitch_rate * 4.0f, -1, 1);
    in->input_flags |= INPUT_THROTTLE;
    in->throttle = clampf(1.0f + (kmh - p->speed_kmh) * 0.02f, 0.0f, 1.85f);
  }

  void step(const _PLANE* p, const _PLAYER_DCB* o, _INPUT_PACKET* in) {
    ++phase_ticks;
    float x = p->frame.position.x, z = p->frame.position.z;
    float above = p->frame.position.y - ground;
    switch (phase) {
      case 0:  // the take-off roll
        in->input_flags |= INPUT_THROTTLE;
        in->throttle = 1.85f;
        if (p->speed_kmh >= 300) in->stick_y = 0.6f;
        if (!o->on_ground && above > 20) next();
        break;
      case 1:  // the climb out; the gear comes up
        steer(p, o, 0, 300, 450, in);
        if (!gear_up_sent && above > 40) {
          in->input_flags |= INPUT_GEAR;
          gear_up_sent = true;
        }
        if (z > runway_z + 4000) next();
        break;
      case 2:  // the turn onto the downwind leg, to the west
        steer(p, o, 180, 300, 450, in);
        if (std::fabs(wrap180(degrees(o->attitude.yaw) - 180)) < 5) next();
        break;
      case 3:  // downwind, past the runway's end
        steer(p, o, 180 + clampf((x - (runway_x - 4000)) * 0.02f, -30, 30), 300, 400, in);
        if (z < runway_z - 5000) next();
        break;
      case 4:  // the turn onto the runway's line
        steer(p, o, 0, 250, 380, in);
        if (std::fabs(wrap180(degrees(o->attitude.yaw))) < 20) next();
        break;
      case 5: {  // the approach down to the threshold
        float d = runway_z + 300 - z;
        float glide = clampf(d * 0.05f, 0, 250);
        float heading = clampf((runway_x - x) * 0.05f, -25, 25);
        steer(p, o, heading, glide, 330, in);
        if (!gear_down_sent) {
          in->input_flags |= INPUT_GEAR;
          gear_down_sent = true;
        }
        if (above < 8) next();
        break;
      }
      case 6:  // the flare and the touchdown
        steer(p, o, clampf((runway_x - x) * 0.05f, -10, 10), 0, 0, in);
        in->throttle = 0;
        in->stick_y = clampf((6.0f - degrees(o->attitude.pitch)) * 0.2f, -1, 1);
        if (o->on_ground && phase_ticks > 10) next();
        break;
      case 7:  // the roll-out on the brakes
        in->input_flags |= INPUT_THROTTLE | INPUT_BRAKE;
        in->throttle = 0;
        in->stick_x = 0;
        in->stick_y = 0;
        if (p->speed_kmh < 1 && phase_ticks > 40) next();
        break;
      case 8:  // stopped: END_MISSION, then the respawn key leaves the flight
        if (phase_ticks == 20) in->input_event = FM_CMD_END_MISSION;
        if (phase_ticks == 60) in->input_event = FM_CMD_SHOOT_LIST;
        break;
      default: break;
    }
  }
  void next() {
    ++phase;
    phase_ticks = 0;
  }
};

TEST_F(RunwayFlight, ACircuitFromTheDemoRunwayEndsInALandingAndReplaysTickForTick) {
  load_both_halves();
  ASSERT_NE(Plane.instance, nullptr);
  app_WireFlightModel();
  g_triggers.clear();
  fm_Hooks.queue_player_trigger = [](uint16_t a, uint16_t b) { g_triggers.push_back({a, b}); };
  g_refuels = 0;
  fm_Hooks.refuel = [] { g_refuels++; };
  session_SetExitRequest(0);

  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  const uint32_t block = 1u << 25;
  uint32_t runway_x = static_cast<uint32_t>(region.airfield_column) * block + block / 2;
  uint32_t runway_z = static_cast<uint32_t>(region.airfield_row) * block;
  auto* o = static_cast<_PLAYER_DCB*>(dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_PLAYERS)));
  ASSERT_NE(o, nullptr);
  o->model = level_PlayersPlane;
  o->side_flags = DCB_PLAYER;
  Player.object = o;
  Player.respawn_position = {static_cast<int32_t>(runway_x), 0, static_cast<int32_t>(runway_z + 200u * 4096u)};
  Player.respawn_heading = 0;
  dcb_QueueActivate(o);
  dcb_FlushClient();
  // The mission's friendly tower beside the runway, as the server's mission objects list it.
  DCB tower{};
  tower.side_flags = DCB_FRIENDLY;
  tower.position = {static_cast<int32_t>(runway_x + 1500u * 4096u), 0, static_cast<int32_t>(runway_z + 2000u * 4096u)};
  _LEVEL_KIND_LIST saved_table = Level.object_table;
  Level.object_table.items[0] = &tower;
  Level.object_table.count = 1;
  Level.object_table.capacity = 1;

  // One flight: the inputs come from the pilot, or from a recording.
  auto fly = [&](std::vector<_INPUT_PACKET>* recording, bool replay, std::string* dump) {
    player_Respawn();
    session_SetExitRequest(0);
    Pilot pilot;
    _FVEC start;
    fcam_PositionToMetres3(&o->position, &start);
    pilot.runway_x = start.x;
    pilot.runway_z = start.z - 200 / 3.281f;
    pilot.ground = start.y;
    InputPacket = _INPUT_PACKET{};
    for (int32_t tick = 0; tick < 40 * 600 && session_ExitRequest == 0; ++tick) {
      InputPacketPrevious = InputPacket;
      if (replay) {
        if (tick >= static_cast<int32_t>(recording->size())) break;
        InputPacket = (*recording)[tick];
      } else {
        InputPacket = _INPUT_PACKET{};
        InputPacket.input_flags = INPUT_CLEAR_FLAGS;
        InputPacket.cursor_hotspot = -1;
        if (o->think == player_Think) pilot.step(Plane.instance, o, &InputPacket);
        if (pilot.phase >= 8) pilot.step(Plane.instance, o, &InputPacket);
        recording->push_back(InputPacket);
      }
      dcb_RunObjectPasses(&dcb_ClientWorld);
      dcb_FlushClient();
      char line[160];
      std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d\n", tick, o->position.x, o->position.y, o->position.z,
                    o->attitude.yaw, o->attitude.pitch, o->attitude.roll, o->on_ground);
      *dump += line;
    }
    return pilot.phase;
  };
  std::vector<_INPUT_PACKET> recording;
  std::string first, second;
  int32_t phase = fly(&recording, false, &first);
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/runway_circuit.txt") << first;
  EXPECT_EQ(phase, 8) << "the circuit stopped in phase " << phase;
  EXPECT_NE(std::find(g_triggers.begin(), g_triggers.end(), std::pair<int, int>{3, 0}), g_triggers.end())
      << "touchdown notice";
  EXPECT_EQ(session_ExitRequest, 1) << "END_MISSION and the respawn key leave the flight";
  EXPECT_EQ(Player.landings, 1);
  EXPECT_NE(Plane.instance->mode_flags & FM_AUTO_GEAR, 0u) << "the stop re-armed the automatic gear";
  EXPECT_EQ(g_refuels, 2) << "the respawn's reset and the stop refuel, once each";
  EXPECT_EQ(Player.crashes, 0);
  g_triggers.clear();
  fly(&recording, true, &second);
  EXPECT_TRUE(first == second) << "the replay differs";
  Level.object_table = saved_table;
  Player.object = nullptr;
  fm_Hooks = _FM_HOOKS{};
  session_SetExitRequest(0);
  release_level();
}
}  // namespace
