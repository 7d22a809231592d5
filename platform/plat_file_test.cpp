// Windows-style names on the disk: resolution regardless of letter case, and wildcards.
#include "platform/plat_file.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/testkit_files.h"

namespace {

// Checks wildcard matching from a table of cases, then name resolution, opening and pattern
// matching on real files. The second test depends on its order: the files written early are what
// the later matches count.
TEST(PlatFile, WildcardsIgnoreCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.KVF", "common.kvf", true},
      {"SNAP????.RAW", "snap0001.raw", true},
      {"SNAP????.RAW", "snap001.raw", false},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*.orf", "x.orf.bak", false},
      {"?", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plat_WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(PlatFile, ResolvesEachComponentExactFirst) {
  TestFolder folder;
  testkit_WriteText("Data/Sky10.pcx", "a");
  // Needs a file system that tells letter case apart, or this would overwrite the first file.
  testkit_WriteText("Data/SKY10.PCX", "b");
  char out[PLAT_PATH_MAX];
  ASSERT_TRUE(plat_ResolvePath("DATA\\SKY10.PCX", out, sizeof out));
  EXPECT_STREQ(out, "Data/SKY10.PCX");
  // Neither file has this exact spelling; "SKY10.PCX" sorts first because "K" (75) comes before
  // "k" (107).
  ASSERT_TRUE(plat_ResolvePath("data\\sky10.pcx", out, sizeof out));
  EXPECT_STREQ(out, "Data/SKY10.PCX");  // the first of several matches in name order
  ASSERT_TRUE(plat_ResolvePath("data\\New\\File.txt", out, sizeof out));
  EXPECT_STREQ(out, "Data/New/File.txt");  // what does not exist stays as written
  EXPECT_FALSE(plat_ResolvePath("data\\sky10.pcx", out, 4));

  int32_t h = plat_FileOpen("data\\new.txt", PLAT_FILE_WRITE | PLAT_FILE_CREATE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(plat_FileWrite(h, "xyz", 3), 3);
  EXPECT_EQ(plat_FileClose(h), 0);
  EXPECT_TRUE(std::filesystem::exists("Data/new.txt"));
  EXPECT_EQ(plat_FileOpen("DATA", PLAT_FILE_READ), -1);

  bool directory = false;
  // Both sky files match and new.txt does not.
  EXPECT_EQ(plat_FindMatches("data\\*.PCX", 10, &directory), 2);
  EXPECT_FALSE(directory);
  // Data has no dot in its name, yet "*.*" finds it, as the single entry here.
  EXPECT_EQ(plat_FindMatches("*.*", 10, &directory), 1);
  EXPECT_TRUE(directory);
}

}  // namespace
