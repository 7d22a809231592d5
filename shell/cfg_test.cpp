// The configuration reader over small files: sections, key lines, case, limits.
#include "shell/cfg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"

namespace {

// Runs the configuration reader on small files and checks sections, key lookup, letter case, line
// cutting and the freeing of the text. The fixture writes TEST.CFG into a new folder before each
// test and closes the reader before that folder goes away. This helper counts the blocks of the
// SYSMEM pool: it selects the pool, reads the statistics and restores the pool selected before.
// The last test compares such counts to see that a reopened text was freed.
uint32_t sys_blocks() {
  _MEM_POOL* before = mem_SelectPool(SYSMEM);
  uint32_t blocks = 0, used = 0, wasted = 0;
  mem_GetStats(&blocks, &used, &wasted);
  mem_RestorePool(before);
  return blocks;
}

class CfgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The pool is shared by the whole process, so it is set up only while it has no base.
    if (!mem_GetPool(SYSMEM)->base) mem_InitSysPool();
  }
  void SetUp() override {
    folder_ = std::make_unique<TestFolder>();
    dir_ = folder_->path();
    file_ResetState();
    // LAST=9 ends without CR LF and so is not a counted line; the first test relies on that.
    Write("TEST.CFG",
          "[DISPLAY]\r\nPAGE_FLIPPING = 5 ;c\r\nname=\tHello World ; comment\r\nnot a key line\r\n"
          "[AUDIO]\r\nDIRECTSOUND=0\r\nLAST=9");
  }
  void TearDown() override {
    cfg_Close();
    folder_.reset();
  }
  void Write(const char* name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::unique_ptr<TestFolder> folder_;
  std::filesystem::path dir_;
};

TEST_F(CfgTest, KeyLinesGiveTheirValues) {
  ASSERT_EQ(cfg_Open("test.cfg"), 1);
  char text[32];
  int32_t value = -1;
  ASSERT_EQ(cfg_GetValue("display", "page_flipping", text, sizeof(text), &value), 1);
  EXPECT_EQ(value, 5);
  // The blank before the semicolon belongs to the value; only the comment itself is cut off.
  EXPECT_STREQ(text, "5 ");
  // Tabs are blanks, the text is upper-cased; a short destination is cut and terminated.
  char small[6];
  ASSERT_EQ(cfg_GetValue("DISPLAY", "NAME", small, sizeof(small), nullptr), 1);
  EXPECT_STREQ(small, "HELLO");
  value = -1;
  EXPECT_EQ(cfg_GetValue("DISPLAY", "DIRECTSOUND", nullptr, 0, &value), 0);  // the next section's
  // A failed lookup leaves the integer as it was.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(cfg_GetValue("AUDIO", "DIRECTSOUND", nullptr, 0, &value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(cfg_GetValue("AUDIO", "LAST", nullptr, 0, &value), 0);  // no CR LF: never read
  EXPECT_EQ(cfg_GetValue("NOSUCH", "LAST", nullptr, 0, &value), 0);
}

TEST_F(CfgTest, NextValuesFollowFileOrderWithinTheSection) {
  ASSERT_EQ(cfg_Open("TEST.CFG"), 1);
  ASSERT_NE(cfg_FindSection("DISPLAY"), nullptr);
  int32_t value = 0;
  EXPECT_EQ(cfg_GetNextValue("NAME", nullptr, 0, &value), 1);
  EXPECT_EQ(cfg_GetNextValue("PAGE_FLIPPING", nullptr, 0, &value), 0);  // already passed
  // Finding the section again moves the position back to just behind its line, so the next search
  // starts from the top of the section.
  ASSERT_NE(cfg_FindSection("DISPLAY"), nullptr);
  EXPECT_EQ(cfg_GetNextValue("DIRECTSOUND", nullptr, 0, &value), 0);  // stops at [AUDIO]
}

TEST_F(CfgTest, LinesAreCountedByCrLf) {
  Write("LINES.TXT", "one\r\ntwo\nstill two\r\nlong line here\r\nlast");
  ASSERT_EQ(cfg_OpenKeepCase("LINES.TXT"), 1);
  char line[8];
  ASSERT_NE(cfg_NextLine(line, sizeof(line)), nullptr);
  // The CR is gone, while the LF stays part of the line.
  EXPECT_STREQ(line, "one\n");
  ASSERT_NE(cfg_NextLine(line, sizeof(line)), nullptr);
  EXPECT_STREQ(line, "two\nsti");  // lines ended by LF alone are not split; cut at 7
  ASSERT_NE(cfg_NextLine(line, sizeof(line)), nullptr);
  EXPECT_STREQ(line, "long li");  // the rest of a cut line is skipped
  // The text after the last CR LF is not counted, so there are three lines and the fourth call
  // gives null.
  EXPECT_EQ(cfg_NextLine(line, sizeof(line)), nullptr);
}

TEST_F(CfgTest, KeepCaseFileNeedsUpperCaseNames) {
  Write("CASE.CFG", "[Display]\r\nKEY=abc\r\n[UPPER]\r\nkey=lower\r\nKEY=Mixed Case\r\n");
  ASSERT_EQ(cfg_OpenKeepCase("CASE.CFG"), 1);
  char text[32];
  // The names asked for are compared in upper case, so Display is looked up as DISPLAY and misses
  // [Display] in the unchanged text.
  EXPECT_EQ(cfg_GetValue("Display", "KEY", text, sizeof(text), nullptr), 0);
  ASSERT_EQ(cfg_GetValue("upper", "key", text, sizeof(text), nullptr), 1);
  // key is looked up as KEY, so the line key=lower is passed over and the value of the line after
  // it comes back with its case kept.
  EXPECT_STREQ(text, "Mixed Case");
}

TEST_F(CfgTest, MissingFileAndReopenFreeTheText) {
  EXPECT_EQ(cfg_Open("MISSING.CFG"), 0);
  uint32_t before = sys_blocks();
  ASSERT_EQ(cfg_Open("TEST.CFG"), 1);
  ASSERT_EQ(cfg_Open("TEST.CFG"), 1);  // the first text is freed
  // Two opens in a row add one block, not two.
  EXPECT_EQ(sys_blocks(), before + 1);
  EXPECT_EQ(cfg_Close(), 1);
  EXPECT_EQ(sys_blocks(), before);
}

}  // namespace
