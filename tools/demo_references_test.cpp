// The demo installation holds together: the demo mission's models and terrain art are all
// found through the archives and loaded by the game's own readers, and every file the first
// flight's path asks for, from start-up to the exit, is there and readable.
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

std::string header_name(int32_t offset) {
  const char* p = reinterpret_cast<const char*>(Level.mission.header + offset);
  return std::string(p, strnlen(p, ORF_NAME_FIELD));
}

// The installation written once, its archives mounted as start-up mounts them.
class DemoReferences : public ::testing::Test {
 protected:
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
    mark_ = mem_Alloc(0, 4, 0, "demo references mark");
  }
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
  for (int32_t i = 0; i < Level.mission.model_name_count; ++i) {
    const char* model = orf_ModelName(i);
    if (!model || !model[0]) continue;
    _PAK_HEADER* pak = pak_Load(model);
    EXPECT_NE(pak, nullptr) << model;
    if (pak) pak_Release(model);
  }
  for (int32_t offset :
       {ORF_HDR_HEIGHT_MAP, ORF_HDR_WATER_MAP, ORF_HDR_SHADOW_MAP, ORF_HDR_TILE_SET, ORF_HDR_TILE_MAP, ORF_HDR_SKY}) {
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
  for (int32_t id = 0x2f0; id <= 0x302; ++id)
    if (id != 0x2f2 && id != 0x2f9 && id != 0x2fb && id != 0x301) wanted.push_back(id);
  for (int32_t id : wanted) {
    const _TEXT_RESOURCE_ENTRY* e = bin_GetEntry(texts, id);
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
    if (o[LOBJ_SIDE_FLAGS] == 0x02) start = o;
  }
  ASSERT_NE(start, nullptr);
  uint32_t sx = static_cast<uint32_t>(bytes_S32(start + LOBJ_X)), sz = static_cast<uint32_t>(bytes_S32(start + LOBJ_Z));
  EXPECT_EQ(static_cast<int32_t>(sx >> 25), region.airfield_column);
  EXPECT_EQ(static_cast<int32_t>(sz >> 25), region.airfield_row) << "on the runway's southern block";
  EXPECT_LT(sz - (static_cast<uint32_t>(region.airfield_row) << 25), 1000u * 4096) << "at its threshold";
  EXPECT_EQ(start[LOBJ_HEADING], 0) << "facing north along it";
  EXPECT_EQ(start[LOBJ_START_SLOT], 0);
  for (int32_t i = 0; i < Level.mission.object_count; ++i) {
    const uint8_t* o = orf_ObjectRecord(i);
    if (!(o[LOBJ_SIDE_FLAGS] & 0x08) || !(o[LOBJ_LIST_BITS] & 0x08)) continue;
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(bytes_S32(o + LOBJ_X)) - sx);
    int32_t dz = static_cast<int32_t>(static_cast<uint32_t>(bytes_S32(o + LOBJ_Z)) - sz);
    EXPECT_LT(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz, int64_t{6400 * 4096} * (6400 * 4096));
    ++friendly_table;
  }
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
    for (const std::string& camera : content_CockpitCameraNames()) {
      _PAK_INFO_LINK* link = pak_FindInfoPart(detail, camera.c_str());
      ASSERT_NE(link, nullptr) << name << " " << camera;
      _FIX_VECTOR point;
      EXPECT_EQ(pak_GetPartPoint(pak, 0, link->part_index, &point), 0) << name << " " << camera;
    }
    EXPECT_GE(content_CockpitCameraNames().size(), 20u);
  }
  pak_FlushCache();
}

