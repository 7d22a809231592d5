// Tests of the picture loader and writer: run-length code, round trips, other tools' files, bad files.
#include "graphics/img.h"

#include <cstring>

#include "graphics/gfx_test_support.h"
#include "platform/plat_msgbox.h"
#include "shell/app_state.h"

namespace {

// Checks the picture loader and writer with pictures built in memory, files converted by
// ImageMagick and damaged files. The fixture gives each test a fresh folder, fresh memory, cleared
// results and 5-6-5 masks; rgb565 computes the expected pixels for those masks without the
// loader's own packing. save_sample, bmp24 and big_pcx make files that the tests load whole or
// alter first. As img_SavePcx takes size and palette from img_Info and pal_ImagePalette, tests
// fill these before saving, and a successful load overwrites them.
uint16_t rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

class Img : public ::testing::Test {
 protected:
  TestFolder folder_;  // the test's files go into a fresh folder
  void SetUp() override {
    test_FreshMemory();
    // Has to come before the masks are set, as it clears them too.
    img_ClearResult();
    img_SetColourMasks(0xF800, 0x7E0, 0x1F);
  }
};

// A picture with long runs, runs across the 63 limit, values of 0xC0 and above and singles.
Bytes sample_pixels(int w, int h) {
  Bytes p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v = x < 70 ? uint8_t(y * 3 + 1) : uint8_t(0xC0 + (x * 7 + y) % 64);
      // Breaks up the row's plain value: in row 0, the ones at x 6 to 15 lie between a 5 and a 16.
      if (x % 11 == 5) v = uint8_t(x + y);
      p[size_t(y) * w + x] = v;
    }
  return p;
}

void sample_palette() {
  // Green alone differs in all 256 entries, so a wrong index shows up as a wrong triple. Entry 0
  // is 0, 255, 5 and not black.
  for (int i = 0; i < 256; ++i) {
    pal_ImagePalette[i * 3] = uint8_t(i * 7);
    pal_ImagePalette[i * 3 + 1] = uint8_t(255 - i);
    pal_ImagePalette[i * 3 + 2] = uint8_t(i * 13 + 5);
  }
}

// Saves a sample picture as name with the given size and answers its pixels and palette.
Bytes save_sample(const char* name, int w, int h, Bytes* palette) {
  Bytes pixels = sample_pixels(w, h);
  sample_palette();
  // img_SavePcx has no size arguments and reads the size from here.
  img_Info.width = w;
  img_Info.height = h;
  EXPECT_EQ(img_SavePcx(name, pixels.data()), 0);
  if (palette) palette->assign(pal_ImagePalette, pal_ImagePalette + 768);
  return pixels;
}

// The last column is the number of source bytes consumed, or -1 when the source runs out. In the
// cut run, 0xC5, 3 asks for five pixels: three are written, two bytes are used and the 8 is left
// unread.
TEST_F(Img, RunLengthDecodingCases) {
  struct Case {
    const char* what;
    Bytes source;
    int count;
    Bytes out;
    int used;
  } cases[] = {
      {"bare bytes", {1, 2, 0xBF}, 3, {1, 2, 0xBF}, 3},
      {"0xC0 writes its value once", {0xC0, 9, 4}, 2, {9, 4}, 3},
      {"a run of 63", {0xFF, 7}, 63, Bytes(63, 7), 2},
      {"a value of 0xC0 and above", {0xC1, 0xC0, 0xC1, 0xFF}, 2, {0xC0, 0xFF}, 4},
      {"a run past the count is cut", {0xC5, 3, 8}, 3, {3, 3, 3}, 2},
      {"the source ends in a run", {1, 0xC3}, 3, {}, -1},
      {"the source ends early", {1, 2}, 3, {}, -1},
  };
  for (const Case& c : cases) {
    Bytes out(size_t(c.count) + 4, 0xEE);
    int used = img_DecodePcxRle(c.source.data(), int(c.source.size()), out.data(), c.count);
    EXPECT_EQ(used, c.used) << c.what;
    if (c.used >= 0) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + c.count), c.out) << c.what;
      EXPECT_EQ(out[c.count], 0xEE) << c.what << ": nothing written past the count";
    }
  }
}

