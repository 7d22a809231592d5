// File streams, whole-file load and save, the single-match test and the snapshot names.
#include "shell/efile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/plat_dialog.h"
#include "shell/app_openfile.h"
#include "shell/app_snap.h"
#include "shell/emem.h"
#include "shell/testkit_files.h"

namespace {

// Checks the streams, the whole-file calls, the single-match test, the snapshot names and the
// open-file dialog on real files, with a TestFolder for each test. Several files are written under
// one letter case and opened under another, as names match whatever their case. The expected sizes
// and results follow from the bytes written, and later steps in a test build on the files of
// earlier ones, so their order matters. The dialog gets its answers from plat_OpenFileScript.
TEST(Efile, StreamsWriteAndReadLines) {
  TestFolder folder;
  _EFILE* f = efile_Open("lines.txt", EFILE_WRITE | EFILE_CREATE);
  ASSERT_NE(f, nullptr);
  // Five letters and CR LF make 7 bytes; the 8 of the next write bring the size to 15.
  EXPECT_EQ(efile_WriteLine(f, "first"), 7);
  EXPECT_EQ(efile_Write(f, "a\fb\nlast", 8), 8);
  EXPECT_EQ(efile_Size(f), 15);
  EXPECT_EQ(efile_Close(f), 0);

  f = efile_Open("LINES.TXT", EFILE_READ | EFILE_SHARED);
  ASSERT_NE(f, nullptr);
  // Room for three characters and the NUL, so the line first comes back in two pieces.
  char line[4];
  EXPECT_EQ(efile_ReadLine(f, line, sizeof line), 3);  // CR dropped, a long line continues
  EXPECT_STREQ(line, "fir");
  EXPECT_EQ(efile_ReadLine(f, line, sizeof line), 2);
  EXPECT_STREQ(line, "st");
  EXPECT_EQ(efile_ReadLine(f, line, sizeof line), 2);  // form feed dropped
  EXPECT_STREQ(line, "ab");
  // Takes las from the final word and leaves t for the next call.
  EXPECT_EQ(efile_ReadLine(f, line, sizeof line), 3);
  EXPECT_EQ(efile_ReadLine(f, line, sizeof line), 1);  // the last line without LF
  EXPECT_STREQ(line, "t");
  // The read that took the last byte has already set the flag, before any read comes back empty.
  EXPECT_TRUE(f->flags & EFILE_AT_END);
  EXPECT_EQ(efile_ReadLine(f, line, sizeof line), -1);
  EXPECT_EQ(efile_Seek(f, 0, 0), 0);
  uint32_t word = 0;
  EXPECT_EQ(efile_ReadU32(f, &word), 4);
  // The bytes are 66 69 72 73 in file order; the first is the lowest, so the number shows them
  // backwards.
  EXPECT_EQ(word, 0x73726966u);  // "firs"
  EXPECT_EQ(efile_Close(f), 0);

  // Write and create always starts from an empty file; create alone keeps it.
  f = efile_Open("lines.txt", EFILE_READ | EFILE_CREATE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(efile_Size(f), 15);
  efile_Close(f);
  f = efile_Open("lines.txt", EFILE_READ | EFILE_WRITE | EFILE_CREATE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(efile_Size(f), 0);
  efile_Close(f);

  EXPECT_EQ(efile_Open("missing.txt", EFILE_READ), nullptr);
  // EFILE_SHARED alone asks for neither reading nor writing, so the open is refused although the
  // file exists.
  EXPECT_EQ(efile_Open("lines.txt", EFILE_SHARED), nullptr);
}

TEST(Efile, WholeFilesAndSingleMatches) {
  TestFolder folder;
  EXPECT_EQ(efile_SaveWhole("Whole.Bin", "12345", 5), 0);
  // A length of 0 is refused, so an empty file cannot be saved this way.
  EXPECT_EQ(efile_SaveWhole("x.bin", "1", 0), -1);
  int32_t length = 0;
  void* block = efile_LoadWhole("WHOLE.BIN", &length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::string(static_cast<char*>(block), 5), "12345");
  emem_Free(block);
  testkit_WriteText("empty.bin", "");
  EXPECT_EQ(efile_LoadWhole("empty.bin", &length), nullptr);

  testkit_WriteText("one.kvf", "x");
  testkit_WriteText("two.kvf", "x");
  std::filesystem::create_directory("SUB.KVF");
  EXPECT_EQ(efile_ExistsSingle("ONE.KVF"), 1);
  // Only one.kvf begins with o, so the wildcard still gives a single match.
  EXPECT_EQ(efile_ExistsSingle("o*.KVF"), 1);
  // The question mark stands for one character, which leaves two.kvf as the only match.
  EXPECT_EQ(efile_ExistsSingle("t?o.kvf"), 1);
  EXPECT_EQ(efile_ExistsSingle("*.kvf"), 0);    // more than one
  EXPECT_EQ(efile_ExistsSingle("sub.kvf"), 0);  // a directory
  EXPECT_EQ(efile_ExistsSingle("none.kvf"), 0);
  testkit_WriteText("SUB.KVF/inner.txt", "x");
  // Backslashes and another letter case in both the folder and the file name still lead to
  // SUB.KVF/inner.txt.
  EXPECT_EQ(efile_ExistsSingle((folder.path() + "\\Sub.Kvf\\INNER.TXT").c_str()), 1);

  char cwd[1024];
  ASSERT_EQ(efile_GetCurrentDirectory(cwd, sizeof cwd), 0);
  EXPECT_EQ(efile_SetCurrentDirectory("SUB.KVF"), 0);
  EXPECT_EQ(efile_ExistsSingle("inner.txt"), 1);
  // Goes back to the starting directory, so that the next relative name is not looked up inside
  // SUB.KVF.
  EXPECT_EQ(efile_SetCurrentDirectory(cwd), 0);
  EXPECT_EQ(efile_SetCurrentDirectory("nowhere"), -1);
}

TEST(Efile, NextSnapshotName) {
  TestFolder folder;
  char name[16];
  EXPECT_EQ(app_NextSnapshotName(name, sizeof name), 0);
  EXPECT_STREQ(name, "SNAP0000.RAW");
  testkit_WriteText("SNAP0000.RAW", "x");
  // A lower-case name takes its number as well, so the next free one is 2.
  testkit_WriteText("snap0001.raw", "x");
  app_NextSnapshotName(name, sizeof name);
  EXPECT_STREQ(name, "SNAP0002.RAW");
}

// The open-file dialog: nothing is chosen without an answer; a chosen file fills the buffer;
// a name that is no file, missing arguments and a name too long for the buffer choose nothing.
TEST(Efile, OpenFileDialog) {
  TestFolder folder;
  testkit_WriteText("MYMISS.MSN", "x");
  // A label and its pattern, each ended by a NUL; the literal's own NUL adds the second one that
  // closes the list.
  const char filter[] = "Missions\0*.MSN\0";
  char buffer[16] = "old";
  // No answer has been set yet; the old text in the buffer is cleared and not kept.
  EXPECT_EQ(app_AskOpenFileName("Open", filter, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  plat_OpenFileScript("MYMISS.MSN");
  EXPECT_EQ(app_AskOpenFileName("Open", filter, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "MYMISS.MSN");
  plat_OpenFileScript("NOSUCH.MSN");
  EXPECT_EQ(app_AskOpenFileName("Open", filter, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  plat_OpenFileScript("MYMISS.MSN");
  // MYMISS.MSN has ten characters and needs 11 bytes with its NUL, three more than there are here.
  char small[8] = "old";
  EXPECT_EQ(app_AskOpenFileName("Open", filter, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(app_AskOpenFileName(nullptr, filter, buffer, sizeof buffer), 0);
  EXPECT_EQ(app_AskOpenFileName("Open", nullptr, buffer, sizeof buffer), 0);
  EXPECT_EQ(app_AskOpenFileName("Open", filter, nullptr, 16), 0);
}

}  // namespace
