// Every file the first flight's path asks for, from start-up to the exit, is in the demo
// installation and readable by the game's reader for its kind.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "frontend/mnu.h"
#include "frontend/mnu_engine.h"
#include "graphics/img.h"
#include "graphics/kdv.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "platform/plat_file.h"
#include "platform/plat_win.h"
#include "session/net/gamemode.h"
#include "shell/bin.h"
#include "shell/cfg.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "sound/snd_bank.h"
#include "sound/snd_music.h"
#include "sound/snd_musprog.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/pib.h"
#include "world/terrain_blocks.h"

namespace {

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

// The music bank was open on the main menu.
bool g_music_open = false;
void watch_music() {
  if (run_Screen() == &mnu_MainMenu && snd_MusicBankOpen()) g_music_open = true;
}

// A run in a copy of the demo installation of its own, with every name the file layer is asked for noted.
class FirstFlightFiles : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    g_music_open = false;
    g_asked = &asked_;
    file_ReadWatch = note_read;
  }
  void TearDown() override {
    file_ReadWatch = nullptr;
    g_asked = nullptr;
    DemoCopy::TearDown();
  }
  WholeRun run_;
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
  run_.path = {{menu, 40, {VK_ESCAPE}},  {menu, 80, {'S'}},         {quick, 80, {VK_RETURN}},
               {brief, 80, {VK_RETURN}}, {flight, 200, {VK_BACK}},  {flight, 400, {VK_ESCAPE}},
               {flight, 40, {'Y'}},      {flight, 80, {VK_ESCAPE}}, {brief, 80, {VK_ESCAPE}},
               {quick, 80, {VK_ESCAPE}}, {menu, 80, {'E'}}};
  run_.watch = watch_music;
  int32_t code = run_Play(&run_);
  file_ReadWatch = nullptr;
  ASSERT_FALSE(run_.gave_up) << "the path reached the exit";
  ASSERT_EQ(run_.path_next, run_.path.size());
  EXPECT_EQ(code, 0);
  // What only the running program reads: the movies played to their end or their key, and the
  // music bank and its program opened for the menus.
  EXPECT_EQ(kdv_ErrorText(), nullptr) << kdv_ErrorText();
  EXPECT_TRUE(g_music_open) << "the menus' music bank and program";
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
