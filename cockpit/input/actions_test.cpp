// Tests of the action handlers and of the frame input step: throttles, commands, cameras, brightness, zoom, page
// keys, the pending aircraft choice, the dead zone and the target of the target list.
#include "cockpit/input/actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_run.h"
#include "cockpit/input/inmap_test_support.h"
#include "cockpit/overlay/mission_pages.h"
#include "cockpit/panels/pit_views.h"
#include "combat/acft.h"
#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/cam_flight.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/frame.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "tools/bin_writer.h"
#include "tools/content_text.h"
#include "world/dcb.h"
#include "world/level.h"

namespace {

// Walks the table to its end entry, whose null name stops the loop, and gives nullptr for a name
// that isn't there. Most tests call the result at once, so a misspelt action name ends in a call
// through a null pointer instead of a failed expectation.
INMAP_HANDLER handler(const char* name) {
  for (const _ACTION_DEF* d = inmap_ActionTable; d->name; ++d)
    if (std::strcmp(d->name, name) == 0) return d->handler;
  return nullptr;
}

// The game texts of the demo, as the flight loads them.
class ActionsTest : public InmapFixture {
 protected:
  // The base fixture comes up first and goes down last. A failed ASSERT here skips the test body,
  // but TearDown still runs. The map is built last, by UseDefaults.
  void SetUp() override {
    InmapFixture::SetUp();
    app_InstallAircraftCockpits();
    Plane.current_class = acft_ClassZephr;
    BINW_TABLE table;
    std::string error;
    ASSERT_TRUE(binw_Compile(content_TextSource("akgame.txt"), &table, &error)) << error;
    ASSERT_TRUE(binw_Build(table, &texts_, &error)) << error;
    // The relocated strings are what TearDown hands to emem_Free; texts_ keeps owning the built
    // bytes.
    bin_SetGameStrings(bin_RelocateC(texts_.data(), static_cast<int32_t>(texts_.size())));
    ASSERT_NE(bin_GameStrings, nullptr);
    ovl_RepeaterInit();
    msg_Reset();
    UseDefaults();
  }
  void TearDown() override {
    // Freed through the global pointer, so this has to come before the pointer is cleared.
    emem_Free(bin_GameStrings);
    bin_SetGameStrings(nullptr);
    ovl_RepeaterFree();
    cam_FreeStandardCameras();
    InmapFixture::TearDown();
  }
  // The order matters: the class defaults go on top of the built-in ones, then the names are bound
  // to the action table, and only the finished map becomes current and is installed.
  void UseDefaults() {
    _INMAP* map = inmap_MapCreate(inmap_BuiltInDefaults);
    inmap_DefaultsApply(map, inmap_ZephrClassDefaults);
    inmap_MapBind(map, inmap_ActionTable, nullptr);
    inmap_Current = map;
    inmap_Install(map);
  }
  // Queues both edges of a key without running a step, so nothing shows in InputPacket until the
  // test calls Tick. Several presses before one Tick therefore land in the same packet.
  static void Press(uint32_t vk) {
    Down(vk);
    Up(vk);
  }
  std::vector<uint8_t> texts_;
};

TEST_F(ActionsTest, ASixAndAShiftSixInOneTickSetBothThrottles) {
  Press('9');
  // SHIFT goes down after the 9 and comes up after the 6, so it modifies the 6 alone. The left
  // throttle has its own field and flag, which is why the 0.85 of the first key survives in the
  // same packet.
  Down(0x10);
  Press('6');
  Up(0x10);
  Tick();
  EXPECT_FLOAT_EQ(InputPacket.throttle, 0.85f);
  EXPECT_FLOAT_EQ(InputPacket.throttle_left, 0.0f);
  EXPECT_TRUE(InputPacket.input_flags & INPUT_THROTTLE);
  EXPECT_TRUE(InputPacket.input_flags & INPUT_THROTTLE_LEFT);
  EXPECT_FALSE(InputPacket.input_flags & INPUT_THROTTLE_RIGHT);
}

TEST_F(ActionsTest, TheStickThrottleHasItsEndStopsAndTheLastCommandWins) {
  struct Row {
    float v, throttle;
  };
  // Half travel gives half of the full 1.85, which is 0.925. The ends are flat: 0.0999 still gives
  // 0, and 0.95 already gives the whole 1.85, where plain scaling would give about 1.76.
  for (const Row& r : {Row{0.05f, 0.0f}, Row{0.5f, 0.925f}, Row{0.95f, 1.85f}, Row{0.0999f, 0.0f}}) {
    inmap_PacketClear();
    handler("THROTTLE")(r.v);
    EXPECT_FLOAT_EQ(InputPacket.throttle, r.throttle) << r.v;
    EXPECT_TRUE(InputPacket.input_flags & INPUT_THROTTLE);
  }
  // A packet carries a single event: A then L leaves 2, L then A leaves 1. The third Tick, with no
  // key pressed, shows that the event doesn't carry over.
  Press('A');
  Press('L');
  Tick();
  EXPECT_EQ(InputPacket.input_event, 2);
  Press('L');
  Press('A');
  Tick();
  EXPECT_EQ(InputPacket.input_event, 1);
  Tick();
  EXPECT_EQ(InputPacket.input_event, 0);
}

TEST_F(ActionsTest, TheFollowCameraStepsItsFramesWhenShownAndTheBrightnessStaysInRange) {
  view_Hooks = pit_ViewHooks();
  view_AssignSlots();
  cam_CreateStandardCameras(nullptr);
  ASSERT_NE(cam_Outside, nullptr);
  cam_Outside->params.frame_mode = 0;
  view_Slot = view_Slots[VIEW_KIND_COCKPIT];
  Press(0x72);  // F3: the follow view is requested first
  Tick();
  EXPECT_EQ(view_RequestedSlot, view_Slots[VIEW_KIND_FOLLOW]);
  EXPECT_EQ(msg_Count(), 0);
  // Only the request was checked above, so the test puts the follow view on show itself. From here
  // F3 steps the frame mode, and the third press wraps round to the starting mode.
  view_Slot = view_Slots[VIEW_KIND_FOLLOW];
  std::vector<std::string> shown;
  for (int32_t i = 0; i < 3; ++i) {
    Press(0x72);
    Tick();
    shown.push_back(msg_Line(msg_Count() - 1));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"~5Camera: chase", "~5Camera: fixed", "~5Camera: follow"}));
  view_Slot = nullptr;
  view_SetRequestedSlot(nullptr);

  ctrl_Startup.timeofday = 0;
  // The scale runs backwards: 0 is brightest and 6 darkest. Ten steps each way overshoot the
  // range, so both ends must hold.
  settings_Current.hud_brightness = 0;
  for (int32_t i = 0; i < 10; ++i) handler("HUD_DARKEN")(0.1f);
  EXPECT_EQ(settings_Current.hud_brightness, 6);
  for (int32_t i = 0; i < 10; ++i) handler("HUD_BRIGHTEN")(0.1f);
  EXPECT_EQ(settings_Current.hud_brightness, 0);
  // At night the same action works on hud_colour, from 6 to 5, and leaves hud_brightness alone.
  ctrl_Startup.timeofday = 1;
  settings_Current.hud_colour = 6;
  handler("HUD_BRIGHTEN")(0.1f);
  EXPECT_EQ(settings_Current.hud_colour, 5);
  EXPECT_EQ(settings_Current.hud_brightness, 0);
  ctrl_Startup.timeofday = 0;
}

