// The demo installation holds together: the demo mission's models and terrain art are all
// found through the archives and loaded by the game's own readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "combat/weapons/weap_types.h"
#include "frontend/mnu.h"
#include "frontend/mnu_engine.h"
#include "graphics/img.h"
#include "graphics/kdv.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "platform/plat_audio.h"
#include "platform/plat_file.h"
#include "platform/plat_timer.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/bytes.h"
#include "shell/cfg.h"
#include "shell/clock.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "sound/snd_bank.h"
#include "sound/snd_music.h"
#include "sound/snd_musprog.h"
#include "tools/content.h"
#include "tools/content_flight.h"
#include "tools/terrain_art.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/pib.h"
#include "world/terrain_blocks.h"

namespace {

// Reads a name out of the loaded mission's header. A name may fill its whole field with no
// terminating zero, so the length is capped at ORF_NAME_FIELD. A mission has to be loaded first.
std::string header_name(int32_t offset) {
  const char* p = reinterpret_cast<const char*>(Level.mission.header + offset);
  return std::string(p, strnlen(p, ORF_NAME_FIELD));
}

// The installation written once, its archives mounted as start-up mounts them.
class DemoReferences : public ::testing::Test {
 protected:
  // Writing the installation is the costly part, so it is done once, and the tests only read from
  // it. Mounting and memory are set up anew for each test.
  static void SetUpTestSuite() {
    testkit_InitPools();
    folder_ = new TestFolder;
    ASSERT_EQ(content_WriteDemoInstallation(folder_->path() + "/demo"), 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    // The full path is needed because each test leaves the current directory inside demo, where a
    // relative "demo" would no longer resolve for the next one.
    ASSERT_EQ(efile_SetCurrentDirectory((folder_->path() + "/demo").c_str()), 0);
    file_ResetState();
    char dir[1024];
    ASSERT_EQ(efile_GetCurrentDirectory(dir, sizeof dir), 0);
    for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
      _KVF_STRUCT* archive = kvf_Open((std::string(dir) + "\\" + name).c_str());
      ASSERT_NE(archive, nullptr) << name;
      kvf_AddToSlot(archive);
    }
    file_SetDiskOnly(1);  // as start-up does: loose files first, then the archives
    // A small block whose only use is its place in the pool: TearDown releases from here on, which
    // takes whatever a test loaded with it. It comes last so that the archives opened above lie
    // before the mark.
    mark_ = mem_Alloc(0, 4, 0, "demo references mark");
  }
  // The order matters: the cache, the material table and the palette references all refer to
  // memory taken after the mark, so they are emptied while that memory is still there, and the
  // release comes last.
  void TearDown() override {
    pak_FlushCache();
    pak_ClearMaterials();  // the table points into the released models
    pal_FreeAllPalrefs();  // so do the models' palette references
    mem_ReleaseFrom(mark_);
  }
  static TestFolder* folder_;
  void* mark_ = nullptr;
};
TestFolder* DemoReferences::folder_ = nullptr;

TEST_F(DemoReferences, MissionModelsAndTerrainArtAreAllThere) {
  ASSERT_EQ(orf_Load("DEMO.ORF", 0), 0);
  ASSERT_GT(Level.mission.model_name_count, 0);
  // Unused name slots are skipped. A model that fails to load is only an EXPECT, so one run lists
  // every absent model, and the release is made just for those that loaded.
  for (int32_t i = 0; i < Level.mission.model_name_count; ++i) {
    const char* model = orf_ModelName(i);
    if (!model || !model[0]) continue;
    _PAK_HEADER* pak = pak_Load(model);
    EXPECT_NE(pak, nullptr) << model;
    if (pak) pak_Release(model);
  }
  for (int32_t offset :
       {ORF_HDR_HEIGHT_MAP, ORF_HDR_WATER_MAP, ORF_HDR_SHADOW_MAP, ORF_HDR_TILE_SET, ORF_HDR_TILE_MAP, ORF_HDR_SKY}) {
    // The name is checked for being empty on its own, so a blank header field is reported by its
    // offset and not as a file without a name.
    std::string name = header_name(offset);
    EXPECT_FALSE(name.empty()) << offset;
    EXPECT_EQ(file_ExistsEx(name.c_str()), 1) << name;
  }
  // The player's aircraft and its part information.
  _PAK_HEADER* jet = pak_Load("zephr_b.pak");
  ASSERT_NE(jet, nullptr);
  EXPECT_NE(jet->part_info, nullptr);
  pak_Release("zephr_b.pak");
  orf_Free();
}

TEST_F(DemoReferences, TheGameTextTableHoldsTheFlightsTexts) {
  _TEXT_RESOURCE* texts = bin_Load("AKGAME.BIN");
  ASSERT_NE(texts, nullptr);
  std::vector<int32_t> wanted = {27, 28, 157, 158, 327, 773, 774, 775};
  // The range holds 19 numbers and four are left out, so with the eight above 23 texts are
  // checked. The four skipped numbers are not looked at, whether present or not.
  for (int32_t id = 0x2f0; id <= 0x302; ++id)
    if (id != 0x2f2 && id != 0x2f9 && id != 0x2fb && id != 0x301) wanted.push_back(id);
  for (int32_t id : wanted) {
    const _TEXT_RESOURCE_ENTRY* e = bin_GetEntry(texts, id);
    // Fatal, unlike the length check after it, because the next line reads through the pointer.
    ASSERT_NE(e, nullptr) << id;
    EXPECT_GT(std::strlen(e->data), 0u) << id;
  }
  EXPECT_NE(std::strstr(bin_GetEntry(texts, 327)->data, "%ld"), nullptr) << "formatted with the factor";
  bin_Free(texts);
}

TEST_F(DemoReferences, TheFirstQuickMissionStartsOnTheRunwayBesideItsBase) {
  EXPECT_EQ(file_ExistsEx("zcamp29.bin"), 1);
  ASSERT_EQ(orf_Load("z29m1.orf", 0), 0);
  const uint8_t* h = Level.mission.header;
  EXPECT_EQ(h[ORF_HDR_REGION], 1) << "the quick-mission screen disables region 0";
  EXPECT_EQ(h[ORF_HDR_TIME_OF_DAY], 1) << "by day";
  // The header counts from 0 while the file name and the text groups count from 1: z29m1.orf holds
  // 0 here and its groups begin with "MISS 1".
  EXPECT_EQ(bytes_S32(h + ORF_HDR_MISSION_NUMBER), 0) << "one below the file's mission number";
  ASSERT_NE(Level.mission.text, nullptr);
  EXPECT_NE(bin_FindEntry(Level.mission.text, "MISS 1 HEADERS", "TITLE"), nullptr);
  EXPECT_NE(bin_FindEntry(Level.mission.text, "MISS 1 HEADERS", "DESCRIPTION"), nullptr);
  EXPECT_NE(bin_FindEntry(Level.mission.text, "MISS 1 BRIEF", "LINE 1"), nullptr);

  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  const uint8_t* start = nullptr;
  int32_t friendly_table = 0;
  for (int32_t i = 0; i < Level.mission.object_count; ++i) {
    const uint8_t* o = orf_ObjectRecord(i);
    // The whole byte must equal 0x02; an object with further bits set is not the start. Should
    // several match, the last one is kept.
    if (o[LOBJ_SIDE_FLAGS] == 0x02) start = o;
  }
  ASSERT_NE(start, nullptr);
  // Taken as unsigned so that the shift by 25 gives a block number over the full range: 0x82000000
  // gives 65, where a signed value would come out negative. A block is thus 2^25 units wide, or
  // 8192 x 4096.
  uint32_t sx = static_cast<uint32_t>(bytes_S32(start + LOBJ_X)), sz = static_cast<uint32_t>(bytes_S32(start + LOBJ_Z));
  EXPECT_EQ(static_cast<int32_t>(sx >> 25), region.airfield_column);
  EXPECT_EQ(static_cast<int32_t>(sz >> 25), region.airfield_row) << "on the runway's southern block";
  // The offset within the block must be under 4,096,000 of its 33,554,432 units, about the first
  // eighth. A start south of the block would wrap round to a huge unsigned value and fail as well.
  EXPECT_LT(sz - (static_cast<uint32_t>(region.airfield_row) << 25), 1000u * 4096) << "at its threshold";
  EXPECT_EQ(start[LOBJ_HEADING], 0) << "facing north along it";
  EXPECT_EQ(start[LOBJ_START_SLOT], 0);
  for (int32_t i = 0; i < Level.mission.object_count; ++i) {
    const uint8_t* o = orf_ObjectRecord(i);
    // Two different bytes are tested with the same bit value, and an object counts only when both
    // have it.
    if (!(o[LOBJ_SIDE_FLAGS] & 0x08) || !(o[LOBJ_LIST_BITS] & 0x08)) continue;
    // The subtraction is done unsigned, where wrapping is defined, and then read as signed to get
    // the distance either way.
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(bytes_S32(o + LOBJ_X)) - sx);
    int32_t dz = static_cast<int32_t>(static_cast<uint32_t>(bytes_S32(o + LOBJ_Z)) - sz);
    // Squared distances are compared, which needs no root. The limit is 6400 x 4096 = 26,214,400
    // units, and its square, about 6.9 x 10^14, needs the 64-bit arithmetic.
    EXPECT_LT(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz, int64_t{6400 * 4096} * (6400 * 4096));
    ++friendly_table;
  }
  // The exact count also keeps the loop from passing when no object matches its two bits.
  EXPECT_EQ(friendly_table, 3) << "a tower and two hangars";
  for (int32_t i = 0; i < Level.mission.model_name_count; ++i) {
    _PAK_HEADER* pak = pak_Load(orf_ModelName(i));
    EXPECT_NE(pak, nullptr) << orf_ModelName(i);
  }
  pak_FlushCache();
  orf_Free();
}