// The shapes the ejection morphs between: the pilot's poses, and the nine canopy frames.
TEST_F(DemoReferences, TheSeatSetsMorphIntoOneAnother) {
  for (const char* set : {"g", "z"}) {
    std::vector<std::vector<std::string>> groups = {{"parh00a", "parh00b"}, {}};
    for (int i = 1; i <= 9; ++i) groups[1].push_back("par_h0" + std::to_string(i));
    for (const auto& group : groups) {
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
  img_SetColourMasks(0xF800, 0x07E0, 0x001F);
  void* picture = Pcx_loadimage("ZEPHR_SB.BMP", 16);
  img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  ASSERT_NE(picture, nullptr);
  EXPECT_LE(img_Info.width, 640);
  EXPECT_LE(img_Info.height, 480);
  mem_Free(picture);
  pal_Init();
  PALREF* genpak = pal_LoadPalref("genpak.pcx");
  ASSERT_NE(genpak, nullptr);
  // Brightest at 16: the HUD's brightness level 0.
  const uint8_t greens[7][3] = {{187, 255, 187}, {127, 255, 127}, {63, 255, 63}, {31, 191, 31},
                                {7, 127, 7},     {0, 63, 0},      {0, 0, 0}};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(std::memcmp(genpak->palette + (16 + i) * 3, greens[i], 3), 0) << 16 + i;
    EXPECT_EQ(genpak->used[16 + i], 1) << "the tint keeps index " << 16 + i;
  }
  pal_FreeAllPalrefs();
}

// The first flight's path, run as a player runs it: every name the game asks the file layer
// for on the way, from start-up to the exit, must be in the demo installation.

// Each name asked for (the last part of a path, in lower case): found at least once, missed at
// least once.
struct Asked {
  bool found = false, missed = false;
};
std::map<std::string, Asked>* g_asked = nullptr;

void note_read(const char* name, int32_t found) {
  std::string base(name);
  size_t cut = base.find_last_of("\\/");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Asked& a = (*g_asked)[base];
  (found ? a.found : a.missed) = true;
}

// One step of the path: once the chain has been in the screen for the ticks given, the key is
// pressed and released.
struct Step {
  const _SCREEN_DESC* screen;
  uint32_t after;
  uint32_t key;
};
struct PathRun {
  std::vector<Step> steps;
  size_t next = 0;
  const _SCREEN_DESC* screen = nullptr;
  uint32_t since = 0, last_tick = 0, give_up = 0;
  bool gave_up = false;
  bool music_open = false;  // the music bank was open on the main menu
  std::vector<const _SCREEN_DESC*> entered;
};
PathRun* g_path = nullptr;

void on_tick(uint32_t) {
  PathRun& r = *g_path;
  uint32_t tick = app_TickCount.load();
  if (tick == r.last_tick) return;
  r.last_tick = tick;
  if (tick >= r.give_up && !r.gave_up) {
    r.gave_up = true;
    plat_RaiseCloseRequest();
  }
  if (r.next >= r.steps.size()) return;
  const Step& s = r.steps[r.next];
  const _SCREEN_DESC* now = r.entered.empty() ? nullptr : r.entered.back();
  if (now == &mnu_MainMenu && snd_MusicBankOpen()) r.music_open = true;
  if (now != s.screen) return;
  if (r.screen != now) {
    r.screen = now;
    r.since = tick;
  }
  if (tick - r.since < s.after) return;
  plat_TestKeyEvent(app_State.main_window, s.key, true);
  plat_TestKeyEvent(app_State.main_window, s.key, false);
  ++r.next;
  r.since = tick;
}

void on_screen(const _SCREEN_DESC* record) {
  g_path->entered.push_back(record);
  g_path->screen = nullptr;
}

class FirstFlightFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("zph_files_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(content_WriteDemoInstallation(dir_.string()), 0);
    std::filesystem::create_directories(dir_ / "run");
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::filesystem::current_path(dir_);
    plat_AudioSelectHandDriven(true);
    plat_ClockSelectVirtual(true);
    plat_ClockSetVirtualHook(on_tick);
    state_EnterWatch = on_screen;
    g_path = &run_;
    g_asked = &asked_;
    file_ReadWatch = note_read;
  }
  void TearDown() override {
    file_ReadWatch = nullptr;
    g_asked = nullptr;
    state_EnterWatch = nullptr;
    plat_ClockSetVirtualHook(nullptr);
    plat_ClockSelectVirtual(false);
    plat_AudioSelectHandDriven(false);
    g_path = nullptr;
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
  PathRun run_;
  std::map<std::string, Asked> asked_;
};

// Names the path may ask for without the installation holding them, and why; the game writes
// those marked so on its way, and they must be there once it has ended.
struct Absence {
  const char* pattern;  // a name, or a pattern with * for any run of characters
  bool written;         // the game writes it on the path
  const char* why;
};
const Absence kAbsences[] = {
    {"app.ini", true, "made with its defaults at the first start"},
    {"zephr.inp", true, "made from the built-in bindings when it is missing"},
    {"zephr.sav", true, "written when the game ends"},
    {"zph.cd", false, "no CD: the movies are read from the disk"},
    {"*.pal", false, "a model's own palette is optional"},
    {"*.pib", false, "a model's part information is optional"},
    {"*.cr1", false, "a palette's colour maps are optional"},
    {"*.cr2", false, "a palette's colour maps are optional"},
    {"zcamp*.bin", false, "the quick-mission list looks for every campaign number"},
    {"z29m*.orf", false, "and for every mission number of a campaign"},
};

bool matches(const char* pattern, const char* name) {
  if (!*pattern) return !*name;
  if (*pattern == '*') return matches(pattern + 1, name) || (*name && matches(pattern, name + 1));
  return *name == *pattern && matches(pattern + 1, name + 1);
}

const Absence* absence_of(const std::string& name) {
  for (const Absence& a : kAbsences)
    if (matches(a.pattern, name.c_str())) return &a;
  return nullptr;
}

std::string extension_of(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Reads the file as the game's reader for its kind reads it; false when the reader refuses it.
// An unknown kind fails, so that a new kind of file on the path gets its reader here.
bool read_as_the_game_does(const std::string& name, const std::string& tile_set, std::string* kind) {
  const std::string ext = extension_of(name);
  const char* n = name.c_str();
  void* mark = mem_Alloc(0, 4, 0, "path file mark");
  PALREF* palrefs = pal_PalrefList.head;
  bool ok = false;
  *kind = ext;
  if (name == "zphmusic.bin") {
    *kind = "music program";
    _MUSIC_PROGRAM* program = snd_LoadMusicProgram(n);
    ok = program != nullptr;
    snd_FreeMusicProgram(program);
  } else if (name == "finalkvf.txt" || matches("zcamp*.bin", n)) {
    *kind = "presence file";  // the archives' mark and the campaigns': only looked for
    ok = file_ExistsEx(n) == 1;
  } else if (ext == "bin" || ext == "txt") {
    *kind = "text table";
    _TEXT_RESOURCE* texts = bin_Load(n);
    ok = texts != nullptr;
    if (texts) bin_Free(texts);
  } else if (ext == "pcx" || ext == "bmp") {
    *kind = "picture";
    for (int32_t bits : {8, 16}) {
      if (void* pixels = Pcx_loadimage(n, bits)) {
        ok = true;
        mem_Free(pixels);
      }
    }
    img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  } else if (ext == "pak") {
    *kind = "model";
    _PAK_HEADER* model = pak_LoadFile(n, nullptr, nullptr);
    ok = model != nullptr && model->lod_count > 0;
    if (model) pak_FreePartInfo(model);
  } else if (ext == "pib") {
    *kind = "part information";
    _PAK_INFO* info = pak_LoadPartInfo(n);
    ok = info != nullptr;
    if (info) {
      pak_FreePartTable(info);
      emem_Free(info);
    }
  } else if (ext == "pal") {
    *kind = "palette";
    PALREF* palette = pal_LoadPalref(n);
    ok = palette != nullptr;
  } else if (ext == "cr1" || ext == "cr2") {
    *kind = "colour map";
    auto* table = static_cast<uint8_t*>(file_LoadFileEx(n));
    ok = table && pal_CheckColourMap(table, file_State.last_loaded_size);
  } else if (ext == "orf") {
    *kind = "mission";
    ok = orf_Load(n, 0) == 0;
    orf_Free();
  } else if (ext == "cfg") {
    *kind = "configuration";
    ok = cfg_Open(n) == 1;
    if (ok) cfg_Close();
  } else if (ext == "kvf") {
    *kind = "archive";
    _KVF_STRUCT* archive = kvf_Open(n);
    ok = archive != nullptr;
    if (archive) {
      plat_FileClose(archive->handle);
      if (archive->directory) mem_SysFree(archive->directory);
      mem_SysFree(archive);
    }
  } else if (ext == "pwf") {
    *kind = "sound-trigger bank";
    _SNDTRIG_BANK bank;
    ok = snd_LoadTriggerBank(n, &bank) == 1 && bank.header[2] > 0;
    if (ok) snd_FreeTriggerBank(&bank);
  } else if (ext == "ref") {
    *kind = "tile map, against the tile set " + tile_set;  // its entries name the set's tiles
    auto* tiles = static_cast<uint8_t*>(file_LoadFileEx(tile_set.c_str()));
    ok = tiles && terrain_ParseTileFile(tiles, static_cast<uint32_t>(file_State.last_loaded_size)) == 0;
    auto* map = static_cast<uint8_t*>(file_LoadFileEx(n));
    ok = ok && map && terrain_SetTileMap(map, file_State.last_loaded_size);
    terrain_Reset();
  } else if (ext == "bms") {
    *kind = "tile set";
    auto* tiles = static_cast<uint8_t*>(file_LoadFileEx(n));
    ok = tiles && terrain_ParseTileFileReduced(tiles, static_cast<uint32_t>(file_State.last_loaded_size), false) == 0;
    terrain_Reset();
  } else if (ext == "mnu") {
    *kind = "menu file";
    mnu_ContextSetup(mnu_Context);
    mnu_ResourceLoad(n, mnu_Context);
    ok = mnu_Context->mark != nullptr && mnu_Context->window_count > 0;
    mnu_ContextFree(mnu_Context);  // its sound bank and pages too
  } else {
    *kind = "unknown kind ." + ext;
  }
  while (pal_PalrefList.head && pal_PalrefList.head != palrefs) pal_FreePalref(pal_PalrefList.head);
  pak_ClearMaterials();
  mem_ReleaseFrom(mark);
  return ok;
}

TEST_F(FirstFlightFiles, EveryFileThePathAsksForIsInTheInstallationAndReadable) {
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  run_.steps = {{menu, 40, VK_ESCAPE},  {menu, 80, 'S'},          {quick, 80, VK_RETURN}, {brief, 80, VK_RETURN},
                {flight, 200, VK_BACK}, {flight, 400, VK_ESCAPE}, {flight, 40, 'Y'},      {flight, 80, VK_ESCAPE},
                {brief, 80, VK_ESCAPE}, {quick, 80, VK_ESCAPE},   {menu, 80, 'E'}};
  run_.give_up = 20000;
  int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
  file_ReadWatch = nullptr;
  ASSERT_FALSE(run_.gave_up) << "the path reached the exit";
  ASSERT_EQ(run_.next, run_.steps.size());
  EXPECT_EQ(code, 0);
  // What only the running program reads: the movies played to their end or their key, and the
  // music bank and its program opened for the menus.
  EXPECT_EQ(kdv_ErrorText(), nullptr) << kdv_ErrorText();
  EXPECT_TRUE(run_.music_open) << "the menus' music bank and program";
  for (const char* name : {"zphintro.kdv", "zphmusic.sbf", "zephr.mnu", "z29m1.orf", "aircore.pwf", "zephr_b.pak"})
    EXPECT_TRUE(asked_[name].found) << name << ": the path's own files were asked for";

  // Every name asked for is there, unless its absence is expected.
  for (const auto& [name, a] : asked_) {
    if (a.found) continue;
    const Absence* absence = absence_of(name);
    if (!absence) {
      ADD_FAILURE() << name << " is asked for on the path and is not in the installation";
      continue;
    }
    if (absence->written) {
      EXPECT_TRUE(file_Exists(name.c_str())) << name << ": " << absence->why;
    }
  }

  // Every name found is readable by the game's reader for its kind, through the archives as the
  // game mounts them.
  file_ResetState();
  for (const char* archive_name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
    _KVF_STRUCT* archive = kvf_Open(archive_name);
    ASSERT_NE(archive, nullptr) << archive_name;
    kvf_AddToSlot(archive);
  }
  file_SetDiskOnly(1);
  int32_t local = session_HasLocalPlayer;
  session_HasLocalPlayer = 1;  // the models' embedded pictures are read too
  std::string tile_set;
  for (const auto& [name, a] : asked_)
    if (a.found && extension_of(name) == "bms") tile_set = name;
  for (const auto& [name, a] : asked_) {
    if (!a.found || extension_of(name) == "kdv" || extension_of(name) == "sbf") continue;
    std::string kind;
    EXPECT_TRUE(read_as_the_game_does(name, tile_set, &kind)) << name << " (" << kind << ")";
  }
  session_HasLocalPlayer = local;
  file_ResetState();
}

}  // namespace
