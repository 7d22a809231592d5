// The music bank and program on the hand-driven device: chunks, volume ramps, level, the queue
// limit and reopening; modules, slices, natives and opcodes through small assembled programs;
// damaged and random files refused or run without harm; and the demo's music.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/file.h"
#include "shell/testkit_files.h"
#include "sound/snd.h"
#include "sound/snd_music.h"
#include "sound/snd_musprog.h"
#include "sound/snd_stream.h"
#include "sound/snd_testkit.h"
#include "tools/content_music.h"
#include "tools/music_writer.h"

namespace {

std::vector<uint8_t> assemble(const std::string& source) {
  std::string error;
  std::vector<uint8_t> bytes = musw_Assemble(source, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// A piece of frames frames, each side at a constant level.
MUSW_ENTRY piece(size_t frames, uint32_t chunk_size, float level = 0.5f) {
  MUSW_ENTRY e;
  e.left.assign(frames, level);
  e.right.assign(frames, -level);
  e.chunk_size = chunk_size;
  return e;
}

// What the program under test asked of the bank.
std::vector<int32_t> g_selected;
int32_t g_volume_now = -1, g_volume_target = -1;
const MUSPROG_BANK_HOOKS kRecording = {[](int32_t n) { g_selected.push_back(n); }, [](int32_t v) { g_volume_now = v; },
                                       [](int32_t v) { g_volume_target = v; }};

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest_Open(0);
    file_ResetState();
    g_selected.clear();
    g_volume_now = g_volume_target = -1;
  }
  void TearDown() override {
    snd_CloseMusicBank();
    snd_StopMusicTrack();
    snd_FreeMusicProgram(program_);
    program_ = nullptr;
    snd_SetMusicProgramHooks(nullptr);
    snd_Shutdown();
  }
  // Loads a program assembled from source, with the recording hooks in place of the bank.
  void load(const std::string& source, const char* entry = "Main") {
    testkit_WriteFile("TEST.BIN", assemble(source));
    program_ = snd_LoadMusicProgram("TEST.BIN");
    ASSERT_NE(program_, nullptr);
    snd_SetMusicProgramHooks(&kRecording);
    snd_StartMusicTrack(program_, entry);
  }
  // The value a one-statement program leaves in global 0 after one slice.
  int32_t result(const std::string& body) {
    load("module Main\nglobals 4\nlocals 16\nstate\n" + body + "\ngstore 0\nyield\n");
    snd_RunMusicTrack();
    return snd_GetMusicVar(0);
  }
  void open_bank(const std::vector<MUSW_ENTRY>& entries, const std::string& program) {
    testkit_WriteFile("TEST.SBF", musw_BuildBank(entries));
    testkit_WriteFile("TEST.BIN", assemble(program));
    snd_OpenMusicBank("TEST.SBF", "TEST.BIN", "Main");
    ASSERT_EQ(snd_MusicBank.open, 1);
  }

  TestFolder folder_;
  _MUSIC_PROGRAM* program_ = nullptr;
};

TEST_F(Music, AnEntryOfTenChunksRampsToItsTargetAndClamps) {
  // 40000 bytes in chunks of 4000: 3992 data bytes a chunk hold 1996 frames.
  open_bank({piece(1996 * 10, 4000)},
            "module Main\nstate\npush 0\nnative fade\nclear\nplay 0\nlabel w\nyield\njmp w\n");
  EXPECT_EQ(snd_MusicBank.entries[0].length, 40000u);
  snd_MusicTick();  // the program selects the entry
  EXPECT_EQ(snd_MusicBank.bytes_left, 40000);
  int32_t queued = 0;
  for (int tick = 0; tick < 10; ++tick) {
    int32_t before = snd_StreamQueued();
    snd_MusicTick();
    queued += snd_StreamQueued() - before;
  }
  EXPECT_EQ(queued, 10);
  EXPECT_EQ(snd_MusicBank.bytes_left, 0);
  EXPECT_EQ(snd_MusicBank.volume, 0) << "255 to 0 over the ten chunks";
  // An overshooting step clamps at 0.
  snd_MusicBank.volume = 100 << 16;
  snd_MusicBank.target = 0;
  snd_MusicBank.step = -(200 << 16);
  snd_MusicSelectEntry(0);
  snd_MusicBank.step = -(200 << 16);
  snd_MusicTick();
  EXPECT_EQ(snd_MusicBank.volume, 0);
}

TEST_F(Music, LevelQueueLimitReopeningAndVariablesBeforeOpening) {
  snd_SetMusicLevel(300);
  EXPECT_EQ(snd_MusicBank.level, 255);
  snd_SetMusicLevel(-5);
  EXPECT_EQ(snd_MusicBank.level, 0);
  snd_SetMusicVariable(0, 3);  // nothing runs yet: no effect, no harm
  EXPECT_EQ(snd_GetMusicVar(0), 0);

  open_bank({piece(2000 * 20, 4008)}, "module Main\nglobals 4\nstate\nplay 0\nlabel w\nyield\njmp w\n");
  EXPECT_EQ(snd_GetMusicVar(0), 0) << "the variables start zeroed";
  snd_MusicTick();
  for (int tick = 0; tick < 13; ++tick) snd_MusicTick();
  EXPECT_EQ(snd_StreamQueued(), 13);
  int32_t left = snd_MusicBank.bytes_left;
  snd_MusicTick();  // more than twelve wait: nothing is read
  EXPECT_EQ(snd_MusicBank.bytes_left, left);
  EXPECT_EQ(snd_MusicBank.read_index, 13u);
  snd_CloseMusicBank();
  EXPECT_EQ(snd_MusicBank.read_index, 0u);
  open_bank({piece(2000 * 20, 4008)}, "module Main\nstate\nplay 0\nlabel w\nyield\njmp w\n");
  EXPECT_EQ(snd_MusicBank.read_index, 0u);
  snd_MusicTick();
  snd_MusicTick();
  EXPECT_EQ(snd_MusicBank.read_index, 1u);
}

TEST_F(Music, BadBanksAndEntriesAreRefusedOrSkipped) {
  std::vector<uint8_t> good = musw_BuildBank({piece(100, 4000)});
  std::string program = "module Main\nstate\nplay 0\nlabel w\nyield\njmp w\n";
  testkit_WriteFile("TEST.BIN", assemble(program));
  struct Case {
    const char* what;
    uint32_t at, value;
    bool opens;
  } cases[] = {
      {"101 entries", 20, 101, false},
      {"a table past the file", 16, 0x7FFFFFF0, false},
      {"a chunk larger than the read buffers", 24 + 24, 20000, true},
      {"an entry shorter than one chunk", 24 + 20, 100, true},
      {"an entry past the file", 24 + 16, 0x7FFFFF00, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    testkit_WriteFile("TEST.SBF", bytes);
    snd_OpenMusicBank("TEST.SBF", "TEST.BIN", "Main");
    EXPECT_EQ(snd_MusicBank.open, c.opens ? 1 : 0) << c.what;
    if (c.opens) {
      snd_MusicTick();
      EXPECT_EQ(snd_MusicBank.bytes_left, 0) << c.what << ": skipped";
    }
    snd_CloseMusicBank();
  }
  // A missing bank or program plays nothing.
  snd_OpenMusicBank("NONE.SBF", "TEST.BIN", "Main");
  EXPECT_EQ(snd_MusicBank.open, 0);
  testkit_WriteFile("TEST.SBF", good);
  snd_OpenMusicBank("TEST.SBF", "NONE.BIN", "Main");
  EXPECT_EQ(snd_MusicBank.open, 0);
}

TEST_F(Music, ModulesAreFoundByNameAndStartAtTheirStartState) {
  const std::string two =
      "module First\nstate\nplay 1\nrestart\nmodule Zephr_Menu\nstart 1\nstate\nplay 2\nstate\nplay 7\n";
  load(two, "Zephr_Menu");
  EXPECT_EQ(snd_MusicTrack.module, &program_->modules[1]);
  EXPECT_EQ(snd_MusicTrack.state, 1u);
  snd_RunMusicTrack();
  EXPECT_EQ(g_selected, std::vector<int32_t>({7}));
  snd_FreeMusicProgram(program_);
  program_ = nullptr;
  g_selected.clear();
  load(two, "zephr_menu");  // names compare case-sensitively: module 0
  snd_RunMusicTrack();
  EXPECT_EQ(g_selected, std::vector<int32_t>({1}));
}

TEST_F(Music, ASliceRunsThirtyTwoOpcodesThenToTheEndOfItsStatement) {
  // 31 nops, then a statement of three opcodes that holds values on the stack across the 32nd.
  std::string body;
  for (int i = 0; i < 31; ++i) body += "nop\n";
  load("module Main\nglobals 8\nstate\n" + body +
       "push 1\npush 2\nadd\ngstore 0\nginc 4\njmp top\nlabel top\nginc 4\n");
  snd_RunMusicTrack();
  EXPECT_EQ(snd_GetMusicVar(0), 3) << "the statement running over the 32nd opcode finished";
  EXPECT_EQ(snd_GetMusicVar(1), 0) << "and the slice stopped there";
}

TEST_F(Music, NativesAndOpcodes) {
  EXPECT_EQ(result("push 3\npush 3\nnative random"), 3);
  // The first five draws between 0 and 9 after the program starts.
  snd_MusicSeed = 0x0D1CFACE;
  load(
      "module Main\nglobals 20\nstate\npush 0\npush 9\nnative random\ngstore 0\npush 0\npush 9\nnative random\ngstore "
      "4\npush 0\npush 9\nnative random\ngstore 8\npush 0\npush 9\nnative random\ngstore 12\npush 0\npush 9\nnative "
      "random\ngstore 16\nyield\n");
  snd_RunMusicTrack();
  std::vector<int32_t> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(snd_GetMusicVar(i));
  EXPECT_EQ(draws, std::vector<int32_t>({1, 9, 4, 6, 1}));
  snd_FreeMusicProgram(program_);
  program_ = nullptr;

  struct Case {
    const char* code;
    int32_t value;
  } cases[] = {
      {"push 1\npush 2\nand", -1},
      {"push 1\npush 2\nband", 0},
      {"push 0\npush 2\nor", -1},
      {"push 7\npush 2\nsub", 5},
      {"pushw -7\npush 2\ndiv", -3},
      {"pushw -7\npush 2\nmod", -1},
      {"push 6\npush 7\nmul", 42},
      {"push 12\npush 10\nbxor", 6},
      {"push 5\nneg", -5},
      {"push 0\nnot", -1},
      {"push 1\npush 33\nshl", 2},
      {"pushw -16\npush 2\nshr", -4},
      {"push 0\nlnot", -1},
      {"push 3\npush 3\neq", -1},
      {"push 3\npush 4\nne", -1},
      {"pushw -1\npush 0\nlt", -1},
      {"push 2\npush 2\nge", -1},
      {"push 1\npush 2\ngt", 0},
      {"push 5\nnative value", 5},
      {"native 4", 4},
      {"push 300\nnative volume", 300},
      {"caddr 0\ngcopy 0 4\ngload 0", 77},
      {"push 9\nlstore 8\nlload 8", 9},
      {"push 1\npush 2\nargs 2\nlload 4", 2},
  };
  for (const Case& c : cases) {
    load(std::string("module Main\nglobals 4\nlocals 16\nconst 77\nstate\n") + c.code + "\ngstore 0\nyield\n");
    snd_RunMusicTrack();
    EXPECT_EQ(snd_GetMusicVar(0), c.value) << c.code;
    snd_FreeMusicProgram(program_);
    program_ = nullptr;
  }
  EXPECT_EQ(g_volume_now, 255) << "native 8 clamps what it hands the bank";
}

TEST_F(Music, ProgramErrorsStopTheTrackWithoutHarm) {
  const char* errors[] = {
      "push 1\npush 0\ndiv\ngstore 0",   // division by zero
      "gload 200",                       // past the globals
      "goto 9",                          // past the states
      "caddr 5",                         // past the constants
      "ret",                             // an empty return stack
      "label l\npush 1\njmp l",          // the operand stack overflows
      "push 1\nlabel l\npush 1\njnz l",  // a statement that never ends
      "byte 0x77",                       // no such opcode
      "native 40",                       // no such native
      "add",                             // an empty operand stack
  };
  for (const char* code : errors) {
    load(std::string("module Main\nglobals 4\nstate\n") + code + "\nyield\n");
    snd_RunMusicTrack();
    EXPECT_EQ(snd_MusicTrack.program, nullptr) << code;
    snd_RunMusicTrack();  // an idle track does nothing
    snd_FreeMusicProgram(program_);
    program_ = nullptr;
  }
}

TEST_F(Music, DamagedAndRandomProgramsNeverCrash) {
  std::vector<uint8_t> good = assemble(content_MusicProgramSource);
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  snd_SetMusicProgramHooks(&kRecording);
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bytes = good;
    if (round % 2) {
      for (int k = 0; k < 4; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
    } else {
      // Random code behind a sound header: only the opcodes are garbage.
      for (size_t i = 150; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(next());
    }
    testkit_WriteFile("FUZZ.BIN", bytes);
    _MUSIC_PROGRAM* p = snd_LoadMusicProgram("FUZZ.BIN");
    if (!p) continue;
    snd_StartMusicTrack(p, "Zephr_Menu");
    for (int slice = 0; slice < 20; ++slice) snd_RunMusicTrack();
    snd_FreeMusicProgram(p);
  }
  // A file without the magic is refused.
  std::vector<uint8_t> bytes = good;
  bytes[0] = 'X';
  testkit_WriteFile("FUZZ.BIN", bytes);
  EXPECT_EQ(snd_LoadMusicProgram("FUZZ.BIN"), nullptr);
  EXPECT_EQ(snd_MusicProgramChecksum(), 0u);
}

TEST_F(Music, TheDemoMusicStreamsAndFollowsItsVariables) {
  std::string error;
  std::vector<KVFW_ENTRY> product;
  ASSERT_TRUE(content_WriteMusic(".", &product, &error)) << error;
  ASSERT_EQ(product.size(), 1u);
  testkit_WriteFile("zphmusic.bin", product[0].data);
  snd_OpenMusicBank("zphmusic.sbf", "zphmusic.bin", "Zephr_Menu");
  ASSERT_EQ(snd_MusicBank.open, 1);
  EXPECT_NE(snd_MusicProgramChecksum(), 0u);
  EXPECT_EQ(snd_MusicTrack.module, &snd_MusicTrack.program->modules[1]);
  double energy = 0;
  for (int tick = 0; tick < 40; ++tick) {
    snd_MusicTick();
    for (int32_t s : sndtest_Side(sndtest_Mix(551).data(), 551, 0)) energy += std::abs(s);
  }
  EXPECT_EQ(snd_MusicBank.last_entry, 0) << "the theme plays first";
  EXPECT_GT(energy / (40 * 551), 100.0) << "the music is heard";
  // A screen code takes effect at the next entry boundary: the linking phrase, then the briefing piece.
  snd_SetMusicVariable(0, 3);
  EXPECT_EQ(snd_MusicBank.last_entry, 0);
  for (int tick = 0; tick < 1000 && snd_MusicBank.last_entry == 0; ++tick) {
    snd_MusicTick();
    sndtest_Mix(551);
  }
  EXPECT_EQ(snd_MusicBank.last_entry, 3);
}

}  // namespace