TEST_F(DemoReferences, CockpitModelsNameTheirCameraPoints) {
  for (const char* name : {"zphvrtc.pak", "zphvrtcn.pak", "zphglass.pak"}) {
    _PAK_HEADER* pak = pak_Load(name);
    ASSERT_NE(pak, nullptr) << name;
    ASSERT_NE(pak->part_info, nullptr) << name;
    _PAK_INFO_DETAIL* detail = pak_FindInfoEntry(pak->part_info, 0);
    ASSERT_NE(detail, nullptr) << name;
    // Each of the three models must name every camera point, so a new camera name has to be added
    // to all of them.
    for (const std::string& camera : content_CockpitCameraNames()) {
      _PAK_INFO_LINK* link = pak_FindInfoPart(detail, camera.c_str());
      ASSERT_NE(link, nullptr) << name << " " << camera;
      _FIX_VECTOR point;
      EXPECT_EQ(pak_GetPartPoint(pak, 0, link->part_index, &point), 0) << name << " " << camera;
    }
    // Without this an empty list of names would let the loop above pass with nothing checked.
    EXPECT_GE(content_CockpitCameraNames().size(), 20u);
  }
  pak_FlushCache();
}

// Every model file the weapon table names, the rack, the jet's stations on both of its drawn levels and the names.
TEST_F(DemoReferences, TheWeaponTypesModelsStationsAndNamesAreThere) {
  for (int32_t i = 0; i < WEAP_TYPES; ++i)
    for (const char* name : {weap_Type(i)->mount_model, weap_Type(i)->flight_model}) {
      // A weapon type may have no mount or flight model; a null name is passed over.
      if (!name) continue;
      _PAK_HEADER* pak = pak_Load(name);
      ASSERT_NE(pak, nullptr) << i << " " << name;
      // A file can load and still draw nothing, so the first part of its most detailed level must
      // have polygons.
      EXPECT_GT(pak->lods[0].parts->parts[0].mesh->polygon_count, 0) << name;
    }
  EXPECT_NE(pak_Load("zepmount.pak"), nullptr);
  _PAK_HEADER* jet = pak_Load("zephr_b.pak");
  ASSERT_NE(jet, nullptr);
  ASSERT_NE(jet->part_info, nullptr);
  // The loadout editor's stations ('<' 'G' 'F' 'E' 'R' 'Q' 'P' 'C' 'N' '?' 'J') and the multiplayer ones.
  for (int32_t lod : {0, 1}) {
    _PAK_INFO_DETAIL* detail = pak_FindInfoEntry(jet->part_info, lod);
    ASSERT_NE(detail, nullptr) << lod;
    // Each code is an index into pak_PartNames and equals the character's ASCII code, as with 60
    // for '<' and 71 for 'G'. The first eleven are the loadout editor's, the last six the
    // multiplayer ones.
    for (int32_t code : {60, 71, 70, 69, 82, 81, 80, 67, 78, 63, 74, 61, 62, 68, 72, 73, 79}) {
      ASSERT_NE(pak_FindInfoPart(detail, pak_PartNames[code]), nullptr) << lod << " " << pak_PartNames[code];
      _PAK_INFO_LINK* link = pak_FindInfoPart(detail, pak_PartNames[code]);
      const _PAK_PART* part = pak_GetPartRecord(jet, lod, link->part_index);
      ASSERT_NE(part, nullptr);
      ASSERT_NE(part->pivot, nullptr);
      // Under the jet, and mirrored about its centre line.
      const int32_t mirror = code == 60 ? 60 : (code < 72 ? code + 11 : code - 11);
      const _PAK_PART* other = pak_GetPartRecord(jet, lod, pak_FindInfoPart(detail, pak_PartNames[mirror])->part_index);
      EXPECT_EQ(part->pivot->x, -other->pivot->x) << pak_PartNames[code];
      EXPECT_EQ(part->pivot->z, other->pivot->z) << pak_PartNames[code];
    }
  }
  pak_FlushCache();
  _TEXT_RESOURCE* texts = bin_Load("AKGAME.BIN");
  ASSERT_NE(texts, nullptr);
  // Each type has a full and a short name in the game's text table, and both must be there and not
  // empty.
  for (int32_t i = 0; i < WEAP_TYPES; ++i)
    for (int32_t id : {weap_TypeNameText(i), weap_TypeShortNameText(i)}) {
      const _TEXT_RESOURCE_ENTRY* e = bin_GetEntry(texts, id);
      ASSERT_NE(e, nullptr) << id;
      EXPECT_GT(std::strlen(e->data), 0u) << id;
    }
  bin_Free(texts);
}

