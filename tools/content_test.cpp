// The demo installation and the text-table compiler, read back through the game's own readers.
#include "tools/content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/appstr.h"
#include "shell/bin.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/testkit_files.h"
#include "tools/bin_writer.h"

namespace {

TEST(DemoInstallation, LoadsThroughTheRealReaders) {
  testkit_InitPools();
  TestFolder folder;
  ASSERT_EQ(content_WriteDemoInstallation(folder.path() + "/demo"), 0);
  // The relative name resolves only while the test folder itself is the current directory.
  ASSERT_EQ(efile_SetCurrentDirectory("demo"), 0);

  // Read before any archive is mounted below, so the texts have to come from the program directory
  // itself.
  app_LoadStringTable();
  EXPECT_STREQ(app_StringGet(53), "Zephr Corvex");
  // Text 16 names the file that the mounted archives must supply further down.
  EXPECT_NE(std::strstr(app_StringGet(16), "\"finalkvf.txt\""), nullptr);
  for (int32_t id : {1, 3, 4, 5, 6, 8, 10, 13, 14, 15, 22, 41, 42, 43, 48, 52, 54, 55, 56, 65})
    EXPECT_GT(std::strlen(app_StringGet(id)), 0u) << "text " << id;
  // Compared in full because it is a format string: the order of its two %s is part of what
  // callers rely on.
  EXPECT_STREQ(app_StringGet(4), "%s : Cannot load %s.");

  // Mounted in the start-up's order, from the program directory.
  file_ResetState();
  char dir[1024];
  ASSERT_EQ(efile_GetCurrentDirectory(dir, sizeof dir), 0);
  for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
    std::string path = std::string(dir) + "\\" + name;
    ASSERT_EQ(efile_ExistsSingle(path.c_str()), 1) << name;
    _KVF_STRUCT* archive = kvf_Open(path.c_str());
    ASSERT_NE(archive, nullptr) << name;
    kvf_AddToSlot(archive);
  }
  // Exactly three also shows that file_ResetState left no slot filled from an earlier test.
  EXPECT_EQ(kvf_CountSlots(), 3);
  // Asked for in capitals here and in small letters on the next line, so the lookup must ignore
  // case.
  EXPECT_EQ(file_ExistsEx("FINALKVF.TXT"), 1);
  EXPECT_GT(file_FileSizeEx("finalkvf.txt"), 0);
  app_FreeStringTable();
}

TEST(TextCompiler, CompilesGroupsAndNumberedEntries) {
  testkit_InitPools();
  BINW_TABLE table;
  std::string error;
  // The line [] goes back to the group with the empty name, where TxtOk is looked up below. Quotes
  // keep the spaces at both ends of a text, which are otherwise not guaranteed to count.
  ASSERT_TRUE(
      binw_Compile("# menu\n[MISS 1 BRIEF]\nLINE 0 = Take off\nLINE 1 = \"  two \\\"words\\\"  \"\n"
                   "[]\nTxtOk = OK\\n\n",
                   &table, &error))
      << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
  _TEXT_RESOURCE* t = bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(bin_FindEntry(t, "MISS 1 BRIEF", "LINE 1")->data, "  two \"words\"  ");
  EXPECT_STREQ(bin_FindEntry(t, "", "TxtOk")->data, "OK\n");
  bin_Free(t);

  ASSERT_TRUE(binw_Compile("3 = three\r\n1 = one\r\n", &table, &error)) << error;
  // The table is dense up to the highest number: entries 3 and 1 make four, 0 to 3, with 0 and 2
  // left empty. The order in the source does not matter, and the carriage returns stay out of the
  // texts.
  ASSERT_EQ(table.entries.size(), 4u);
  EXPECT_EQ(table.entries[0].text, "");
  EXPECT_EQ(table.entries[3].text, "three");

  // An entry's further words, read back as the loader leaves them.
  ASSERT_TRUE(binw_Compile("2 [118] = Shots\n5 [-1, 0x10 7] = Hit\n", &table, &error)) << error;
  ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
  t = bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(bin_GetEntry(t, 2)->data, "Shots");
  EXPECT_EQ(bin_GetEntry(t, 2)->words[0], 118u);
  EXPECT_EQ(bin_GetEntry(t, 2)->words[1], 0u);
  EXPECT_EQ(bin_GetEntry(t, 5)->words[0], 0xFFFFFFFFu);
  EXPECT_EQ(bin_GetEntry(t, 5)->words[1], 0x10u);
  EXPECT_EQ(bin_GetEntry(t, 5)->words[2], 7u);
  bin_Free(t);

  struct Bad {
    const char* source;
    const char* reason;
  };
  const Bad bad[] = {
      {"1 = a\n1 = b\n", "line 2: entry 1 given twice"},
      {"x = a\n", "line 1: an entry number of 0 to 65535"},
      {"1 = a\n[G]\n", "line 2: a group after numbered entries"},
      {"[G]\nno equals sign\n", "line 2: expected 'name = text'"},
      {"[G]\nA = bad \\q escape\n", "line 2: bad escape in the text"},
      {"[G\n", "line 1: a group line ends with ']'"},
      {"1 [2 = a\n", "line 1: the entry's words end with ']'"},
      {"1 [1 2 3 4] = a\n", "line 1: at most three words of 32 bits"},
      {"1 [x] = a\n", "line 1: at most three words of 32 bits"},
  };
  // The same table and error are used for every source, so each failure must replace the message
  // of the one before it.
  for (const Bad& b : bad) {
    EXPECT_FALSE(binw_Compile(b.source, &table, &error)) << b.source;
    EXPECT_EQ(error, b.reason);
  }
}

}  // namespace
