// Quick missions and the briefing: the list build's order, counts and unlocking, the pilot and stock
// files, the quick-mission screen's rows, arrows and slider, and the briefing's text, route, fun mode and
// accept through the animation and loading screens into a game mode and back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "combat/goal.h"
#include "flight/model/plane.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_pilot.h"
#include "frontend/mnu_test_support.h"
#include "graphics/kdv.h"
#include "platform/plat_dialog.h"
#include "platform/plat_file.h"
#include "platform/plat_msgbox.h"
#include "session/net/gamemode.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "sound/snd_music.h"
#include "tools/bin_writer.h"
#include "tools/content_flight.h"
#include "tools/content_menu.h"
#include "tools/content_music.h"
#include "tools/content_text.h"
#include "tools/orf_writer.h"
#include "world/level.h"

namespace {

// A mission file and its texts: the player's aircraft with a waypoint list of `waypoints`, and the
// briefing lines given.
void WriteMission(int32_t campaign, int32_t mission, uint8_t region, int32_t waypoints,
                  const std::vector<std::pair<std::string, std::string>>& lines, bool with_title = true) {
  ORFW_MISSION m;
  m.mission_number = mission - 1;
  m.region = region;
  m.time_of_day = 2;
  m.text_file = "Z" + std::to_string(campaign) + "M" + std::to_string(mission) + ".TXT";
  for (std::string* s : {&m.height_map, &m.water_map, &m.shadow_map, &m.tile_set, &m.tile_map, &m.sky}) *s = "x.pcx";
  ORFW_OBJECT scenery;
  scenery.side_flags = 0x01;
  m.objects.push_back(scenery);
  ORFW_OBJECT player;
  player.side_flags = 0x02;
  player.category = 0;
  player.waypoint_set = 1;
  m.objects.push_back(player);
  std::vector<std::array<uint8_t, 24>> route(static_cast<size_t>(waypoints));
  for (int32_t i = 0; i < waypoints; ++i) route[size_t(i)][0] = uint8_t(i + 1);
  m.waypoint_lists = {{std::array<uint8_t, 24>{}}, route};
  std::vector<uint8_t> file, text;
  std::string error;
  ASSERT_TRUE(orfw_Build(m, &file, &error)) << error;
  std::string n = std::to_string(mission);
  std::vector<std::pair<std::string, std::string>> headers;
  if (with_title) headers = {{"TITLE", "Mission " + n}, {"DESCRIPTION", "About " + n}};
  ASSERT_TRUE(
      orfw_BuildGroupedText({{"MISS " + n + " HEADERS", headers}, {"MISS " + n + " BRIEF", lines}}, &text, &error))
      << error;
  testkit_WriteFile("z" + std::to_string(campaign) + "m" + n + ".orf", file);
  testkit_WriteFile(m.text_file, text);
}

void Presence(int32_t campaign) {
  char name[32];
  std::snprintf(name, sizeof name, "zcamp%02d.bin", campaign);
  testkit_WriteText(name, "x");
}

class MissionListTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    saved_ = settings_Current;
    app_OptionFlags = 0;
    plat_MsgBoxClearLog();
  }
  void TearDown() override {
    mnu_QuickMissionListFree();
    settings_Current = saved_;
    app_OptionFlags = 0;
    MenuTest::TearDown();
  }
  _SETTINGS saved_;
};