// The shapes the ejection morphs between: the pilot's poses, and the nine canopy frames.
TEST_F(DemoReferences, TheSeatSetsMorphIntoOneAnother) {
  for (const char* set : {"g", "z"}) {
    // With the set's letter in front, the first group gives names such as gparh00a.pak and the
    // second gpar_h01.pak to gpar_h09.pak.
    std::vector<std::vector<std::string>> groups = {{"parh00a", "parh00b"}, {}};
    for (int i = 1; i <= 9; ++i) groups[1].push_back("par_h0" + std::to_string(i));
    for (const auto& group : groups) {
      // -1 means no shape seen yet: the first one sets the count and the rest must match it.
      // Morphing pairs vertices one to one, so equal counts are needed within a group, though the
      // two groups may differ.
      int32_t vertices = -1;
      for (const std::string& shape : group) {
        std::string name = set + shape + ".pak";
        _PAK_HEADER* pak = pak_Load(name.c_str());
        ASSERT_NE(pak, nullptr) << name;
        int32_t n = pak->lods[0].parts->parts[0].mesh->vertex_count;
        if (vertices < 0) vertices = n;
        EXPECT_EQ(n, vertices) << name;
      }
      EXPECT_GT(vertices, 100);
    }
  }
  pak_FlushCache();
}

