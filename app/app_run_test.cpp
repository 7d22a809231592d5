// Start-up: version text and title, pool sizes, the desktop check, the directories, the
// archive order, crash dumps, the fatal boxes, the loading window and the mono console.
#include "app/app_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/app_crash.h"
#include "app/app_options.h"
#include "app/loading.h"
#include "app/wnd.h"
#include "platform/plat_crash.h"
#include "platform/plat_dialog.h"
#include "platform/plat_instance.h"
#include "platform/plat_keystore.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_video.h"
#include "platform/plat_window.h"
#include "session/netmsg.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/mono.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tests/demo_fixture.h"
#include "tools/kvf_writer.h"

namespace fs = std::filesystem;

namespace {

// Each case runs in a demo installation of its own, with private runtime and configuration
// folders, the string table loaded and small pools.
class StartupTest : public ::testing::Test {
 protected:
  // The pool sizes must be in app_State before the three mem_Init calls, since those take no size
  // argument. Here they are 1 MiB, 64 KiB and 256 KiB. The message box and check dialog logs are
  // emptied last, so a case can compare their counts with fixed numbers.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = demo_EnterFreshCopy("zph_start");
    ASSERT_FALSE(dir_.empty());
    app_ResetStartValues();
    app_OptionFlags = 0;
    app_ClearIniValues();
    app_ClearState();
    app_LoadStringTable();
    app_FillProductProfile();
    app_State.pool_main_size = 0x100000;
    app_State.pool_temp_size = 0x10000;
    app_State.pool_sys_size = 0x40000;
    ASSERT_EQ(mem_InitMainPool(), 0);
    ASSERT_EQ(mem_InitTempPool(), 0);
    ASSERT_EQ(mem_InitSysPool(), 0);
    file_ResetState();
    plat_MsgBoxClearLog();
    plat_CheckDialogClearLog();
  }
  void TearDown() override {
    app_FreeStringTable();
    demo_Leave(dir_, old_);
  }
  // The working directory before SetUp and the case's own copy; TearDown hands both to demo_Leave.
  fs::path old_, dir_;
};

TEST_F(StartupTest, VersionTextTitleAndInstanceNumber) {
  app_BuildVersionString();
  EXPECT_STREQ(app_VersionText(), "008300.091798.200539-9R");
  app_SetTitle();
  EXPECT_STREQ(app_Descriptor.title, "Zephr Corvex");
  // The flag has no effect until app_SetTitle builds the title again, so each change of a start
  // value below is followed by another call.
  app_StartWords.version_in_title = 1;
  app_SetTitle();
  EXPECT_STREQ(app_Descriptor.title, "Zephr Corvex (008300.091798.200539-9R)");
  EXPECT_STREQ(app_Title(), app_Descriptor.title);

  // Another instance holds a slot: this one is the second.
  ASSERT_GT(plat_InstanceRegister("AIRCORECLASS"), 0);
  // The suffix is fixed when the text is built: it still reads " (#2)" after the slot has been
  // released. One registered instance makes this one number 2.
  app_BuildVersionString();
  plat_InstanceRelease();
  EXPECT_STREQ(app_VersionText(), "008300.091798.200539-9R (#2)");

  app_Descriptor.app_id = APP_ID_TLX;
  app_StartWords.version_in_title = 0;
  app_SetTitle();
  EXPECT_STREQ(app_Descriptor.title, "Quillmark TLX");
}

TEST_F(StartupTest, PoolSizesDoubleWithFat) {
  // The first call replaces the small sizes from SetUp with the full ones, whatever was there
  // before. Only the numbers in app_State change here; the pools made in SetUp are not made again.
  app_SetPoolSizes();
  EXPECT_EQ(app_State.pool_main_size, 24 << 20);
  EXPECT_EQ(app_State.pool_temp_size, 1 << 20);
  EXPECT_EQ(app_State.pool_sys_size, 2 << 20);
  app_OptionFlags |= APP_OPT_FAT;
  app_SetPoolSizes();
  EXPECT_EQ(app_State.pool_main_size, 48 << 20);
  EXPECT_EQ(app_State.pool_temp_size, 2 << 20);
  EXPECT_EQ(app_State.pool_sys_size, 4 << 20);
}