TEST_F(ActionsTest, ZoomingWithTheKeyHelpOpenScrollsItAndLeavesTheCamera) {
  cam_CreateStandardCameras(nullptr);
  cam_SetCurrent(cam_Outside);
  cam_Outside->wanted.distance = 50.0f;
  ovl_State.key_help = 1;
  ovl_KeyHelpTop = 2;
  handler("ZOOM_IN")(0.1f);
  EXPECT_EQ(ovl_KeyHelpTop, 1);
  handler("ZOOM_IN")(0.1f);
  handler("ZOOM_IN")(0.1f);
  EXPECT_EQ(ovl_KeyHelpTop, 0);
  EXPECT_FLOAT_EQ(cam_Outside->wanted.distance, 50.0f);
  ovl_State.key_help = 0;
  // With the help closed the same kind of action reaches the camera: a fast step of 0.1 takes 4
  // off the distance, 50 to 46.
  handler("ZOOM_IN_FAST")(0.1f);
  EXPECT_FLOAT_EQ(cam_Outside->wanted.distance, 46.0f);
  // Starts just outside ACTION_ZOOM_NEAREST, so that one step brings the distance to that limit.
  cam_Outside->wanted.distance = 15.0f;
  handler("ZOOM_IN")(0.1f);
  EXPECT_FLOAT_EQ(cam_Outside->wanted.distance, 14.0f);
}

