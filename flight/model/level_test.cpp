// Tests of the level's model slots, dynamic slots, art configuration and start-position spread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flight/model/level_load.h"
#include "shell/app_profile.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"

namespace {

// Writes a pak holding one box of a single material, so that the loaders under test read a real
// file from disk. The name serves both as the file name and as the name of the mesh inside it.
void write_cube(const std::string& name) {
  PAKW_MESH mesh;
  PAKW_MATERIAL m;
  m.colour = 0x808080;
  mesh.materials.push_back(m);
  pakw_AddBox(&mesh, {-8192, -8192, -8192}, {8192, 8192, 8192}, 0);
  testkit_WriteFile(name, pakw_Build(pakw_SingleMesh(name, mesh)));
}

// Gives each test fresh pools and level state, and a memory mark below everything the test
// allocates. Releasing from that mark at the end drops the models the test loaded, so the mark
// must be taken after the pools exist and before the first load.
class LevelSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    level_ResetGlobals();
    app_FillProductProfile();
    session_IsMission = 0;
    level_Hooks = {};
    mark_ = mem_Alloc(0, 4, 0, "level test mark");
  }
  void TearDown() override {
    // The dynamic list goes first: freeing a node releases the memory between its anchors, which
    // must still be allocated, as it no longer is once the release from the mark has run.
    level_FreeDynamicList(&level_ClientDynamicModels);
    pak_FlushCache();
    mem_ReleaseFrom(mark_);
    session_IsMission = 0;
    level_Hooks = {};
  }
  // Builds the 16-byte records that level_LoadModels takes. The zero fill supplies each
  // terminator, so a name may have at most 15 characters; a longer one would leave its field
  // unterminated or run over the next record.
  static std::vector<uint8_t> records(const std::vector<std::string>& names) {
    std::vector<uint8_t> out(names.size() * 16, 0);
    for (size_t i = 0; i < names.size(); ++i) std::memcpy(out.data() + i * 16, names[i].data(), names[i].size());
    return out;
  }
  TestFolder folder_;
  void* mark_ = nullptr;
};

// The distinct files level_LoadEffectModels can ask for in either mode and at any time of day: 20
// effects, 13 seat files for each of the two sets, and the two sky bodies. Names that fill two
// roles, such as gparh00a.pak, are written once. A file left out would end the load at the
// can't-load box.
const char* const kEffectFiles[] = {
    "paper.pak",    "husk1.pak",    "husk2.pak",    "husk3.pak",    "husk4.pak",    "flak.pak",     "ex1.pak",
    "ex2.pak",      "ex5.pak",      "ex4.pak",      "ex6.pak",      "debris.pak",   "strail.pak",   "fsmoke.pak",
    "chaff.pak",    "flare.pak",    "flames.pak",   "splash1.pak",  "splash3.pak",  "splash2.pak",  "gseat.pak",
    "gparh00a.pak", "gparh00b.pak", "gpar_h01.pak", "gpar_h02.pak", "gpar_h03.pak", "gpar_h04.pak", "gpar_h05.pak",
    "gpar_h06.pak", "gpar_h07.pak", "gpar_h08.pak", "gpar_h09.pak", "gsplat.pak",   "zseat.pak",    "zparh00a.pak",
    "zparh00b.pak", "zpar_h01.pak", "zpar_h02.pak", "zpar_h03.pak", "zpar_h04.pak", "zpar_h05.pak", "zpar_h06.pak",
    "zpar_h07.pak", "zpar_h08.pak", "zpar_h09.pak", "zsplat.pak",   "sun.pak",      "moon.pak"};