TEST_F(MissionListTest, QuickCampaignsFirstCountsAndUnlocking) {
  Presence(5);
  Presence(3);  // its missions do not load
  testkit_WriteText("z3m1.orf", "not a mission");
  Presence(29);
  Presence(31);
  for (int32_t n : {1, 2, 4}) WriteMission(5, n, 1, 1, {});
  WriteMission(29, 1, 1, 1, {});
  testkit_WriteText("z29m2.orf", "damaged");  // left out without a message
  WriteMission(31, 3, 2, 1, {});
  WriteMission(31, 4, 2, 1, {}, false);  // no TITLE: left out
  settings_Current.campaign[5] = 2;
  mnu_QuickMissionListBuild();
  ASSERT_EQ(mnu_QuickMissionList.count, 5);
  const int32_t expected[][2] = {{29, 1}, {31, 3}, {5, 1}, {5, 2}, {5, 4}};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(mnu_QuickMissionAt(i)->campaign, expected[i][0]) << i;
    EXPECT_EQ(mnu_QuickMissionAt(i)->mission, expected[i][1]) << i;
  }
  EXPECT_EQ(mnu_QuickMissionAt(5), nullptr);
  EXPECT_STREQ(mnu_QuickMissionAt(1)->title, "Mission 3");
  EXPECT_STREQ(mnu_QuickMissionAt(1)->description, "About 3");
  EXPECT_EQ(mnu_CampaignCount, 2);
  EXPECT_EQ(mnu_CampaignMissions[3], 0);
  EXPECT_EQ(mnu_CampaignMissions[5], 3);
  EXPECT_EQ(mnu_CampaignMissions[29], 0);
  EXPECT_EQ(mnu_CampaignMissions[31], 0);
  // Quick campaigns always; campaign 5 up to the best mission won.
  const int32_t unlocked[] = {1, 1, 1, 1, 0};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(mnu_QuickMissionAt(i)->unlocked, unlocked[i]) << i;
  EXPECT_EQ(plat_MsgBoxCount(), 0);
  // A pair not in the list keeps the selection.
  mnu_QuickMissionSelect(31, 3);
  mnu_QuickMissionSelect(7, 7);
  EXPECT_EQ(mnu_QuickMisSelected, 1);
  // The option letter s unlocks everything.
  app_OptionFlags = APP_OPT_UNLOCKED;
  mnu_QuickMissionListBuild();
  EXPECT_EQ(mnu_QuickMissionAt(4)->unlocked, 1);
}

