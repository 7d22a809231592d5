// Text tables and the application strings on tables made by the text-table writer.
#include "shell/bin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat_mouse.h"
#include "shell/appstr.h"
#include "shell/emouse.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/testkit_files.h"
#include "tools/bin_writer.h"
#include "tools/kvf_writer.h"

namespace {

// A failed build is recorded with the writer's message but does not stop the test, since a fatal
// assertion cannot be used in a function that returns a value.
std::vector<uint8_t> Build(const BINW_TABLE& table) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(binw_Build(table, &bytes, &error)) << error;
  return bytes;
}

// Entries are numbered across the groups: a0 to a2 are 0 to 2, b0 to b2 are 3 to 5.
BINW_TABLE TwoGroupsOfThree() {
  BINW_TABLE t;
  t.groups = {{"MISS 1 BRIEF", {{"LINE 0", "a0"}, {"LINE 1", "a1"}, {"LINE 2", "a2"}}},
              {"MISS 2 BRIEF", {{"LINE 0", "b0"}, {"LINE 1", "b1"}, {"LINE 2", "b2"}}}};
  return t;
}

// Turns a missing entry into a text that fails the comparison, instead of reading through a null
// pointer.
const char* Text(const _TEXT_RESOURCE_ENTRY* e) { return e ? e->data : "<null>"; }

class TextTables : public ::testing::Test {
 protected:
  // bin_Relocate takes its block from mem_Alloc, so the pools must stand before each test.
  void SetUp() override { testkit_InitPools(); }
};

TEST_F(TextTables, FindsEntriesByIndexAndName) {
  std::vector<uint8_t> bytes = Build(TwoGroupsOfThree());
  _TEXT_RESOURCE* t = bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(bin_GetCount(t), 6);
  // Compares the pointers, so both look-ups must reach the very same record: 3 items of the first
  // group plus place 1 give 4.
  EXPECT_EQ(bin_FindEntry(t, "MISS 2 BRIEF", "LINE 1"), bin_GetEntry(t, 4));
  EXPECT_STREQ(Text(bin_GetEntry(t, 4)), "b1");
  EXPECT_STREQ(Text(bin_FindEntry(t, "MISS 1 BRIEF", "LINE 2")), "a2");
  EXPECT_EQ(bin_FindEntry(t, "miss 2 brief", "LINE 1"), nullptr);  // names are case-sensitive
  EXPECT_EQ(bin_FindEntry(t, "MISS 2 BRIEF", "LINE 3"), nullptr);
  EXPECT_EQ(bin_GetEntry(t, -1), nullptr);
  EXPECT_EQ(bin_GetEntry(t, 6), nullptr);
  bin_Free(t);
}