// A byte goes out bare only when it stands alone, is below 0xC0 and is not the last of its row. So
// the 4 that ends 1, 2, 3, 4 becomes 0xC1, 4.
TEST_F(Img, RowEncodingRules) {
  struct Case {
    const char* what;
    Bytes row, code;
  } cases[] = {
      {"four different bytes: three bare, the last as a pair", {1, 2, 3, 4}, {1, 2, 3, 0xC1, 4}},
      {"a single byte of 0xC0 and above is a pair", {0xC0, 5, 0xFE, 6}, {0xC1, 0xC0, 5, 0xC1, 0xFE, 0xC1, 6}},
      {"a run at the row's end", {1, 8, 8, 8}, {1, 0xC3, 8}},
      {"a run of 64 splits at 63", Bytes(64, 2), {0xFF, 2, 0xC1, 2}},
      {"a run of 63", Bytes(63, 0xD0), {0xFF, 0xD0}},
  };
  for (const Case& c : cases) {
    Bytes out(c.row.size() * 2);
    int n = img_EncodePcxRow(c.row.data(), int(c.row.size()), out.data());
    out.resize(size_t(n));
    EXPECT_EQ(out, c.code) << c.what;
  }
}

// Checks the writer's bytes first and the loader afterwards, so two errors that cancel out in a
// round trip would still be seen.
TEST_F(Img, SavedPictureHasTheHeaderAndLoadsBackAt8And16Bits) {
  Bytes palette;
  Bytes pixels = save_sample("img_roundtrip.pcx", 131, 9, &palette);
  Bytes file = test_ReadFile("img_roundtrip.pcx");
  ASSERT_GT(file.size(), 128u + 769u);
  const Bytes header_start = {10, 5, 1, 8, 0, 0, 0, 0, 130, 0, 8, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), header_start);
  EXPECT_EQ(file[65], 1);
  EXPECT_EQ(file[66] | (file[67] << 8), 131);
  EXPECT_EQ(file[68], 1);
  EXPECT_EQ(file[70], 12);
  EXPECT_EQ(file[72], 10);
  EXPECT_EQ(file[file.size() - 769], 12);
  EXPECT_EQ(Bytes(file.end() - 768, file.end()), palette);
  // Every row is encoded on its own by the row rules.
  Bytes expected;
  for (int y = 0; y < 9; ++y) {
    Bytes code(131 * 2);
    code.resize(size_t(img_EncodePcxRow(pixels.data() + y * 131, 131, code.data())));
    expected.insert(expected.end(), code.begin(), code.end());
  }
  EXPECT_EQ(Bytes(file.begin() + 128, file.end() - 769), expected);

  // Wipes the palette and size left by the save, so the checks below can pass only on what the
  // load brings back.
  img_ClearResult();
  img_SetColourMasks(0xF800, 0x7E0, 0x1F);
  auto* p8 = static_cast<uint8_t*>(img_LoadImage8("img_roundtrip.pcx"));
  ASSERT_NE(p8, nullptr);
  EXPECT_EQ(img_Info.width, 131);
  EXPECT_EQ(img_Info.height, 9);
  EXPECT_EQ(img_Info.byte_size, 131 * 9);
  EXPECT_EQ(Bytes(p8, p8 + pixels.size()), pixels);
  EXPECT_EQ(Bytes(pal_ImagePalette, pal_ImagePalette + 768), palette);
  mem_Free(p8);

  // No other sample pixel is 0. Palette entry 0 is 0, 255, 5, which would pack to 0x7E0, so the
  // check tells the fixed pixel 0 from a looked-up colour.
  pixels[0] = 0;  // index 0 turns into pixel 0 at 16 bits
  img_Info.width = 131;
  img_Info.height = 9;
  ASSERT_EQ(img_SavePcx("img_roundtrip.pcx", pixels.data()), 0);
  auto* p16 = static_cast<uint16_t*>(Pcx_loadimage("img_roundtrip.pcx", 16));
  ASSERT_NE(p16, nullptr);
  EXPECT_EQ(img_Info.byte_size, 131 * 9 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) {
    int v = pixels[i];
    uint16_t want = v == 0 ? 0 : rgb565(palette[v * 3], palette[v * 3 + 1], palette[v * 3 + 2]);
    ASSERT_EQ(p16[i], want) << "pixel " << i;
  }
  mem_Free(p16);
}

// The loader takes its width from the bytes-per-line field, so the picture comes back 6 wide with
// the padding byte as its sixth pixel, although x max gives 5.
TEST_F(Img, PaddedPcxWidthIsTheBytesPerLine) {
  save_sample("img_padded.pcx", 6, 2, nullptr);
  Bytes file = test_ReadFile("img_padded.pcx");
  file[8] = 4;  // x max 4: five pixels wide, padded to six bytes a line
  test_WriteFile("img_padded.pcx", file);
  void* p = img_LoadImage8("img_padded.pcx");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(img_Info.width, 6);
  mem_Free(p);
}

