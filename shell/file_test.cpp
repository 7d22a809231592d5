// The file layer and KVF archives on fixtures made by the archive writer.
#include "shell/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_msgbox.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/kvf_writer.h"

namespace {

// Checks lookups, seeks, loads, saves and archive validation against small files written for the
// test at hand, whose text and sizes are known in advance. Before a test body runs, the pools, the
// file state and the message-box log are set up afresh. Mount builds an archive, opens it and
// offers it to a slot; Load then reads a name through the loader that knows both disk and
// archives. The tests share file_State with the code they check, so the order of mounts and flag
// changes inside a test decides what a name finds.
class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    plat_MsgBoxClearLog();
  }

  // Writes an archive and mounts it in the next free slot.
  _KVF_STRUCT* Mount(const std::string& path, const std::vector<KVFW_ENTRY>& entries) {
    std::string error;
    // An ASSERT cannot stand in a function that returns a value, so a failed write is recorded
    // here and the caller checks the returned pointer.
    EXPECT_TRUE(kvfw_Write(path, entries, &error)) << error;
    _KVF_STRUCT* archive = kvf_Open(path.c_str());
    // The outcome of taking a slot is not passed on: a non-null result means the archive opened,
    // not that it was mounted.
    if (archive) kvf_AddToSlot(archive);
    return archive;
  }

  // The whole file as text through the archive-aware loader.
  std::string Load(const char* name) {
    void* block = file_LoadFileEx(name);
    if (!block) return "<missing>";
    // The size comes from shared state, so it has to be read before another load replaces it.
    std::string text(static_cast<const char*>(block), static_cast<size_t>(file_State.last_loaded_size));
    mem_Free(block);
    return text;
  }

  TestFolder folder_;
};

TEST_F(FileLayer, DiskFirstFlagDecidesBetweenLooseFileAndArchive) {
  testkit_WriteText("data.txt", "disk");
  testkit_WriteText("loose.txt", "only on disk");
  ASSERT_TRUE(Mount("A.KVF", {{"DATA.TXT", kvfw_Bytes("archive")}}));

  file_SetDiskOnly(1);
  EXPECT_EQ(Load("DATA.TXT"), "disk");
  EXPECT_EQ(Load("LOOSE.TXT"), "only on disk");

  // With 0 and an archive mounted the disk is no fallback: LOOSE.TXT is still there, yet it counts
  // as absent.
  file_SetDiskOnly(0);
  EXPECT_EQ(Load("DATA.TXT"), "archive");
  EXPECT_EQ(file_ExistsEx("LOOSE.TXT"), 0);
  EXPECT_EQ(file_FileSizeEx("LOOSE.TXT"), -1);

  file_ResetState();  // no archive mounted: the disk answers
  EXPECT_EQ(Load("LOOSE.TXT"), "only on disk");
}

TEST_F(FileLayer, LowerSlotWinsAndNamesIgnoreCase) {
  ASSERT_TRUE(Mount("FIRST.KVF", {{"Shared.Txt", kvfw_Bytes("first")}}));
  ASSERT_TRUE(Mount("SECOND.KVF", {{"SHARED.TXT", kvfw_Bytes("second")}, {"other.txt", kvfw_Bytes("o")}}));
  EXPECT_EQ(Load("shared.txt"), "first");
  EXPECT_EQ(Load("OTHER.TXT"), "o");
  EXPECT_EQ(file_OpenEx("sHaReD.tXt"), 1);
  // The value is 1 although the entry comes from slots[0], so reading_slot is not the index of
  // that slot.
  EXPECT_EQ(file_State.reading_slot, 1);
  EXPECT_EQ(file_State.current_slot, file_State.slots[0]);
}

TEST_F(FileLayer, DiskNamesResolveRegardlessOfCase) {
  testkit_WriteText("app.ini", "ini");
  testkit_WriteText("data/x.pcx", "picture");
  EXPECT_EQ(file_ExistsEx("APP.INI"), 1);
  EXPECT_EQ(file_FileSizeEx("Data\\X.PCX"), 7);
  EXPECT_EQ(Load("DATA\\x.PCX"), "picture");
  EXPECT_EQ(file_Exists("data"), 0);  // a directory is no file
}

TEST_F(FileLayer, SeekAndReadStayInsideTheEntry) {
  ASSERT_TRUE(Mount("A.KVF", {{"ONE", kvfw_Bytes("0123456789")}, {"TWO", kvfw_Bytes("NEXTENTRY")}}));
  ASSERT_EQ(file_OpenEx("one"), 1);
  EXPECT_EQ(file_SeekEx(0, 2), 10);
  // Origin 2 counts from the end of the entry: 10 - 4 = 6, which leaves the four bytes "6789".
  EXPECT_EQ(file_SeekEx(-4, 2), 6);
  char buffer[32] = {};
  EXPECT_EQ(file_ReadEx(buffer, 4), 4);
  EXPECT_STREQ(buffer, "6789");
  EXPECT_EQ(file_ReadEx(buffer, 4), 0);  // at the end: nothing of the next entry

  EXPECT_EQ(file_SeekEx(7, 0), 7);
  // Without clearing, the three bytes read next would be followed by the old "9" and compare as
  // "7899".
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(file_ReadEx(buffer, 20), 3);
  EXPECT_STREQ(buffer, "789");
  EXPECT_EQ(file_SeekEx(-11, 2), -1);  // before the entry's start
}