TEST_F(DemoReferences, ChuteShapesCursorsLoadingPictureAndTheHudGreens) {
  // The same check as for the seat sets, over the nine chute shapes as one group.
  int32_t vertices = -1;
  for (const char* name : {"zeppar_x.pak", "zeppar_1.pak", "zeppar_2.pak", "zeppar_3.pak", "zeppar_4.pak",
                           "zeppar_5.pak", "zeppar_6.pak", "zeppar_7.pak", "zeppar_8.pak"}) {
    _PAK_HEADER* pak = pak_Load(name);
    ASSERT_NE(pak, nullptr) << name;
    int32_t n = pak->lods[0].parts->parts[0].mesh->vertex_count;
    if (vertices < 0) vertices = n;
    EXPECT_EQ(n, vertices) << name << ": the shapes morph into one another";
  }
  pak_FlushCache();
  for (const char* name : {"VCURSOR1.PCX", "VCURSOR2.PCX", "VCURSOR3.PCX"}) {
    void* cursor = Pcx_loadimage(name, 8);
    ASSERT_NE(cursor, nullptr) << name;
    mem_Free(cursor);
  }
  // The picture is loaded with 5-6-5 colour masks, and the 5-5-5 masks are set straight after.
  // That happens before the pointer is checked, because a failed ASSERT leaves the test at once
  // and would leave the 5-6-5 masks in force.
  img_SetColourMasks(0xF800, 0x07E0, 0x001F);
  void* picture = Pcx_loadimage("ZEPHR_SB.BMP", 16);
  img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  ASSERT_NE(picture, nullptr);
  // img_Info describes the picture loaded last, so its size is read before anything else is
  // loaded.
  EXPECT_LE(img_Info.width, 640);
  EXPECT_LE(img_Info.height, 480);
  mem_Free(picture);
  pal_Init();
  PALREF* genpak = pal_LoadPalref("genpak.pcx");
  ASSERT_NE(genpak, nullptr);
  // Brightest at 16: the HUD's brightness level 0.
  const uint8_t greens[7][3] = {{187, 255, 187}, {127, 255, 127}, {63, 255, 63}, {31, 191, 31},
                                {7, 127, 7},     {0, 63, 0},      {0, 0, 0}};
  // A palette entry is three bytes, so index 16 starts at byte 48 and the seven greens fill
  // indices 16 to 22. All three channels must match exactly.
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(std::memcmp(genpak->palette + (16 + i) * 3, greens[i], 3), 0) << 16 + i;
    EXPECT_EQ(genpak->used[16 + i], 1) << "the tint keeps index " << 16 + i;
  }
  pal_FreeAllPalrefs();
}

}  // namespace