// Runs may go on from one row into the next, and the byte before the palette is not
// checked: a 4 x 2 picture of one run of six and one of two, with the marker byte 0.
TEST_F(Img, PcxRunsCrossRowsAndTheMarkerIsNotChecked) {
  save_sample("img_cross.pcx", 4, 2, nullptr);
  const Bytes saved = test_ReadFile("img_cross.pcx");
  Bytes file(saved.begin(), saved.begin() + 128);
  for (uint8_t b : {0xC6, 7, 0xC2, 0xC9}) file.push_back(b);
  file.push_back(0);  // where the writer puts its marker 12
  file.insert(file.end(), saved.end() - 768, saved.end());
  test_WriteFile("img_cross.pcx", file);
  const uint8_t want[8] = {7, 7, 7, 7, 7, 7, 0xC9, 0xC9};
  auto* p8 = static_cast<uint8_t*>(img_LoadImage8("img_cross.pcx"));
  ASSERT_NE(p8, nullptr);
  EXPECT_EQ(Bytes(p8, p8 + 8), Bytes(want, want + 8));
  EXPECT_EQ(Bytes(pal_ImagePalette, pal_ImagePalette + 768), Bytes(saved.end() - 768, saved.end()));
  mem_Free(p8);
  // The 16-bit load decodes the same stream into the back half of its block before widening it, so
  // both output paths meet a run that crosses rows.
  auto* p16 = static_cast<uint16_t*>(Pcx_loadimage("img_cross.pcx", 16));
  ASSERT_NE(p16, nullptr);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(p16[i], rgb565(pal_ImagePalette[want[i] * 3], pal_ImagePalette[want[i] * 3 + 1],
                             pal_ImagePalette[want[i] * 3 + 2]))
        << i;
  mem_Free(p16);
}

// A 54-byte-header BMP of 24 bits, width 3 (rows padded to 12 bytes), stored bottom-up or top-down.
Bytes bmp24(int w, int h, bool top_down, const Bytes& rgb) {
  // Rounds the row up to 4 bytes in whole numbers: 3 pixels give (9 + 3) / 4 * 4 = 12, 5 pixels
  // give (15 + 3) / 4 * 4 = 16.
  int stride = (w * 3 + 3) / 4 * 4;
  Bytes f(54 + size_t(stride) * h, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(top_down ? -h : h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y) {
    int stored = top_down ? y : h - 1 - y;
    for (int x = 0; x < w; ++x) {
      const uint8_t* c = rgb.data() + (y * w + x) * 3;
      uint8_t* d = f.data() + 54 + stored * stride + x * 3;
      d[0] = c[2];
      d[1] = c[1];
      d[2] = c[0];
    }
  }
  return f;
}

// Both files hold the same picture, so one list of expected pixels serves both row orders. The 9
// bytes of a row are followed by 3 of padding that must not reach the output. The colour 8, 16, 24
// packs to 1 << 11 | 4 << 5 | 3 = 0x0883.
TEST_F(Img, TrueColourBmpLoadsAt16BitsInEitherRowOrder) {
  const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 8, 16, 24, 200, 100, 48};
  for (bool top_down : {false, true}) {
    test_WriteFile("img_true.bmp", bmp24(3, 2, top_down, rgb));
    auto* p = static_cast<uint16_t*>(Pcx_loadimage("img_true.bmp", 16));
    ASSERT_NE(p, nullptr) << top_down;
    EXPECT_EQ(img_Info.width, 3);
    EXPECT_EQ(img_Info.height, 2);
    EXPECT_EQ(img_Info.file_bits, 24);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i], rgb565(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2])) << i;
    mem_Free(p);
  }
  // No indices exist to hand back at 8 bits.
  EXPECT_EQ(img_LoadImage8("img_true.bmp"), nullptr);
}

// 5 / 2 is 2, so the last row and column are dropped. Output row 1 starts at byte 2 and comes from
// source row 2, which gives 20 and 22.
TEST_F(Img, HalvingKeepsEverySecondPixelOfEverySecondRow) {
  Bytes p = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44};
  img_Info.width = 5;
  img_Info.height = 5;
  img_HalveImage(p.data());
  EXPECT_EQ(img_Info.width, 2);
  EXPECT_EQ(img_Info.height, 2);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0, 2, 20, 22}));
}