TEST_F(FileLayer, SeventeenthArchiveIsNotMounted) {
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(Mount("A" + std::to_string(i) + ".KVF", {{"COMMON", kvfw_Bytes("x")}}));
  _KVF_STRUCT* extra = Mount("EXTRA.KVF", {{"ONLY17", kvfw_Bytes("y")}});
  ASSERT_TRUE(extra);
  EXPECT_EQ(kvf_CountSlots(), 16);
  for (_KVF_STRUCT* slot : file_State.slots) EXPECT_NE(slot, extra);
  EXPECT_EQ(file_ExistsEx("ONLY17"), 0);
  EXPECT_EQ(file_ExistsEx("COMMON"), 1);
}

TEST_F(FileLayer, MalformedArchivesAreRefused) {
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_TRUE(kvfw_Build({{"A", kvfw_Bytes("abc")}, {"B", kvfw_Bytes("defg")}}, &good, &error));
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>*);
  };
  // The patches follow the layout: entry count at byte 8, directory offset at 16, 32-byte entries
  // from byte 20. Within an entry the offset is at 4, the size at 8 and the 16-byte name at 16, so
  // 20 + 32 + 8 is the size of the second entry.
  const Case cases[] = {
      {"header cut short", [](std::vector<uint8_t>* b) { b->resize(12); }},
      {"entry count beyond the file", [](std::vector<uint8_t>* b) { kvfw_SetU32(b, 8, 0x10000000); }},
      {"directory offset beyond the file", [](std::vector<uint8_t>* b) { kvfw_SetU32(b, 16, 0xFFFFFFF0); }},
      {"entry offset beyond the file", [](std::vector<uint8_t>* b) { kvfw_SetU32(b, 20 + 4, 5000); }},
      {"entry size beyond the file", [](std::vector<uint8_t>* b) { kvfw_SetU32(b, 20 + 32 + 8, 0xFFFFFFFF); }},
      {"name without terminator", [](std::vector<uint8_t>* b) { std::memset(b->data() + 20 + 16, 'N', 16); }},
      {"data cut short", [](std::vector<uint8_t>* b) { b->pop_back(); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so a refusal can come from that one change alone.
    std::vector<uint8_t> bytes = good;
    c.spoil(&bytes);
    testkit_WriteFile("BAD.KVF", bytes);
    EXPECT_EQ(kvf_Open("BAD.KVF"), nullptr) << c.what;
  }
  testkit_WriteFile("GOOD.KVF", good);
  EXPECT_NE(kvf_Open("GOOD.KVF"), nullptr);
  EXPECT_EQ(kvf_Open("MISSING.KVF"), nullptr);
  // Opening does not mount: GOOD.KVF was accepted and still takes no slot.
  EXPECT_EQ(kvf_CountSlots(), 0);
}

TEST_F(FileLayer, RawLoadersAnswerTheSizeAndKeepToTheBuffer) {
  testkit_WriteText("disk.txt", "twelve bytes");
  ASSERT_TRUE(Mount("A.KVF", {{"ENTRY", kvfw_Bytes("seven b")}}));
  // With 1 the archives are still searched after the disk, since "entry" exists only in A.KVF.
  file_SetDiskOnly(1);
  for (const char* name : {"DISK.TXT", "entry"}) {
    SCOPED_TRACE(name);
    int32_t size = file_RawLoaderEx(name, nullptr, 0);
    ASSERT_GT(size, 0);
    // One byte too few, filled with a marker, shows that a refused load writes nothing, not even a
    // part.
    std::vector<char> small(static_cast<size_t>(size - 1), '#');
    EXPECT_EQ(file_RawLoaderEx(name, small.data(), size - 1), -1);
    EXPECT_EQ(std::string(small.begin(), small.end()), std::string(static_cast<size_t>(size - 1), '#'));
    std::vector<char> exact(static_cast<size_t>(size));
    EXPECT_EQ(file_RawLoaderEx(name, exact.data(), size), size);
  }
  EXPECT_EQ(file_RawLoaderEx("NOPE", nullptr, 0), -1);
  EXPECT_EQ(file_RawLoader("disk.txt", nullptr, 0), 12);
}

TEST_F(FileLayer, MissingFileShowsTheBoxOnlyWhileBoxesAreOn) {
  EXPECT_EQ(file_OpenEx("NOPE.TXT"), -1);  // only the disk was searched
  EXPECT_EQ(plat_MsgBoxCount(), 0);
  file_SetErrorBoxes(1);
  ASSERT_TRUE(Mount("A.KVF", {{"X", kvfw_Bytes("x")}}));
  // A missing name answers 0 here but -1 with no archive mounted, so a caller must treat both as
  // failure.
  EXPECT_EQ(file_OpenEx("NOPE.TXT"), 0);  // archives were searched
  ASSERT_EQ(plat_MsgBoxCount(), 1);
  EXPECT_STREQ(plat_MsgBoxText(0), "Cannot open file NOPE.TXT");
  EXPECT_STREQ(plat_MsgBoxCaption(0), "file_OpenEx");
  EXPECT_EQ(file_LoadFileEx("NOPE.TXT"), nullptr);
  EXPECT_STREQ(plat_MsgBoxCaption(1), "file_LoadFileEx");
}

TEST_F(FileLayer, SaveFileWritesAndReportsFailure) {
  EXPECT_EQ(file_SaveFile("saved.bin", "abc", 3), 0);
  EXPECT_EQ(file_State.error, 0);
  EXPECT_EQ(file_FileSize("SAVED.BIN"), 3);
  // A directory of the same name cannot be opened for writing, which forces the failure path.
  std::filesystem::create_directory("folder");
  EXPECT_EQ(file_SaveFile("folder", "abc", 3), -1);
  EXPECT_EQ(file_State.error, 1);
}

}  // namespace