TEST_F(StartupTest, ArtIsReducedByTheMemorySetting) {
  // Software display: only the memory setting counts.
  const struct {
    int32_t memory;
    bool terrain, model;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
  // Setting 0 reduces both kinds of art, 1 the terrain alone and 2 neither. The streamed value
  // names the failing row.
  for (const auto& c : cases) {
    settings_Current.memory = c.memory;
    EXPECT_EQ(app_ShouldReduceTerrainArt(), c.terrain) << c.memory;
    EXPECT_EQ(app_ShouldReduceModelArt(), c.model) << c.memory;
  }
  // SetUp does not touch settings_Current, so the value of the last row would otherwise reach
  // later cases in the same process.
  settings_SetDefaults();
}

TEST_F(StartupTest, LowDesktopDepthAsksAndTheCheckBoxIsKept) {
  EXPECT_EQ(app_CheckDisplayDepthAt(16), 1);
  EXPECT_EQ(plat_CheckDialogCount(), 0);

  // The script gives the answer of the coming dialog and the state of its check box, so no real
  // dialog has to be answered.
  plat_CheckDialogScript(-1, 0);  // Cancel
  EXPECT_EQ(app_CheckDisplayDepthAt(8), 0);
  ASSERT_EQ(plat_CheckDialogCount(), 1);
  EXPECT_STREQ(plat_CheckDialogLine(0, 0), app_StringGet(56));

  // A dialog that cannot be shown counts as a refusal: the answer is 0, as for Cancel.
  plat_CheckDialogScript(-2, 0);  // cannot be shown
  EXPECT_EQ(app_CheckDisplayDepthAt(8), 0);

  plat_CheckDialogScript(0, 1);  // OK with the box checked
  EXPECT_EQ(app_CheckDisplayDepthAt(8), 1);
  EXPECT_NE(testkit_ReadText("APP.INI").find("SKIP_16BIT_CHECK 1"), std::string::npos) << testkit_ReadText("APP.INI");
  // The count is taken after the confirmed box. The next check at 8 bits must then pass without
  // raising it, which shows that the choice is honoured once APP.INI has been read back.
  int32_t shown = plat_CheckDialogCount();
  app_ReadIniFile();
  EXPECT_EQ(app_CheckDisplayDepthAt(8), 1);
  EXPECT_EQ(plat_CheckDialogCount(), shown);
}

TEST_F(StartupTest, DirectoriesFromTheCdFileAndTheRegistry) {
  struct Case {
    const char* cd_file;  // null: no file
    bool from_file;
  };
  // Only the first line of the file counts, without its line ending. A relative path, a path with
  // ".." in it and an empty file are all refused, and the CD root then falls back to the program
  // directory.
  const Case cases[] = {{nullptr, false},
                        {"/media/zephr\r\nsecond line", true},
                        {"../elsewhere\n", false},
                        {"/media/../etc\n", false},
                        {"", false}};
  for (const Case& c : cases) {
    // The file of the previous row has to go first, because a row with a null text writes none and
    // would otherwise read the old one. Binary mode keeps the "\r\n" as it stands.
    fs::remove(dir_ / "ZPH.CD");
    if (c.cd_file) std::ofstream(dir_ / "ZPH.CD", std::ios::binary) << c.cd_file;
    app_FindDirectories();
    EXPECT_EQ(fs::path(app_Directories.program), dir_);
    EXPECT_EQ(fs::current_path(), dir_);
    if (c.from_file)
      EXPECT_STREQ(app_Directories.cd_root, "/media/zephr");
    else
      EXPECT_STREQ(app_Directories.cd_root, app_Directories.program) << (c.cd_file ? c.cd_file : "none");
    EXPECT_EQ(app_Directories.registry_found, 0);
    EXPECT_STREQ(app_Directories.install, app_Directories.program);
  }
  // The key is set only after the loop, since every row in it expects registry_found to be 0 and
  // the install directory to equal the program directory.
  ASSERT_TRUE(plat_KeySetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark\\TBQ", "Directory", "/opt/tbq"));
  app_FindDirectories();
  EXPECT_EQ(app_Directories.registry_found, 1);
  EXPECT_STREQ(app_Directories.install, "/opt/tbq");
}

TEST_F(StartupTest, UpdateArchiveWinsOverProductAndCommon) {
  std::string error;
  // same.txt is in all three archives, two.txt in the product and common ones, and finalkvf.txt in
  // the common one alone. Each name therefore shows which archive answers when those before it
  // lack the file.
  ASSERT_TRUE(kvfw_Write("UPDATED.KVF", {{"same.txt", kvfw_Bytes("updated")}}, &error)) << error;
  ASSERT_TRUE(
      kvfw_Write("ZEPHR.KVF", {{"same.txt", kvfw_Bytes("product")}, {"two.txt", kvfw_Bytes("product")}}, &error));
  ASSERT_TRUE(kvfw_Write(
      "COMMON.KVF",
      {{"same.txt", kvfw_Bytes("common")}, {"two.txt", kvfw_Bytes("common")}, {"finalkvf.txt", kvfw_Bytes("done")}},
      &error));
  app_FindDirectories();
  app_MountArchives();
  // The three directories coincide: each archive fills a slot per directory.
  EXPECT_EQ(file_State.slot_count, 8);
  // Reading at most 31 bytes into a zeroed buffer of 32 keeps a closing zero for the text
  // comparison. The length alone would not tell the first two archives apart: "updated" and
  // "product" both have 7 bytes.
  char buffer[32] = {};
  ASSERT_EQ(file_RawLoaderEx("same.txt", buffer, sizeof buffer - 1), 7);
  EXPECT_STREQ(buffer, "updated");
  std::memset(buffer, 0, sizeof buffer);
  ASSERT_EQ(file_RawLoaderEx("two.txt", buffer, sizeof buffer - 1), 7);
  EXPECT_STREQ(buffer, "product");
  EXPECT_TRUE(file_ExistsEx("finalkvf.txt"));
  EXPECT_EQ(file_State.slots[0]->show_errors, 0);
}

TEST_F(StartupTest, FatalBoxTexts) {
  char text[256];
  // A missing caller is replaced by a placeholder name, and a missing item by string 6 of the
  // string table.
  app_CantLoadText(nullptr, nullptr, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string("app_XXXCantLoadXXX : ") + app_StringGet(6));
  app_CantLoadText("pak_Load", "B2.PAK", text, sizeof text);
  EXPECT_STREQ(text, "pak_Load : Cannot load B2.PAK.");
  // With no item, the caller's text is the whole message. It is copied and not used as a format,
  // so the "%s" comes out unchanged.
  app_CantLoadText("only caller %s", nullptr, text, sizeof text);
  EXPECT_STREQ(text, "only caller %s");
  // When only the item is given there is no prefix at all; the placeholder name appears only when
  // both are null.
  app_CantAllocateText(nullptr, "Mono Buffer", text, sizeof text);
  EXPECT_STREQ(text, "Not enough memory for Mono Buffer.");
  app_CantAllocateText(nullptr, nullptr, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string("app_XXXCantAllocateXXX : ") + app_StringGet(6));
}

TEST_F(StartupTest, FatalBoxesEndWithMinusOne) {
  // Each box ends the process, so EXPECT_EXIT runs it in a child and matches the text on the
  // child's standard error. The exit code -1 is seen as its low 8 bits, 255.
  EXPECT_EXIT(app_CantLoadBox(nullptr, nullptr), ::testing::ExitedWithCode(255), "app_XXXCantLoadXXX");
  EXPECT_EXIT(app_CantAllocateBox("mem", nullptr), ::testing::ExitedWithCode(255), "mem : Not enough memory");
  EXPECT_EXIT(app_SendOverflowBox(20000), ::testing::ExitedWithCode(255), "20000 bytes");
}

// A dump from a made-up context: its registers, both code rows and the stack rows.
TEST_F(StartupTest, DumpLayoutOnceAndUnreadableAddresses) {
  uint32_t stack[64];
  // The 64 words fill eight rows of eight. The last row begins at word 56, which is 0x38, so it
  // starts with 00001038.
  for (uint32_t i = 0; i < 64; ++i) stack[i] = 0x1000 + i;
  static const uint8_t code[32] = {0x90, 0x90, 0x0f, 0x0b};
  PLAT_CRASH_CONTEXT c{};
  c.rax = 0x1234;
  // The pointer sits 16 bytes into the 32-byte array, so the four non-zero bytes open the row
  // before RIP and the row at RIP holds only zeros. Bytes are printed two wide and padded with a
  // blank: 0x0f becomes " f".
  c.rip = reinterpret_cast<uint64_t>(code) + 16;
  c.rsp = reinterpret_cast<uint64_t>(stack);
  app_String[0] = 0;
  std::snprintf(app_String, sizeof app_String, "frame: sky");
  app_State.dump_stack_depth = 64;
  app_DumpExceptionToFile(&c, "ONE.TXT");
  std::string dump = testkit_ReadText("ONE.TXT");
  // rfind with position 0 can match only at the start, so this is a test of the prefix.
  EXPECT_EQ(dump.rfind("Context dump of\nExecutable  : ZPH.EXE\nVersion     : ", 0), 0u) << dump;
  EXPECT_NE(dump.find("AppString = \"frame: sky\"\n\n"), std::string::npos);
  EXPECT_NE(dump.find("RAX: 0x0000000000001234\tRBX: 0x0000000000000000\n"), std::string::npos);
  EXPECT_NE(dump.find("Code bytes before RIP:90 90  f  b  0"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Code bytes at RIP:     0  0"), std::string::npos);
  size_t at = dump.find("Stack:\n00001000 00001001 ");
  ASSERT_NE(at, std::string::npos);
  // Skips the 7 characters of "Stack:\n", leaving just the rows, one line end for each.
  std::string rows = dump.substr(at + 7);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 8);
  EXPECT_NE(rows.find("\n00001038 00001039 "), std::string::npos);
  EXPECT_EQ(dump.find("ERROR"), std::string::npos);
  EXPECT_NE(std::string(plat_MsgBoxText(plat_MsgBoxCount() - 1)).find("ONE.TXT"), std::string::npos);

  // An instruction pointer and a stack pointer in unmapped memory.
  c.rip = 0x10;
  c.rsp = 0x40;
  // Both addresses lie in the lowest page, which is normally not mapped. The dump has to write its
  // error marks there and carry on, not fault while reading.
  app_DumpExceptionToFile(&c, "TWO.TXT");
  dump = testkit_ReadText("TWO.TXT");
  EXPECT_NE(dump.find("Code bytes before RIP:<IP ERROR>\nCode bytes at RIP:    <IP ERROR>\n\nStack:\nSTACK ERROR\n"),
            std::string::npos)
      << dump;

  // The handler dumps once per process.
  app_ResetCrashHandler();
  app_EnableCrashDump(1);
  app_SetDumpFileName("THREE.TXT");
  EXPECT_EQ(app_HandleCrash(&c), 0);
  EXPECT_TRUE(fs::exists("THREE.TXT"));
  EXPECT_NE(testkit_ReadText("_MEMDUMP.TXT").find("[MEMMGR]"), std::string::npos) << testkit_ReadText("_MEMDUMP.TXT");
  // The first dump is deleted so that a second one would show up as a new file. The second call
  // still answers 0 but writes nothing.
  fs::remove("THREE.TXT");
  EXPECT_EQ(app_HandleCrash(&c), 0);
  EXPECT_FALSE(fs::exists("THREE.TXT"));
  app_SetDumpFileName(nullptr);
  app_ResetCrashHandler();
}

// A write to an unmapped page near address 0: a real fault, which the undefined-behaviour
// checker does not take for its own null-pointer report.
int32_t null_write() {
  volatile uintptr_t address = 16;  // read at run time, so the compiler sees no fixed address
  volatile int* nowhere = reinterpret_cast<volatile int*>(address);
  *nowhere = 1;
  return 0;
}

int hook_runs = 0;
// A death test runs the hook in a child process, whose hook_runs the parent cannot see. The
// printed line carries the count across.
void count_hook() {
  hook_runs++;
  std::fprintf(stderr, "crash hook %d\n", hook_runs);
}

TEST_F(StartupTest, FaultUnderTheHandlerWritesBothDumpsAndDiesOfItsSignal) {
  // Old dumps are removed first, so whatever is read after the crash was written by the child.
  fs::remove("_SYSDUMP.TXT");
  fs::remove("_MEMDUMP.TXT");
  // The whole set-up runs inside the child. The null file name selects the default, _SYSDUMP.TXT,
  // which the parent reads afterwards from the shared directory.
  auto crash = [] {
    app_ResetCrashHandler();
    app_SetDumpFileName(nullptr);
    app_SetDumpStackDepth(64);
    app_EnableCrashDump(1);
    app_SetCrashHook(count_hook);
    app_RunUnderCrashHandler(null_write);
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(plat_SegvSignal()), "crash hook 1");
  std::string dump = testkit_ReadText("_SYSDUMP.TXT");
  EXPECT_EQ(dump.rfind("Context dump of\n", 0), 0u);
  EXPECT_NE(dump.find("Code bytes at RIP:    "), std::string::npos);
  EXPECT_EQ(dump.find("<IP ERROR>"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\nStack:\n"), std::string::npos);
  EXPECT_NE(testkit_ReadText("_MEMDUMP.TXT").find("[SYSMEM]"), std::string::npos);
}

TEST_F(StartupTest, LoadingProgressRepeatsQuitAndClose) {
  ASSERT_TRUE(plat_Init());
  // Paints are compared with this starting count and not with zero.
  int32_t painted = app_LoadingPaintCount();
  EXPECT_EQ(app_SetLoadingProgress(10), 0);
  EXPECT_TRUE(app_LoadingWindowOpen());
  EXPECT_TRUE(plat_FindWindow("AIRCORECLASSLOADING"));
  EXPECT_EQ(app_LoadingLastPercent(), 10);
  int32_t after_open = app_LoadingPaintCount();
  EXPECT_EQ(after_open, painted + 2);  // 0 when it opened, then 10
  // Repeating the same percentage answers 0 without painting again.
  EXPECT_EQ(app_SetLoadingProgress(10), 0);
  EXPECT_EQ(app_LoadingPaintCount(), after_open);
  plat_PostQuitMessage(0);
  // A pending quit message turns the answer into -1, while the window stays open until a value
  // outside 0 to 100 closes it. Such a value also sets the last percentage back to -1, and with no
  // window open it does not open one.
  EXPECT_EQ(app_SetLoadingProgress(20), -1);
  EXPECT_EQ(app_SetLoadingProgress(101), 0);
  EXPECT_FALSE(app_LoadingWindowOpen());
  EXPECT_FALSE(plat_FindWindow("AIRCORECLASSLOADING"));
  EXPECT_EQ(app_LoadingLastPercent(), -1);
  EXPECT_EQ(app_SetLoadingProgress(-5), 0);
  EXPECT_FALSE(app_LoadingWindowOpen());
  plat_Shutdown();
}

TEST_F(StartupTest, NetMessageListShowsTheNewest26OldestFirst) {
  _NETSTUFF_MESSAGE nodes[30] = {};
  for (int32_t i = 0; i < 30; ++i) {
    nodes[i].serial = i;
    nodes[i].type = static_cast<uint16_t>(i + 100);
    nodes[i].size = 8;
    nodes[i].name = "MSG_PING";
    // The nodes form one chain by serial, and the log pointer names its newest end. Of 30 nodes
    // the newest 26 are listed, so the first line is serial 30 - 26 = 4 with type 4 + 100 = 104.
    nodes[i].older = i > 0 ? &nodes[i - 1] : nullptr;
    nodes[i].newer = i < 29 ? &nodes[i + 1] : nullptr;
  }
  netmsg_ReceivedLog = &nodes[29];
  app_DrawNetMessageList();
  ASSERT_EQ(app_NetMessageLineCount(), 26);
  EXPECT_STREQ(app_NetMessageLine(0), "4 : msg_type = 104, msg_size = 8, \"MSG_PING\"");
  EXPECT_STREQ(app_NetMessageLine(25), "29 : msg_type = 129, msg_size = 8, \"MSG_PING\"");
  // Node 2 becomes the newest, leaving nodes 0 to 2 and so three lines.
  netmsg_ReceivedLog = &nodes[2];
  nodes[2].newer = nullptr;
  app_DrawNetMessageList();
  EXPECT_EQ(app_NetMessageLineCount(), 3);
  // The nodes live on this function's stack, so the global pointer must not outlast them.
  netmsg_ReceivedLog = nullptr;
  app_DrawNetMessageList();
  EXPECT_EQ(app_NetMessageLineCount(), 0);
}

// A 2 x 2 picture of 24 bits, bottom row first: blue, green, red per pixel.
std::vector<uint8_t> splash_bmp() {
  // The headers take 14 + 40 = 54 bytes, which is also the offset of the pixels. Each row has 2 x
  // 3 = 6 bytes padded to 8, so two rows add 16.
  std::vector<uint8_t> b = {'B', 'M'};
  kvfw_PutU32(&b, 54 + 16);
  kvfw_PutU32(&b, 0);
  kvfw_PutU32(&b, 54);
  kvfw_PutU32(&b, 40);
  kvfw_PutU32(&b, 2);
  kvfw_PutU32(&b, 2);
  b.insert(b.end(), {1, 0, 24, 0});
  for (int i = 0; i < 6; ++i) kvfw_PutU32(&b, 0);
  // Bottom row: blue, green; top row: red, white; each row padded to 8 bytes.
  b.insert(b.end(), {0xFF, 0, 0, 0, 0xFF, 0, 0, 0});
  b.insert(b.end(), {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
  return b;
}

TEST_F(StartupTest, SplashPictureIsShownInTheMainWindow) {
  app_FindDirectories();
  // The window is created by class name, so the class has to be registered first.
  ASSERT_EQ(app_RegisterMainClass(), 0);
  ASSERT_EQ(app_CreateGameWindow(), 0);
  fs::remove("INIT.BMP");           // the demo installation's own splash
  EXPECT_EQ(app_PaintSplash(), 0);  // no picture: nothing painted, nothing said
  EXPECT_EQ(plat_MsgBoxCount(), 0);
  std::string error;
  ASSERT_TRUE(kvfw_WriteFile("INIT.BMP", splash_bmp(), &error)) << error;
  EXPECT_EQ(app_PaintSplash(), 1);
  // The frame comes back top row first as 0xRRGGBB, although the file stores its bottom row first
  // and blue before red.
  uint32_t pixels[4] = {};
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat_VideoLastFrame(pixels, 4, &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(pixels[0], 0xFF0000u);  // top left: red
  EXPECT_EQ(pixels[1], 0xFFFFFFu);
  EXPECT_EQ(pixels[2], 0x0000FFu);  // bottom left: blue
  EXPECT_EQ(pixels[3], 0x00FF00u);
  plat_VideoClose();
  // The window handle is read from app_State, so app_ClearState has to come after this.
  plat_DestroyWindow(app_State.main_window);
  plat_Shutdown();
  wnd_ResetState();
  app_ClearState();
}

// Reads characters from a page of 80 cells a row, two bytes a cell: the character, then its
// attribute. Row 2, column 78 is cell 238, so its character is at byte 476.
std::string cells(const uint8_t* page, int32_t row, int32_t from, int32_t count) {
  std::string s;
  for (int32_t i = 0; i < count; ++i) s += static_cast<char>(page[(row * 80 + from + i) * 2]);
  return s;
}

TEST_F(StartupTest, MonoConsoleTabsRowsAndBufferedFlush) {
  setenv("ZPH_MONO", (dir_ / "mono.txt").c_str(), 1);
  mono_PrintAt("ignored", 0, 0, 7);  // not attached: nothing happens
  EXPECT_FALSE(mono_IsAttached());
  mono_Attach();
  ASSERT_TRUE(mono_IsAttached());
  const uint8_t* page = mono_Page();
  mono_Clear();
  EXPECT_EQ(page[0], 0x20);
  EXPECT_EQ(page[1], 0);
  // Tab stops are four columns apart: column 3 goes to 4, column 4 to 8 and column 78 to 80, the
  // end of the row.
  mono_PrintAt("abc\tX", 0, 0, 7);   // a tab at column 3: one blank
  mono_PrintAt("abcd\tY", 0, 1, 7);  // a tab at column 4: four blanks
  mono_PrintAt("\tZ", 78, 2, 7);     // a tab at column 78: two blanks, then the row ends
  // Text longer than the row is cut at column 80 and does not wrap, so row 4 keeps the blank and
  // the attribute 0 left by mono_Clear.
  mono_PrintAt(std::string(100, 'q').c_str(), 0, 3, 7);
  EXPECT_EQ(cells(page, 0, 0, 5), "abc X");
  EXPECT_EQ(cells(page, 1, 0, 9), "abcd    Y");
  EXPECT_EQ(cells(page, 2, 78, 2), "  ");
  EXPECT_EQ(page[(3 * 80) * 2 + 1], 7);
  EXPECT_EQ(cells(page, 3, 0, 80), std::string(80, 'q'));
  EXPECT_EQ(cells(page, 4, 0, 1), " ");
  EXPECT_EQ(page[(4 * 80) * 2 + 1], 0);

  // In this mode mono_Clear and mono_PrintAt work on the buffer, and the page keeps its old text
  // until mono_Flush. The flush also writes the text file, where the blanks after "HEADING" are
  // left out.
  mono_SetOutputMode(2);
  ASSERT_TRUE(mono_Buffer());
  mono_Clear();
  mono_PrintAt("HEADING", 2, 0, 7);
  EXPECT_EQ(cells(page, 0, 0, 5), "abc X");  // buffered: the page waits for the flush
  mono_Flush();
  EXPECT_EQ(cells(page, 0, 0, 9), "  HEADING");
  EXPECT_EQ(testkit_ReadText(dir_ / "mono.txt").substr(0, 10), "  HEADING\n");
  mono_Detach();
  EXPECT_FALSE(mono_IsAttached());
  unsetenv("ZPH_MONO");
}

}  // namespace