// Separate colours, so that ImageMagick's palette keeps every one.
TestRgb distinct_picture(int w, int h) {
  TestRgb p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int n = (x * 5 + y * 3) % 27;
      p.rgb.push_back(uint8_t((n % 3) * 120));
      p.rgb.push_back(uint8_t((n / 3 % 3) * 120));
      p.rgb.push_back(uint8_t((n / 9) * 120 + 15));
    }
  return p;
}

TEST_F(Img, PicturesFromImageMagickLoad) {
  TestRgb source = distinct_picture(7, 5);
  test_WritePpm("img_im.ppm", source);
  ASSERT_TRUE(test_Convert("img_im.ppm -type palette img_im.pcx"));
  // BMP3: asks for the 40-byte info header, while the plain name below leaves the choice to
  // ImageMagick. parse_bmp finds the pixels through the data offset in both.
  ASSERT_TRUE(test_Convert("img_im.ppm -type truecolor BMP3:img_im3.bmp"));
  ASSERT_TRUE(test_Convert("img_im.ppm -type truecolor img_im5.bmp"));

  auto* p8 = static_cast<uint8_t*>(img_LoadImage8("img_im.pcx"));
  ASSERT_NE(p8, nullptr);
  // ImageMagick may pad the bytes per line, so the loaded width can be more than 7, and the rows
  // below are stepped by img_Info.width.
  ASSERT_GE(img_Info.width, 7);
  EXPECT_EQ(img_Info.height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      // The order of the palette is ImageMagick's choice, so colours are compared and not indices.
      int i = p8[y * img_Info.width + x];
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(pal_ImagePalette[i * 3 + c], source.rgb[(y * 7 + x) * 3 + c]) << x << "," << y;
    }
  mem_Free(p8);

  for (const char* name : {"img_im3.bmp", "img_im5.bmp"}) {
    auto* p16 = static_cast<uint16_t*>(Pcx_loadimage(name, 16));
    ASSERT_NE(p16, nullptr) << name;
    EXPECT_EQ(img_Info.width, 7);
    for (int i = 0; i < 35; ++i)
      EXPECT_EQ(p16[i], rgb565(source.rgb[i * 3], source.rgb[i * 3 + 1], source.rgb[i * 3 + 2])) << name << " " << i;
    mem_Free(p16);
  }
}