// An empty table is valid and differs from a refused one: it resolves to a record with count 0.
TEST_F(TextTables, EmptyTableAndUnnamedTable) {
  std::vector<uint8_t> none = Build(BINW_TABLE{});
  _TEXT_RESOURCE* t = bin_Relocate(none.data(), static_cast<int32_t>(none.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(bin_GetCount(t), 0);
  EXPECT_EQ(bin_GetEntry(t, 0), nullptr);
  bin_Free(t);

  BINW_TABLE plain;
  plain.entries = {{"", "zero"}, {"", "one", {7, 8, 9}}};
  std::vector<uint8_t> bytes = Build(plain);
  t = bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(Text(bin_GetEntry(t, 1)), "one");
  EXPECT_EQ(bin_GetEntry(t, 1)->words[2], 9u);
  // "one" is the entry's text, not an item name, so a search by name must not find it.
  EXPECT_EQ(bin_FindEntry(t, "", "one"), nullptr);
  bin_Free(t);
}

// The single group with an empty name is the layout that bin_GetItemNameC expects.
TEST_F(TextTables, ItemNamesOfTheMenuLayout) {
  BINW_TABLE menu;
  menu.groups = {{"", {{"TxtFirst", "First"}, {"TxtSecond", "Second"}}}};
  std::vector<uint8_t> bytes = Build(menu);
  _TEXT_RESOURCE* t = bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(bin_GetItemNameC(t, 0), "TxtFirst");
  EXPECT_STREQ(bin_GetItemNameC(t, 1), "TxtSecond");
  EXPECT_EQ(bin_GetItemNameC(t, 2), nullptr);
  EXPECT_EQ(bin_GetItemNameC(t, -1), nullptr);
  bin_Free(t);
}

TEST_F(TextTables, MalformedTablesAreRefused) {
  const std::vector<uint8_t> good = Build(TwoGroupsOfThree());
  // Reads the name table's offset from the header, low byte first, so the cases below can aim at
  // words inside that table.
  const uint32_t names = good[4] | good[5] << 8 | good[6] << 16 | good[7] << 24;
  struct Case {
    const char* what;
    size_t offset;  // the word to spoil, or SIZE_MAX to cut the last byte
    uint32_t value;
  };
  // Each case breaks one rule of the check. A count of 1000 would put the entry texts at 16 +
  // 16000 = 16016, far past this small table. At names lies the group count, at names + 4 the
  // first group's item name offset and at names + 8 its item count.
  const Case cases[] = {
      {"entry count beyond the block", 12, 1000},
      {"name table beyond the block", 4, 0x7FFFFFF0},
      {"entry text beyond the block", 16, 5000},
      {"group count beyond the block", names, 0x01000000},
      {"item names beyond the block", names + 4, 0x7FFFFFF0},
      {"item count beyond the names", names + 8, 0xFFFF},
      {"last text without terminator", SIZE_MAX, 0},
  };
  for (const Case& c : cases) {
    // Starts from a sound copy each time, so a refusal can only come from the word spoiled in this
    // round.
    std::vector<uint8_t> bytes = good;
    if (c.offset == SIZE_MAX)
      bytes.pop_back();
    else
      kvfw_SetU32(&bytes, c.offset, c.value);
    EXPECT_EQ(bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr) << c.what;
  }
  // One byte short of the 16-byte header.
  EXPECT_EQ(bin_Relocate(good.data(), 15), nullptr);
}

TEST_F(TextTables, LoadsThroughTheFileLayer) {
  TestFolder folder;
  file_ResetState();
  std::vector<KVFW_ENTRY> entries = {{"MENU.BIN", Build(TwoGroupsOfThree())}};
  std::string error;
  ASSERT_TRUE(kvfw_Write("T.KVF", entries, &error));
  _KVF_STRUCT* archive = kvf_Open("T.KVF");
  ASSERT_NE(archive, nullptr);
  kvf_AddToSlot(archive);
  // Asks in lower case for an entry stored in upper case, so this also tests that archive look-ups
  // ignore case.
  _TEXT_RESOURCE* t = bin_Load("menu.bin");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(Text(bin_FindEntry(t, "MISS 1 BRIEF", "LINE 0")), "a0");
  bin_Free(t);
  EXPECT_EQ(bin_Load("NONE.BIN"), nullptr);
}

// Freeing first gives the state without a table, whatever ran before; it does nothing when none is
// loaded.
TEST(AppStrings, FallbackTextsAndTheLoadedTable) {
  app_FreeStringTable();
  EXPECT_STREQ(app_StringGet(1), "app_StringGet() : <NO RESOURCE FILE LOADED.>");
  TestFolder folder;
  BINW_TABLE t;
  t.entries = {{"", "zero"}, {"", "Error %s"}};
  testkit_WriteFile("appstr.bin", Build(t));  // found whatever its letter case
  app_LoadStringTable();
  ASSERT_NE(app_StringTable, nullptr);
  EXPECT_STREQ(app_StringGet(1), "Error %s");
  // Two entries make 2 the first number past the end.
  EXPECT_STREQ(app_StringGet(2), "app_StringGet() : <INVALID APP STRING ID.>");
  EXPECT_STREQ(app_StringGet(-1), "app_StringGet() : <INVALID APP STRING ID.>");
  app_FreeStringTable();
  EXPECT_EQ(app_StringTable, nullptr);
}

TEST(AppStringsDeathTest, MissingOrBrokenTableEndsTheProgram) {
  // This style runs the test program anew for the child process instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestFolder folder;
  EXPECT_EXIT(app_LoadStringTable(), ::testing::ExitedWithCode(255), "does not exist");
  // The file now exists, so loading gets past the first error. Its 11 characters are fewer than
  // the header's 16 bytes, so the table is refused and the second message appears.
  testkit_WriteText("APPSTR.BIN", "not a table");
  EXPECT_EXIT(app_LoadStringTable(), ::testing::ExitedWithCode(255), "Cannot load file 'APPSTR.BIN'");
}

// Runs as the child process exits and writes to stderr, where the death test can match the count
// after the box's message.
void ReportCursorCount() { std::fprintf(stderr, "cursor count %d\n", static_cast<int>(plat_CursorDisplayCount())); }

// The box comes with the system cursor shown, even when the program had hidden it.
TEST(AppStringsDeathTest, TheBoxShowsTheCursor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestFolder folder;
  // Hiding the cursor lowers the display count, and 0 is the lowest value at which it shows, so a
  // final 0 proves that it was brought back. The middle of the pattern spans the line breaks
  // between the message and the count.
  EXPECT_EXIT(
      {
        std::atexit(ReportCursorCount);
        emouse_HideCursor();
        app_LoadStringTable();
      },
      ::testing::ExitedWithCode(255), "does not exist(.|\n)*cursor count 0");
}

}  // namespace