TEST_F(LevelSlots, AnEmptyMissionNameConsumesItsSlot) {
  write_cube("a.pak");
  write_cube("b.pak");
  Level.slot_counter = 64;
  std::vector<uint8_t> list = records({"a.pak", "", "b.pak"});
  level_LoadModels(list.data(), 3);
  EXPECT_EQ(Level.first_mission_slot, 64);
  EXPECT_EQ(Level.slot_counter, 67);
  EXPECT_NE(Level.model_slots[64], nullptr);
  EXPECT_EQ(Level.model_slots[65], nullptr);
  EXPECT_NE(Level.model_slots[66], nullptr);
  EXPECT_STREQ(Level.model_names[66], "b.pak");

  // The packed form of the start-up message gives the same slots.
  const char packed[] = "a.pak\0\0b.pak";
  // Rewinding the counter makes the second load write over slots 64 to 66. The literal holds 13
  // bytes: the second of its two adjacent NULs is the empty name, and sizeof counts the closing
  // NUL that ends b.pak.
  Level.slot_counter = 64;
  level_LoadModelsPacked(reinterpret_cast<const uint8_t*>(packed), sizeof packed, 3);
  EXPECT_EQ(Level.slot_counter, 67);
  EXPECT_EQ(Level.model_slots[65], nullptr);
  EXPECT_NE(Level.model_slots[66], nullptr);
  EXPECT_STREQ(Level.model_names[64], "a.pak");
}

TEST_F(LevelSlots, EffectModelsFillTheLowSlotsAndTheMissionStartsAt64Outside) {
  for (const char* name : kEffectFiles) write_cube(name);
  level_SetTimeOfDay(0);
  level_LoadEffectModels();
  // Without a weapon hook the load uses 20 effects + 15 seats + 1 sky body = 36 slots, and the
  // counter is then raised to 64.
  EXPECT_EQ(Level.slot_counter, 64) << "outside mission mode, even with fewer effect models";
  EXPECT_EQ(Level.effect_models[LEVEL_FX_HUSK2].slot, 2);
  EXPECT_EQ(Level.effect_models[LEVEL_FX_SEATS].slot, 20);
  EXPECT_STREQ(Level.model_names[20], "gseat.pak");
  EXPECT_STREQ(Level.model_names[35], "sun.pak");
  EXPECT_EQ(Level.effect_models[LEVEL_FX_SKY_BODY].slot, 35);

  session_IsMission = 1;
  level_SetTimeOfDay(1);
  // The loader sets the counter back to 0 itself, so this second load replaces the models in the
  // same low slots.
  level_LoadEffectModels();
  EXPECT_EQ(Level.slot_counter, 36) << "mission mode keeps counting";
  EXPECT_STREQ(Level.model_names[20], "zseat.pak");
  EXPECT_STREQ(Level.model_names[34], "zsplat.pak");
  EXPECT_STREQ(Level.model_names[35], "moon.pak");
}

TEST_F(LevelSlots, TooManyModelsStopWithTheSlotBox) {
  write_cube("m.pak");
  std::vector<std::string> names(257, "m.pak");
  std::vector<uint8_t> list = records(names);
  // Slots 0 to 255 are valid, so the load stops when next_slot meets 256. The box names
  // level_LoadPakInSlot whichever loader was running. The death test runs in a child process,
  // which leaves this process's table as it was.
  EXPECT_EXIT(level_LoadModels(list.data(), 257), ::testing::ExitedWithCode(255), "level_LoadPakInSlot \\(256");
  // Weapon models that push the effect models past slot 64 outside mission mode: the mission's models follow them.
  for (const char* name : kEffectFiles) write_cube(name);
  level_Hooks.load_weapon_models = [] {
    for (int32_t i = 0; i < 40; ++i) level_LoadPak(nullptr, "m.pak");
  };
  level_LoadEffectModels();
  // 40 weapon models + 36 effect models = 76, already past 64, so the counter is not moved and the
  // sky body keeps the last slot, 75.
  EXPECT_EQ(Level.slot_counter, 76);
  EXPECT_STREQ(Level.model_names[75], "sun.pak");
  level_Hooks.load_weapon_models = nullptr;
  EXPECT_EXIT(level_LoadPakInSlot(256, "m.pak"), ::testing::ExitedWithCode(255),
              "level_LoadPakInSlot \\(256, \"m.pak\"\\)");
}

