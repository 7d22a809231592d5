// Damaged files: every reader is handed seeded mutants of the demo installation's own files
// and must refuse them with its failure value or load and free them, never crash or overrun.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_bitmap.h"
#include "frontend/mnu_engine.h"
#include "graphics/draw.h"
#include "graphics/gfx_font.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "lobby/cookie.h"
#include "lobby/web.h"
#include "platform/plat_file.h"
#include "platform/plat_keystore.h"
#include "platform/plat_msgbox.h"
#include "session/session.h"
#include "shell/bin.h"
#include "shell/cfg.h"
#include "shell/efile.h"
#include "shell/eimage.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"
#include "sound/snd_bank.h"
#include "sound/snd_samp.h"
#include "tools/bank_writer.h"
#include "tools/content.h"
#include "tools/content_test_support.h"
#include "tools/mnu_writer.h"
#include "tools/wav_writer.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/pib.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test's own generator (xorshift64*), so that every run sees the same mutants.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// A byte range that most mutations hit (headers, directories), the rest land anywhere.
struct Focus {
  uint32_t begin = 0, end = 0;
};

uint32_t pick_offset(Rng& rng, uint32_t size, const Focus& focus) {
  if (focus.end > focus.begin && focus.begin < size && rng.below(4) != 0) {
    uint32_t end = focus.end < size ? focus.end : size;
    return focus.begin + rng.below(end - focus.begin);
  }
  return rng.below(size);
}

void put32(Bytes& b, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One to three of: bit flips, byte overwrites, a 32-bit field set to an edge value,
// a truncation, appended garbage.
Bytes mutate(const Bytes& original, Rng& rng, const Focus& focus) {
  Bytes b = original;
  int ops = 1 + static_cast<int>(rng.below(3));
  for (int op = 0; op < ops; ++op) {
    if (b.empty()) b.push_back(static_cast<uint8_t>(rng.next()));
    uint32_t size = static_cast<uint32_t>(b.size());
    switch (rng.below(6)) {
      case 0:
        for (uint32_t n = 1 + rng.below(4); n; --n) {
          uint32_t at = pick_offset(rng, size, focus);
          b[at] ^= static_cast<uint8_t>(1u << rng.below(8));
        }
        break;
      case 1:
        for (uint32_t n = 1 + rng.below(8); n; --n) b[pick_offset(rng, size, focus)] = static_cast<uint8_t>(rng.next());
        break;
      case 2:
      case 3: {
        const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, size, size + 1, size / 2};
        uint32_t at = pick_offset(rng, size, focus);
        if (rng.below(2)) at &= ~3u;
        put32(b, at, values[rng.below(std::size(values))]);
        break;
      }
      case 4: b.resize(rng.below(2) ? pick_offset(rng, size, focus) : rng.below(size)); break;
      case 5:
        for (uint32_t n = 1 + rng.below(64); n; --n) b.push_back(static_cast<uint8_t>(rng.next()));
        break;
    }
  }
  return b;
}

