// Both halves of the first quick mission load from the demo installation as a host's server and client would load
// them, headless, and releasing the level leaves the pools as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "cockpit/panels/pit_views.h"
#include "cockpit/pit.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "flight/model/level_load.h"
#include "flight/model/level_sounds.h"
#include "flight/model/plane.h"
#include "flight/view/cam_flight.h"
#include "flight/view/terrain_render.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/dlist.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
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
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "sound/snd_bank.h"
#include "tools/content.h"
#include "tools/demo_level_fixture.h"
#include "tools/terrain_art.h"
#include "world/dcb.h"
#include "world/pak.h"

namespace {

struct PoolFigures {
  uint32_t blocks = 0, used = 0, wasted = 0;
  int32_t named_blocks = 0, named_bytes = 0;
  bool operator==(const PoolFigures&) const = default;
};
PoolFigures figures() {
  PoolFigures f;
  mem_GetStats(&f.blocks, &f.used, &f.wasted);
  emem_GetStats(&f.named_blocks, &f.named_bytes);
  return f;
}

class HostLevel : public DemoLevelFixture {};

TEST_F(HostLevel, BothHalvesOfTheFirstQuickMissionLoad) {
  level_Game = {};
  load_both_halves();
  // A mission's game record: the profile's player title and the product's name.
  EXPECT_STREQ(level_Game.player_title, "Zephr Player");
  EXPECT_STREQ(level_Game.product_name, "Zephr Corvex");
  // The slot table: the placeholder first, the effect models low, the mission's models after the pylons.
  EXPECT_EQ(Level.effect_models[LEVEL_FX_PAPER].slot, 0);
  EXPECT_STREQ(Level.model_names[LEVEL_FX_SEATS], "zseat.pak") << "mission mode loads the product's seats";
  EXPECT_STREQ(Level.model_names[LEVEL_FX_SKY_BODY], "sun.pak");
  EXPECT_EQ(Level.first_mission_slot, 36);
  EXPECT_STREQ(Level.model_names[36], "tower.pak");
  EXPECT_STREQ(Level.model_names[37], "hangar.pak");
  EXPECT_STREQ(Level.model_names[38], "zephr_b.pak");
  EXPECT_STREQ(Level.model_names[39], "tank.pak");
  EXPECT_STREQ(Level.model_names[40], "zeppar_x.pak") << "the class's pylons follow in mission mode";
  EXPECT_STREQ(Level.model_names[48], "zeppar_8.pak");
  _PAK_HEADER* placeholder = Level.model_slots[255];
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(Level.model_slots[100], placeholder);
  for (int32_t i = 0; i < 49; ++i) EXPECT_NE(Level.model_slots[i], nullptr) << i;

  // The region's day colours, as the art configuration gives them.
  EXPECT_EQ(level_Region, 1);
  EXPECT_EQ(level_TimeOfDay, 0);
  EXPECT_EQ(level_Night, 0);
  ASSERT_EQ(cfg_Open("ART.CFG"), 1);
  char text[64];
  ASSERT_EQ(cfg_GetValue("REG2_TOD1", "haze_rgb", text, sizeof text, nullptr), 1);
  cfg_Close();
  int32_t r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(text, "%d,%d,%d", &r, &g, &b), 3) << text;
  EXPECT_EQ(level_Colours.colours[LEVEL_HAZE].red, r);
  EXPECT_EQ(level_Colours.colours[LEVEL_HAZE].green, g);
  EXPECT_EQ(level_Colours.colours[LEVEL_HAZE].blue, b);

