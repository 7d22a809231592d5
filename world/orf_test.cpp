// Tests of the mission file loader over files written by the content builder's writer.
#include "world/orf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/app_profile.h"
#include "shell/bin.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "tools/content_mission.h"
#include "tools/kvf_writer.h"
#include "tools/orf_writer.h"
#include "world/level.h"

namespace {

// Builds mission images with orfw_Build, writes them to files, loads them through orf_Load and
// checks the single Level.mission record. The loader works on globals, so SetUp resets the pools,
// file, level and session state, and TearDown frees whatever mission a test left loaded. Refusal
// tests spoil a valid image and expect -1, often with the record cleared as well. A test must call
// orf_Free between two successful loads, since orf_Load zeroes the record without freeing the
// blocks it points to.
class MissionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    level_ResetGlobals();
    session_IsMission = 0;
    // -1 means no override, so orf_Load leaves the time of day to the header.
    app_Descriptor.time_of_day = -1;
  }
  void TearDown() override {
    // After a test that has already freed its mission this finds only null pointers and does
    // nothing.
    orf_Free();
    session_IsMission = 0;
    app_Descriptor.time_of_day = -1;
  }
  void write(const std::string& name, const ORFW_MISSION& mission) {
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed ASSERT here returns from this helper only; the calling test runs on without the
    // file.
    ASSERT_TRUE(orfw_Build(mission, &bytes, &error)) << error;
    testkit_WriteFile(name, bytes);
  }
  TestFolder folder_;
};

ORFW_MISSION full_mission() {
  ORFW_MISSION m;
  m.mission_number = 3;
  m.region = 2;
  m.time_of_day = 3;
  m.text_file = "m.txt";
  m.height_map = "depth03.pcx";
  m.lists_a = {{{1, 2, 3, 4, 5, 6, 7, 8}}};
  // The empty middle name checks that a NUL in the first byte counts as a terminated name, giving
  // "" and not null.
  m.model_names = {"tank.pak", "", "hut.pak"};
  ORFW_OBJECT statik;
  statik.side_flags = 0x01;
  ORFW_OBJECT player;
  player.side_flags = 0x02;
  player.create_kind = 1;
  ORFW_OBJECT enemy_static;
  enemy_static.side_flags = 0x05;
  m.objects = {statik, player, enemy_static};
  // The memberless group in the middle must get a null first pointer without moving the share of
  // the group after it.
  m.groups = {{{{1}}, {{2}}}, {}, {{{3}}}};
  m.waypoint_lists = {{{{9}}}, {{{10}}, {{11}}}};
  m.triggers.resize(2);
  m.variables = {7, 8, 9};
  m.messages.resize(1);
  return m;
}