TEST_F(MissionListTest, PilotAndStockFiles) {
  // The pilot slot: a round trip of the 5452 bytes, a long callsign cut to 20 characters.
  _PILOT_SLOT p = {};
  p.slot = 4;
  std::memset(p.callsign, 'Q', sizeof p.callsign);
  p.career[0] = 9;
  p.campaign_vars[100] = 1;
  p.campaign = 2;
  p.mission = 5;
  p.flight_minutes = 1234;
  p.route_length = 40;
  p.route[31][23] = 7;
  p.medals = 3;
  p.campaign_won[2] = 4;
  p.rules_words[2] = 0x01020304;
  uint8_t bytes[MNU_PILOT_FILE_SIZE];
  mnu_PilotSlotEncode(p, bytes);
  EXPECT_EQ(bytes[1180 + 19], 'Q');
  EXPECT_EQ(bytes[1180 + 20], 0);
  EXPECT_EQ(bytes[4060], 32);
  _PILOT_SLOT q;
  mnu_PilotSlotDecode(bytes, &q);
  EXPECT_EQ(std::strlen(q.callsign), 20u);
  EXPECT_EQ(q.route_length, 32u);
  EXPECT_EQ(q.career[0], 9);
  EXPECT_EQ(q.campaign_vars[100], 1);
  EXPECT_EQ(q.campaign, 2);
  EXPECT_EQ(q.flight_minutes, 1234u);
  EXPECT_EQ(q.route[31][23], 7);
  EXPECT_EQ(q.medals, 3u);
  EXPECT_EQ(q.campaign_won[2], 4);
  EXPECT_EQ(q.rules_words[2], 0x01020304u);
  // A file of another slot loads with the selected one; visit fields are reset.
  testkit_WriteFile("zslot03.sav", std::vector<uint8_t>(bytes, bytes + MNU_PILOT_FILE_SIZE));
  mnu_PilotSlot = _PILOT_SLOT{};
  mnu_PilotSlot.slot = 3;
  mnu_PilotSlotLoad();
  EXPECT_EQ(mnu_PilotSlot.slot, 3);
  EXPECT_EQ(mnu_PilotSlot.route_length, 0u);
  EXPECT_EQ(mnu_PilotSlot.mission, 5);
  session_IsQuickMission = 0;
  mnu_PilotSlotSave();
  EXPECT_TRUE(std::filesystem::exists("zslot03.sav"));

  // The stock: a round trip, counts never below 0, no record for a missing type and delta <= 0.
  mnu_CampStockClear();
  mnu_CampStockSet(0, 5, 10);
  mnu_CampStockSet(63, 7, 2);
  EXPECT_EQ(mnu_CampStockAdd(0, 5, -15), 0);
  EXPECT_EQ(mnu_CampStockAdd(0, 6, 0), 0);
  EXPECT_EQ(mnu_CampStockAdd(0, 6, -2), -2);
  EXPECT_EQ(mnu_CampStock.entries[0].count, 1u);
  EXPECT_EQ(mnu_CampStockAdd(0, 6, 3), 3);
  ASSERT_EQ(mnu_CampStockSave(1), 1);
  mnu_CampStockClear();
  ASSERT_EQ(mnu_CampStockLoad(1), 1);
  EXPECT_EQ(mnu_CampStockGet(0, 5), 0);
  EXPECT_EQ(mnu_CampStockGet(0, 6), 3);
  EXPECT_EQ(mnu_CampStockGet(63, 7), 2);
  // Fewer than 64 entries, or a count beyond the file: an empty stock and failure.
  std::vector<uint8_t> file = {'P', 'L', 'T', '1'};
  for (int32_t i = 0; i < 10; ++i) file.insert(file.end(), {0, 0, 0, 0});
  testkit_WriteFile("zslot02.cmp", file);
  EXPECT_EQ(mnu_CampStockLoad(2), 0);
  EXPECT_EQ(mnu_CampStockGet(63, 7), 0);
  file = {'P', 'L', 'T', '1', 0xFF, 0xFF, 0xFF, 0x0F, 5, 0, 1, 0, 0, 0, 0, 0};
  testkit_WriteFile("zslot02.cmp", file);
  EXPECT_EQ(mnu_CampStockLoad(2), 0);
  EXPECT_EQ(mnu_CampStock.entries[0].count, 0u);
  // A quick mission: 1 for every type, nothing written.
  session_IsQuickMission = 1;
  EXPECT_EQ(mnu_CampStockGet(0, 30), 1);
  std::filesystem::remove("zslot01.cmp");
  EXPECT_EQ(mnu_CampStockSave(1), 1);
  mnu_PilotSlot.slot = 8;
  mnu_PilotSlotSave();
  EXPECT_FALSE(std::filesystem::exists("zslot01.cmp"));
  EXPECT_FALSE(std::filesystem::exists("zslot08.sav"));
  session_IsQuickMission = 0;
  // A save cut short as on a full disk deletes its partial file.
  for (int32_t t = 0; t < 40; ++t) mnu_CampStockSet(10, t, t + 1);
  plat_FileTestWriteBudget(100);
  const int32_t saved = mnu_CampStockSave(1);
  plat_FileTestWriteBudget(-1);
  EXPECT_EQ(saved, 0);
  EXPECT_FALSE(std::filesystem::exists("zslot01.cmp"));
  mnu_CampStockClear();
}

// The screens over the demo's menu files, its quick missions and music.
class MissionScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    std::vector<KVFW_ENTRY> entries;
    std::string error;
    ASSERT_TRUE(content_AddMenuFiles(&entries, &error)) << error;
    ASSERT_TRUE(content_WriteMusic(".", &entries, &error)) << error;
    for (const KVFW_ENTRY& e : entries) testkit_WriteFile(e.name, e.data);
    saved_ = settings_Current;
    settings_Current.windowed_menus = 1;
    settings_Current.music_on = 1;
    state_ClearChain();
    state_SetPrevious(&mnu_MainMenu);
    session_IsQuickMission = 0;
    mnu_QuickMisSelected = 0;
  }
  void TearDown() override {
    if (current_ && current_->exit && mnu_Context->mark) current_->exit();
    mnu_MusicStop();
    mnu_QuickMissionListFree();
    settings_Current = saved_;
    session_IsQuickMission = 0;
    session_IsMission = session_IsServer = session_IsLocal = session_HasLocalPlayer = 0;
    MenuTest::TearDown();
  }
  void Demo() {
    std::vector<KVFW_ENTRY> entries;
    std::string error;
    ASSERT_TRUE(content_AddQuickMissions(&entries, &error)) << error;
    for (const KVFW_ENTRY& e : entries) testkit_WriteFile(e.name, e.data);
  }
  void Enter(const _SCREEN_DESC* screen) {
    mnu_QuickMissionListBuild();
    state_SetPrevious(&mnu_MainMenu);
    mnu_MainMenu.init();
    current_ = screen;
    current_->init();
  }
  void Step() {
    app_TickCount++;
    if (current_->update && !current_->update()) {
      if (current_->draw) current_->draw();
      return;
    }
    if (current_->exit) current_->exit();
    state_SetPrevious(current_);
    current_ = state_Chain.next;
    if (current_ && current_->init) current_->init();
  }
  void Settle() {
    for (int32_t i = 0; i < 40 && mnu_Transition.running; ++i) Step();
  }
  const _SCREEN_DESC* current_ = nullptr;
  _SETTINGS saved_;
};

