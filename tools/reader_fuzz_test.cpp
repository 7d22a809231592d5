// Damaged files: every reader is handed seeded mutants of the demo installation's own files
// and must refuse them with its failure value or load and free them, never crash or overrun.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_bitmap.h"
#include "frontend/mnu_engine.h"
#include "graphics/draw.h"
#include "graphics/gfx_font.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "lobby/cookie.h"
#include "lobby/html.h"
#include "lobby/pic.h"
#include "lobby/web.h"
#include "platform/plat_file.h"
#include "platform/plat_keystore.h"
#include "platform/plat_midi.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_net.h"
#include "session/net/net_driver.h"
#include "session/net/peerwire.h"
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
#include "sound/snd_midi.h"
#include "sound/snd_midifile.h"
#include "sound/snd_samp.h"
#include "sound/snd_testkit.h"
#include "sound/snd_voice.h"
#include "tools/bank_writer.h"
#include "tools/content.h"
#include "tools/content_test_support.h"
#include "tools/mnu_writer.h"
#include "tools/wav_writer.h"
#include "updater/ftp_reply.h"
#include "updater/upd_cfg.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/pib.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test's own generator (xorshift64*), so that every run sees the same mutants.
struct Rng {
  uint64_t state;
  // A state of 0 would stay 0 through the shifts, so the added 1 gives seed 0 a state of 1. The
  // multiplier spreads the small, neighbouring seeds used below far apart.
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The multiplied value is only the output; the state keeps the unmultiplied one. The high half
    // of the product is handed out.
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // The result lies in 0 to n - 1. For n = 0 it returns 0 without dividing and without drawing, so
  // the sequence does not move on.
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// A byte range that most mutations hit (headers, directories), the rest land anywhere.
struct Focus {
  // The end is exclusive. The default, with both at 0, means no focus: pick_offset then draws from
  // the whole file.
  uint32_t begin = 0, end = 0;
};

// Three draws in four fall inside the focus, clipped to the current size; the fourth lands
// anywhere, the focus included. With focus {0, 196} and a file cut to 100 bytes, the clipped range
// is 0 to 99. The size must not be 0 if the result is to be used as an index.
uint32_t pick_offset(Rng& rng, uint32_t size, const Focus& focus) {
  if (focus.end > focus.begin && focus.begin < size && rng.below(4) != 0) {
    uint32_t end = focus.end < size ? focus.end : size;
    return focus.begin + rng.below(end - focus.begin);
  }
  return rng.below(size);
}

// Little-endian, and cut off at the end of the data: a write at size - 2 stores only the two low
// bytes. The vector never grows here, so a field edit keeps the length.
void put32(Bytes& b, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One to three of: bit flips, byte overwrites, a 32-bit field set to an edge value,
// a truncation, appended garbage.
Bytes mutate(const Bytes& original, Rng& rng, const Focus& focus) {
  Bytes b = original;
  int ops = 1 + static_cast<int>(rng.below(3));
  for (int op = 0; op < ops; ++op) {
    // An earlier truncation in this loop can leave nothing, and the cases below index the data.
    // The refill comes only before a step, so a truncation to 0 as the last step does hand the
    // reader an empty file.
    if (b.empty()) b.push_back(static_cast<uint8_t>(rng.next()));
    // Taken anew for each step, because truncation and appending change the length.
    uint32_t size = static_cast<uint32_t>(b.size());
    // Cases 2 and 3 share one body, so a field edit is twice as likely as any other kind, two
    // chances in six.
    switch (rng.below(6)) {
      case 0:
        for (uint32_t n = 1 + rng.below(4); n; --n) {
          uint32_t at = pick_offset(rng, size, focus);
          // Two flips may hit the same bit and undo each other, so a mutant can equal the
          // original. Callers must therefore accept that a mutant is taken.
          b[at] ^= static_cast<uint8_t>(1u << rng.below(8));
        }
        break;
      case 1:
        for (uint32_t n = 1 + rng.below(8); n; --n) b[pick_offset(rng, size, focus)] = static_cast<uint8_t>(rng.next());
        break;
      case 2:
      case 3: {
        // The last three values aim at length and offset checks: for a file of 1000 bytes they are
        // 1000, 1001 and 500, that is exactly the end, one past it, and inside.
        const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, size, size + 1, size / 2};
        uint32_t at = pick_offset(rng, size, focus);
        // Half of the edits are moved down to a multiple of 4, where whole 32-bit fields tend to
        // lie: offset 23 becomes 20. The rest may straddle two fields.
        if (rng.below(2)) at &= ~3u;
        put32(b, at, values[rng.below(std::size(values))]);
        break;
      }
      // Both ways of choosing give a length below the current one, so at least one byte goes. The
      // first way mostly cuts inside the focus, in the middle of a header or directory.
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
  // A fatal assertion leaves only this function, not the test that called it. A later fuzz call in
  // the same test then stops after its first mutant, since the failure is still recorded.
  ASSERT_FALSE(original.empty());
  // The control run: without it a reader that refused everything, or a wrong setup, would pass all
  // mutants unnoticed.
  ASSERT_TRUE(run(original)) << "the undamaged file";
  // All mutants come from one sequence, so mutant 57 depends on the 57 before it. To get it again,
  // run from 0 with the same seed, focus and original.
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    Bytes mutant = mutate(original, rng, focus);
    SCOPED_TRACE("mutant " + std::to_string(i));
    // The trace above appears only in the message of a failed check. When a mutant crashes the
    // process no such message comes, so this line, printed before the run, names the last mutant
    // tried.
    if (std::getenv("FUZZ_TRACE"))
      std::fprintf(stderr, "FUZZ seed %llu mutant %d\n", static_cast<unsigned long long>(seed), i);
    // The result is dropped, since taking and refusing a mutant are both allowed. What must hold
    // in either case is checked inside run.
    run(mutant);
    // Only fatal failures stop the loop; after a failed EXPECT the remaining mutants still run.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The mutant in a heap block of exactly its size, so the address checker sees a read past it.
struct ExactBlock {
  // A vector cut by resize keeps its old capacity, so a read just past its size would still fall
  // in its own allocation. This block has no such slack.
  std::unique_ptr<uint8_t[]> data;
  explicit ExactBlock(const Bytes& b) : data(new uint8_t[b.size()]) {
    // An empty vector may give a null data pointer, which memcpy must not be handed even for 0
    // bytes.
    if (!b.empty()) std::memcpy(data.get(), b.data(), b.size());
  }
};

// The demo installation, made current, with the entries the readers need copied out of
// the archives as loose files (the file layer looks on the disk first).
class ReaderFuzz : public ::testing::Test {
 protected:
  // Runs once for all tests of the suite. The tests share the loose files written here, which is
  // why each one that damages a file has to put it back.
  static void SetUpTestSuite() {
    folder_ = testkit_EnterDemoInstallation();
    ASSERT_NE(folder_, nullptr);
    file_SetDiskOnly(1);
    for (const char* archive_name : {"ZEPHR.KVF", "COMMON.KVF"}) {
      _KVF_STRUCT* archive = kvf_Open(archive_name);
      ASSERT_NE(archive, nullptr);
      for (int32_t i = 0; i < kvf_EntryCount(archive); ++i) {
        // The name points into the archive's directory, so it can be used only until close_archive
        // frees that directory.
        const char* name = archive->directory[i].name;
        int32_t size = kvf_EntrySize(name, archive);
        Bytes bytes(static_cast<size_t>(size));
        // The load must deliver exactly the size the directory states, or the loose file would
        // already be damaged before any mutation.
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
  // Notes the head of the palette-reference list and allocates a small mark. TearDown compares the
  // list with the first and releases the pool from the second, so what a test leaves in the pool
  // does not reach the next one.
  void SetUp() override {
    plat_MsgBoxClearLog();
    palrefs_ = pal_PalrefList.head;
    mark_ = mem_Alloc(0, 4, 0, "reader fuzz mark");
  }
  void TearDown() override {
    plat_MsgBoxClearLog();
    // Nothing may stay linked in the palette-reference list from memory released here.
    EXPECT_EQ(pal_PalrefList.head, palrefs_);
    // Comes after the list check: the references live in pool memory, so the list has to be
    // compared while its entries are still there.
    mem_ReleaseFrom(mark_);
  }

  // Undoes kvf_Open by hand. The archive structure goes last, because the handle and the directory
  // pointer are read from it; the directory may be null.
  static void close_archive(_KVF_STRUCT* archive) {
    plat_FileClose(archive->handle);
    if (archive->directory) mem_SysFree(archive->directory);
    mem_SysFree(archive);
  }
  // Runs a reader on a file of exactly the mutant's bytes under name, then puts the good
  // file back.
  static bool with_file(const std::string& name, const Bytes& original, const Bytes& mutant,
                        const std::function<bool()>& run) {
    // The good file is put back whatever run returned, so run has to come back normally. Since it
    // returns a value, it can use EXPECT checks but not ASSERT ones, which need a void function.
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

// The usual number for each file. Tests with cheap runs use 500, and those that draw or go over
// the network use 50 to 100.
constexpr int kMutants = 300;

TEST_F(ReaderFuzz, ArchivesAreRefusedOrReadWithinTheirEntries) {
  for (const char* name : {"ZEPHR.KVF", "COMMON.KVF", "UPDATED.KVF"}) {
    Bytes original = testkit_ReadFile(name);
    // The focus covers a 20-byte header and 32 bytes for each entry, the count being the 16-bit
    // little-endian value at offset 8. An archive with 10 entries gives 20 + 320 = 340.
    uint32_t directory_end = 20 + 32 * (original[8] | original[9] << 8);
    fuzz(original, 11 + name[0], kMutants, {0, directory_end}, [&](const Bytes& mutant) {
      // The mutant goes under a name of its own, so the real archives stay untouched. There is no
      // good file to restore, hence the mutant is passed for both.
      return with_file("mutant.kvf", mutant, mutant, [&] {
        _KVF_STRUCT* archive = kvf_Open("mutant.kvf");
        if (!archive) return false;
        for (int32_t i = 0; i < kvf_EntryCount(archive) && i < 8; ++i) {
          const char* entry = archive->directory[i].name;
          // Checked first, because the calls below take this name as a terminated string.
          EXPECT_NE(std::memchr(entry, 0, KVF_NAME_SIZE), nullptr);
          int32_t size = kvf_EntrySize(entry, archive);
          // A damaged directory can hold a size that is negative as a signed value or larger than
          // the archive itself. An archive holding either must not have been accepted.
          EXPECT_GE(size, 0);
          EXPECT_LE(size, static_cast<int32_t>(mutant.size()));
          // Null is allowed here: an accepted archive may still refuse a single entry. A loaded
          // entry belongs to the caller.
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
      // A missing entry counts as a refusal, so in the undamaged table each index below the count
      // must give an entry.
      if (!entry) return false;
      // The volatile target keeps the compiler from dropping the strlen. It has to walk the text
      // to its terminator, so a string that runs off the exact block is seen by the address
      // checker.
      volatile size_t n = std::strlen(entry->data);
      (void)n;
      if (const char* item = bin_GetItemNameC(table, i)) n = std::strlen(item);
    }
    bin_Free(table);
    return true;
  });
}

TEST_F(ReaderFuzz, MissionsAreRefusedQuietlyOrLoadedAndFreed) {
  // Both files are reached by loading DEMO.ORF: the second pass damages the text file and leaves
  // the mission itself whole. The seed takes the letter at index 5, since the first five
  // characters of the two names are the same.
  for (const char* name : {"DEMO.ORF", "DEMO.TXT"}) {
    Bytes original = testkit_ReadFile(name);
    fuzz(original, 31 + name[5], kMutants, {0, 196}, [&](const Bytes& mutant) {
      return with_file(name, original, mutant, [&] {
        // A mark for each run, so that whatever a load leaves in the pool is released before the
        // next of the 300 mutants.
        void* mark = mem_Alloc(0, 4, 0, "mission mark");
        bool taken = orf_Load("DEMO.ORF", 0) == 0;
        if (taken) {
          for (int32_t i = 0; i < Level.mission.model_name_count; ++i)
            if (const char* model = orf_ModelName(i)) {
              // A name together with its terminator must fit in 16 bytes.
              EXPECT_LT(std::strlen(model), 16u);
            }
          orf_Free();
        } else {
          // orf_Free is not called after a refusal, so the loader itself must have left no mission
          // text behind.
          EXPECT_EQ(Level.mission.text, nullptr);
        }
        mem_ReleaseFrom(mark);
        return taken;
      });
    });
  }
}

bool load_model_and_free(const char* name) {
  // The head before the load marks how far the list may be unwound afterwards; references that
  // were there earlier must stay.
  PALREF* before = pal_PalrefList.head;
  void* mark = mem_Alloc(0, 4, 0, "model mark");
  _PAK_HEADER* model = pak_LoadFile(name, nullptr, nullptr);
  if (model) {
    for (uint32_t l = 0; l < model->lod_count; ++l) {
      _PAK_PART_LIST* list = model->lods[l].parts;
      // A model that was accepted must have a mesh for each part at each level of detail, or code
      // that walks the parts would meet a null pointer.
      for (uint32_t p = 0; p < list->part_count; ++p) EXPECT_NE(list->parts[p].mesh, nullptr);
    }
    pak_FreePartInfo(model);
  }
  // The model's own palette reference is linked into the list from the released memory: unlink
  // it first, as the end of a level does, or the next tint walks freed blocks.
  while (pal_PalrefList.head && pal_PalrefList.head != before) pal_FreePalref(pal_PalrefList.head);
  // This and the steps around it run for a refused model too, because a load can fail after it has
  // already allocated or linked something.
  mem_ReleaseFrom(mark);
  pak_ClearMaterials();
  return model != nullptr;
}

TEST_F(ReaderFuzz, ModelsAndPartInformationAreRefusedOrLoadedAndFreed) {
  session_HasLocalPlayer = 1;  // the embedded pictures are entered too
  // Names the file to damage, the model to load and the end of the focus. For zephr_b.PIB the two
  // names differ: the part information is damaged, and it is reached by loading its whole model.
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
    // Index 8 tells zephr_b.pak from zephr_b.PIB, 'p' against 'P', so the two get different seeds.
    // In flak.pak, which has 8 characters, it is the terminator and adds 0.
    fuzz(original, 41 + c.file[0] + c.file[8], kMutants, {0, c.focus_end}, [&](const Bytes& mutant) {
      return with_file(c.file, original, mutant, [&] { return load_model_and_free(c.model); });
    });
  }
  // Through the cache a refused model ends the program with its box.
  Bytes original = testkit_ReadFile("flak.pak");
  Bytes cut(original.begin(), original.begin() + 100);
  // EXPECT_EXIT runs its statement in a child process, so the exit with code 255 ends only the
  // child. The child reads the 100-byte file from the disk, which is why the check sits inside
  // with_file.
  with_file("flak.pak", original, cut, [&] {
    EXPECT_EXIT(pak_Load("flak.pak"), ::testing::ExitedWithCode(255), "");
    return true;
  });
  // The flag is global and would otherwise change how later tests in this process load their
  // models.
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
    // Samples 169 of the 16384 cells, from 0 to 16296. As 97 is odd, the samples do not keep to
    // the same columns of a grid whose width is a power of two.
    for (int32_t i = 0; i < 16384; i += 97) {
      // An orientation must stay below 8 and a tile number must not be negative, whatever the
      // damaged map holds.
      EXPECT_LT(terrain_OrientationOf(i), 8);
      EXPECT_GE(terrain_TileOf(i), 0);
    }
    return true;
  });
  // The whole map must still be taken after the damaged ones, and it replaces whichever mutant was
  // accepted last.
  ASSERT_TRUE(terrain_SetTileMap(map.data(), static_cast<int32_t>(map.size())));
}

TEST_F(ReaderFuzz, PicturesAreRefusedOrDecodedInsideTheirFiles) {
  for (const char* name : {"genpak.pcx", "small320.pcx", "water01.bmp", "logo.bmp"}) {
    Bytes original = testkit_ReadFile(name);
    // The second letters of the four names differ, so each picture gets its own seed.
    fuzz(original, 61 + name[1], 200, {0, 1100}, [&](const Bytes& mutant) {
      return with_file(name, original, mutant, [&] {
        // Only Pcx_loadimage, in either depth, decides whether the picture counts as taken, so
        // each undamaged picture, the .bmp ones included, must load through it. The readers after
        // it run on the same bytes whether or not it succeeded.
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
        // Zeroed first, because gfx_FreeFont is called below even when the load failed and must
        // then find an empty font.
        _FONT font{};
        if (gfx_LoadFont(name, &font, FONT_BUILD | FONT_GREY)) gfx_MeasureString("Zephr 123", &font);
        gfx_FreeFont(&font);
        // The reference is freed at once; if it stayed linked, the list check in TearDown would
        // fail.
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
      // Here the font loader's own result decides, unlike in the picture test, where it is one
      // reader among several. The font is freed on both outcomes.
      bool taken = gfx_LoadFont("arial11n.pcx", &font, FONT_BUILD) != nullptr;
      if (taken) gfx_MeasureString("Zephr 123", &font);
      gfx_FreeFont(&font);
      return taken;
    });
  });
}

TEST_F(ReaderFuzz, SettingsFilesAreRefusedOrChecked) {
  // The original is written by the program itself from its defaults, so it has the current layout
  // and the exact size checked below.
  settings_SetDefaults();
  settings_Save();
  Bytes original = testkit_ReadFile("ZEPHR.SAV");
  ASSERT_EQ(original.size(), static_cast<size_t>(SETTINGS_SIZE));
  fuzz(original, 81, 500, {0, SETTINGS_SIZE}, [&](const Bytes& mutant) {
    return with_file("ZEPHR.SAV", original, mutant, [&] {
      settings_Load();
      // memchr is bounded by the field, so a callsign without a terminator fails this check
      // instead of being read past its end.
      EXPECT_NE(std::memchr(settings_Current.callsign, 0, sizeof settings_Current.callsign), nullptr);
      EXPECT_NE(std::memchr(settings_Current.game_name, 0, sizeof settings_Current.game_name), nullptr);
      // No refusal is looked for: the load may keep or replace what it read, and the two
      // terminators above are what must hold afterwards.
      return true;
    });
  });
}

TEST_F(ReaderFuzz, ConfigurationTextsAreReadWithinTheirBuffers) {
  Bytes original = testkit_ReadFile("ART.CFG");
  fuzz(original, 91, kMutants, {0, 2048}, [&](const Bytes& mutant) {
    return with_file("ART.CFG", original, mutant, [&] {
      if (!cfg_Open("ART.CFG")) return false;
      // Both text buffers are kept small, 8 bytes here and 16 for the lines, so that longer values
      // and lines in the file have to be cut to fit.
      char text[8];
      int32_t value = 0;
      cfg_GetValue("GENERAL", "TEXTURES", text, sizeof text, &value);
      if (cfg_FindSection("REGION1")) cfg_GetNextValue("SKY", text, sizeof text, &value);
      char line[16];
      // The cap of 4000 ends the loop even if a damaged file made the reader stand still. A line
      // of 16 bytes holds at most 15 characters.
      for (int n = 0; n < 4000 && cfg_NextLine(line, sizeof line); ++n) EXPECT_LT(std::strlen(line), sizeof line);
      cfg_Close();
      return true;
    });
  });
}

TEST_F(ReaderFuzz, KeyStoresAreReadWithinTheirBuffers) {
  std::string home = folder_->path() + "/config";
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  // A copy, because setenv may invalidate the pointer getenv gave. Afterwards previous serves only
  // to tell whether the variable was set at all.
  std::string saved = previous ? previous : "";
  // Points the key store into the test folder, so the keys written and deleted below do not touch
  // the store of the user running the test.
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const char* key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark\\TBQ";
  ASSERT_TRUE(plat_KeySetString(key, "Directory", "C:\\Games\\Zephr"));
  ASSERT_TRUE(plat_KeySetString("HKEY_CURRENT_USER\\Software\\Zephr\\Player", "Callsign", "Ace"));
  char path[1024];
  ASSERT_TRUE(plat_KeyStorePath(path, sizeof path));
  Bytes original = testkit_ReadFile(path);
  // The focus is the whole file, so all offsets are equally likely; a text store has no header to
  // favour.
  fuzz(original, 101, kMutants, {0, static_cast<uint32_t>(original.size())}, [&](const Bytes& mutant) {
    return with_file(path, original, mutant, [&] {
      // The directory stored above has 14 characters and cannot fit. The query may fail or cut the
      // text, but a success must leave at most 5 characters and a terminator.
      char small[6];
      if (plat_KeyQueryString(key, "Directory", small, sizeof small) == 0) {
        EXPECT_LT(std::strlen(small), sizeof small);
      }
      char value[256];
      bool taken = plat_KeyQueryString(key, "Directory", value, sizeof value) == 0;
      if (taken) {
        EXPECT_LT(std::strlen(value), sizeof value);
      }
      // Looking up, changing and deleting run on the damaged store too. They may rewrite the file,
      // and with_file puts the good one back for the next mutant.
      plat_KeyExists("HKEY_CURRENT_USER\\Software\\Zephr");
      plat_KeySetString("HKEY_CURRENT_USER\\Software\\Zephr\\Player", "Callsign", "Bee");
      plat_KeyDelete("HKEY_CURRENT_USER\\Software\\Zephr");
      return taken;
    });
  });
  // An unset variable is not the same as an empty one, so it is removed again if it was not there
  // before.
  if (previous) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

// A menu with every kind of record, over the demo's pictures and font sheets.
std::string rich_menu() {
  // Builds one record from its key and fields and keeps the tables below short.
  auto r = [](const char* key, std::vector<std::string> fields) { return MNUW_RECORD{key, std::move(fields), false}; };
  MNUW_FILE f;
  // Later sections refer to names of earlier ones: window W uses picture Bg and font F, and the
  // scroll area S uses the buttons B2 and B3. run_menu looks up W, V, E, S, F and Cursor1 by name,
  // so renaming one here means changing it there too.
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
  // Keeps the names W, V, E, S, F and Cursor1 of the rich menu, so run_menu drives both in the
  // same way. The missing fields make the reader meet the end of a line where it could expect
  // more.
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
  // Only the outcome is noted here. The rest runs even after a refused load, so the widget calls
  // must also cope with a context that holds nothing.
  bool taken = mnu_Context->mark != nullptr;
  static std::vector<uint16_t> frame(640 * 480);
  _SCREEN_VIEW view;
  draw_InitView(&view, frame.data(), 640, 480, 2);
  draw_SetCurrentView(&view);
  mnu_WindowHideAll(mnu_Context);
  for (int32_t i = 0; i < mnu_Context->window_count; ++i) {
    // A damaged file can leave a window without a name, and the two calls below find windows by
    // name.
    if (!mnu_Context->windows[i].name[0]) continue;
    mnu_WindowActivate(mnu_Context, mnu_Context->windows[i].name);
    mnu_WindowShow(mnu_Context, mnu_Context->windows[i].name);
  }
  // Static, so the address bound to the text entry stays valid after this function returns. With 8
  // bytes it is far shorter than a damaged menu may ask for.
  static char entry[8];
  mnu_TextEntryBind(mnu_Context, "E", entry, sizeof entry, nullptr, "F");
  mnu_ScrollBind(mnu_Context, "S");
  mnu_ScrollSetText(mnu_Context, "S", "one two three four five six seven eight nine ten eleven twelve");
  mnu_CursorSelect(mnu_Context, "Cursor1");
  // Four ticks with the pointer at (15, 12), (55, 15), (95, 18) and (135, 21) and the button up,
  // down, up, down, so that widgets see moves, presses and a release.
  for (int32_t tick = 0; tick < 4; ++tick) {
    winput_MouseX = 15 + tick * 40;
    winput_MouseY = 12 + tick * 3;
    winput_MouseButtons = tick & 1;
    mnu_Update(mnu_Context);
    mnu_WindowsDraw(mnu_Context);
    mnu_TextsDraw(mnu_Context, "W");
    mnu_TextsDraw(mnu_Context, "V");
    mnu_ImageAreasDraw(mnu_Context);
    // Looked up again on each tick, because a mutant may have no scroll area S; it is then
    // skipped.
    if (_MNU_SCROLL* s = mnu_ScrollFind(mnu_Context, "S")) mnu_ScrollDown(s);
  }
  // The scroll area is unbound while the context still exists, then the context is freed. Clearing
  // the input drops the pointer and button state set above, so that the next run starts without
  // it.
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
    // Whole-file focus again, since a menu is text throughout. Only 50 mutants, because each run
    // loads pictures and draws four frames.
    fuzz(original, 111 + name[0], 50, {0, static_cast<uint32_t>(original.size())},
         [&](const Bytes& mutant) { return with_file(name, original, mutant, [&] { return run_menu(name); }); });
  }
}

// Loads a bank, plays every trigger with a request of the volume and the sets' distance 0, asks
// for every sound by name and frees it; true when it loaded. A refused bank stays zeroed.
bool run_bank(const char* name, int32_t volume) {
  // Left uninitialised on purpose of the check below: the loader has to set the bank even when it
  // refuses, or the null test would read garbage.
  _SNDTRIG_BANK bank;
  bool taken = snd_LoadTriggerBank(name, &bank) == 1;
  if (taken) {
    // The loops trust the counts in the header, [3] for triggers and [2] for sounds. A bank
    // accepted with a count larger than its tables would be read past its end here.
    for (uint32_t i = 0; i < bank.header[3]; ++i) {
      _SOUND_REQUEST r{};
      r.volume = volume;
      r.channel = -1;
      // The request carries the trigger's own keys, so it matches at least that trigger in the
      // bank and its layers get played.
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
  // The focus is 24 + 104 + 36 + 20 + 80 + 96 + 112 = 472 bytes and follows from the bank built
  // above: 2 sounds, 3 triggers, 2 layers and 4 members. Adding to the bank means changing the
  // factors.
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
        // Block count and bytes in use are both compared with their values after the run, so a
        // block left behind by a refusal shows, and so does one that changed the bytes only.
        mem_GetStats(&blocks, &used, nullptr);
        SND_SAMP* sample = snd_LoadSample("FUZZ.WAV");
        if (sample) {
          // The step must be at least 0x1000000. A smaller one, which a damaged rate could
          // produce, must lead to a refusal.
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
  // An image that already carries the converted form's mark: its count field reads 0x003FFFFF,
  // that is 4194303, while only two bytes of samples follow the 16 bytes before them.
  Bytes claims = {'S', 'A', 'M', 'P', 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0x10, 0, 1, 0, 0, 128, 128};
  bankw_AddSound(&b, "CLAIMS", claims);
  BANKW_LAYER loud;
  loud.flags = 0x17;
  loud.range = 50;
  loud.members = {{0, 65536, 0, 254467640, 0xFFFFFFFF}, {0, INT32_MAX, INT32_MAX, 0x80000000u, 300}};
  BANKW_LAYER refused;
  // Sounds 1 to 4 are SLOW, STUB, HALF and CLAIMS, the ones the conversion refuses. The layer
  // stands between two playable ones, so playing has to get past it.
  refused.members = {{1}, {2}, {3}, {4}};
  BANKW_SET set;
  // Base and range are both at the largest 32-bit value, so adding them in plain 32-bit arithmetic
  // would overflow.
  set.pitch_base = INT32_MAX;
  set.pitch_range = INT32_MAX;
  set.layers = {loud, refused, loud};
  b.sets = {set};
  b.triggers = {{{1, 0, 0}, 0, 0}, {{1, 1, 0}, 0, 1}, {{1, 2, 0}, 0, 2},
                {{1, 3, 0}, 0, 3}, {{1, 4, 0}, 0, 4}, {{2, 0, 0}, 1, 0}};
  Bytes original = bankw_Build(b);
  // Counted like the focus of the plain bank: 5 sounds, 6 triggers, 3 layers and 2 + 4 + 2 = 8
  // members give 824 bytes.
  fuzz(original, 117, kMutants, {0, 24 + 5 * 52 + 6 * 12 + 20 + 80 + 3 * 48 + 8 * 28}, [&](const Bytes& mutant) {
    return with_file("FUZZ.PWF", original, mutant, [&] { return run_bank("FUZZ.PWF", 254467640); });
  });
}

TEST_F(ReaderFuzz, LobbyResponsesAndTheCookieFileAreReadWithinTheirBytes) {
  const std::string response =
      "HTTP/1.0 401 Unauthorized\r\nSet-Cookie: SID=abc; expires=Fri, 31-Dec-2049 23:59:59 GMT\r\n"
      "WWW-Authenticate: Basic realm=\"Orbis Lobby\"\r\n\r\n<p>body</p>";
  // The added 4 takes in the blank line, so that damage also hits the place where the headers end.
  const uint32_t header_end = static_cast<uint32_t>(response.find("\r\n\r\n") + 4);
  fuzz(Bytes(response.begin(), response.end()), 61, kMutants, {0, header_end}, [&](const Bytes& mutant) {
    // The header search and the realm read a terminated text; the jar reads the bytes given.
    Bytes terminated = mutant;
    terminated.push_back(0);
    ExactBlock text(terminated);
    const char* page = reinterpret_cast<const char*>(text.data.get());
    // The result is an offset, negative when the header is absent; it must lie inside the mutant
    // and not on the terminator added above.
    int32_t at = web_FindHeader(page, "Set-Cookie:");
    EXPECT_LT(at, static_cast<int32_t>(mutant.size()));
    int32_t challenged = web_ParseRealm(page);
    EXPECT_LE(std::strlen(web_CurrentRealm()), 127u);
    // Reads the jar from its file again, which drops the cookie the previous mutant may have set.
    // Without it the count of 1 expected at the end would not hold.
    cookie_Load();
    // A second block without the terminator: this reader is told the length and must stop by it.
    ExactBlock bytes(mutant);
    cookie_ParseSetCookie("lobby", reinterpret_cast<const char*>(bytes.data.get()),
                          static_cast<int32_t>(mutant.size()));
    for (int32_t i = 0; i < cookie_Count(); ++i) {
      // strnlen stops at the size of the field, so a result equal to that size means the
      // terminator is missing.
      EXPECT_LT(strnlen(cookie_At(i)->name, COOKIE_NAME_SIZE), static_cast<size_t>(COOKIE_NAME_SIZE));
      EXPECT_LT(strnlen(cookie_At(i)->value, COOKIE_VALUE_SIZE), static_cast<size_t>(COOKIE_VALUE_SIZE));
    }
    // The undamaged response must yield all three: the header found, the realm read and one cookie
    // stored.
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
  // The last mutant is still on the disk. Removing it and loading once more leaves no cookies of
  // this test behind.
  std::remove(COOKIE_FILE);
  cookie_Load();
}

// Every token stays inside its fields, and every one moves the position on within the page.
bool tokenize_within(const Bytes& bytes) {
  ExactBlock block(bytes);
  const char* page = reinterpret_cast<const char*>(block.data.get());
  const int32_t length = static_cast<int32_t>(bytes.size());
  int32_t position = 0, tags = 0;
  // Each token takes at least one byte, so a page of 3 bytes has at most 3 tokens and the fourth
  // call must return null. The loop allows length + 1 calls, and falling out of it means the
  // tokenizer did not advance.
  for (int32_t n = 0; n <= length; ++n) {
    int32_t before = position;
    const HTML_TOKEN* t = html_NextToken(page, length, &position);
    // A page counts as taken once it held a tag; a mutant with nothing but text comes back as
    // refused, which is allowed.
    if (!t) return tags > 0;
    EXPECT_GT(position, before);
    EXPECT_LE(position, length);
    EXPECT_LE(t->attribute_count, HTML_MAX_ATTRIBUTES);
    EXPECT_LT(strnlen(t->text, HTML_TEXT_SIZE), static_cast<size_t>(HTML_TEXT_SIZE));
    for (int32_t i = 0; i < t->attribute_count; ++i) {
      EXPECT_LT(strnlen(t->attributes[i].name, HTML_NAME_SIZE), static_cast<size_t>(HTML_NAME_SIZE));
      EXPECT_LT(strnlen(t->attributes[i].value, HTML_VALUE_SIZE), static_cast<size_t>(HTML_VALUE_SIZE));
    }
    if (t->id != HTML_TEXT) ++tags;
  }
  ADD_FAILURE() << "more tokens than bytes";
  return false;
}

TEST_F(ReaderFuzz, LobbyPagesAndPicturesAreTokenizedAndDecodedWithinTheirBytes) {
  Bytes start = testkit_ReadFile("startup.htm");
  const std::string form =
      "<FORM ACTION=\"/cgi-bin/join.cgi\" METHOD=POST><INPUT TYPE=password NAME=pw MAXLENGTH=8>"
      "<SELECT NAME=s><OPTION SELECTED VALUE=\"a;b\">A&amp;B</SELECT><!-- note --><META HTTP-EQUIV=\"Refresh\" "
      "CONTENT=\"5; URL=next.htm\"><TABLE><TR><TH ALIGN=left WIDTH=100>x</TH></TR></TABLE></FORM>\r\n tail";
  fuzz(start, 71, kMutants, {0, static_cast<uint32_t>(start.size())}, tokenize_within);
  fuzz(Bytes(form.begin(), form.end()), 72, kMutants, {0, static_cast<uint32_t>(form.size())}, tokenize_within);
  for (const char* name : {"orbis.pcx", "genpak.pcx"}) {
    Bytes original = testkit_ReadFile(name);
    fuzz(original, 73 + name[0], 200, {0, 200}, [&](const Bytes& mutant) {
      ExactBlock block(mutant);
      DESK_SURFACE* mask = nullptr;
      DESK_SURFACE* picture = pic_ConvertPcx(block.data.get(), static_cast<int32_t>(mutant.size()), &mask);
      // Picture and mask come as a pair: either both are made or neither, so a refusal must not
      // leave a mask behind.
      EXPECT_EQ(picture == nullptr, mask == nullptr);
      if (picture) {
        EXPECT_LE(picture->width, PIC_MAX_SIDE);
        EXPECT_LE(picture->height, PIC_MAX_SIDE);
        EXPECT_EQ(mask->width, picture->width);
      }
      // Reached after a refusal as well, when both pointers are null.
      desk_SurfaceFree(picture);
      desk_SurfaceFree(mask);
      return picture != nullptr;
    });
  }
}

// The demo's MIDI theme: every mutant is refused or read within its bytes, and loaded, played over
// a logging output and stopped; the demo's voice files: refused or played and released.
TEST_F(ReaderFuzz, MidiFilesAreRefusedOrReadAndPlayedWithinTheirTracks) {
  sndtest_Open(0);
  plat_MidiClearTestOutputs();
  // The test output is registered before the MIDI layer starts, so that it can be chosen as a
  // device just below.
  plat_MidiAddTestOutput("fuzz", PLAT_MOD_MIDIPORT);
  snd_MidiInit();
  snd_MidiSetDevice(1);
  Bytes original = testkit_ReadFile("ZPHTHEME.MID");
  fuzz(original, 71, kMutants, {0, 64}, [&](const Bytes& mutant) {
    ExactBlock block(mutant);
    MIDI_SONG song;
    // Parser and player must agree: an image the parser refuses has to be refused by the loader
    // too, with -1, and one it accepts must load with 0 further down.
    if (!midifile_Parse(block.data.get(), static_cast<uint32_t>(mutant.size()), &song)) {
      EXPECT_EQ(snd_MidiLoadImage(block.data.get(), static_cast<uint32_t>(mutant.size())), -1);
      return false;
    }
    MIDI_EVENT e;
    int32_t events = 0;
    // The loop may count one event more than there are bytes before it stops. That one makes the
    // check after it fail, so an endless event stream is reported and does not hang the test.
    while (midifile_Next(&song, &e) && events <= static_cast<int32_t>(mutant.size())) {
      events++;
      if (e.kind == MIDI_EV_SYSEX) {
        // The event refers to its data by offset and length in the file, so the two together must
        // not pass its end.
        EXPECT_LE(e.offset + e.length, mutant.size());
      }
    }
    EXPECT_LE(events, static_cast<int32_t>(mutant.size()));  // every event takes a byte at least
    for (const MIDI_TRACK& t : song.tracks) EXPECT_LE(t.end, mutant.size());
    EXPECT_EQ(snd_MidiLoadImage(block.data.get(), static_cast<uint32_t>(mutant.size())), 0);
    EXPECT_EQ(snd_MidiPlay(), 0);
    // Moves the audio clock by hand, so that events of the damaged song are really played before
    // it is stopped.
    plat_AudioHandAdvance(22050 * 4);
    EXPECT_EQ(snd_MidiStop(), 0);
    return true;
  });
  // Torn down in the reverse order of the setup: the MIDI layer first, then its output, then the
  // sound system.
  snd_MidiShutdown();
  plat_MidiClearTestOutputs();
  snd_Shutdown();
}

TEST_F(ReaderFuzz, VoiceFilesAreRefusedOrPlayedAndReleased) {
  sndtest_Open(0);
  app_VoiceInit();
  Bytes original = testkit_ReadFile("TWRE01.WAV");
  fuzz(original, 72, kMutants, {0, 48}, [&](const Bytes& mutant) {
    return with_file("FUZZ.WAV", original, mutant, [&] {
      uint32_t blocks = 0, used = 0, after_blocks = 0, after_used = 0;
      mem_GetStats(&blocks, &used, nullptr);
      bool played = app_VoicePlay("FUZZ.WAV", 3) == 0;
      // Mixes a stretch of sound while the voice is active, so that its samples are read and not
      // just loaded.
      sndtest_Mix(1000);
      // Called for a refused file too. Only after the stop must the pool be back at its earlier
      // block and byte counts.
      app_VoiceStop();
      mem_GetStats(&after_blocks, &after_used, nullptr);
      EXPECT_EQ(after_blocks, blocks);
      EXPECT_EQ(after_used, used);
      return played;
    });
  });
  app_VoiceShutdown();
  snd_Shutdown();
}

TEST_F(ReaderFuzz, UpdaterRepliesAndFilesAreReadWithinTheirBytes) {
  // The FTP reply reader over one read that holds a multi-line reply and two more.
  const std::string read =
      "150-Opening the data connection\r\n150 for zph.exe\r\n226 Transfer complete.\r\n200 Ok.\r\n";
  fuzz(Bytes(read.begin(), read.end()), 81, kMutants, {0, static_cast<uint32_t>(read.size())},
       [&](const Bytes& mutant) {
         ExactBlock text(mutant);
         const char* bytes = reinterpret_cast<const char*>(text.data.get());
         int32_t size = static_cast<int32_t>(mutant.size());
         // The end lies between 0 and the size, where 0 means that no complete reply was found.
         // The text has no terminator, so the reader must keep to the size given.
         int32_t end = ftpr_ReplyEnd(bytes, size);
         EXPECT_GE(end, 0);
         EXPECT_LE(end, size);
         char queue[FTP_QUEUE_ENTRIES][FTP_QUEUE_TEXT];
         // Queueing starts at slot 5, as if five replies were already waiting. The two replies
         // after the first bring the count to 7; without a complete first reply the count stays at
         // 5 and the check below looks at no slot.
         int32_t queued = end > 0 ? ftpr_QueueFollowers(bytes, size, end, "150", queue, 5) : 5;
         EXPECT_LE(queued, FTP_QUEUE_ENTRIES);
         for (int32_t i = 5; i < queued; ++i)
           EXPECT_LT(strnlen(queue[i], FTP_QUEUE_TEXT), static_cast<size_t>(FTP_QUEUE_TEXT));
         // The first reply takes 33 bytes for the line with the dash and 17 for the closing line,
         // 50 in all, line ends included.
         return end == 50 && queued == 7;
       });
  // The server configuration and the wizard file through the updater's loader.
  const std::string config =
      "[HEADER]\r\nEXE=zph.exe\r\nPRODUCT=Zephr "
      "Corvex\r\n[PRECHECK]\r\nUPD=update.exe,10,8192\r\nRESEXE=pack.exe,1,2\r\n"
      "SRC=src.lst,3,4\r\n[EXECUTE]\r\nEXE=patchrun.exe,20,300\r\n[COPY]\r\nCOPY=zph.exe,946684800,1234,ab\r\n"
      "COPY=zephr.wiz\r\n[REMOVE]\r\nREMOVE=old.dat,0,0\r\n";
  fuzz(Bytes(config.begin(), config.end()), 82, kMutants, {0, static_cast<uint32_t>(config.size())},
       [&](const Bytes& mutant) {
         // Each mutant simply overwrites the one before; the file belongs to this test and is
         // removed after the loop.
         testkit_WriteFile("fuzz.cfg", mutant);
         UPD_SERVER_CONFIG c;
         if (upd_ReadServerConfig("fuzz.cfg", &c) != 1) return false;
         for (const char* field : {c.exe, c.dst, c.product, c.upd.name, c.resexe.name, c.src.name})
           EXPECT_LT(strnlen(field, UPD_FIELD_SIZE), static_cast<size_t>(UPD_FIELD_SIZE));
         for (const auto* items : {&c.execute, &c.copy, &c.remove})
           for (const UPD_ITEM& item : *items) {
             EXPECT_LT(strnlen(item.name, UPD_FIELD_SIZE), static_cast<size_t>(UPD_FIELD_SIZE));
             EXPECT_LT(strnlen(item.digest, sizeof(item.digest)), sizeof(item.digest));
           }
         UPD_WIZARD w;
         // The same bytes also go through the wizard reader, which must return 1 for any file the
         // configuration reader could read and leave a terminated command.
         EXPECT_EQ(upd_ReadWizard("fuzz.cfg", &w), 1);
         EXPECT_LT(strnlen(w.cmd, UPD_FIELD_SIZE), static_cast<size_t>(UPD_FIELD_SIZE));
         // Compares the result with the undamaged text: all three update entries, two files to
         // copy and one to remove. A mutant that lost one of them counts as refused.
         return c.has_upd && c.has_resexe && c.has_src && c.copy.size() == 2 && c.remove.size() == 1;
       });
  std::remove("fuzz.cfg");
  // The demo's own wizard file, found in any letter case.
  Bytes wizard = testkit_ReadFile("zephr.wiz");
  fuzz(wizard, 83, kMutants, {0, static_cast<uint32_t>(wizard.size())}, [&](const Bytes& mutant) {
    return with_file("zephr.wiz", wizard, mutant, [&] {
      UPD_WIZARD w;
      if (upd_ReadWizard("ZEPHR.WIZ", &w) != 1) return false;
      for (const char* field : {w.cmd, w.url, w.dlg, w.drive, w.dir, w.local, w.pubkey})
        EXPECT_LT(strnlen(field, UPD_FIELD_SIZE), static_cast<size_t>(UPD_FIELD_SIZE));
      // Checks the values as well, so the control run shows that the undamaged file was read
      // correctly and not merely opened.
      return std::strcmp(w.cmd, "zephrupd.cfg") == 0 && std::strcmp(w.url, "127.0.0.1") == 0 &&
             std::strcmp(w.dir, "/zephr") == 0 && std::strcmp(w.dlg, "Zephr Corvex") == 0 && w.period_days == 7 &&
             !w.drive[0];
    });
  });
}

}  // namespace

namespace {

// The session wire, written here from its layout: a query (20 bytes), a join (100) and a player (1476), and the
// game message's 4-byte header.
Bytes session_query(uint8_t kind, const uint8_t* application) {
  Bytes b = {0x01, 0x57, kind, 0};
  b.insert(b.end(), application, application + 16);
  return b;
}
// 4 bytes of header, 16 of application, 16 of instance and a password field of 64 padded with
// zeros make 100. The password must not be longer than its field.
Bytes session_join(const uint8_t* instance, const char* password) {
  Bytes b = {0x11, 0x57, 1, 0};
  b.insert(b.end(), net_ApplicationId, net_ApplicationId + 16);
  b.insert(b.end(), instance, instance + 16);
  Bytes field(64, 0);
  std::memcpy(field.data(), password, std::strlen(password));
  b.insert(b.end(), field.begin(), field.end());
  return b;
}
// 4 bytes of header, a name field of 128, a length of 4 and 1340 bytes of data make 1476. The
// length is little-endian: 0x053c is 5 * 256 + 60 = 1340. The name must fit its field.
Bytes session_player(const char* name) {
  Bytes b = {0x14, 0x57, 0, 0};
  Bytes field(128, 0);
  std::memcpy(field.data(), name, std::strlen(name));
  b.insert(b.end(), field.begin(), field.end());
  b.insert(b.end(), {0x3c, 0x05, 0, 0});  // 1340
  for (int i = 0; i < 1340; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

// A session hosted by the library in this process and a raw transport host of the test's own beside it, both on
// 127.0.0.1.
class SessionWire {
 public:
  SessionWire() {
    EXPECT_EQ(peerwire_Init(), 0);
    // Port 0 lets the system choose a free port. The probe is closed again before the session is
    // given that number, since both cannot hold it at once.
    PLAT_NET_HOST probe = plat_NetOpenHost(0, 1);
    port_ = plat_NetHostPort(probe);
    plat_NetCloseHost(probe);
    peerwire_SetPorts(0, port_);
    PEERWIRE_SESSION s{};
    s.size = sizeof s;
    s.max_players = PEERWIRE_MAX_PLAYERS;
    std::strcpy(s.name, "Wire");
    std::memcpy(s.application_id, net_ApplicationId, 16);
    EXPECT_EQ(peerwire_HostSession(&s), 0);
    // The player structure only points at this data, so the vector must live until
    // peerwire_CreatePlayer has returned.
    std::vector<uint8_t> data(PEERWIRE_PLAYER_DATA, 0);
    PEERWIRE_PLAYER me{};
    std::strcpy(me.name, "Host");
    me.data = data.data();
    me.size = PEERWIRE_PLAYER_DATA;
    uint32_t id = 0;
    EXPECT_EQ(peerwire_CreatePlayer(&id, &me, 1), 0);
    raw_ = plat_NetOpenHost(0, 64);
    EXPECT_NE(raw_, 0);
  }
  ~SessionWire() {
    plat_NetCloseHost(raw_);
    peerwire_Close();
  }
  // Lets both sides run for up to ms, until the condition holds.
  bool run(int32_t ms, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      uint8_t buffer[32768];
      // The size goes in as the capacity and comes back as the length of the message, so it is set
      // again before the next call.
      uint32_t size = sizeof buffer, sender = 0;
      while (peerwire_GetMessage(buffer, &size, &sender) == 0) {
        stream.push_back({sender, Bytes(buffer, buffer + size)});
        size = sizeof buffer;
      }
      PLAT_NET_EVENT e;
      while (plat_NetNextEvent(raw_, &e)) events.push_back({e.kind, e.connection, Bytes(e.data, e.data + e.size)});
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  bool answered(const Bytes& query) {
    events.clear();
    plat_NetSendDatagram(raw_, 0x7f000001u, port_, query.data(), static_cast<uint32_t>(query.size()));
    return run(15, [&] { return has(PLAT_NET_DATAGRAM); });
  }
  bool has(PLAT_NET_EVENT_KIND kind) const {
    for (const auto& e : events)
      if (e.kind == kind) return true;
    return false;
  }
  // A connection of the test's own to the session, once made.
  uint32_t connect() {
    events.clear();
    uint32_t c = plat_NetConnect(raw_, 0x7f000001u, port_);
    run(2000, [&] { return has(PLAT_NET_CONNECTED); });
    return has(PLAT_NET_CONNECTED) ? c : 0;
  }
  // Whether the host accepted the join sent on the connection.
  bool accepted() {
    // Any reply starting with 0x12 0x57, or a closed connection, ends the wait, so a refusal does
    // not take the whole 50 ms. The loop after it is stricter and accepts only a reply of 140
    // bytes.
    run(50, [&] {
      for (const auto& e : events)
        if (e.kind == PLAT_NET_MESSAGE && e.bytes.size() >= 2 && e.bytes[0] == 0x12 && e.bytes[1] == 0x57) return true;
      return has(PLAT_NET_DISCONNECTED);
    });
    for (const auto& e : events)
      if (e.kind == PLAT_NET_MESSAGE && e.bytes.size() == 140 && e.bytes[0] == 0x12 && e.bytes[1] == 0x57) return true;
    return false;
  }
  void close(uint32_t connection) {
    plat_NetDisconnect(connection);
    // The condition is never met, so the session gets its full 20 ms to notice the disconnect
    // before the next connection is made.
    run(20, [] { return false; });
  }
  struct Seen {
    PLAT_NET_EVENT_KIND kind;
    uint32_t connection;
    // A copy of the event's data, since the entries are kept and inspected after the event itself
    // is gone.
    Bytes bytes;
  };
  std::vector<Seen> events;
  std::vector<std::pair<uint32_t, Bytes>> stream;
  uint16_t port_ = 0;
  PLAT_NET_HOST raw_ = 0;
};

// The first n bytes agree, but for the reserved byte at 3 that no reader looks at.
bool same_fields(const Bytes& a, const Bytes& b, size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (i != 3 && a[i] != b[i]) return false;
  return true;
}

}  // namespace

TEST_F(ReaderFuzz, SessionDatagramsAndMessagesAreAnsweredOnlyWhenWhole) {
  SessionWire wire;
  // Queries: another kind or application goes unanswered; a mutant is answered only as the query it still is.
  const Bytes query = session_query(1, net_ApplicationId);
  uint8_t other[16];
  std::memcpy(other, net_ApplicationId, 16);
  // One bit in the last byte makes it another application, so a comparison that stopped early
  // would be caught.
  other[15] ^= 1;
  EXPECT_FALSE(wire.answered(session_query(0, net_ApplicationId))) << "the other driver's kind";
  EXPECT_FALSE(wire.answered(session_query(1, other))) << "another application";
  fuzz(query, 71, 100, {0, 20}, [&](const Bytes& mutant) {
    bool taken = wire.answered(mutant);
    // A mutant may still be answered if its damage cancelled out or hit only the reserved byte;
    // then it has 20 bytes and the same fields.
    EXPECT_TRUE(!taken || (mutant.size() == 20 && same_fields(mutant, query, 20))) << "a damaged query answered";
    return taken;
  });
  // The answer names the session's instance, which the joins below carry.
  ASSERT_TRUE(wire.answered(query));
  uint8_t instance[16] = {};
  // The instance is the 16 bytes at offset 20 of the 192-byte answer. Without such an answer it
  // stays zero, and the undamaged join below would show it.
  for (const auto& e : wire.events)
    if (e.kind == PLAT_NET_DATAGRAM && e.bytes.size() == 192) std::memcpy(instance, e.bytes.data() + 20, 16);

  // Joins: a damaged one is refused or its connection closed; only a whole join is accepted.
  const Bytes join = session_join(instance, "any");
  fuzz(join, 72, 60, {0, 100}, [&](const Bytes& mutant) {
    uint32_t c = wire.connect();
    EXPECT_NE(c, 0u);
    plat_NetSend(c, PLAT_NET_RELIABLE, mutant.data(), static_cast<uint32_t>(mutant.size()));
    bool taken = wire.accepted();
    // Only the first 36 bytes are compared: kind, application and instance. The 64 bytes after
    // them are the password field, in which damage does not rule out acceptance.
    EXPECT_TRUE(!taken || (mutant.size() == 100 && same_fields(mutant, join, 36))) << "a damaged join accepted";
    wire.close(c);
    return taken;
  });

  // Players and game messages behind a whole join: a damaged player makes none; a game message reaches the stream
  // from the connection's player whole, or not at all.
  const Bytes player = session_player("Wing");
  // The focus covers the header, the name, the length and the first four bytes of data, 140 in
  // all, and leaves most of the 1340 data bytes to the rarer draws.
  fuzz(player, 73, 60, {0, 140}, [&](const Bytes& mutant) {
    uint32_t c = wire.connect();
    plat_NetSend(c, PLAT_NET_RELIABLE, join.data(), static_cast<uint32_t>(join.size()));
    EXPECT_TRUE(wire.accepted());
    // Drops the notices of earlier connections, so that what follows in the stream belongs to this
    // player.
    wire.stream.clear();
    plat_NetSend(c, PLAT_NET_RELIABLE, mutant.data(), static_cast<uint32_t>(mutant.size()));
    // A 4-byte header and two bytes of content. The stream must deliver only the content, 0xab
    // 0xcd.
    Bytes game = {0x20, 0x57, 0, 0, 0xab, 0xcd};
    plat_NetSend(c, PLAT_NET_RELIABLE, game.data(), static_cast<uint32_t>(game.size()));
    // Ends early once the game message has come through. If the player was refused none can come,
    // and the full 30 ms pass.
    wire.run(30, [&] { return !wire.stream.empty() && wire.stream.back().first != 0; });
    bool joined = false;
    uint32_t id = 0;
    for (const auto& [sender, bytes] : wire.stream) {
      // Sender 0 marks the session's own notices; this one, 8 bytes starting with 0x50 0x10, tells
      // of a new player and carries its id at offset 4.
      if (sender == 0 && bytes.size() == 8 && bytes[0] == 0x50 && bytes[1] == 0x10) {
        joined = true;
        id = bytes[4];
      } else if (sender != 0) {
        // The notice must come before the player's first message, so joined has to be set by the
        // time a message from that id is met.
        EXPECT_TRUE(joined && sender == id) << "a game message from no player or another";
        EXPECT_EQ(bytes, Bytes({0xab, 0xcd}));
      }
    }
    // Damage to the name or the data may still give a player, but a wrong length or a wrong
    // message kind must not.
    EXPECT_TRUE(!joined || (mutant.size() == player.size() && mutant[0] == 0x14 && mutant[1] == 0x57));
    if (joined) {
      PEERWIRE_PLAYER seen{};
      EXPECT_EQ(peerwire_GetPlayerName(id, &seen), 0);
      EXPECT_LT(strnlen(seen.name, sizeof seen.name), sizeof seen.name);
      EXPECT_EQ(seen.size, PEERWIRE_PLAYER_DATA);
    }
    wire.close(c);
    // Lets the session finish with the leaving player, so that its notices do not fall into the
    // next mutant's run.
    wire.run(30, [] { return false; });
    return joined;
  });

  // A connection that never joins is closed after 10 seconds.
  uint32_t silent = wire.connect();
  ASSERT_NE(silent, 0u);
  // The clock starts after the connection is made, so the measured wait can be a little short of
  // 10 seconds; the bounds of 9 and 13 leave room for that and for a slow machine.
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(wire.run(13000, [&] { return wire.has(PLAT_NET_DISCONNECTED); }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9000));
}