TEST_F(MissionFiles, RoundTripThroughTheWriter) {
  write("a.orf", full_mission());
  std::vector<uint8_t> text;
  std::string error;
  ASSERT_TRUE(orfw_BuildText(3, "Destroy the huts", "Briefing", &text, &error));
  testkit_WriteFile("m.txt", text);

  ASSERT_EQ(orf_Load("a.orf", 0), 0);
  const _LEVEL_MISSION& m = Level.mission;
  EXPECT_STREQ(m.file_name, "a.orf");
  EXPECT_EQ(bytes_S32(m.header + ORF_HDR_MISSION_NUMBER), 3);
  EXPECT_EQ(m.lists_a_count, 1);
  EXPECT_EQ(m.lists_a[7], 8);
  EXPECT_EQ(m.lists_b_count, 0);
  EXPECT_EQ(m.lists_b, nullptr);
  EXPECT_EQ(m.model_name_count, 3);
  EXPECT_STREQ(orf_ModelName(2), "hut.pak");
  EXPECT_STREQ(orf_ModelName(1), "");
  EXPECT_EQ(orf_ModelName(3), nullptr);
  EXPECT_EQ(m.object_count, 3);
  // Groups share the members out in order: 2, 0 and 1 members.
  ASSERT_EQ(m.group_count, 3);
  EXPECT_EQ(m.member_count, 3);
  EXPECT_EQ(m.groups[0].first, m.members);
  EXPECT_EQ(m.groups[1].first, nullptr);
  // Groups 0 and 1 take 2 and 0 members of 12 bytes, so group 2 starts at byte 24.
  EXPECT_EQ(m.groups[2].first, m.members + 24);
  EXPECT_EQ(m.groups[2].first[0], 3);
  ASSERT_EQ(m.waypoint_list_count, 2);
  EXPECT_EQ(m.waypoint_count, 3);
  EXPECT_EQ(m.waypoint_lists[1].first, m.waypoints + 24);
  // Way-point records are 24 bytes, so byte 24 of this share opens the list's second way-point.
  EXPECT_EQ(m.waypoint_lists[1].first[24], 11);
  EXPECT_EQ(m.trigger_count, 2);
  EXPECT_EQ(m.variable_count, 3);
  EXPECT_EQ(bytes_S32(m.variables + 8), 9);
  EXPECT_EQ(m.message_count, 1);
  // Messages are the last section, so a wrong record size in an earlier one would move this end
  // away from the file's end.
  EXPECT_EQ(m.messages + ORF_MESSAGE_SIZE, m.data + m.size);
  ASSERT_NE(m.text, nullptr);
  // The text was built for mission number 3, yet its key says 4: the keys count from one.
  const _TEXT_RESOURCE_ENTRY* goals = bin_FindEntry(m.text, "", "MISS 4 GOALS");
  ASSERT_NE(goals, nullptr);
  EXPECT_STREQ(goals->data, "Destroy the huts");
  // Outside mission mode the region is left alone.
  EXPECT_EQ(level_Region, -1);

  orf_NeutraliseStatics();
  EXPECT_EQ(orf_ObjectRecord(0)[LOBJ_SIDE_FLAGS], 0x10);
  EXPECT_EQ(orf_ObjectRecord(1)[LOBJ_SIDE_FLAGS], 0x02);
  // 0x05 contains the 0x01 bit but stays, because the whole byte is compared.
  EXPECT_EQ(orf_ObjectRecord(2)[LOBJ_SIDE_FLAGS], 0x05);

  orf_Free();
  EXPECT_EQ(Level.mission.data, nullptr);
  EXPECT_EQ(Level.mission.file_name[0], 0);
}

TEST_F(MissionFiles, EmptySectionsAndNoTextLeaveTheRecordEmpty) {
  ORFW_MISSION m;
  m.groups = {{}, {}};  // two groups whose member counts sum to 0
  write("e.orf", m);
  ASSERT_EQ(orf_Load("e.orf", 0), 0);
  const _LEVEL_MISSION& r = Level.mission;
  EXPECT_EQ(r.text, nullptr);
  EXPECT_EQ(r.text_data, nullptr);
  EXPECT_EQ(r.objects, nullptr);
  EXPECT_EQ(r.object_count, 0);
  // The share table is made from the group records, so it exists even when the member counts sum
  // to 0; only members stays null.
  EXPECT_EQ(r.group_count, 2);
  EXPECT_EQ(r.members, nullptr);
  EXPECT_EQ(r.member_count, 0);
  EXPECT_EQ(r.waypoints, nullptr);
  EXPECT_EQ(r.messages, nullptr);
}

// Section D's count word (after the header, the A, B and C counts).
constexpr size_t kObjectCountAt = ORF_HEADER_SIZE + 12;