TEST_F(ActionsTest, TheChatPageTakesTypedLettersThatTheLetterBindingsDoNotSee) {
  // Static because the page callback is a lambda without captures; cleared because it would
  // otherwise keep its text when the test is repeated in one process.
  static std::string typed;
  typed.clear();
  ovl_RegisterPage(OVL_PAGE_CHAT, nullptr, [] { typed += static_cast<char>(ovl_Keys.code); });
  Press('T');
  Tick();
  ASSERT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_CHAT);
  EXPECT_EQ(typed, "");  // the opening key is not typed into the line
  inmap_KeyModeSet(2);   // the client's choice while a page is current
  Press('G');
  Press(0x71);  // F2 still works
  Tick();
  EXPECT_EQ(typed, std::string("G") + static_cast<char>(0x71));
  EXPECT_FALSE(InputPacket.input_flags & INPUT_GEAR);
  EXPECT_EQ(view_RequestedSlot, view_Slots[VIEW_KIND_POV]);
  ovl_InitPages();
}

TEST_F(ActionsTest, APendingAircraftChoiceClearsThePacketButPagesOpen) {
  ctrl_AircraftChoice = -1;
  // The Up key is never released, so the second Tick finds it still held and moves the stick
  // without a new press once the choice is no longer pending.
  Down(0x26);
  Press('G');
  Press('T');
  Tick();
  EXPECT_EQ(InputPacket.stick_y, 0.0f);
  // An exact comparison: neither the gear key nor the stick may leave a flag behind while the
  // choice is pending.
  EXPECT_EQ(InputPacket.input_flags, INPUT_CLEAR_FLAGS);
  EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_CHAT);
  ctrl_AircraftChoice = 0;
  Tick();
  EXPECT_LT(InputPacket.stick_y, 0.0f);
  EXPECT_TRUE(InputPacket.input_flags & INPUT_STICK_UP);
  EXPECT_FALSE(InputPacket.input_flags & INPUT_STICK_DOWN);
}

TEST_F(ActionsTest, LookingTurnsTheViewOnlyWhereTheViewLetsIt) {
  view_Look = {};
  view_Flags = 0;
  Down(0x11);
  Down(0x25);  // CTRL + Left: look left
  Tick();
  EXPECT_EQ(view_Look.yaw, 0);
  view_Flags = VIEW_MOUSE_LOOK;
  Tick();
  // 0.15 * 1023 is 153.45, rounded to 153, and each unit is 128 steps of yaw, which makes -19584.
  // The sign is negative for left.
  EXPECT_EQ(view_Look.yaw, -153 * 128);  // the second tick's 0.15 of 1023, rounded
  view_Flags = 0;
  view_Look = {};
}

TEST_F(ActionsTest, TimeCompressionSetsTheFastMoveSwitchWithTheCompression) {
  INMAP_HANDLER compress = handler("TIME_COMPRESSION");
  ASSERT_NE(compress, nullptr);
  fm_FastMove = 0;
  app_SetTimeCompression(1);
  // Free flight: the clock stays at 1 and the switch goes on and off by turns.
  session_IsLocal = 0;
  session_IsMission = 0;
  compress(1.0f);
  EXPECT_EQ(frame_TimeCompression.load(), 1);
  EXPECT_EQ(fm_FastMove, 1);
  compress(1.0f);
  EXPECT_EQ(fm_FastMove, 0);
  // A local mission: on with the compression, off when it ends, and on again after a stick movement ended it.
  session_IsLocal = 1;
  session_IsMission = 1;
  compress(1.0f);
  EXPECT_EQ(frame_TimeCompression.load(), 6);
  EXPECT_EQ(fm_FastMove, 1);
  compress(1.0f);
  EXPECT_EQ(frame_TimeCompression.load(), 1);
  EXPECT_EQ(fm_FastMove, 0);
  // After the stick has ended the compression, the next call must set the switch from the new
  // compression of 6. Merely flipping a switch that is still on would turn it off while time runs
  // fast.
  compress(1.0f);
  frame_SetTimeCompression(1);  // the stick ends it
  compress(1.0f);
  EXPECT_EQ(frame_TimeCompression.load(), 6);
  EXPECT_EQ(fm_FastMove, 1);
  app_SetTimeCompression(1);
  fm_FastMove = 0;
  session_IsLocal = 0;
  session_IsMission = 0;
}