TEST_F(MissionScreenTest, SixOrFewerHaveNoSliderAndNineScrollByThirds) {
  Presence(29);
  for (int32_t n = 1; n <= 6; ++n) WriteMission(29, n, uint8_t(n), 1, {});
  Enter(&mnu_QuickMisScreen);
  EXPECT_EQ(mnu_QuickMisVisibleCount, 6);
  EXPECT_EQ(mnu_ImageAreaFind(mnu_Context, "QuickMis Slider"), nullptr);
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnQMUp"), MNU_DISABLED);
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnQMDown"), MNU_DISABLED);
  EXPECT_EQ(mnu_QuickMisTop, 0);
  current_->exit();
  current_ = nullptr;

  // Nine, one with region byte 0: its row stays disabled.
  for (int32_t n = 7; n <= 9; ++n) WriteMission(29, n, uint8_t(n == 9 ? 0 : n - 6), 1, {});
  mnu_QuickMisSelected = 0;
  Enter(&mnu_QuickMisScreen);
  ASSERT_EQ(mnu_QuickMisVisibleCount, 9);
  EXPECT_FLOAT_EQ(mnu_QuickMisStep, 316.0f / 3.0f);
  _MNU_IMAGE_AREA* knob = mnu_ImageAreaFind(mnu_Context, "QuickMis Slider");
  ASSERT_NE(knob, nullptr);
  const int32_t h = knob->bottom - knob->y;
  ASSERT_GT(h, 0);
  mnu_QuickMisDragTo(378 - h);
  EXPECT_EQ(mnu_QuickMisTop, 3);
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnQMSel5"), MNU_DISABLED);  // the ninth mission, region 0
  EXPECT_EQ(mnu_ButtonGetState(mnu_Context, "BtnQMSel4"), MNU_NORMAL);
  cbQMUp(0);
  EXPECT_EQ(mnu_QuickMisTop, 2);
  // Selecting a row picks its mission and shows its description.
  cbQMSel2(0);
  EXPECT_EQ(mnu_QuickMissionSelected()->mission, 5);
  EXPECT_STREQ(mnu_TextFind(mnu_Context, "TxtQMBriefing")->text, "About 5");
}

TEST_F(MissionScreenTest, AnEmptyListRefusesAcceptAndABadUserMissionIsRefusedWithABox) {
  Enter(&mnu_QuickMisScreen);
  EXPECT_EQ(mnu_QuickMisVisibleCount, 0);
  cbQMAccept(0);
  EXPECT_EQ(mnu_ScreenDone, 0);
  testkit_WriteText("bad.orf", "not a mission");
  // The application strings, for the loader's text in the box.
  BINW_TABLE table;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(binw_Compile(content_TextSource("appstr.txt"), &table, &error) && binw_Build(table, &bytes, &error));
  testkit_WriteFile("APPSTR.BIN", bytes);
  app_LoadStringTable();
  plat_MsgBoxClearLog();
  plat_OpenFileScript("bad.orf");
  cbQMUser(0);
  EXPECT_EQ(plat_MsgBoxCount(), 1);
  EXPECT_NE(std::string(plat_MsgBoxText(0)).find("bad.orf"), std::string::npos);
  EXPECT_EQ(mnu_UserMissionFile[0], 0);
  EXPECT_EQ(mnu_UserMission.title[0], 0);
  EXPECT_EQ(mnu_ScreenDone, 0);
  app_FreeStringTable();
}