TEST_F(MissionFiles, CountsThatDoNotFitAreRefused) {
  ORFW_MISSION m;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(orfw_Build(m, &bytes, nullptr));
  // A negative count is an empty section.
  std::vector<uint8_t> negative = bytes;
  // 0xFFFFFFFB reads as -5; the cursor still steps over the count word, so the later sections are
  // found.
  kvfw_SetU32(&negative, kObjectCountAt, 0xFFFFFFFBu);
  testkit_WriteFile("n.orf", negative);
  ASSERT_EQ(orf_Load("n.orf", 0), 0);
  EXPECT_EQ(Level.mission.object_count, 0);
  orf_Free();

  // The size check must multiply in 64 bits: 0x7FFFFFFF * 76 would wrap to -76 in 32 bits and
  // pass. A single object needs 76 bytes where only the five later counts, 20 bytes, remain.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"huge object count", kObjectCountAt, 0x7FFFFFFF},
      {"one record more than the file", kObjectCountAt, 1},
      {"count past the end", bytes.size(), 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = bytes;
    // An offset at the image's end selects the cut instead of a patch; value is then unused.
    if (c.at >= bad.size())
      bad.resize(bad.size() - 2);  // the last section's count is cut short
    else
      kvfw_SetU32(&bad, c.at, c.value);
    testkit_WriteFile("bad.orf", bad);
    EXPECT_EQ(orf_Load("bad.orf", 0), -1) << c.what;
    EXPECT_EQ(Level.mission.data, nullptr) << c.what;
  }

  // Member counts: negative, or more members than the file holds.
  ORFW_MISSION g;
  g.groups = {{{{1}}}};
  ASSERT_TRUE(orfw_Build(g, &bytes, nullptr));
  size_t group_record = ORF_HEADER_SIZE + 16 + 4;  // after the A to D counts and E's count
  // -1 fails on its sign, and 0x40000000 * 12 would wrap to 0 in 32 bits. A count of 2 takes 24 of
  // the 28 bytes left, swallowing the next three counts; the walk then fails at the trigger count,
  // after the group table was allocated.
  for (uint32_t count : {0xFFFFFFFFu, 2u, 0x40000000u}) {
    std::vector<uint8_t> bad = bytes;
    kvfw_SetU32(&bad, group_record, count);
    testkit_WriteFile("g.orf", bad);
    EXPECT_EQ(orf_Load("g.orf", 0), -1) << count;
  }
}

TEST_F(MissionFiles, BadHeadersFailQuietly) {
  ORFW_MISSION m;
  std::vector<uint8_t> good;
  ASSERT_TRUE(orfw_Build(m, &good, nullptr));
  auto with = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = good;
    b[at] = v;
    return b;
  };
  std::vector<uint8_t> unterminated = good;
  // Fills the whole 16-byte field, leaving no NUL for header_fits to find.
  std::memset(unterminated.data() + ORF_HDR_SKY, 'a', 16);
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"magic", with(0, 'X')},
      {"version", with(ORF_HDR_VERSION, 3)},
      {"region 9", with(ORF_HDR_REGION, 9)},
      {"time of day 0", with(ORF_HDR_TIME_OF_DAY, 0)},
      {"time of day 6", with(ORF_HDR_TIME_OF_DAY, 6)},
      {"name without NUL", unterminated},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
  };
  for (const auto& [what, bytes] : cases) {
    testkit_WriteFile("h.orf", bytes);
    EXPECT_EQ(orf_Load("h.orf", 0), -1) << what;
    EXPECT_EQ(Level.mission.data, nullptr) << what;
  }
  EXPECT_EQ(orf_Load(nullptr, 0), -1);
  EXPECT_EQ(orf_Load("missing.orf", 0), -1);
  // A name longer than the record's field still loads; the record keeps its first 31 characters.
  const std::string long_name = "a_name_that_is_far_too_long_for_it.orf";
  testkit_WriteFile(long_name, good);
  ASSERT_EQ(orf_Load(long_name.c_str(), 0), 0);
  EXPECT_EQ(std::string(Level.mission.file_name), long_name.substr(0, 31));
  orf_Free();

  // A text file without its mark, a missing one, and one that names a path.
  ORFW_MISSION t;
  t.text_file = "t.txt";
  write("t.orf", t);
  testkit_WriteText("t.txt", "NOPE and more");
  // The mission itself is already loaded and walked here, so the failure has to release both
  // files.
  EXPECT_EQ(orf_Load("t.orf", 0), -1);
  std::filesystem::remove("t.txt");
  EXPECT_EQ(orf_Load("t.orf", 0), -1);
  // The backslash makes plain_name refuse the name before any file is opened.
  t.text_file = "..\\t.txt";
  write("p.orf", t);
  EXPECT_EQ(orf_Load("p.orf", 0), -1);
}

