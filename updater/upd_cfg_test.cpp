// The updater's files: the wizard, state, server configuration and resource list as the updater reads and writes them.
#include "updater/upd_cfg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/plat_keystore.h"
#include "updater/upd_test_support.h"

namespace {

// Checks the sectioned files by writing real ones into a temporary folder and reading them back
// through the updater's own functions. The fixture makes a new folder for each test, and the tests
// use bare file names because that folder becomes the working directory. Tables of cases cover the
// parsing rules, and single checks cover missing files, limits and reused records. The open text
// is global, so it is closed after each test before the folder is removed.
class UpdCfgTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = std::make_unique<UpdFolder>(); }
  void TearDown() override {
    upd_CloseText();
    folder_.reset();
  }
  std::unique_ptr<UpdFolder> folder_;
};

// Covers which lines count as a key of [HEADER] and how much of the line becomes the value. In the
// comment case "PRD=  2;x" must give 2, while the blank before the ";" of the URL line stays in
// its value.
TEST_F(UpdCfgTest, TheWizardFileGivesItsKeysAsWritten) {
  struct Case {
    const char* name;
    const char* text;
    const char* url;  // the URL as read
    const char* dir;
    int32_t days;
  } cases[] = {
      {"plain", "[HEADER]\r\nCMD=zephr.cfg\r\nURL=127.0.0.1\r\nDIR=/patches\r\nPRD=3\r\n", "127.0.0.1", "/patches", 3},
      {"a lower-case key is another key", "[HEADER]\r\nURL=host\r\nprd=3\r\n", "host", "", 7},
      {"PRD 0 is the default", "[HEADER]\r\nPRD=0\r\nURL=host\r\n", "host", "", 7},
      {"a lower-case section is not found", "[header]\r\nURL=host\r\nPRD=3\r\n", "", "", 7},
      {"comments cut, blanks after = skipped", "[HEADER]\r\nURL =   Up.Example ; the site\r\nPRD=  2;x\r\n",
       "Up.Example ", "", 2},
      {"a last line without CR LF is read", "[HEADER]\r\nURL=host\r\nDIR=last", "host", "last", 7},
      {"the next section's keys are not the header's", "[HEADER]\r\nURL=host\r\n[OTHER]\r\nDIR=no\r\n", "host", "", 7},
      {"a tab is kept as it is", "[HEADER]\r\nURL=\thost\r\n", "\thost", "", 7},
  };
  // The same file is rewritten for each case. It is written in upper case and opened in lower
  // case, so the cases also rely on file names being found regardless of letter case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    upd_test_Write("UPDATE.WIZ", c.text);
    UPD_WIZARD w;
    ASSERT_EQ(upd_ReadWizard("update.wiz", &w), 1);
    EXPECT_STREQ(w.url, c.url);
    EXPECT_STREQ(w.dir, c.dir);
    EXPECT_EQ(w.period_days, c.days);
  }
  // Letter case of values is kept; every field is cut to 127 characters.
  upd_test_Write("long.wiz", "[HEADER]\r\nDLG=Zephr Corvex\r\nLOCAL=" + std::string(200, 'L') + "\r\n");
  UPD_WIZARD w;
  ASSERT_EQ(upd_ReadWizard("long.wiz", &w), 1);
  EXPECT_STREQ(w.dlg, "Zephr Corvex");
  // The line is read to its first 127 characters: "LOCAL=" and 121 of the value.
  EXPECT_EQ(std::string(w.local), std::string(121, 'L'));
  // The record still holds long.wiz here; a missing file must nevertheless leave the default
  // period.
  EXPECT_EQ(upd_ReadWizard("missing.wiz", &w), 0);
  EXPECT_EQ(w.period_days, 7);
}

