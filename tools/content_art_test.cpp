// The demo installation's pictures, read back through the game's loaders and by ImageMagick.
#include "tools/content_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "graphics/img.h"
#include "graphics/pal.h"
#include "shell/eimage.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/bmp_writer.h"
#include "tools/content.h"

namespace {

// Checks the demo pictures from two sides. One test writes a whole installation, loads its
// pictures through the game's readers, then writes a second installation and compares the files
// byte by byte. The other writes a tiny picture with the BMP writer and has ImageMagick turn it
// into text that can be compared value by value.
std::vector<uint8_t> read_all(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoPictures, StartUpPicturesLoadThroughTheGamesReaders) {
  testkit_InitPools();
  TestFolder folder;
  ASSERT_EQ(content_WriteDemoInstallation("demo"), 0);
  file_ResetState();

  _EIMAGE2* splash = eimage_LoadBmp("demo\\INIT.BMP");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->width, 640);
  EXPECT_EQ(splash->height, 480);
  EXPECT_EQ(splash->bits, 24);
  // A sky: dark at the top, warmer towards the horizon (rows are blue, green, red).
  EXPECT_LT(splash->rows[0][2], splash->rows[320][2]);
  eimage_Free(splash);

  img_SetColourMasks(0x7C00, 0x3E0, 0x1F);
  // The names use a backslash and mixed case, while the comparison below opens the same logo as
  // "logozep.bmp", so the loader's name lookup is exercised too.
  for (const char* name : {"demo\\logo.bmp", "demo\\LOGOZEP.BMP"}) {
    void* logo = Pcx_loadimage(name, 16);
    ASSERT_NE(logo, nullptr) << name;
    EXPECT_GT(img_Info.width, 0);
    EXPECT_LE(img_Info.width, 320) << "a logo fits half the screen";
    mem_Free(logo);
  }

  pal_Init();
  PALREF* palette = pal_LoadPalref("demo\\genpak.pcx");
  ASSERT_NE(palette, nullptr);
  uint8_t expected[768];
  art_DefaultPalette(expected);
  EXPECT_EQ(std::memcmp(palette->palette, expected, 768), 0);
  // The picture's frame is painted in 255, and no swatch uses 100.
  EXPECT_EQ(palette->used[255], 1);
  EXPECT_EQ(palette->used[100], 0) << "the tint reaches the colour cube";
  pal_FreeAllPalrefs();

  // The same pictures on every run.
  ASSERT_EQ(content_WriteDemoInstallation("again"), 0);
  for (const char* name : {"INIT.BMP", "logo.bmp", "logozep.bmp", "genpak.pcx"})
    EXPECT_EQ(read_all(std::string("demo/") + name), read_all(std::string("again/") + name)) << name;
}

TEST(BmpWriter, ImageMagickReadsTheRowsAndPadding) {
  TestFolder folder;
  BMPW_PICTURE p;
  p.width = 5;
  p.height = 3;
  // Five pixels make 15 bytes a row, so each row needs one byte of padding to reach a multiple of
  // four. No channel value overflows: the largest i, 14, gives 238, 129 and 70.
  for (int i = 0; i < 15; ++i) p.rgb.insert(p.rgb.end(), {uint8_t(i * 17), uint8_t(255 - i * 9), uint8_t(i * 5)});
  std::string error;
  ASSERT_TRUE(bmpw_Write("five.bmp", p, &error)) << error;
  // The headers take 14 + 40 bytes, followed by three padded rows of 16.
  EXPECT_EQ(read_all("five.bmp").size(), 54u + 16u * 3u);
  // A missing converter fails the test instead of skipping it.
  ASSERT_EQ(std::system("command -v convert >/dev/null 2>&1"), 0) << "ImageMagick's convert is not installed";
  // Without compression the PPM is plain text, so the stream can read its numbers directly.
  ASSERT_EQ(std::system("convert five.bmp -compress none five.ppm"), 0);
  std::ifstream in("five.ppm");
  std::string magic;
  int w = 0, h = 0, maximum = 0;
  in >> magic >> w >> h >> maximum;
  ASSERT_EQ(w, 5);
  ASSERT_EQ(h, 3);
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    int v = -1;
    in >> v;
    ASSERT_EQ(v, p.rgb[i]) << i;
  }
  BMPW_PICTURE bad = p;
  // One byte short of width * height * 3, which the writer must refuse.
  bad.rgb.pop_back();
  EXPECT_FALSE(bmpw_Write("bad.bmp", bad, &error));
}

}  // namespace