// With an outside reader, an error made the same way by writer and loader cannot hide. The odd
// width shows that 77 bytes per line are stored and understood without padding.
TEST_F(Img, ImageMagickReadsOurPcxWithTheSamePixels) {
  Bytes pixels = sample_pixels(77, 6);  // odd width
  sample_palette();
  img_Info.width = 77;
  img_Info.height = 6;
  ASSERT_EQ(img_SavePcx("img_ours.pcx", pixels.data()), 0);
  ASSERT_TRUE(test_Convert("img_ours.pcx -compress none img_ours.ppm"));
  TestRgb back = test_ReadPpm("img_ours.ppm");
  ASSERT_EQ(back.width, 77);
  ASSERT_EQ(back.height, 6);
  ASSERT_EQ(back.rgb.size(), pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(back.rgb[i * 3 + c], pal_ImagePalette[pixels[i] * 3 + c]) << i;
}

// Each damaged file must give null at both depths, leave no memory block behind and change neither
// palette nor width. It is tried through the loader first, then directly through img_ParseHeader
// and img_DecodeImage.
TEST_F(Img, BadFilesAreRefusedWithoutLeaksOrChanges) {
  save_sample("img_good.pcx", 40, 6, nullptr);
  const Bytes pcx = test_ReadFile("img_good.pcx");
  const Bytes bmp = bmp24(3, 2, false, Bytes(18, 77));
  auto edit = [](Bytes f, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) f[at++] = b;
    return f;
  };
  auto cut = [](const Bytes& f, size_t size) { return Bytes(f.begin(), f.begin() + size); };
  // Data of ten single-pixel runs: the header's size passes, the decoder runs out.
  Bytes run_past_end = cut(pcx, 128);
  // 20 data bytes times 32 is 640, enough for the 240 pixels the header check wants. The runs
  // themselves give just 10, so the failure has to come from the decoder.
  for (int i = 0; i < 10; ++i) run_past_end.push_back(0xC1), run_past_end.push_back(1);
  run_past_end.push_back(12);
  run_past_end.insert(run_past_end.end(), pcx.end() - 768, pcx.end());
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"cut PCX header", cut(pcx, 60)},
      {"PCX without its palette", cut(pcx, 128 + 40)},
      {"cut PCX data", Bytes(pcx.begin(), pcx.begin() + 140)},
      {"PCX data cut before the palette",
       [&] {
         Bytes f = cut(pcx, 130);
         f.push_back(12);
         f.insert(f.end(), pcx.end() - 768, pcx.end());
         return f;
       }()},
      {"PCX runs past the data", run_past_end},
      {"PCX of three planes", edit(pcx, 65, {3})},
      {"PCX absurd height", edit(pcx, 10, {0xFF, 0x7F})},
      {"PCX absurd width", edit(pcx, 66, {0xFF, 0xFF})},
      {"PCX zero width", edit(pcx, 66, {0, 0})},
      {"PCX y max below y min", edit(pcx, 6, {9, 0})},
      {"bad magic", edit(pcx, 1, {3})},
      {"cut BMP header", cut(bmp, 30)},
      {"cut BMP data", cut(bmp, bmp.size() - 1)},
      {"BMP data offset past the end", edit(bmp, 10, {0xF0, 0xFF, 0, 0})},
      {"BMP data offset inside the header", edit(bmp, 10, {20, 0, 0, 0})},
      {"BMP absurd width", edit(bmp, 18, {0, 0, 0, 0x40})},
      {"BMP smallest height", edit(bmp, 22, {0, 0, 0, 0x80})},
      {"BMP of 16 bits", edit(bmp, 28, {16})},
      {"BMP compressed", edit(bmp, 30, {1})},
      {"BMP info header too small", edit(bmp, 14, {12})},
  };
  sample_palette();
  img_Info.width = 1234;
  const Bytes palette_before(pal_ImagePalette, pal_ImagePalette + 768);
  const uint32_t blocks = test_BlocksInUse();
  // The untouched files load: every case below fails through its own fault.
  for (const Bytes* good : {&pcx, &bmp}) {
    test_WriteFile("img_bad.pcx", *good);
    void* p = Pcx_loadimage("img_bad.pcx", 16);
    EXPECT_NE(p, nullptr);
    mem_Free(p);
  }
  // The good loads wrote their own size and palette, so the known values are put back for the
  // comparison at the end.
  img_Info.width = 1234;
  std::memcpy(pal_ImagePalette, palette_before.data(), 768);
  for (const Case& c : cases) {
    test_WriteFile("img_bad.pcx", c.file);
    // The 24-bit BMP is refused at 8 bits for its depth alone, so 16 is the load that tests its
    // fault.
    for (int bits : {8, 16}) {
      EXPECT_EQ(Pcx_loadimage("img_bad.pcx", bits), nullptr) << c.what << " at " << bits;
      EXPECT_EQ(test_BlocksInUse(), blocks) << c.what;
      // The same through buffers of exactly the file's size, where a sanitiser sees every read.
      _IMAGE_HEADER h;
      const int size = int(c.file.size());
      // Of these cases, only the one whose runs go past the data gets through the header check;
      // the others fail in it.
      if (img_ParseHeader(c.file.data(), size < 256 ? size : 256, size, bits, &h)) {
        Bytes out(size_t(h.byte_size));
        uint8_t palette[768];
        EXPECT_FALSE(img_DecodeImage(c.file.data(), size, &h, out.data(), palette)) << c.what;
      }
    }
  }
  EXPECT_EQ(Pcx_loadimage("img_missing.pcx", 8), nullptr);
  EXPECT_EQ(img_Info.width, 1234);
  EXPECT_EQ(Bytes(pal_ImagePalette, pal_ImagePalette + 768), palette_before);
}