// Missing, empty and present fields must each land in their own place: in "zph.exe,,77" the empty
// date must not shift 77 into the date.
TEST_F(UpdCfgTest, ItemEntriesGiveNameDateAndSize) {
  struct Case {
    const char* value;
    const char* name;
    uint32_t date, size;
    const char* digest;
  } cases[] = {
      {"zph.exe,946684800,1234", "zph.exe", 946684800u, 1234u, ""},
      {"zph.exe", "zph.exe", 0, 0, ""},
      {"zph.exe,,77", "zph.exe", 0, 77, ""},
      {"zph.exe,5", "zph.exe", 5, 0, ""},
      {"Data.KVF,1,2,abcdef", "Data.KVF", 1, 2, "abcdef"},
      {"", "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    UPD_ITEM item;
    upd_ParseItem(c.value, &item);
    EXPECT_STREQ(item.name, c.name) << c.value;
    EXPECT_EQ(item.date, c.date) << c.value;
    EXPECT_EQ(item.size, c.size) << c.value;
    EXPECT_STREQ(item.digest, c.digest) << c.value;
  }
  UPD_ITEM item;
  // The name is cut when it is copied, not when the commas are searched, so the size after 300
  // characters of name is still found.
  std::string long_name(300, 'n');
  long_name.append(",1,2");
  upd_ParseItem(long_name.c_str(), &item);
  EXPECT_EQ(std::strlen(item.name), 127u);
  EXPECT_EQ(item.size, 2u);
}

// SRC stands before UPD in the file although it is read later, which shows that entries are found
// by key and not by position. EXE appears in both [HEADER] and [EXECUTE], and each must give the
// value of its own section.
TEST_F(UpdCfgTest, TheServerConfigurationGivesItsSectionsAndRepeatedItems) {
  upd_test_Write("zephr.cfg",
                 "[HEADER]\r\nEXE=zph.exe\r\nDST=zephr.kvf\r\n"
                 "[PRECHECK]\r\nSRC=src.lst,3,4\r\nUPD=UPDATE.EXE,10,8192\r\n"
                 "[EXECUTE]\r\nEXE=patchrun.exe,20,300\r\n"
                 "[COPY]\r\nCOPY=zph.exe,946684800,1234\r\n; a comment line\r\nCOPY=zephr.wiz\r\n"
                 "[REMOVE]\r\nREMOVE=old.dat,0,0\r\n");
  UPD_SERVER_CONFIG c;
  ASSERT_EQ(upd_ReadServerConfig("ZEPHR.CFG", &c), 1);
  EXPECT_STREQ(c.exe, "zph.exe");
  EXPECT_STREQ(c.dst, "zephr.kvf");
  EXPECT_STREQ(c.product, "");
  EXPECT_TRUE(c.has_upd);
  EXPECT_STREQ(c.upd.name, "UPDATE.EXE");
  EXPECT_EQ(c.upd.size, 8192u);
  EXPECT_FALSE(c.has_resexe);
  EXPECT_TRUE(c.has_src);
  EXPECT_EQ(c.src.date, 3u);
  ASSERT_EQ(c.execute.size(), 1u);
  EXPECT_STREQ(c.execute[0].name, "patchrun.exe");
  // The comment line between the two COPY entries must not end the list.
  ASSERT_EQ(c.copy.size(), 2u);
  EXPECT_EQ(c.copy[0].date, 946684800u);
  EXPECT_EQ(c.copy[0].size, 1234u);
  EXPECT_STREQ(c.copy[1].name, "zephr.wiz");
  EXPECT_EQ(c.copy[1].size, 0u);
  ASSERT_EQ(c.remove.size(), 1u);
  EXPECT_STREQ(c.remove[0].name, "old.dat");
  // Reads into the record filled above, so the empty list proves that the two old items were
  // dropped.
  EXPECT_EQ(upd_ReadServerConfig("none.cfg", &c), 0);
  EXPECT_TRUE(c.copy.empty());

  upd_test_Write("update.lst", "[ADD]\r\nFILE=a.pcx,1,2\r\nFILE=b.pcx,3,4\r\n[OTHER]\r\nFILE=c.pcx\r\n");
  std::vector<UPD_ITEM> list;
  ASSERT_EQ(upd_ReadResourceList("update.lst", &list), 1);
  // Three FILE lines exist, but c.pcx belongs to [OTHER]; the list must stop at the end of [ADD].
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[1].name, "b.pcx");
  EXPECT_EQ(upd_ReadResourceList("gone.lst", &list), 0);
}