// Runs run (true = the reader took the data) on the original, which must be taken, then
// on count mutants of it (seeded by seed).
void fuzz(const Bytes& original, uint64_t seed, int count, const Focus& focus,
          const std::function<bool(const Bytes&)>& run) {
  ASSERT_FALSE(original.empty());
  ASSERT_TRUE(run(original)) << "the undamaged file";
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    Bytes mutant = mutate(original, rng, focus);
    SCOPED_TRACE("mutant " + std::to_string(i));
    if (std::getenv("FUZZ_TRACE"))
      std::fprintf(stderr, "FUZZ seed %llu mutant %d\n", static_cast<unsigned long long>(seed), i);
    run(mutant);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The mutant in a heap block of exactly its size, so the address checker sees a read past it.
struct ExactBlock {
  std::unique_ptr<uint8_t[]> data;
  explicit ExactBlock(const Bytes& b) : data(new uint8_t[b.size()]) {
    if (!b.empty()) std::memcpy(data.get(), b.data(), b.size());
  }
};

// The demo installation, made current, with the entries the readers need copied out of
// the archives as loose files (the file layer looks on the disk first).
class ReaderFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = testkit_EnterDemoInstallation();
    ASSERT_NE(folder_, nullptr);
    file_SetDiskOnly(1);
    for (const char* archive_name : {"ZEPHR.KVF", "COMMON.KVF"}) {
      _KVF_STRUCT* archive = kvf_Open(archive_name);
      ASSERT_NE(archive, nullptr);
      for (int32_t i = 0; i < kvf_EntryCount(archive); ++i) {
        const char* name = archive->directory[i].name;
        int32_t size = kvf_EntrySize(name, archive);
        Bytes bytes(static_cast<size_t>(size));
        ASSERT_EQ(kvf_RawLoadEntry(name, bytes.data(), size, archive), size);
        testkit_WriteFile(name, bytes);
      }
      close_archive(archive);
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    plat_MsgBoxClearLog();
    palrefs_ = pal_PalrefList.head;
    mark_ = mem_Alloc(0, 4, 0, "reader fuzz mark");
  }
  void TearDown() override {
    plat_MsgBoxClearLog();
    // Nothing may stay linked in the palette-reference list from memory released here.
    EXPECT_EQ(pal_PalrefList.head, palrefs_);
    mem_ReleaseFrom(mark_);
  }

  static void close_archive(_KVF_STRUCT* archive) {
    plat_FileClose(archive->handle);
    if (archive->directory) mem_SysFree(archive->directory);
    mem_SysFree(archive);
  }
  // Runs a reader on a file of exactly the mutant's bytes under name, then puts the good
  // file back.
  static bool with_file(const std::string& name, const Bytes& original, const Bytes& mutant,
                        const std::function<bool()>& run) {
    testkit_WriteFile(name, mutant);
    bool taken = run();
    testkit_WriteFile(name, original);
    return taken;
  }

  static TestFolder* folder_;
  void* mark_ = nullptr;
  PALREF* palrefs_ = nullptr;
};
TestFolder* ReaderFuzz::folder_ = nullptr;

constexpr int kMutants = 300;

TEST_F(ReaderFuzz, ArchivesAreRefusedOrReadWithinTheirEntries) {
  for (const char* name : {"ZEPHR.KVF", "COMMON.KVF", "UPDATED.KVF"}) {
    Bytes original = testkit_ReadFile(name);
    uint32_t directory_end = 20 + 32 * (original[8] | original[9] << 8);
    fuzz(original, 11 + name[0], kMutants, {0, directory_end}, [&](const Bytes& mutant) {
      return with_file("mutant.kvf", mutant, mutant, [&] {
        _KVF_STRUCT* archive = kvf_Open("mutant.kvf");
        if (!archive) return false;
        for (int32_t i = 0; i < kvf_EntryCount(archive) && i < 8; ++i) {
          const char* entry = archive->directory[i].name;
          EXPECT_NE(std::memchr(entry, 0, KVF_NAME_SIZE), nullptr);
          int32_t size = kvf_EntrySize(entry, archive);
          EXPECT_GE(size, 0);
          EXPECT_LE(size, static_cast<int32_t>(mutant.size()));
          if (void* data = kvf_LoadEntry(entry, archive)) mem_Free(data);
        }
        close_archive(archive);
        return true;
      });
    });
  }
}

TEST_F(ReaderFuzz, TextTablesAreRefusedOrResolvedInsideTheirData) {
  Bytes original = testkit_ReadFile("APPSTR.BIN");
  fuzz(original, 21, 500, {0, 256}, [&](const Bytes& mutant) {
    ExactBlock block(mutant);
    _TEXT_RESOURCE* table = bin_Relocate(block.data.get(), static_cast<int32_t>(mutant.size()));
    if (!table) return false;
    for (int32_t i = 0; i < bin_GetCount(table); ++i) {
      const _TEXT_RESOURCE_ENTRY* entry = bin_GetEntry(table, i);
      if (!entry) return false;
      volatile size_t n = std::strlen(entry->data);
      (void)n;
      if (const char* item = bin_GetItemNameC(table, i)) n = std::strlen(item);
    }
    bin_Free(table);
    return true;
  });
}