TEST_F(LevelSlots, APackedListThatOverrunsItsMessageIsRefused) {
  write_cube("m.pak");
  const char two[] = "m.pak\0m.pak";  // two names, a count of three
  // The two names take up all 12 bytes, so the third finds its start at the end of the message and
  // is refused.
  EXPECT_EXIT(level_LoadModelsPacked(reinterpret_cast<const uint8_t*>(two), sizeof two, 3),
              ::testing::ExitedWithCode(255), "level_LoadPakInSlot");
  const char open_end[] = {'m', '.', 'p', 'a', 'k'};  // no terminator inside the message
  EXPECT_EXIT(level_LoadModelsPacked(reinterpret_cast<const uint8_t*>(open_end), sizeof open_end, 1),
              ::testing::ExitedWithCode(255), "level_LoadPakInSlot");
  std::vector<uint8_t> many;
  for (int32_t i = 0; i < 200; ++i) many.insert(many.end(), {'m', '.', 'p', 'a', 'k', 0});
  Level.slot_counter = 64;
  // The list itself is well formed, but 64 + 200 = 264 exceeds the table. The box shows 264 rather
  // than 256 because the total is checked before the first load.
  EXPECT_EXIT(level_LoadModelsPacked(many.data(), static_cast<int32_t>(many.size()), 200),
              ::testing::ExitedWithCode(255), "level_LoadPakInSlot \\(264");
  EXPECT_EQ(Level.model_slots[64], nullptr) << "nothing was loaded in this process";
}

TEST_F(LevelSlots, DynamicSlots) {
  // The placeholder: the product profile's model file, which refused names fall back to.
  write_cube("B2.PAK");
  write_cube("jet.pak");
  write_cube("other.pak");
  // A local list for the slot search alone. Its nodes live on the stack, so they must not reach
  // level_FreeDynamicNode, which hands a node to emem_Free.
  _DYMOD_LIST list{};
  _DYMOD nodes[LEVEL_DYNAMIC_MAX]{};
  int32_t slot = -1;
  EXPECT_EQ(level_AllocDynamicSlot(&list, &slot), 0);
  EXPECT_EQ(slot, 192);
  nodes[0].slot = 192;
  nodes[1].slot = 193;
  level_AddDynamicNode(&list, &nodes[0]);
  level_AddDynamicNode(&list, &nodes[1]);
  EXPECT_EQ(level_AllocDynamicSlot(&list, &slot), 0);
  EXPECT_EQ(slot, 194);
  for (int32_t i = 2; i < LEVEL_DYNAMIC_MAX; ++i) {
    nodes[i].slot = 192 + i;
    level_AddDynamicNode(&list, &nodes[i]);
  }
  // The nodes hold slots 192 to 254. Slot 255 is still free, but the limit of 63 records is
  // checked before the search.
  EXPECT_EQ(level_AllocDynamicSlot(&list, &slot), -1);

  level_LoadDynamicModel(200, "jet.pak");
  _PAK_HEADER* first = Level.model_slots[200];
  ASSERT_NE(first, nullptr);
  level_LoadDynamicModel(200, "JET.PAK");  // the same name, without regard to case
  EXPECT_EQ(Level.model_slots[200], first);
  EXPECT_EQ(level_ClientDynamicModels.count, 1);
  EXPECT_EQ(level_FindDynamicByName(&level_ClientDynamicModels, "Jet.Pak"),
            level_FindDynamicBySlot(&level_ClientDynamicModels, 200));
  // The held node is unloaded before the new one is added, so the count stays at 1.
  level_LoadDynamicModel(200, "other.pak");  // another name replaces the record
  EXPECT_EQ(level_ClientDynamicModels.count, 1);
  EXPECT_STREQ(level_FindDynamicBySlot(&level_ClientDynamicModels, 200)->file_name, "other.pak");
  // Names from a peer: a missing file, a path or an over-long name load the placeholder.
  for (const char* bad : {"missing.pak", "../jet.pak", "dir\\jet.pak", "c:jet.pak", "averyveryverylongname.pak"}) {
    // Each name differs from the one slot 201's record holds, so each pass replaces that record.
    // missing.pak passes the plain-name check and fails only because no such file exists; the
    // others fail the check itself.
    level_LoadDynamicModel(201, bad);
    // Checked in the slot table because the record of missing.pak keeps the name that was asked
    // for.
    EXPECT_STREQ(Level.model_names[201], "B2.PAK") << bad;
    EXPECT_NE(Level.model_slots[201], nullptr) << bad;
  }
  level_UnloadDynamicModel(200);
  EXPECT_EQ(Level.model_slots[200], nullptr);
  // The record of slot 201 remains, and TearDown frees it.
  EXPECT_EQ(level_ClientDynamicModels.count, 1);
}