// Compares the raw bytes as well as the value read back, so a change of line ends or spacing shows
// up even if the reader would accept it.
TEST_F(UpdCfgTest, TheStateFileIsWrittenInItsExactBytesAndReadBack) {
  char name[64];
  ASSERT_TRUE(upd_StateFileName(nullptr, name, sizeof(name)));
  EXPECT_STREQ(name, "update.inf");
  ASSERT_TRUE(upd_StateFileName("zephr.wiz", name, sizeof(name)));
  EXPECT_STREQ(name, "zephr.inf");
  ASSERT_TRUE(upd_StateFileName("a.b.wiz", name, sizeof(name)));
  EXPECT_STREQ(name, "a.inf");
  // "zephr.inf" needs 10 bytes with its terminator, so 8 must be refused.
  EXPECT_FALSE(upd_StateFileName("zephr.wiz", name, 8));

  uint32_t due = 0;
  EXPECT_EQ(upd_ReadState("zephr.inf", &due), 0);  // a first run
  // The old text is longer than the new one; without truncation its tail would remain after the
  // DAT line.
  upd_test_Write("zephr.inf", "old contents that are longer than the new ones\r\n");
  // The value lies above 2147483647 and would come back wrong if it passed through a signed 32-bit
  // number on the way.
  ASSERT_TRUE(upd_WriteState("zephr.inf", 4000000000u));
  EXPECT_EQ(upd_test_Read("zephr.inf"), "[UPDATE]\r\nDAT=4000000000\r\n");
  ASSERT_EQ(upd_ReadState("ZEPHR.INF", &due), 1);
  EXPECT_EQ(due, 4000000000u);
  ASSERT_TRUE(upd_WriteState("zephr.inf", 0));
  EXPECT_EQ(upd_test_Read("zephr.inf"), "[UPDATE]\r\nDAT=0\r\n");
}

// Sets up a mapping for "D" only, so "E" stands for a letter without a folder. The first check
// must come before that mapping is stored.
TEST_F(UpdCfgTest, ADriveLetterNamesTheFolderTheKeyStoreMapsItTo) {
  char out[512];
  EXPECT_FALSE(upd_DriveFolder("D", "patches/new", out, sizeof(out)));  // no mapping yet
  std::string root = folder_->path() + "/cdrom";
  ASSERT_TRUE(plat_KeySetString("Drives", "D", root.c_str()));
  struct Case {
    const char* drive;
    const char* dir;
    const char* below;  // after the folder, or null for a refusal
  } cases[] = {
      {"D", "patches/new", "\\patches\\new"}, {"d", "\\patches\\new\\", "\\patches\\new"},
      {"D", "/patches", "\\patches"},         {"D", "", ""},
      {"D", "patches/../..", nullptr},        {"E", "patches", nullptr},
  };
  // A null below marks an expected refusal. Otherwise the result must be the stored folder,
  // unchanged, followed by the cleaned parts; "\\patches\\new\\" loses its last separator.
  for (const Case& c : cases) {
    bool found = upd_DriveFolder(c.drive, c.dir, out, sizeof(out));
    ASSERT_EQ(found, c.below != nullptr) << c.drive << " " << c.dir;
    if (found) {
      std::string expected = root;
      expected.append(c.below);
      EXPECT_STREQ(out, expected.c_str());
    }
  }
  // The result names files on the disk regardless of letter case.
  upd_test_Write(root + "/Patches/New/ZPH.EXE", "x");
  ASSERT_TRUE(upd_DriveFolder("D", "patches/new", out, sizeof(out)));
  std::string file = out;
  file.append("\\zph.exe");
  // The path mixes "/" and "\\" and differs in letter case from the file written above, yet it
  // must open.
  EXPECT_EQ(upd_LoadText(file.c_str()), 1);
  // "/cdrom\\patches" alone is 14 characters, so no root fits the result into 10 bytes.
  EXPECT_FALSE(upd_DriveFolder("D", "patches", out, 10));
}

}  // namespace
