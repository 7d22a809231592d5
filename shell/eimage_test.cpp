// BMP pictures, the image record, viewports and date texts of the E-library.
#include "shell/eimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/edate.h"
#include "shell/evp.h"
#include "shell/testkit_files.h"
#include "tools/kvf_writer.h"

namespace {

// An uncompressed BMP whose pixel bytes count up from 1, row by row from the file's first (bottom) row.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, int32_t bits, uint32_t palette_entries = 0) {
  // Example: 3 pixels of 24 bits give a row of 9 bytes, padded to 12.
  int32_t row = width * (bits / 8);
  int32_t padded = (row + 3) / 4 * 4;
  // A negative height goes into the header as it is, while the pixel rows are still written in
  // full, so only the sign sets a top-down file apart.
  int32_t rows = height < 0 ? -height : height;
  // Palette entries take four bytes each, so 256 of them move the pixels from offset 54 to 1078.
  uint32_t data_offset = 54 + 4 * palette_entries;
  std::vector<uint8_t> b = {'B', 'M'};
  kvfw_PutU32(&b, data_offset + static_cast<uint32_t>(padded * rows));
  kvfw_PutU32(&b, 0);
  kvfw_PutU32(&b, data_offset);
  kvfw_PutU32(&b, 40);
  kvfw_PutU32(&b, static_cast<uint32_t>(width));
  kvfw_PutU32(&b, static_cast<uint32_t>(height));
  b.push_back(1), b.push_back(0), b.push_back(static_cast<uint8_t>(bits)), b.push_back(0);
  // Six zero fields, compression first, complete the 54 header bytes.
  for (int i = 0; i < 6; ++i) kvfw_PutU32(&b, 0);
  // Only a palette leaves anything to fill here; without one the vector already holds 54 bytes.
  b.resize(data_offset, 0xEE);
  uint8_t value = 1;
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < row; ++x) b.push_back(value++);
    // The filler differs from the small counting values, so a reader that failed to skip it would
    // show wrong pixels.
    for (int32_t x = row; x < padded; ++x) b.push_back(0xAA);
  }
  return b;
}

TEST(Eimage, ReadsRowsBottomUpAndSkipsPadding) {
  TestFolder folder;
  testkit_WriteFile("rgb.bmp", Bmp(3, 2, 24));
  // The other spelling of the name checks that opening the file ignores case.
  _EIMAGE2* image = eimage_LoadBmp("RGB.BMP");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->row_bytes, 9);
  EXPECT_EQ(image->rows[1][0], 1);  // the file's first row is the picture's last
  // The first file row holds 1 to 9, so the second, which is the top of the picture, holds 10 to
  // 18.
  EXPECT_EQ(image->rows[0][0], 10);
  EXPECT_EQ(image->rows[0][8], 18);
  eimage_Free(image);

  // Rows of 8 bytes need no padding, which covers the path with nothing to skip; the top row then
  // starts at 9.
  testkit_WriteFile("wide.bmp", Bmp(2, 2, 32));
  image = eimage_LoadBmp("wide.bmp");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->rows[0][0], 9);
  EXPECT_EQ(image->flags, EIMAGE_WIDTH_POW2 | EIMAGE_HEIGHT_POW2);
  EXPECT_EQ(image->width_log2, 1);
  eimage_Free(image);

  testkit_WriteFile("pal.bmp", Bmp(4, 1, 8, 256));
  image = eimage_LoadBmp("pal.bmp");
  ASSERT_NE(image, nullptr);
  // Reading from offset 54 instead of the stored data offset would give the palette filler 0xEE
  // here.
  EXPECT_EQ(image->rows[0][3], 4);
  eimage_Free(image);
}