TEST(CtrlStep, TheDeadZoneAndTheTargetOfTheList) {
  struct Row {
    float x, y, rudder;
    bool moved;
  };
  // The limit belongs to the movement: 0.2 on x or rudder counts, 0.19 doesn't. The y axis has a
  // wider zone, where 0.25 is still at rest and 0.3 counts.
  const Row rows[] = {{0.2f, 0, 0, true},  {-0.2f, 0, 0, true}, {0.19f, 0, 0, false}, {0, 0.25f, 0, false},
                      {0, -0.3f, 0, true}, {0, 0, 0.2f, true},  {0, 0, -0.19f, false}};
  for (const Row& r : rows) {
    inmap_PacketClear();
    InputPacket.stick_x = r.x;
    InputPacket.stick_y = r.y;
    InputPacket.rudder = r.rudder;
    EXPECT_EQ(ctrl_StickMoved(), r.moved) << r.x << " " << r.y << " " << r.rudder;
  }
  _PLAYER_DCB player{};
  DCB targets[3]{};
  Player.object = &player;
  Level.bomb_target_list.count = 3;
  for (int32_t i = 0; i < 3; ++i) Level.bomb_target_list.items[i] = &targets[i];
  // An index past the three targets falls back to 0, and the first target is taken. Index 2, the
  // last valid one, is kept, and an empty list clears the player's target.
  ctrl_TargetIndex = 5;
  ctrl_TargetCurrent();
  EXPECT_EQ(ctrl_TargetIndex, 0);
  EXPECT_EQ(player.target, &targets[0]);
  ctrl_TargetIndex = 2;
  ctrl_TargetCurrent();
  EXPECT_EQ(player.target, &targets[2]);
  Level.bomb_target_list.count = 0;
  ctrl_TargetCurrent();
  EXPECT_EQ(player.target, nullptr);
  // The player is a local of this test, so the global pointer to it must be cleared before the
  // test returns.
  Player.object = nullptr;
}

// The round actions reach the session's rules only on a server outside a mission.
TEST_F(ActionsTest, TheRoundActionsReachTheRulesOnAServerOutsideAMission) {
  static std::string calls;
  // The hooks are global, so the whole set is saved here and put back at the end. The checks in
  // between are EXPECTs, which let a failing row still reach the restore.
  const _CTRL_RULES_HOOKS kept = ctrl_RulesHooks;
  ctrl_RulesHooks.capture_flag_won = [] { calls += "ctf;"; };
  ctrl_RulesHooks.deathmatch_round_over = [](int32_t player) { calls += "dm " + std::to_string(player) + ";"; };
  struct Row {
    int32_t server, mission;
    const char* calls;
  };
  // All four combinations of the two flags; only a server with no mission gets through, and the
  // deathmatch action then names player 0.
  const Row rows[] = {{1, 0, "ctf;dm 0;"}, {1, 1, ""}, {0, 0, ""}, {0, 1, ""}};
  for (const Row& r : rows) {
    calls.clear();
    session_IsServer = r.server;
    session_IsMission = r.mission;
    handler("CTF_WIN")(1.0f);
    handler("DM_ROUND_OVER")(1.0f);
    EXPECT_EQ(calls, r.calls) << "server " << r.server << " mission " << r.mission;
  }
  session_IsServer = session_IsMission = 0;
  ctrl_RulesHooks = kept;
}

}  // namespace