TEST_F(MissionScreenTest, BriefingTextRouteFunModeAndAcceptThroughLoadingAndBack) {
  Presence(30);
  WriteMission(30, 1, 3, 40,
               {{"LINE 1", "(CV 5)+Hidden"},
                {"LINE 2", "+A<TAB>B<CR>C"},
                {"LINE 3", "(CV !5)+X"},
                {"LINE 4", "+Y"},
                {"LINE 5", "no plus sign"}});
  mnu_QuickMissionListBuild();
  mnu_QuickMissionSelect(30, 1);
  Enter(&mnu_QuickMisScreen);
  Settle();
  winput_PushKey(VK_RETURN, 1);
  for (int32_t i = 0; i < 5 && current_ == &mnu_QuickMisScreen; ++i) Step();
  ASSERT_EQ(current_, &mnu_MisBriefScreen);
  EXPECT_STREQ(level_MissionFile, "Z30M1.ORF");
  ASSERT_NE(mnu_BriefingText, nullptr);
  EXPECT_STREQ(mnu_BriefingText, "A     B\r\nCXY");
  EXPECT_NE(std::string(mnu_BriefingHeader).find("Mission 1"), std::string::npos);
  EXPECT_NE(std::string(mnu_BriefingHeader).find("Night"), std::string::npos) << "time of day 2 of the header";
  EXPECT_EQ(mnu_PilotSlot.route_length, 32u);
  EXPECT_EQ(mnu_PilotSlot.route[31][0], 32);
  EXPECT_EQ(state_Chain.return_to, &mnu_QuickMisScreen);
  // Back clears the route; the next visit builds it again from the mission.
  cbMisBack(0);
  EXPECT_EQ(mnu_PilotSlot.route_length, 0u);
  Step();
  ASSERT_EQ(current_, &mnu_QuickMisScreen);
  Settle();
  cbQMAccept(0);
  Step();
  ASSERT_EQ(current_, &mnu_MisBriefScreen);
  EXPECT_EQ(mnu_PilotSlot.route_length, 32u);
  Settle();

  // Fun mode doubles the loaded counts; accept reaches the loading screen through WndAnime at once.
  settings_Current.fun_mode = 1;
  _LOADOUT_MOUNT_DESC& station = PlayerDescription.ordnance_mount_description[0];
  _LOADOUT_MOUNT_DESC& empty = PlayerDescription.ordnance_mount_description[1];
  station.weapon_type = 3, station.count = 2, station.count2 = 1;
  empty.weapon_type = -1, empty.count = 2;
  cbMisAccept(0);
  EXPECT_EQ(station.count, 4);
  EXPECT_EQ(station.count2, 2);
  EXPECT_EQ(empty.count, 2);
  EXPECT_EQ(session_IsServer + session_IsLocal + session_IsMission + session_HasLocalPlayer, 4);
  Step();
  ASSERT_EQ(current_, &mnu_AnimeScreen);
  Step();
  ASSERT_EQ(current_, &mnu_LoadingScreen);
  EXPECT_EQ(snd_MusicVariable(0), 0);
  EXPECT_EQ(state_Chain.game_mode, &client_HostMode);
  EXPECT_EQ(state_Chain.return_to, &mnu_MisBriefScreen);
  // The tests' game mode in the host mode's place: it ends at once and goes back to the briefing.
  static int32_t runs = 0;
  static const _SCREEN_DESC mode = {[] { ++runs; }, [] { return 1; }, nullptr, [] { state_GoBack(); }, 0};
  state_SetGameMode(&mode);
  for (int32_t i = 0; i < 60 && current_ == &mnu_LoadingScreen; ++i) Step();
  ASSERT_EQ(current_, &mode);
  EXPECT_EQ(mnu_Context->mark, nullptr);
  Step();
  ASSERT_EQ(current_, &mnu_MisBriefScreen);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(mnu_Context->mark, nullptr);
  EXPECT_STREQ(mnu_BriefingText, "A     B\r\nCXY");
  EXPECT_EQ(mnu_MusicOn, 1);
}

}  // namespace
