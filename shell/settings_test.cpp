// The settings record: byte-exact defaults, the settings file's checks and the product keys.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_filesave.h"
#include "shell/app_profile.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put_word(Bytes& b, int32_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
void put_text(Bytes& b, int32_t offset, const char* text) { std::memcpy(&b[offset], text, std::strlen(text)); }

// The defaults as the table of offsets gives them.
Bytes expected_defaults() {
  Bytes b(SETTINGS_SIZE, 0);
  put_text(b, 0, "SAVD");
  const int32_t words[][2] = {
      {4, 652},   {8, 14},    {12, 1},  {24, 1},      {28, 255}, {32, 1},   {36, 128}, {40, 1},   {48, 255}, {52, 2},
      {56, 28},   {60, 1},    {80, 1},  {84, 1},      {88, 1},   {92, 1},   {96, 1},   {100, 1},  {104, 1},  {108, 1},
      {112, 255}, {116, 255}, {308, 1}, {312, 57600}, {324, 4},  {328, -1}, {336, 8},  {344, 16}, {348, 4},  {352, 2},
      {356, 10},  {360, 3},   {384, 8}, {392, 16},    {572, 6},  {580, 1},  {584, 1},
  };
  for (const auto& w : words) put_word(b, w[0], w[1]);
  put_text(b, 176, "NEWBIE");
  put_text(b, 276, "461-5981");
  put_text(b, 428, "ZEPHR Game");
  return b;
}

class SettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!mem_GetPool(SYSMEM)->base) mem_InitSysPool();
  }
  void SetUp() override {
    folder_ = std::make_unique<TestFolder>();
    dir_ = folder_->path();
    file_ResetState();
    app_ResetStartValues();
    app_FillProductProfile();
  }
  void TearDown() override { folder_.reset(); }
  void Write(const char* name, const Bytes& b) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  void WriteText(const char* name, const std::string& t) { std::ofstream(dir_ / name, std::ios::binary) << t; }
  Bytes Read(const char* name) { return testkit_ReadFile((dir_ / name).string()); }
  Bytes Current() {
    Bytes b(SETTINGS_SIZE);
    settings_Encode(settings_Current, b.data());
    return b;
  }
  std::unique_ptr<TestFolder> folder_;
  std::filesystem::path dir_;
};

TEST_F(SettingsTest, DefaultsAreByteExact) {
  settings_SetDefaults();
  Bytes got = Current();
  Bytes want = expected_defaults();
  for (int32_t i = 0; i < SETTINGS_SIZE; ++i) ASSERT_EQ(got[i], want[i]) << "offset " << i;
}

TEST_F(SettingsTest, ForeignFilesGiveTheDefaultsWrittenBack) {
  Bytes good = expected_defaults();
  put_word(good, 16, 2);  // a changed field, to tell a loaded file from the defaults
  Bytes short_file(good.begin(), good.end() - 1);
  Bytes bad_magic = good;
  bad_magic[0] = 'X';
  Bytes old_version = good;
  put_word(old_version, 8, 13);
  Bytes bad_size = good;
  put_word(bad_size, 4, 651);
  for (const Bytes* b : {&short_file, &bad_magic, &old_version, &bad_size}) {
    Write("ZEPHR.SAV", *b);
    settings_Current.resolution = 1;
    settings_Load();
    EXPECT_EQ(settings_Current.resolution, 0);
    EXPECT_EQ(Read("ZEPHR.SAV"), expected_defaults());
  }
  std::filesystem::remove(dir_ / "ZEPHR.SAV");
  settings_Load();
  EXPECT_EQ(Read("ZEPHR.SAV"), expected_defaults());
}