TEST_F(ReaderFuzz, MissionsAreRefusedQuietlyOrLoadedAndFreed) {
  for (const char* name : {"DEMO.ORF", "DEMO.TXT"}) {
    Bytes original = testkit_ReadFile(name);
    fuzz(original, 31 + name[5], kMutants, {0, 196}, [&](const Bytes& mutant) {
      return with_file(name, original, mutant, [&] {
        void* mark = mem_Alloc(0, 4, 0, "mission mark");
        bool taken = orf_Load("DEMO.ORF", 0) == 0;
        if (taken) {
          for (int32_t i = 0; i < Level.mission.model_name_count; ++i)
            if (const char* model = orf_ModelName(i)) {
              EXPECT_LT(std::strlen(model), 16u);
            }
          orf_Free();
        } else {
          EXPECT_EQ(Level.mission.text, nullptr);
        }
        mem_ReleaseFrom(mark);
        return taken;
      });
    });
  }
}

bool load_model_and_free(const char* name) {
  PALREF* before = pal_PalrefList.head;
  void* mark = mem_Alloc(0, 4, 0, "model mark");
  _PAK_HEADER* model = pak_LoadFile(name, nullptr, nullptr);
  if (model) {
    for (uint32_t l = 0; l < model->lod_count; ++l) {
      _PAK_PART_LIST* list = model->lods[l].parts;
      for (uint32_t p = 0; p < list->part_count; ++p) EXPECT_NE(list->parts[p].mesh, nullptr);
    }
    pak_FreePartInfo(model);
  }
  // The model's own palette reference is linked into the list from the released memory: unlink
  // it first, as the end of a level does, or the next tint walks freed blocks.
  while (pal_PalrefList.head && pal_PalrefList.head != before) pal_FreePalref(pal_PalrefList.head);
  mem_ReleaseFrom(mark);
  pak_ClearMaterials();
  return model != nullptr;
}

TEST_F(ReaderFuzz, ModelsAndPartInformationAreRefusedOrLoadedAndFreed) {
  session_HasLocalPlayer = 1;  // the embedded pictures are entered too
  struct Case {
    const char* file;
    const char* model;
    uint32_t focus_end;
  } cases[] = {{"zephr_b.pak", "zephr_b.pak", 2048},
               {"flak.pak", "flak.pak", 2512},
               {"zephr_b.PIB", "zephr_b.pak", 1711},
               // The cockpit with its embedded panel pictures.
               {"zphvrtc.pak", "zphvrtc.pak", 8192}};
  for (const Case& c : cases) {
    Bytes original = testkit_ReadFile(c.file);
    fuzz(original, 41 + c.file[0] + c.file[8], kMutants, {0, c.focus_end}, [&](const Bytes& mutant) {
      return with_file(c.file, original, mutant, [&] { return load_model_and_free(c.model); });
    });
  }
  // Through the cache a refused model ends the program with its box.
  Bytes original = testkit_ReadFile("flak.pak");
  Bytes cut(original.begin(), original.begin() + 100);
  with_file("flak.pak", original, cut, [&] {
    EXPECT_EXIT(pak_Load("flak.pak"), ::testing::ExitedWithCode(255), "");
    return true;
  });
  session_HasLocalPlayer = 0;
}

TEST_F(ReaderFuzz, TileSetsAndTileMapsAreRefusedOrTakenWhole) {
  Bytes tiles = testkit_ReadFile("bmp01.bms");
  fuzz(tiles, 51, kMutants, {0, 2048}, [&](const Bytes& mutant) {
    ExactBlock block(mutant);
    return terrain_ParseTileFileReduced(block.data.get(), static_cast<uint32_t>(mutant.size()), false) == 0;
  });
  // A good tile set stays in place for the maps.
  uint8_t* good = static_cast<uint8_t*>(mem_Alloc(static_cast<uint32_t>(tiles.size()), 4, 0, "tile set"));
  std::memcpy(good, tiles.data(), tiles.size());
  ASSERT_EQ(terrain_ParseTileFileReduced(good, static_cast<uint32_t>(tiles.size()), false), 0);
  Bytes map = testkit_ReadFile("AKDM01.REF");
  fuzz(map, 52, kMutants, {0, 24576}, [&](const Bytes& mutant) {
    ExactBlock block(mutant);
    if (!terrain_SetTileMap(block.data.get(), static_cast<int32_t>(mutant.size()))) return false;
    for (int32_t i = 0; i < 16384; i += 97) {
      EXPECT_LT(terrain_OrientationOf(i), 8);
      EXPECT_GE(terrain_TileOf(i), 0);
    }
    return true;
  });
  ASSERT_TRUE(terrain_SetTileMap(map.data(), static_cast<int32_t>(map.size())));
}

