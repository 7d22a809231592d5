// The command line: splitting, option letters and words, results and boxes; APP.INI.
#include "app/app_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/app_run.h"
#include "platform/plat_filesave.h"
#include "platform/plat_msgbox.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "tools/content.h"

namespace {

TEST(AppSplitTest, QuotesWhiteSpaceAndRoom) {
  char buffer[APP_WORD_TEXT];
  char* words[APP_MAX_WORDS];
  ASSERT_EQ(app_SplitCommandLine("  -d\t\"my mission.orf\"  x\"y z\"w ", buffer, words), 3);
  EXPECT_STREQ(words[0], "-d");
  EXPECT_STREQ(words[1], "my mission.orf");
  EXPECT_STREQ(words[2], "xy zw");
  EXPECT_EQ(app_SplitCommandLine("", buffer, words), 0);
  std::string many;
  for (int i = 0; i < 60; ++i) many += "w ";
  EXPECT_EQ(app_SplitCommandLine(many.c_str(), buffer, words), APP_MAX_WORDS);
  // A word that does not fit in the text room is not taken.
  std::string big(1020, 'a');
  EXPECT_EQ(app_SplitCommandLine((big + " bcdef").c_str(), buffer, words), 1);
  char small[8];
  EXPECT_EQ(app_SplitWords("abc defg", small, words, sizeof(small), APP_MAX_WORDS), 1);
  // An empty quoted word after a word that filled the room writes nothing past it.
  char guarded[8] = {0, 0, 0, 0, 'X', 'X', 'X', 'X'};
  EXPECT_EQ(app_SplitWords("abc \"\" d", guarded, words, 4, APP_MAX_WORDS), 1);
  EXPECT_STREQ(words[0], "abc");
  EXPECT_EQ(guarded[4], 'X');
  // With room left, an empty quoted word is a word of its own.
  EXPECT_EQ(app_SplitWords("abc \"\" d", small, words, sizeof(small), APP_MAX_WORDS), 3);
  EXPECT_STREQ(words[1], "");
  EXPECT_STREQ(words[2], "d");
}

struct Case {
  const char* line;
  int32_t result;
  uint32_t flags;
  int32_t boxes;
  const char* text;  // the box's text, null when not checked
};

class AppOptionsTest : public ::testing::Test {
 protected:
  // The demo installation's application strings give the boxes their texts.
  static void SetUpTestSuite() {
    auto old = std::filesystem::current_path();
    auto dir = std::filesystem::temp_directory_path() / ("zph_opt_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(content_WriteDemoInstallation(dir.string()), 0);
    std::filesystem::current_path(dir);
    app_LoadStringTable();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  static void TearDownTestSuite() { app_FreeStringTable(); }
  void SetUp() override {
    app_ResetStartValues();
    app_OptionFlags = 0;
    plat_MsgBoxClearLog();
  }
};

TEST_F(AppOptionsTest, LinesGiveBitsResultsAndBoxes) {
  const Case cases[] = {
      {"-dS", 1, APP_OPT_DISKFIRST | APP_OPT_UNLOCKED, 0, nullptr},
      {"-x", -1, 0, 1, "Unknown option letter 'x' on the command line."},
      {"/framerate", 1, APP_OPT_FRAMERATE, 0, nullptr},
      {"-FRAME", -1, 0, 1, "Unknown option letter 'F' on the command line."},  // read letter by letter
      {"-DEBUGGER -MBX", 1, APP_OPT_DEBUG | APP_OPT_MB, 0, nullptr},
      {"fat MONO SoftWare", 1, APP_OPT_FAT | APP_OPT_MONO | APP_OPT_SOFTWARE, 0, nullptr},
      {"FAT1", -1, 0, 1, "Unknown word 'FAT1' on the command line."},
      {"HWNOCRUNCH HARDWARE STARTUP", 1, APP_OPT_HWNOCRUNCH | APP_OPT_HARDWARE | APP_OPT_STARTUP, 0, nullptr},
      {"megaloadout inceptor nocrash qmstats", 1,
       APP_OPT_MEGALOADOUT | APP_OPT_INCEPTOR | APP_OPT_NOCRASH | APP_OPT_QMSTATS, 0, nullptr},
      {"-cvars -launch -oldmenu -mpdbg", 1, APP_OPT_CVARS | APP_OPT_LAUNCH | APP_OPT_OLDMENU | APP_OPT_MPDBG, 0,
       nullptr},
      {"-s \"bo gus\" -d", -1, APP_OPT_UNLOCKED, 1, "Unknown word 'bo gus' on the command line."},
      {"-h -d", 0, 0, 1,
       "Usage:  options [<-options>]\n\nOptions:\n\n\t-h      show this list of options.\n"
       "\t-a      show the program's version and build.\n\nZPH.EXE\n"},
      {"-A", 0, 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(app_ApplyOptions(c.line), c.result) << c.line;
    EXPECT_EQ(app_OptionFlags, c.flags) << c.line;
    ASSERT_EQ(plat_MsgBoxCount(), c.boxes) << c.line;
    if (c.boxes) {
      EXPECT_STREQ(plat_MsgBoxCaption(0), app_Title()) << c.line;
    }
    if (c.text) {
      EXPECT_STREQ(plat_MsgBoxText(0), c.text) << c.line;
    }
  }
}

// The about box runs before the program's state holds the version: it shows the version
// text built at start all the same.
TEST_F(AppOptionsTest, AboutBoxShowsTheVersionText) {
  app_BuildVersionString();
  ASSERT_STRNE(app_VersionText(), "");
  EXPECT_EQ(app_ApplyOptions("-a"), 0);
  ASSERT_EQ(plat_MsgBoxCount(), 1);
  std::string expected = std::string("\t\"") + app_VersionText() + "\"\n";
  EXPECT_NE(std::string(plat_MsgBoxText(0)).find(expected), std::string::npos) << plat_MsgBoxText(0);
}

TEST_F(AppOptionsTest, WordsSetStartValues) {
  ASSERT_EQ(
      app_ApplyOptions("800 -8 NIGHT \"Day Trip.orf\" QRN LOADOUT2 TWEAKPOS LOGO LOGO HUD VAPOR VERSION MANY SHOWDCBS"),
      1);
  EXPECT_EQ(app_Descriptor.screen_width, 800);
  EXPECT_EQ(app_Descriptor.screen_height, 600);
  EXPECT_EQ(app_Descriptor.bits_per_pixel, 8);
  EXPECT_EQ(app_Descriptor.bytes_per_pixel, 1);
  EXPECT_EQ(app_StartWords.resolution_given, 1);
  EXPECT_EQ(app_Descriptor.time_of_day, 1);
  EXPECT_STREQ(app_StartWords.mission_file, "Day Trip.orf");
  EXPECT_EQ(app_Descriptor.app_id, APP_ID_QRN);
  EXPECT_EQ(app_Descriptor.loadout, 2);
  EXPECT_EQ(app_StartWords.tweak_position, 1);
  EXPECT_EQ(app_StartWords.logo, 0);  // toggled twice
  EXPECT_EQ(app_StartWords.hud_shown, 0);
  EXPECT_EQ(app_StartWords.vapor_trails, 1);
  EXPECT_EQ(app_StartWords.version_in_title, 1);
  EXPECT_EQ(app_StartWords.many, 1);
  EXPECT_EQ(app_StartWords.debug_page, APP_DEBUG_PAGE_DCBS);

  const struct {
    const char* word;
    int32_t w, h, id, tod;
  } rows[] = {{"320", 320, 240, 1, -1},     {"1024", 1024, 768, 1, -1},      {"640 TLX", 640, 480, 2, -1},
              {"VRX DAWN", 640, 480, 0, 2}, {"zephr storm", 640, 480, 1, 3}, {"SUNSET DAY", 640, 480, 1, 0}};
  for (const auto& r : rows) {
    SetUp();
    ASSERT_EQ(app_ApplyOptions(r.word), 1) << r.word;
    EXPECT_EQ(app_Descriptor.screen_width, r.w) << r.word;
    EXPECT_EQ(app_Descriptor.screen_height, r.h) << r.word;
    EXPECT_EQ(app_Descriptor.app_id, r.id) << r.word;
    EXPECT_EQ(app_Descriptor.time_of_day, r.tod) << r.word;
  }
  // A mission whose name begins with a word of the table is still a mission; depth resets.
  SetUp();
  app_Descriptor.bits_per_pixel = 8;
  ASSERT_EQ(app_ApplyOptions("DAYBREAK.ORF -16"), 1);
  EXPECT_STREQ(app_StartWords.mission_file, "DAYBREAK.ORF");
  EXPECT_EQ(app_Descriptor.bits_per_pixel, 16);
  EXPECT_EQ(app_Descriptor.time_of_day, -1);
}

// Runs each APP.INI case in a folder of its own.
class AppIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("zph_ini_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& text) { std::ofstream(dir_ / "APP.INI", std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(dir_ / "APP.INI", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path old_, dir_;
};

TEST_F(AppIniTest, MissingFileIsWrittenWithDefaults) {
  app_Ini = {5, 5};
  app_ReadIniFile();
  EXPECT_EQ(app_Ini.skip_16bit_check, 0);
  EXPECT_EQ(app_Ini.skip_bad3dfxdlls_check, 0);
  EXPECT_EQ(Read(),
            "//############################################\r\n// Quillmark Application Init File\r\n"
            "//############################################\r\n\r\nVERSION 1\r\n\r\n"
            "SKIP_16BIT_CHECK 0\r\nSKIP_BAD3DFXDLLS_CHECK 0\r\n");
}

TEST_F(AppIniTest, WrittenValuesReadBack) {
  app_Ini = {1, 7};
  app_WriteIniFile();
  app_ClearIniValues();
  app_ReadIniFile();
  EXPECT_EQ(app_Ini.skip_16bit_check, 1);
  EXPECT_EQ(app_Ini.skip_bad3dfxdlls_check, 7);
}

// The file is saved whole: a write that fails half-way leaves the old one as it was; the
// next save replaces it and keeps the permission bits it had.
TEST_F(AppIniTest, AFailedSaveLeavesTheOldFileAndTheModeIsKept) {
  Write("VERSION 1\r\nSKIP_16BIT_CHECK 1\r\n");
  chmod((dir_ / "APP.INI").c_str(), 0640);
  const std::string old = Read();
  app_Ini = {0, 0};
  plat_FileReplaceFailAfter(10, false);
  app_WriteIniFile();
  plat_FileReplaceFailAfter(-1, false);
  EXPECT_EQ(Read(), old);
  app_WriteIniFile();
  EXPECT_NE(Read().find("SKIP_16BIT_CHECK 0\r\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "APP.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(AppIniTest, VersionGatesTheSkipKeys) {
  Write("// VERSION 1\nSKIP_16BIT_CHECK 1\nVERSION 0\nSKIP_BAD3DFXDLLS_CHECK 1\n");
  app_ReadIniFile();
  EXPECT_EQ(app_Ini.skip_16bit_check, 0);
  EXPECT_EQ(app_Ini.skip_bad3dfxdlls_check, 0);
  // Keys before the VERSION line count; the last line of a key wins; case and CR are ignored.
  Write("skip_16bit_check 3\r\n\r\nversion 1 extra\r\nSKIP_16BIT_CHECK  +1x\r\nSKIP_BAD3DFXDLLS_CHECK\r\n");
  app_ReadIniFile();
  EXPECT_EQ(app_Ini.skip_16bit_check, 1);
  EXPECT_EQ(app_Ini.skip_bad3dfxdlls_check, 0);
  Write("VERSION 2\nSKIP_BAD3DFXDLLS_CHECK junk");  // no digits: 0
  app_ReadIniFile();
  EXPECT_EQ(app_Ini.skip_bad3dfxdlls_check, 0);
}

}  // namespace