// A PCX header of the given size over data_bytes of zero data, with the palette.
Bytes big_pcx(int width, int height, size_t data_bytes) {
  Bytes f(128 + data_bytes + 769, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  f[8] = uint8_t(width - 1), f[9] = uint8_t((width - 1) >> 8);
  f[10] = uint8_t(height - 1), f[11] = uint8_t((height - 1) >> 8);
  f[65] = 1;
  f[66] = uint8_t(width), f[67] = uint8_t(width >> 8);
  // Runs of 63 ones: every row decodes (runs are cut at the row's end).
  for (size_t i = 0; i + 1 < data_bytes; i += 2) f[128 + i] = 0xFF, f[129 + i] = 1;
  f[128 + data_bytes] = 12;
  return f;
}

TEST_F(Img, NoMemoryForThePictureShowsTheBoxAndNoMemoryForTheWorkCopyFailsQuietly) {
  // The main pool holds 15 MB: a 16-bit picture of 16384 x 600 does not fit.
  test_WriteFile("img_huge.pcx", big_pcx(16384, 600, 320000));
  const uint32_t blocks = test_BlocksInUse();
  plat_MsgBoxClearLog();
  // 16384 x 600 x 2 is 19,660,800 bytes, more than the pool but under the loader's 64 MB limit.
  // The 320000 data bytes allow 10,240,000 pixels, so the header passes and the allocation is what
  // fails.
  EXPECT_EQ(Pcx_loadimage("img_huge.pcx", 16), nullptr);
  ASSERT_EQ(plat_MsgBoxCount(), 1);
  EXPECT_STREQ(plat_MsgBoxText(0), "No Mem");
  EXPECT_STREQ(plat_MsgBoxCaption(0), "Pcx loadimage");
  // 13 MB of picture fits; the 3 MB working copy of the file beside it does not.
  test_WriteFile("img_huge.pcx", big_pcx(3250, 4000, 3000000));
  // 13,000,000 bytes of picture and a file of 3,000,897 exceed 15 MB together, so the block is
  // granted and then freed again when the working copy fails. The box count stays at 1.
  EXPECT_EQ(img_LoadImage8("img_huge.pcx"), nullptr);
  EXPECT_EQ(plat_MsgBoxCount(), 1);
  EXPECT_EQ(test_BlocksInUse(), blocks);
  // With room for both, the same file loads.
  app_State.pool_main_size = 20 * 1024 * 1024;
  ASSERT_EQ(mem_InitMainPool(), 0);
  app_State.pool_main_size = 0;
  auto* p = static_cast<uint8_t*>(img_LoadImage8("img_huge.pcx"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[3250 * 4000 - 1], 1);
  mem_Free(p);
  std::remove("img_huge.pcx");
}

TEST_F(Img, MutatedFilesDecodeWithinTheirBuffers) {
  save_sample("img_mutate.pcx", 70, 5, nullptr);
  const Bytes originals[] = {test_ReadFile("img_mutate.pcx"), bmp24(5, 3, false, Bytes(45, 200))};
  // A fixed seed makes each run produce the same files, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  int decoded = 0, refused = 0;
  for (const Bytes& original : originals) {
    for (int round = 0; round < 1500; ++round) {
      Bytes f = original;
      // One to four bytes are overwritten. Odd rounds hit only the first 140 bytes of the PCX,
      // mostly its header, where a change alters sizes and offsets; the 102-byte BMP can be hit
      // anywhere in each round.
      for (int n = int(next() % 4) + 1; n > 0; --n)
        f[next() % (round % 2 && f.size() > 140 ? 140 : f.size())] = uint8_t(next());
      if (round % 3 == 0) f.resize(next() % f.size());
      const int size = int(f.size());
      _IMAGE_HEADER h;
      // Of every four rounds the first two load at 8 bits and the last two at 16, so odd and even
      // rounds both meet both depths.
      const int bits = round % 4 < 2 ? 8 : 16;
      if (!img_ParseHeader(f.data(), size < 256 ? size : 256, size, bits, &h)) {
        ++refused;
        continue;
      }
      ASSERT_EQ(h.byte_size, h.row_bytes * h.height);
      ASSERT_GE(h.row_bytes, (h.width * h.delivered_bits + 7) / 8);
      Bytes out(size_t(h.byte_size));
      uint8_t palette[768];
      // Either result is fine here; the point is that no read or write leaves the buffers, which
      // are exactly as large as the file and header.byte_size say.
      if (img_DecodeImage(f.data(), size, &h, out.data(), palette)) ++decoded;
    }
  }
  // Makes sure the loop took both ways, as a run that refused each file would never have tried the
  // decoders.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

// Size and pixels are valid, so file_Create is the step that has to fail.
TEST_F(Img, SavingWhereNoFileCanBeCreatedFails) {
  Bytes pixels(4, 1);
  img_Info.width = 2;
  img_Info.height = 2;
  EXPECT_EQ(img_SavePcx("no_such_folder/x.pcx", pixels.data()), -1);
}

}  // namespace