  // The terrain, the worlds, the aircraft and the text table.
  EXPECT_NE(terrain_Heights, nullptr);
  EXPECT_NE(terrain_TileMap, nullptr);
  EXPECT_EQ(std::string(level_RefFile), "AKDM02.REF");
  EXPECT_NE(dcb_ServerWorld.pools[DCB_POOL_STATIC].elements, nullptr);
  EXPECT_NE(dcb_ClientWorld.pools[DCB_POOL_PLAYERS].elements, nullptr);
  ASSERT_NE(Plane.instance, nullptr);
  EXPECT_EQ(Plane.instance->plane_class, &acft_ClassZephr);
  EXPECT_STREQ(Plane.current_class.name, "ZEPHR");
  EXPECT_NE(level_PlayersPlane, nullptr);
  EXPECT_NE(pit_CockpitModel, nullptr);
  EXPECT_EQ(pit_GlassModel, nullptr) << "the glass is loaded only for the hardware renderer";
  EXPECT_NE(vcur_Pictures[2], nullptr);
  ASSERT_NE(bin_GameStrings, nullptr);
  const _TEXT_RESOURCE_ENTRY* compression = bin_GetEntry(bin_GameStrings, 327);
  ASSERT_NE(compression, nullptr);
  EXPECT_EQ(tri_TextureDistance, settings_Current.visibility << 23);
  // The standard cameras, and the player's view slots with their standard offsets.
  EXPECT_NE(cam_Outside, nullptr);
  EXPECT_NE(cam_CockpitLook, nullptr);
  for (const _VIEW_SLOT* slot : view_Slots) {
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->yaw, -0x280000);
    EXPECT_EQ(slot->pitch, 0x140000);
    EXPECT_EQ(slot->distance, 0x50000);
  }

  // The game bank, with its voice limit and minimum volume, and the level's two sound lists.
  EXPECT_GT(snd_GameBank.header[2], 0u) << "AIRCORE.PWF loaded";
  EXPECT_EQ(snd_GameBank.voice_limit, 3u);
  EXPECT_EQ(snd_GameBank.min_volume, 32u);
  for (SND_SAMP* s : level_EngineSounds) EXPECT_NE(s, nullptr);
  EXPECT_NE(level_LoopSounds[LEVEL_SND_WIND], nullptr);
  EXPECT_EQ(level_LoopSounds[LEVEL_SND_NONE], nullptr);

  // The loading picture, centred on the 640 x 480 screen.
  img_SetColourMasks(0xF800, 0x07E0, 0x001F);
  auto* picture = static_cast<uint16_t*>(Pcx_loadimage(app_Profile.product_bitmap, 16));
  img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  ASSERT_NE(picture, nullptr);
  int32_t w = img_Info.width, h = img_Info.height;
  uint16_t centre = picture[(h / 2) * w + w / 2];
  mem_Free(picture);
  ASSERT_TRUE(level_ShowLoadingPicture());
  disp_Lock();
  ASSERT_NE(disp_ScreenView.pixels, nullptr);
  const uint8_t* row = disp_ScreenView.pixels + (240 - h / 2 + h / 2) * disp_ScreenView.pitch;
  uint16_t shown;
  std::memcpy(&shown, row + (320 - w / 2 + w / 2) * 2, 2);
  disp_Unlock();
  EXPECT_EQ(shown, centre);
  release_level();
}

TEST_F(HostLevel, LoadingAndReleasingThreeTimesLeavesThePoolsAsTheyWere) {
  PoolFigures before = figures();
  for (int32_t round = 0; round < 3; ++round) {
    load_both_halves();
    release_level();
    EXPECT_EQ(figures(), before) << "round " << round;
  }
}

TEST_F(HostLevel, ATimeOfDayOfFiveIsDay) {
  int32_t saved = app_Descriptor.time_of_day;
  app_Descriptor.time_of_day = 5;
  level_LoadServer();
  EXPECT_EQ(level_TimeOfDay, 0);
  EXPECT_STREQ(Level.model_names[LEVEL_FX_SKY_BODY], "sun.pak");
  app_Descriptor.time_of_day = saved;
  release_level();
}