TEST(LevelStartPositions, TweakposSpreadsTheSixteenSlotsAlongX) {
  _FIX_VECTOR positions[128] = {};
  positions[0] = {0x1000, 0x2000, 0x3000};
  // Stands beyond the 16 start slots, to show that a count of 128 does not carry the spread
  // further.
  positions[20] = {7, 7, 7};
  level_SpreadStartPositions(positions, 128);
  EXPECT_EQ(positions[15].x, 0x1000 + 15 * 0x64000);
  EXPECT_EQ(positions[15].y, 0x2000);
  EXPECT_EQ(positions[15].z, 0x3000);
  EXPECT_EQ(positions[1].x, 0x1000 + 0x64000);
  EXPECT_EQ(positions[16].x, 0) << "the table holds 16 start slots";
  EXPECT_EQ(positions[20].x, 7);
  // Positions wrap as the world does.
  positions[0].x = static_cast<int32_t>(0xFFFFF000u);
  // With a count of 2 only entry 1 is written: 0xFFFFF000 + 0x64000 wraps to 0x63000. The
  // comparison is unsigned because signed overflow is undefined.
  level_SpreadStartPositions(positions, 2);
  EXPECT_EQ(static_cast<uint32_t>(positions[1].x), 0xFFFFF000u + 0x64000u);
}

class ArtConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    level_SetRegion(0);
    level_SetTimeOfDay(0);
  }
  TestFolder folder_;
};

TEST_F(ArtConfig, ColoursByRgbOrByThreeKeysAbsentSectionsBlack) {
  // Section numbers start at 1 and table indices at 0, so REG2_TOD3 lands in [1][2]. Its space_rgb
  // line stands after the three single keys, yet its 7 wins over their 1.
  testkit_WriteText("ART.CFG",
                    "[REG1_TOD1]\r\nhaze_rgb = 10, 20, 300\r\nsmoke_red = 40\r\nsmoke_green = -5\r\nsmoke_blue = 60\r\n"
                    "brighten = 128, 120, 110, 100, 90\r\ncool_haze = 1\r\n"
                    "[REG2_TOD3]\r\nspace_red = 1\r\nspace_green = 2\r\nspace_blue = 3\r\n"
                    "space_rgb = 7, 8, 9\r\n");
  level_ReadArtConfig();
  const _LEVEL_RGB& haze = level_Art.colours[LEVEL_HAZE][0][0];
  EXPECT_EQ(haze.red, 10);
  EXPECT_EQ(haze.green, 20);
  EXPECT_EQ(haze.blue, 255) << "numbers are clamped to 0-255";
  const _LEVEL_RGB& smoke = level_Art.colours[LEVEL_SMOKE][0][0];
  EXPECT_EQ(smoke.red, 40);
  EXPECT_EQ(smoke.green, 0);
  EXPECT_EQ(smoke.blue, 60);
  EXPECT_EQ(level_Art.colours[LEVEL_SPACE][1][2].red, 7) << "the _rgb key comes first";
  EXPECT_EQ(level_Art.brighten[0][0][4], 90);
  EXPECT_EQ(level_Art.cool_haze, 1);
  EXPECT_EQ(level_Art.colours[LEVEL_HAZE][4][0].red, 0);
  // The last region and time of day, the far corner of the nine by five table.
  EXPECT_EQ(level_Art.colours[LEVEL_CLOUD_END][8][4].blue, 0);

  std::filesystem::remove("ART.CFG");
  // The table still holds the first read's values, so the zeros below show that a read without a
  // file clears them.
  level_ReadArtConfig();
  EXPECT_EQ(level_Art.colours[LEVEL_HAZE][0][0].blue, 0) << "without the file every colour is black";
  EXPECT_EQ(level_Art.cool_haze, 0);
}

}  // namespace