TEST_F(SettingsTest, SavedRecordLoadsBackEqualAndOwnerOnly) {
  settings_SetDefaults();
  settings_Current.resolution = 2;
  settings_Current.baud_rate = 19200;
  std::strcpy(settings_Current.squadron_password, "secret");
  settings_Current.campaign[3] = 7;
  settings_Current.show_readouts[5] = 1;
  Bytes saved = Current();
  settings_Save();
  EXPECT_EQ(Read("ZEPHR.SAV"), saved);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "ZEPHR.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  settings_SetDefaults();
  settings_Load();
  EXPECT_EQ(Current(), saved);
  // An existing file readable by others is closed to them before the next save.
  chmod((dir_ / "ZEPHR.SAV").c_str(), 0644);
  settings_Save();
  ASSERT_EQ(stat((dir_ / "ZEPHR.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A save that stops half-way, on a full disk or because the process was killed, leaves the
// old record whole (the next start reads the player's settings, not the defaults); the next
// complete save replaces it and leaves no other file in the folder.
TEST_F(SettingsTest, ASaveThatStopsHalfWayLeavesTheOldFileWhole) {
  settings_SetDefaults();
  settings_Current.resolution = 2;
  settings_Save();
  const Bytes old = Read("ZEPHR.SAV");
  settings_Current.resolution = 3;
  const Bytes next = Current();
  for (bool killed : {false, true}) {
    plat_FileReplaceFailAfter(SETTINGS_SIZE / 2, killed);
    settings_Save();
    plat_FileReplaceFailAfter(-1, false);
    EXPECT_EQ(Read("ZEPHR.SAV"), old) << (killed ? "killed" : "disk full");
    settings_SetDefaults();
    settings_Load();
    EXPECT_EQ(settings_Current.resolution, 2) << (killed ? "killed" : "disk full");
    settings_Current.resolution = 3;
  }
  settings_Save();
  EXPECT_EQ(Read("ZEPHR.SAV"), next);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "ZEPHR.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the killed save's unfinished file is left beside the record.
  int32_t others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    if (entry.path().filename() != "ZEPHR.SAV") others++;
  EXPECT_EQ(others, 1);
}

TEST_F(SettingsTest, OutOfRangeFieldsAreReset) {
  Bytes b = expected_defaults();
  put_word(b, 16, 3);             // resolution
  put_word(b, 64, 13);            // joystick type
  put_word(b, 52, -1);            // memory
  put_word(b, 328, 5);            // connection type
  put_word(b, 572, 7);            // HUD colour
  put_word(b, 332, 3);            // side
  put_word(b, 340, 2);            // a time of day in range stays
  put_word(b, 28, 256);           // master volume
  std::memset(&b[176], 'A', 22);  // callsign without terminator
  std::memset(&b[428], 'G', 24);  // game name without terminator
  Write("ZEPHR.SAV", b);
  settings_Load();
  const _SETTINGS& s = settings_Current;
  EXPECT_EQ(s.resolution, 0);
  EXPECT_EQ(s.joystick_type, 0);
  EXPECT_EQ(s.memory, 2);
  EXPECT_EQ(s.connection_type, -1);
  EXPECT_EQ(s.hud_colour, 6);
  EXPECT_EQ(s.side, 0);
  EXPECT_EQ(s.dm_time_of_day, 2);
  EXPECT_EQ(s.master_volume, 255);
  EXPECT_EQ(std::strlen(s.callsign), 21u);
  EXPECT_EQ(std::strlen(s.game_name), 23u);
  // An empty callsign takes the default name.
  b = expected_defaults();
  std::memset(&b[176], 0, 22);
  Write("ZEPHR.SAV", b);
  settings_Load();
  EXPECT_STREQ(settings_Current.callsign, "NEWBIE");
}

TEST_F(SettingsTest, ProductConfigurationKeys) {
  settings_SetDefaults();
  settings_Save();
  WriteText("ZEPHR.CFG",
            "[DISPLAY]\r\nPAGE_FLIPPING=1\r\n[CONNECTION]\r\nBAUDRATE = 9600\r\n[AUDIO]\r\nDIRECTSOUND=0\r\n"
            "[LOCALE]\r\nLANGUAGE=C\r\n");
  settings_LoadAll();
  EXPECT_EQ(settings_PageFlipping, 1);
  EXPECT_EQ(settings_Current.baud_rate, 9600);  // wins over the saved value
  EXPECT_EQ(settings_DirectSound, 0);
  EXPECT_STREQ(settings_Language, "C");
  EXPECT_STREQ(settings_LocaleName(), "C");
  // Absent keys keep their values; a refused language gives "Invalid Locale".
  WriteText("ZEPHR.CFG", "[LOCALE]\r\nLANGUAGE=NO_SUCH_LOCALE\r\n");
  settings_LoadAll();
  EXPECT_EQ(settings_PageFlipping, 1);
  EXPECT_EQ(settings_DirectSound, 1);
  EXPECT_EQ(settings_Current.baud_rate, 57600);
  EXPECT_STREQ(settings_LocaleName(), "Invalid Locale");
  std::strcpy(settings_Language, "C");
  WriteText("ZEPHR.CFG", "");
  settings_LoadAll();
  EXPECT_STREQ(settings_LocaleName(), "C");
}

}  // namespace