TEST_F(MissionFiles, RegionAndTimeOfDayInMissionMode) {
  ORFW_MISSION m;
  m.region = 4;
  m.time_of_day = 2;
  write("r.orf", m);
  session_IsMission = 1;
  ASSERT_EQ(orf_Load("r.orf", 0), 0);
  EXPECT_EQ(level_Region, 4);
  // The header counts times of day from 1 and the level from 0, so 2 becomes 1.
  EXPECT_EQ(level_TimeOfDay, 1);
  orf_Free();

  // A region already chosen stays, but the command line's time of day always wins.
  level_SetRegion(7);
  level_SetTimeOfDay(0);
  app_Descriptor.time_of_day = 4;
  ASSERT_EQ(orf_Load("r.orf", 0), 0);
  EXPECT_EQ(level_Region, 7);
  EXPECT_EQ(level_TimeOfDay, 4);
  orf_Free();

  level_SetRegion(-1);
  ASSERT_EQ(orf_Load("r.orf", 0), 0);
  EXPECT_EQ(level_Region, 4);
  // The header first sets 1, then the override replaces it with 4; the loader must keep that
  // order.
  EXPECT_EQ(level_TimeOfDay, 4);
}

TEST_F(MissionFiles, FatalModeEndsTheProgram) {
  // In this style the child process runs the test again from its start, so the files are written
  // there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ORFW_MISSION m;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(orfw_Build(m, &bytes, nullptr));
  bytes[0] = 'X';
  testkit_WriteFile("f.orf", bytes);
  EXPECT_EXIT(orf_Load("f.orf", ORF_FATAL), ::testing::ExitedWithCode(255), "");
  // A missing file ends through app_CantLoadBox and a bad magic through fatal_box; both must exit
  // with 255.
  EXPECT_EXIT(orf_Load("missing.orf", ORF_FATAL), ::testing::ExitedWithCode(255), "");
}

TEST_F(MissionFiles, TheDemoMissionLoads) {
  std::vector<KVFW_ENTRY> entries;
  std::string error;
  ASSERT_TRUE(content_AddDemoMission(&entries, &error)) << error;
  for (const KVFW_ENTRY& e : entries) testkit_WriteFile(e.name, e.data);
  session_IsMission = 1;
  ASSERT_EQ(orf_Load("DEMO.ORF", ORF_FATAL), 0);
  EXPECT_EQ(level_Region, 0);
  EXPECT_EQ(level_TimeOfDay, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(Level.mission.header + ORF_HDR_HEIGHT_MAP), "depth01.pcx");
  EXPECT_STREQ(orf_ModelName(0), "boo.pak");
  ASSERT_EQ(Level.mission.object_count, 5);
  EXPECT_EQ(orf_ObjectRecord(0)[LOBJ_SIDE_FLAGS], 0x02);
  EXPECT_LT(bytes_S32(orf_ObjectRecord(1) + LOBJ_ALTITUDE), 0);
  orf_NeutraliseStatics();
  // Record 0 is the 0x02 object checked above, so the loop starts at 1.
  for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(orf_ObjectRecord(i)[LOBJ_SIDE_FLAGS], 0x10);
  EXPECT_NE(bin_FindEntry(Level.mission.text, "", "MISS 1 TEXT"), nullptr);
}

TEST(MissionWriter, RefusesNamesLongerThanTheirField) {
  ORFW_MISSION m;
  std::vector<uint8_t> bytes;
  std::string error;
  // Sixteen characters fill the field and leave no room for the NUL.
  m.sky = "sixteen_chars.ab";
  EXPECT_FALSE(orfw_Build(m, &bytes, &error));
  // Cleared so that the second refusal can come only from the model name, also 16 characters long.
  m.sky = "";
  m.model_names = {"a_model_name.pak"};
  EXPECT_FALSE(orfw_Build(m, &bytes, &error));
}

}  // namespace