// Each quick mission of the demo loads the time of day its title names, and the region's colours of that time: the
// night's dark, dawn's and dusk's warm, the overcast's grey, the day's blue.
TEST_F(HostLevel, EachQuickMissionLoadsTheColoursOfTheTimeOfDayItsTitleNames) {
  enum Look { kDay, kNight, kWarm, kGrey };
  struct Case {
    const char* file;
    const char* title;
    int32_t time_of_day;  // 0 day, 1 night, 2 dawn, 3 storm, 4 sunset
    Look look;
  };
  const Case cases[] = {{"z29m2.orf", "Dusk Patrol", 4, kWarm},   {"z29m3.orf", "Night Crossing", 1, kNight},
                        {"z29m4.orf", "Mountain Dawn", 2, kWarm}, {"z29m5.orf", "Overcast Lakes", 3, kGrey},
                        {"z29m6.orf", "Delta Run", 0, kDay},      {"z29m7.orf", "Highland Circuit", 4, kWarm},
                        {"z29m8.orf", "Coast Watch", 1, kNight}};
  for (const Case& c : cases) {
    level_ResetGlobals();
    Level.quick_mission = 1;
    std::snprintf(level_StartupMission, sizeof level_StartupMission, "%s", c.file);
    load_both_halves();
    EXPECT_EQ(level_TimeOfDay, c.time_of_day) << c.title;
    const _LEVEL_RGB& haze = level_Colours.colours[LEVEL_HAZE];
    const _LEVEL_RGB& sky = level_Colours.colours[LEVEL_R1_START];
    const int32_t brightest = std::max({haze.red, haze.green, haze.blue, sky.red, sky.green, sky.blue});
    switch (c.look) {
      case kNight: EXPECT_LT(brightest, 80) << c.title; break;
      case kWarm: EXPECT_GT(haze.red, haze.blue + 30) << c.title; break;
      case kGrey: EXPECT_LT(std::abs(haze.red - haze.blue), 20) << c.title; break;
      case kDay: EXPECT_GT(sky.blue, sky.red + 40) << c.title; break;
    }
    if (c.look != kNight) {
      EXPECT_GT(brightest, 120) << c.title;
    }
    // The stars come out in the night sky only (the frame draws them for the second time of day).
    EXPECT_EQ(level_TimeOfDay == 1, c.look == kNight) << c.title;
    release_level();
  }
}

// The terrain pass over the loaded level, with the level's tile set, layers, haze range and
// tinted terrain palette: the region's airfield from 1,000 ft, looking 30 degrees down, into a
// 640 x 480 x 16 target filled with a marker colour.
TEST_F(HostLevel, TheTerrainPassDrawsTheLoadedLevelsAirfield) {
  load_both_halves();
  TARTW_REGION region;
  tartw_MakeRegion(level_Region, &region);
  constexpr uint16_t kMarker = 0xF81F;
  std::vector<uint16_t> pixels(640 * 480, kMarker);
  _SCREEN_VIEW view{};
  draw_InitView(&view, pixels.data(), 640, 480, 2);
  const _SCREEN_VIEW saved = draw_CurrentView;
  draw_SetCurrentView(&view);
  rast_SelectFamily(RAST_FAMILY_16);
  const int64_t x = static_cast<int64_t>((region.airfield_column + 0.5) * 8192 * 4096);
  const int64_t z = static_cast<int64_t>((region.airfield_row * 8192.0 + 1500) * 4096);
  view_CameraPosition = {static_cast<int32_t>(x), (region.airfield_height * 64 + 1000) * 4096, static_cast<int32_t>(z)};
  view_CameraAngles = {0, -0x2AAAAA, 0};  // 30 degrees down, north along the runway
  view_RebuildCameraMatrix();
  sky_AboveCloud = 0;
  terrain_Render();
  draw_SetCurrentView(&saved);
  EXPECT_GT(terrain_Stats.faces_drawn, 0);
  EXPECT_EQ(std::count(pixels.begin() + 640 * 240, pixels.end(), kMarker), 0);
  for (const _TERRAIN_SLOT& slot : terrain_Slots) EXPECT_EQ(slot.block, nullptr);
  EXPECT_EQ(dlist_TerrainItems.count, 0);
  release_level();
}

}  // namespace
