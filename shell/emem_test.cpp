// Named blocks: labels, counts, tags and the byte routines.
#include "shell/emem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises the block list and the byte routines through their public calls. The list is shared by
// the whole process, so the counts are compared with a snapshot taken at the start, and the tests
// free the blocks they allocate.
TEST(NamedBlocks, AllocZeroFillsLabelsAndCounts) {
  int32_t blocks = 0, bytes = 0;
  emem_GetStats(&blocks, &bytes);
  auto* p = static_cast<uint8_t*>(emem_Alloc("_CAMERA", 40));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 40; i++) EXPECT_EQ(p[i], 0);
  EXPECT_STREQ(emem_Label(p), "_CAMERA");
  void* unnamed = emem_Alloc(nullptr, 8);
  EXPECT_STREQ(emem_Label(unnamed), "");
  int32_t blocks2 = 0, bytes2 = 0;
  emem_GetStats(&blocks2, &bytes2);
  EXPECT_EQ(blocks2, blocks + 2);
  // 40 + 8 data bytes; headers and labels are not part of the sum.
  EXPECT_EQ(bytes2, bytes + 48);

  EXPECT_EQ(emem_Free(p), 0);
  // The block has left the list, so the second free finds no match and changes nothing.
  EXPECT_EQ(emem_Free(p), -1);
  EXPECT_EQ(emem_Free(unnamed), 0);
  emem_GetStats(&blocks2, &bytes2);
  EXPECT_EQ(blocks2, blocks);
  EXPECT_EQ(bytes2, bytes);

  EXPECT_EQ(emem_Alloc("none", 0), nullptr);
  EXPECT_EQ(emem_Alloc("none", -5), nullptr);
  EXPECT_EQ(emem_Free(nullptr), 0);
  int local = 0;
  EXPECT_EQ(emem_Free(&local), -1);
}

TEST(NamedBlocks, FreeTaggedTakesExactlyTheTaggedBlocks) {
  const int32_t game = emem_NextTag();
  const int32_t other = emem_NextTag();
  EXPECT_GT(game, 0);
  // Tags come from one counter and nothing takes one between the two calls.
  EXPECT_EQ(other, game + 1);
  void* a = emem_Alloc("mission", 16);
  void* b = emem_Alloc("keep", 16);
  void* c = emem_Alloc("part info", 16);
  void* d = emem_Alloc("other game", 16);
  emem_SetTag(a, game);
  emem_SetTag(c, game);
  emem_SetTag(d, other);
  EXPECT_EQ(emem_FreeTagged(game), 2);
  // A null label shows that the block is no longer listed; the old address is only compared.
  EXPECT_EQ(emem_Label(a), nullptr);
  EXPECT_EQ(emem_Label(c), nullptr);
  EXPECT_STREQ(emem_Label(b), "keep");
  EXPECT_STREQ(emem_Label(d), "other game");
  EXPECT_EQ(emem_FreeTagged(game), 0);
  EXPECT_EQ(emem_Free(b), 0);
  EXPECT_EQ(emem_FreeTagged(other), 1);
}

TEST(NamedBlocks, ByteRoutines) {
  char text[16] = "abcdefghij";
  emem_Copy(text, text + 2, 8);  // destination below the source: copied correctly
  // The eight bytes "cdefghij" move to the front, and the untouched last two are still "ij".
  EXPECT_STREQ(text, "cdefghijij");
  emem_Fill(text, 'z', 3);
  // Three bytes are filled, so the fourth is still the "f" left by the copy.
  EXPECT_EQ(std::memcmp(text, "zzzf", 4), 0);
  emem_Fill(text, 'q', 0);
  emem_Zero(text, -1);
  emem_Copy(nullptr, text, 4);
  emem_Zero(nullptr, 4);
  // None of the four calls above may write: each has a null pointer or a length of 0 or less.
  EXPECT_EQ(text[0], 'z');
  emem_Zero(text, 2);
  EXPECT_EQ(text[1], 0);
  EXPECT_EQ(text[2], 'z');
}

}  // namespace