TEST_F(ReaderFuzz, PicturesAreRefusedOrDecodedInsideTheirFiles) {
  for (const char* name : {"genpak.pcx", "small320.pcx", "water01.bmp", "logo.bmp"}) {
    Bytes original = testkit_ReadFile(name);
    fuzz(original, 61 + name[1], 200, {0, 1100}, [&](const Bytes& mutant) {
      return with_file(name, original, mutant, [&] {
        bool taken = false;
        for (int32_t bits : {8, 16}) {
          if (void* pixels = Pcx_loadimage(name, bits)) {
            taken = true;
            mem_Free(pixels);
          }
        }
        if (_EIMAGE2* image = eimage_LoadBmp(name)) eimage_Free(image);
        // The callers that take one value a pixel, given the same files (the water map
        // is a 1-bit picture, handed back packed).
        for (int32_t bits : {8, 15}) app_FreeBitmapImage(app_LoadBitmapImage(name, bits));
        _FONT font{};
        if (gfx_LoadFont(name, &font, FONT_BUILD | FONT_GREY)) gfx_MeasureString("Zephr 123", &font);
        gfx_FreeFont(&font);
        if (PALREF* reference = pal_LoadPalref(name)) pal_FreePalref(reference);
        return taken;
      });
    });
  }
}

TEST_F(ReaderFuzz, FontSheetsAreRefusedOrBuilt) {
  Bytes original = testkit_ReadFile("arial11n.pcx");
  fuzz(original, 71, kMutants, {0, 1024}, [&](const Bytes& mutant) {
    return with_file("arial11n.pcx", original, mutant, [&] {
      _FONT font{};
      bool taken = gfx_LoadFont("arial11n.pcx", &font, FONT_BUILD) != nullptr;
      if (taken) gfx_MeasureString("Zephr 123", &font);
      gfx_FreeFont(&font);
      return taken;
    });
  });
}

TEST_F(ReaderFuzz, SettingsFilesAreRefusedOrChecked) {
  settings_SetDefaults();
  settings_Save();
  Bytes original = testkit_ReadFile("ZEPHR.SAV");
  ASSERT_EQ(original.size(), static_cast<size_t>(SETTINGS_SIZE));
  fuzz(original, 81, 500, {0, SETTINGS_SIZE}, [&](const Bytes& mutant) {
    return with_file("ZEPHR.SAV", original, mutant, [&] {
      settings_Load();
      EXPECT_NE(std::memchr(settings_Current.callsign, 0, sizeof settings_Current.callsign), nullptr);
      EXPECT_NE(std::memchr(settings_Current.game_name, 0, sizeof settings_Current.game_name), nullptr);
      return true;
    });
  });
}

TEST_F(ReaderFuzz, ConfigurationTextsAreReadWithinTheirBuffers) {
  Bytes original = testkit_ReadFile("ART.CFG");
  fuzz(original, 91, kMutants, {0, 2048}, [&](const Bytes& mutant) {
    return with_file("ART.CFG", original, mutant, [&] {
      if (!cfg_Open("ART.CFG")) return false;
      char text[8];
      int32_t value = 0;
      cfg_GetValue("GENERAL", "TEXTURES", text, sizeof text, &value);
      if (cfg_FindSection("REGION1")) cfg_GetNextValue("SKY", text, sizeof text, &value);
      char line[16];
      for (int n = 0; n < 4000 && cfg_NextLine(line, sizeof line); ++n) EXPECT_LT(std::strlen(line), sizeof line);
      cfg_Close();
      return true;
    });
  });
}