TEST(Eimage, RefusesForeignAndShortFiles) {
  TestFolder folder;
  std::vector<uint8_t> top_down = Bmp(3, -2, 24);
  std::vector<uint8_t> cut = Bmp(3, 2, 24);
  // One byte less than the 54 + 2 x 12 = 78 the header calls for.
  cut.pop_back();
  std::vector<uint8_t> magic = Bmp(3, 2, 24);
  magic[0] = 'X';
  std::vector<uint8_t> rle = Bmp(4, 1, 8, 256);
  // Offset 30 is the compression field; 1 is not a plain format.
  kvfw_SetU32(&rle, 30, 1);
  std::vector<uint8_t> offset = Bmp(3, 2, 24);
  // The pixels would start far beyond the end of the file.
  kvfw_SetU32(&offset, 10, 0x7FFFFF00);
  const std::vector<uint8_t>* cases[] = {&top_down, &cut, &magic, &rle, &offset};
  for (const auto* bytes : cases) {
    testkit_WriteFile("bad.bmp", *bytes);
    EXPECT_EQ(eimage_LoadBmp("bad.bmp"), nullptr);
  }
  std::vector<uint8_t> bits = Bmp(4, 1, 8);
  // With 4 bits the bytes per pixel come out as 0, so the size test passes and the refusal comes
  // from eimage_Create.
  bits[28] = 4;
  testkit_WriteFile("bits.bmp", bits);
  EXPECT_EQ(eimage_LoadBmp("bits.bmp"), nullptr);
  EXPECT_EQ(eimage_Create(0, 1, 8), nullptr);
  EXPECT_EQ(eimage_Create(1, 1, 12), nullptr);
}

TEST(Evp, ClipIsOrderedAndClamped) {
  _EVP* vp = evp_Create(0, 100, 2, 300);
  ASSERT_NE(vp, nullptr);
  // A width of 0 is raised to 1.
  EXPECT_EQ(vp->width, 1);
  evp_Destroy(vp);
  vp = evp_Create(320, 200, 2, 700);
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->row_bytes, 640);
  // 320 pixels of 2 bytes are 640, which leaves 60 of the 700 given.
  EXPECT_EQ(vp->extra_bytes, 60);
  EXPECT_EQ(vp->clip_x1, 319);
  EXPECT_FLOAT_EQ(vp->scale_x, 320.0f);
  // Both pairs arrive in reverse order and x also lies outside: x becomes 0 to 319, y becomes 50
  // to 150. The limits are inclusive, hence a height of 101.
  evp_SetClip(vp, 400, 150, -10, 50);
  EXPECT_EQ(vp->clip_x0, 0);
  EXPECT_EQ(vp->clip_x1, 319);
  EXPECT_EQ(vp->clip_y0, 50);
  EXPECT_EQ(vp->clip_y1, 150);
  EXPECT_EQ(vp->clip_centre_y, 100);
  EXPECT_EQ(vp->clip_height, 101);
  evp_SetScale(vp, 0.5f, 2.0f);
  EXPECT_FLOAT_EQ(vp->scale_x, 1.0f);

  std::vector<uint8_t> pixels(640 * 200);
  evp_AttachBuffer(vp, pixels.data());
  // Rows are expected 640 bytes apart; the 60 extra bytes do not count.
  EXPECT_EQ(vp->rows[199], pixels.data() + 199 * 640);
  evp_SetCurrent(vp);
  EXPECT_EQ(evp_Current.pixels, pixels.data());
  evp_Destroy(vp);
  EXPECT_EQ(evp_Current.pixels, nullptr);
}

TEST(Edate, FormatsTwelveHourTexts) {
  struct Case {
    _EDATE date;
    const char* text;
  };
  // Covers hour 0 and hour 12, both written as 12, a weekday outside 0 to 6, which drops the day
  // name, and month 14, which is shown as Dec.
  const Case cases[] = {
      {{9, 17, 1998, 0, 5, 9, 4}, "Thu Sep 17, 1998 12:05:09a"},
      {{1, 2, 1999, 13, 0, 0, 6}, "Sat Jan 02, 1999 01:00:00p"},
      {{12, 31, 1998, 12, 30, 0, 7}, "Dec 31, 1998 12:30:00p"},
      {{14, 1, 2000, 11, 59, 59, -1}, "Dec 01, 2000 11:59:59a"},
  };
  for (const Case& c : cases) {
    char text[64];
    edate_Format(text, sizeof text, &c.date);
    EXPECT_STREQ(text, c.text);
  }
  _EDATE now{};
  edate_GetNow(&now);
  EXPECT_GE(now.year, 2000);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  // Starts out of range, so the check below fails unless the call writes it; the other outputs are
  // passed as null.
  int32_t weekday = -1;
  edate_SplitNow(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &weekday);
  EXPECT_TRUE(weekday >= 0 && weekday <= 6);
}

}  // namespace