TEST_F(ReaderFuzz, KeyStoresAreReadWithinTheirBuffers) {
  std::string home = folder_->path() + "/config";
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  std::string saved = previous ? previous : "";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const char* key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark\\TBQ";
  ASSERT_TRUE(plat_KeySetString(key, "Directory", "C:\\Games\\Zephr"));
  ASSERT_TRUE(plat_KeySetString("HKEY_CURRENT_USER\\Software\\Zephr\\Player", "Callsign", "Ace"));
  char path[1024];
  ASSERT_TRUE(plat_KeyStorePath(path, sizeof path));
  Bytes original = testkit_ReadFile(path);
  fuzz(original, 101, kMutants, {0, static_cast<uint32_t>(original.size())}, [&](const Bytes& mutant) {
    return with_file(path, original, mutant, [&] {
      char small[6];
      if (plat_KeyQueryString(key, "Directory", small, sizeof small) == 0) {
        EXPECT_LT(std::strlen(small), sizeof small);
      }
      char value[256];
      bool taken = plat_KeyQueryString(key, "Directory", value, sizeof value) == 0;
      if (taken) {
        EXPECT_LT(std::strlen(value), sizeof value);
      }
      plat_KeyExists("HKEY_CURRENT_USER\\Software\\Zephr");
      plat_KeySetString("HKEY_CURRENT_USER\\Software\\Zephr\\Player", "Callsign", "Bee");
      plat_KeyDelete("HKEY_CURRENT_USER\\Software\\Zephr");
      return taken;
    });
  });
  if (previous) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

// A menu with every kind of record, over the demo's pictures and font sheets.
std::string rich_menu() {
  auto r = [](const char* key, std::vector<std::string> fields) { return MNUW_RECORD{key, std::move(fields), false}; };
  MNUW_FILE f;
  f.sections = {
      {"STRINGS",
       {r("RESOURCE", {"VRXMENU.BIN"}), r("STRING", {"Pic", "{image}MNUTHUMB.PCX"}), r("STRING", {"T", "{hot}Text"})}},
      {"IMAGES",
       {r("IMAGE", {"Bg", "MNUDLG.PCX", "0", "1", "4", "4", "0"}),
        r("IMAGE", {"Btn", "MNUBTN.PCX", "4", "4", "0", "0", "1"}),
        r("IMAGE", {"Thumb", "MNUTHUMB.PCX", "0", "1", "0", "0", "0"}),
        r("IMAGE", {"Cur", "MNUCUR1.PCX", "0", "4", "0", "0", "1"})}},
      {"SOUNDS", {r("PWF", {"ZPHMENU.PWF"}), r("SOUND", {"MNU_CLICK"})}},
      {"SOUNDEVENTS", {r("SOUNDEVENT", {"CLICK", "0", "0", "255", "-1", "0", "0", "0", "1", "1", "0", "0"})}},
      {"RGBS", {r("RGB", {"Ink", "255", "255", "255"})}},
      {"FONTS", {r("FONT", {"F", "MNUF16.PCX", "Ink", "Ink", "Ink", "Ink", "Ink", "Ink"})}},
      {"CURSORS", {r("CURSOR", {"Cursor1", "Cur", "2", "1", "1"})}},
      {"WINDOWS", {r("WND", {"W", "0", "0", "0", "Bg", "F"}), r("WND", {"V", "4", "100", "50", "Thumb", "F"})}},
      {"BUTTONS",
       {r("BUTTON",
          {"W", "Btn", "B1", "1", "10", "10", "MAIN_EXIT", "F", "8320", "cbExit", "cbInHover", "cbOutHover", "CLICK"}),
        r("BUTTON", {"W", "NULL", "B2", "1", "100", "10", "T", "F", "512", "cbQMUp"}),
        r("BUTTON", {"W", "Btn", "B3", "0", "300", "10", "NULL", "NULL", "4", "cbQMDown"})}},
      {"TEXT_ENTRY_AREAS", {r("TEXTENTRY", {"W", "E", "10", "100", "200", "120", "B1"})}},
      {"SCROLL_AREAS",
       {r("SCROLL", {"W", "S", "B2", "B3", "F", "Thumb", "10", "200", "300", "400", "310", "200", "330", "400", "3"})}},
      {"TEXT_AREAS",
       {r("TEXT", {"W", "X", "T", "F", "10", "420", "300", "440", "1024"}),
        r("TEXT", {"V", "Y", "Pic", "F", "0", "0", "50", "50", "512"})}},
      {"IMAGE_AREAS", {r("IMAGE_AREA", {"W", "A", "Cur", "400", "300", "1", "0", "-1"})}}};
  std::string text, error;
  EXPECT_TRUE(mnuw_Build(f, &text, &error)) << error;
  return text;
}

// The same kinds of record with every optional field left out at the end of its line.
std::string sparse_menu() {
  auto r = [](const char* key, std::vector<std::string> fields) { return MNUW_RECORD{key, std::move(fields), false}; };
  MNUW_FILE f;
  f.sections = {{"STRINGS", {r("RESOURCE", {"VRXMENU.BIN"}), r("STRING", {"T", "Text"})}},
                {"IMAGES", {r("IMAGE", {"Btn", "MNUBTN.PCX"}), r("IMAGE", {"Thumb", "MNUTHUMB.PCX"})}},
                {"SOUNDEVENTS", {r("SOUNDEVENT", {"CLICK"})}},
                {"RGBS", {r("RGB", {"Ink"})}},
                {"FONTS", {r("FONT", {"F", "MNUF16.PCX"})}},
                {"CURSORS", {r("CURSOR", {"Cursor1"})}},
                {"WINDOWS", {r("WND", {"W", "0", "0", "0"}), r("WND", {"V", "1", "100", "50", "Thumb"})}},
                {"BUTTONS", {r("BUTTON", {"W", "Btn", "B1", "0", "10", "10"}), r("BUTTON", {"W", "Btn", "B2"})}},
                {"TEXT_ENTRY_AREAS", {r("TEXTENTRY", {"W", "E", "10", "100", "200", "120"})}},
                {"SCROLL_AREAS", {r("SCROLL", {"W", "S", "B1", "B2"})}},
                {"TEXT_AREAS", {r("TEXT", {"W", "X", "T"}), r("TEXT", {"V", "Y"})}},
                {"IMAGE_AREAS", {r("IMAGE_AREA", {"W", "A"})}}};
  std::string text, error;
  EXPECT_TRUE(mnuw_Build(f, &text, &error)) << error;
  return text;
}

// Loads a menu file and runs its widgets a few ticks into a frame of its own; true when it loaded.
bool run_menu(const char* name) {
  mnu_ContextSetup(mnu_Context);
  mnu_ResourceLoad(name, mnu_Context);
  bool taken = mnu_Context->mark != nullptr;
  static std::vector<uint16_t> frame(640 * 480);
  _SCREEN_VIEW view;
  draw_InitView(&view, frame.data(), 640, 480, 2);
  draw_SetCurrentView(&view);
  mnu_WindowHideAll(mnu_Context);
  for (int32_t i = 0; i < mnu_Context->window_count; ++i) {
    if (!mnu_Context->windows[i].name[0]) continue;
    mnu_WindowActivate(mnu_Context, mnu_Context->windows[i].name);
    mnu_WindowShow(mnu_Context, mnu_Context->windows[i].name);
  }
  static char entry[8];
  mnu_TextEntryBind(mnu_Context, "E", entry, sizeof entry, nullptr, "F");
  mnu_ScrollBind(mnu_Context, "S");
  mnu_ScrollSetText(mnu_Context, "S", "one two three four five six seven eight nine ten eleven twelve");
  mnu_CursorSelect(mnu_Context, "Cursor1");
  for (int32_t tick = 0; tick < 4; ++tick) {
    winput_MouseX = 15 + tick * 40;
    winput_MouseY = 12 + tick * 3;
    winput_MouseButtons = tick & 1;
    mnu_Update(mnu_Context);
    mnu_WindowsDraw(mnu_Context);
    mnu_TextsDraw(mnu_Context, "W");
    mnu_TextsDraw(mnu_Context, "V");
    mnu_ImageAreasDraw(mnu_Context);
    if (_MNU_SCROLL* s = mnu_ScrollFind(mnu_Context, "S")) mnu_ScrollDown(s);
  }
  mnu_ScrollUnbind(mnu_Context, "S");
  mnu_ContextFree(mnu_Context);
  winput_ClearAll();
  return taken;
}

TEST_F(ReaderFuzz, MenuFilesAreReadWithinTheirTables) {
  testkit_WriteText("rich.mnu", rich_menu());
  testkit_WriteText("sparse.mnu", sparse_menu());
  for (const char* name : {"zephr.mnu", "rich.mnu", "sparse.mnu"}) {
    Bytes original = testkit_ReadFile(name);
    fuzz(original, 111 + name[0], 50, {0, static_cast<uint32_t>(original.size())},
         [&](const Bytes& mutant) { return with_file(name, original, mutant, [&] { return run_menu(name); }); });
  }
}

// Loads a bank, plays every trigger with a request of the volume and the sets' distance 0, asks
// for every sound by name and frees it; true when it loaded. A refused bank stays zeroed.
bool run_bank(const char* name, int32_t volume) {
  _SNDTRIG_BANK bank;
  bool taken = snd_LoadTriggerBank(name, &bank) == 1;
  if (taken) {
    for (uint32_t i = 0; i < bank.header[3]; ++i) {
      _SOUND_REQUEST r{};
      r.volume = volume;
      r.channel = -1;
      std::memcpy(r.keys, bank.triggers[i].keys, sizeof r.keys);
      snd_PlayTrigger(&r, &bank);
    }
    for (uint32_t i = 0; i < bank.header[2]; ++i) snd_GetSampleByName(bank.sounds[i].name, &bank);
    snd_FreeTriggerBank(&bank);
  } else {
    EXPECT_EQ(bank.sounds, nullptr);
  }
  return taken;
}

TEST_F(ReaderFuzz, SoundBanksAreRefusedOrPlayedAndFreed) {
  BANKW_BANK b;
  bankw_AddSound(&b, "ONE", wavw_Build(wavw_Tone(22050, 16, 200, 300, 9000)));
  bankw_AddSound(&b, "TWO", wavw_Build(wavw_Tone(22050, 8, 100, 500, 9000)));
  BANKW_LAYER layer;
  layer.flags = 0x17;
  layer.range = 50;
  layer.members = {{0}, {1}};
  BANKW_SET set;
  set.layers = {layer, layer};
  b.sets = {set};
  b.triggers = {{{1, 0, 0}, 0, 0}, {{1, 1, 0}, 0, 1}, {{2, 0, 0}, 1, 0}};
  Bytes original = bankw_Build(b);
  fuzz(original, 113, kMutants, {0, 24 + 2 * 52 + 3 * 12 + 20 + 80 + 2 * 48 + 4 * 28}, [&](const Bytes& mutant) {
    return with_file("FUZZ.PWF", original, mutant, [&] { return run_bank("FUZZ.PWF", 255); });
  });
}

// Sample files: a refused image leaves the pool as it was, a taken one is freed by the caller.
TEST_F(ReaderFuzz, SampleFilesAreRefusedWithTheirBlocksOrConverted) {
  for (uint32_t rate : {22050u, 1379u}) {
    Bytes original = wavw_Build(wavw_Tone(rate, 16, 300, 200, 9000));
    fuzz(original, 119 + rate, kMutants, {0, 48}, [&](const Bytes& mutant) {
      return with_file("FUZZ.WAV", original, mutant, [&] {
        uint32_t blocks = 0, used = 0, after_blocks = 0, after_used = 0;
        mem_GetStats(&blocks, &used, nullptr);
        SND_SAMP* sample = snd_LoadSample("FUZZ.WAV");
        if (sample) {
          EXPECT_NE(sample->rate_step >> 24, 0u);
          EXPECT_EQ(mem_Free(sample), 0);
        }
        mem_GetStats(&after_blocks, &after_used, nullptr);
        EXPECT_EQ(after_blocks, blocks);
        EXPECT_EQ(after_used, used);
        return sample != nullptr;
      });
    });
  }
}

// A bank whose members' volumes and pitches lie outside their ranges, played by a request of
// an out-of-range volume, with sounds the conversion refuses: a rate whose step would be 0, an
// image shorter than a sample header, one shorter than a wave header, and a converted image
// claiming more samples than it holds.
TEST_F(ReaderFuzz, SoundBanksOutsideTheirRangesAreRefusedOrPlayedAndFreed) {
  BANKW_BANK b;
  bankw_AddSound(&b, "ONE", wavw_Build(wavw_Tone(22050, 16, 200, 300, 9000)));
  bankw_AddSound(&b, "SLOW", wavw_Build(wavw_Tone(1000, 8, 100, 50, 9000)));
  const Bytes wav = wavw_Build(wavw_Tone(22050, 8, 100, 500, 9000));
  bankw_AddSound(&b, "STUB", Bytes(wav.begin(), wav.begin() + 12));
  bankw_AddSound(&b, "HALF", Bytes(wav.begin(), wav.begin() + 30));
  Bytes claims = {'S', 'A', 'M', 'P', 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0x10, 0, 1, 0, 0, 128, 128};
  bankw_AddSound(&b, "CLAIMS", claims);
  BANKW_LAYER loud;
  loud.flags = 0x17;
  loud.range = 50;
  loud.members = {{0, 65536, 0, 254467640, 0xFFFFFFFF}, {0, INT32_MAX, INT32_MAX, 0x80000000u, 300}};
  BANKW_LAYER refused;
  refused.members = {{1}, {2}, {3}, {4}};
  BANKW_SET set;
  set.pitch_base = INT32_MAX;
  set.pitch_range = INT32_MAX;
  set.layers = {loud, refused, loud};
  b.sets = {set};
  b.triggers = {{{1, 0, 0}, 0, 0}, {{1, 1, 0}, 0, 1}, {{1, 2, 0}, 0, 2},
                {{1, 3, 0}, 0, 3}, {{1, 4, 0}, 0, 4}, {{2, 0, 0}, 1, 0}};
  Bytes original = bankw_Build(b);
  fuzz(original, 117, kMutants, {0, 24 + 5 * 52 + 6 * 12 + 20 + 80 + 3 * 48 + 8 * 28}, [&](const Bytes& mutant) {
    return with_file("FUZZ.PWF", original, mutant, [&] { return run_bank("FUZZ.PWF", 254467640); });
  });
}

TEST_F(ReaderFuzz, LobbyResponsesAndTheCookieFileAreReadWithinTheirBytes) {
  const std::string response =
      "HTTP/1.0 401 Unauthorized\r\nSet-Cookie: SID=abc; expires=Fri, 31-Dec-2049 23:59:59 GMT\r\n"
      "WWW-Authenticate: Basic realm=\"Orbis Lobby\"\r\n\r\n<p>body</p>";
  const uint32_t header_end = static_cast<uint32_t>(response.find("\r\n\r\n") + 4);
  fuzz(Bytes(response.begin(), response.end()), 61, kMutants, {0, header_end}, [&](const Bytes& mutant) {
    // The header search and the realm read a terminated text; the jar reads the bytes given.
    Bytes terminated = mutant;
    terminated.push_back(0);
    ExactBlock text(terminated);
    const char* page = reinterpret_cast<const char*>(text.data.get());
    int32_t at = web_FindHeader(page, "Set-Cookie:");
    EXPECT_LT(at, static_cast<int32_t>(mutant.size()));
    int32_t challenged = web_ParseRealm(page);
    EXPECT_LE(std::strlen(web_CurrentRealm()), 127u);
    cookie_Load();
    ExactBlock bytes(mutant);
    cookie_ParseSetCookie("lobby", reinterpret_cast<const char*>(bytes.data.get()),
                          static_cast<int32_t>(mutant.size()));
    for (int32_t i = 0; i < cookie_Count(); ++i) {
      EXPECT_LT(strnlen(cookie_At(i)->name, COOKIE_NAME_SIZE), static_cast<size_t>(COOKIE_NAME_SIZE));
      EXPECT_LT(strnlen(cookie_At(i)->value, COOKIE_VALUE_SIZE), static_cast<size_t>(COOKIE_VALUE_SIZE));
    }
    return at >= 0 && challenged == 1 && cookie_Count() == 1;
  });
  const std::string jar = "SID abc 31 DEC 2049 23:59:59 LOBBY \\\nID 42 09 OCT 2049 11:00:00 LOBBY \\\n";
  fuzz(Bytes(jar.begin(), jar.end()), 62, kMutants, {0, static_cast<uint32_t>(jar.size())}, [&](const Bytes& mutant) {
    testkit_WriteFile(COOKIE_FILE, mutant);
    cookie_Load();
    for (int32_t i = 0; i < cookie_Count(); ++i) {
      const COOKIE* c = cookie_At(i);
      EXPECT_LT(strnlen(c->name, COOKIE_NAME_SIZE), static_cast<size_t>(COOKIE_NAME_SIZE));
      EXPECT_LT(strnlen(c->host, COOKIE_HOST_SIZE), static_cast<size_t>(COOKIE_HOST_SIZE));
      EXPECT_LT(strnlen(c->time, COOKIE_DATE_SIZE), static_cast<size_t>(COOKIE_DATE_SIZE));
    }
    return cookie_Count() == 2;
  });
  std::remove(COOKIE_FILE);
  cookie_Load();
}

}  // namespace
