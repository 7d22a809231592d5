// Images: PCX files written by ImageMagick as pictures and masks, the files refused, the names looked for and the
// cache.
#include "lobby/pic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lobby/nav.h"
#include "lobby/web_test_support.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Lets unique_ptr release surfaces through desk_SurfaceFree, also when an ASSERT leaves the test
// early.
struct Free {
  void operator()(DESK_SURFACE* s) const { desk_SurfaceFree(s); }
};
using Surface = std::unique_ptr<DESK_SURFACE, Free>;

// A picture given as rows of 0x00BBGGRR colours.
struct Rgb {
  int32_t width, height;
  std::vector<uint32_t> pixels;
};

// Reads through the stream buffer, which skips no white space, so each byte arrives as it is in
// the file. A missing file gives an empty vector.
Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The picture as an 8-bit PCX file, written by ImageMagick from a PPM of its colours.
Bytes imagemagick_pcx(const Rgb& rgb) {
  std::string ppm = "P6\n" + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n255\n";
  // A PPM pixel is red, green, blue, and red is the low byte here: 0x336699 is written as 99 66
  // 33.
  for (uint32_t c : rgb.pixels) {
    ppm += static_cast<char>(c & 0xFF);
    ppm += static_cast<char>((c >> 8) & 0xFF);
    ppm += static_cast<char>((c >> 16) & 0xFF);
  }
  std::ofstream("in.ppm", std::ios::binary) << ppm;
  EXPECT_TRUE(fs::exists("/usr/bin/convert")) << "ImageMagick is not installed";
  // The files land in the current directory, so this belongs inside the fixture's temporary one.
  // Each call overwrites out.pcx.
  EXPECT_EQ(web_test_Run("/usr/bin", "convert", {"in.ppm", "-type", "Palette", "out.pcx"}, "convert.out"), 0);
  return read_bytes("out.pcx");
}

// The colour of index 0 in the last file ImageMagick wrote, as ImageMagick reads its colour map.
uint32_t imagemagick_index0() {
  EXPECT_EQ(web_test_Run("/usr/bin", "identify", {"-verbose", "out.pcx"}, "identify.out"), 0);
  std::ifstream in("identify.out");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  size_t at = text.find("Colormap:\n");
  // The search starts at the colour map's heading, so an earlier "0: (" in the listing is not
  // taken. Without the heading the position stays npos and the check below fails.
  at = at == std::string::npos ? at : text.find("0: (", at);
  // If nothing is scanned, the three values of -1 combine to 0xFFFFFFFF, which equals no 24-bit
  // colour.
  int r = -1, g = -1, b = -1;
  EXPECT_NE(at, std::string::npos) << text;
  if (at != std::string::npos) std::sscanf(text.c_str() + at, "0: (%d,%d,%d)", &r, &g, &b);
  return static_cast<uint32_t>(r | g << 8 | b << 16);
}

// Six colours, one of them in a run longer than one code allows.
Rgb fixture_picture() {
  const uint32_t magenta = 0xFF00FF, red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF, black = 0;
  Rgb rgb{70, 3, {}};
  for (int32_t y = 0; y < rgb.height; ++y)
    for (int32_t x = 0; x < rgb.width; ++x) {
      // Magenta stands at both ends of the seven, so x = 6 and x = 7 form a run of two in rows 0
      // and 2, while the colours between them are single pixels.
      const uint32_t row[] = {magenta, red, green, blue, white, black, magenta};
      // Row 1 is 70 green pixels, and a PCX run code counts to 63 at most, so the row needs more
      // than one code.
      rgb.pixels.push_back(y == 1 ? green : row[x % 7]);
    }
  return rgb;
}

// Works in a temporary directory with an empty image cache. No stub transfer is installed here; a
// test that expects web requests sets its own.
class Pic : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zph-pic-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    web_test_Window();
    nav_Reset();
    // The cache is shared by the whole process, and the tests count on their first image getting
    // index 0.
    pic_Reset();
    plat_MsgBoxClearLog();
  }
  void TearDown() override {
    // Frees the surfaces the test cached.
    pic_Reset();
    nav_SetFetch(nullptr);
    nav_Reset();
    PLAT_MSG m;
    EXPECT_FALSE(plat_PeekMessage(&m, WM_QUIT, WM_QUIT, true)) << "a quit message was left";
    plat_MsgBoxClearLog();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::string dir_;
  fs::path old_;
};

TEST_F(Pic, ImageMagicksFilesGiveThePictureWithIndex0BlackAndTheMaskWithIndex0White) {
  // The second picture has no black: its index 0 is a colour that the picture must turn black.
  bool coloured_index0 = false;
  for (Rgb rgb : {fixture_picture(), Rgb{3, 2, {0xFF00FF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xFF00FF}}}) {
    Bytes pcx = imagemagick_pcx(rgb);
    ASSERT_GT(pcx.size(), 128u + 768u);
    DESK_SURFACE* mask_out = nullptr;
    Surface picture(pic_ConvertPcx(pcx.data(), static_cast<int32_t>(pcx.size()), &mask_out));
    // Owned straight after the call, before an ASSERT can leave the loop, so that the mask is
    // released as well.
    Surface mask(mask_out);
    ASSERT_TRUE(picture && mask) << rgb.width;
    EXPECT_EQ(picture->width, rgb.width);
    EXPECT_EQ(picture->height, rgb.height);
    EXPECT_EQ(picture->bits, 24);
    EXPECT_EQ(mask->bits, 24);
    const uint32_t key = imagemagick_index0();
    coloured_index0 = coloured_index0 || key != 0;
    for (int32_t y = 0; y < rgb.height; ++y)
      for (int32_t x = 0; x < rgb.width; ++x) {
        uint32_t c = rgb.pixels[static_cast<size_t>(y * rgb.width + x)];
        // Pixels of the index 0 colour must be black in the picture and white in the mask; the
        // others keep their colour over a black mask. With magenta at index 0, a magenta pixel
        // reads 0 here and 0xFFFFFF in the mask.
        EXPECT_EQ(desk_GetPixel(picture.get(), x, y), c == key ? 0u : c) << x << "," << y;
        EXPECT_EQ(desk_GetPixel(mask.get(), x, y), c == key ? 0xFFFFFFu : 0u) << x << "," << y;
      }
  }
  // Guards the test itself: had index 0 been black in both files, turning a coloured index 0 black
  // would not have been tried.
  EXPECT_TRUE(coloured_index0);
}

TEST_F(Pic, DrawingShowsThePageBehindIndex0AndAnAllIndex0PictureLeavesItAsItWas) {
  write_bytes("all.pcx", imagemagick_pcx(Rgb{4, 4, std::vector<uint32_t>(16, 0x336699)}));
  write_bytes("some.pcx", imagemagick_pcx(Rgb{2, 1, {0x336699, 0x00FF00}}));
  // Reads out.pcx, which at this point is still the file of the second picture, some.pcx.
  const uint32_t key = imagemagick_index0();
  ASSERT_TRUE(key == 0x336699 || key == 0x00FF00);
  // The sources say ".gif", but the files looked for are all.pcx and some.pcx.
  int32_t all = pic_Load("all.gif"), some = pic_Load("some.gif");
  ASSERT_GE(all, 0);
  ASSERT_GE(some, 0);
  Surface page(desk_SurfaceCreate(6, 6, 32));
  // The factor x + 6 * y runs from 0 to 35, so each pixel has its own value and a misplaced one is
  // noticed.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) desk_SetPixel(page.get(), x, y, 0x010203u * static_cast<uint32_t>(x + 6 * y));
  std::vector<uint32_t> before;
  for (int32_t i = 0; i < 36; ++i) before.push_back(desk_GetPixel(page.get(), i % 6, i / 6));
  pic_Draw(page.get(), all, 1, 1);
  // Hangs over the left and the bottom edge of the 6 by 6 page, so the drawing has to be clipped.
  pic_Draw(page.get(), all, -2, 4);
  for (int32_t i = 0; i < 36; ++i) EXPECT_EQ(desk_GetPixel(page.get(), i % 6, i / 6), before[i]) << i;
  pic_Draw(page.get(), some, 4, 5);
  // The two pixels land on (4, 5) and (5, 5), numbers 34 and 35 of the background. The one with
  // index 0 shows that background: AND with white keeps it and OR with black adds nothing. For the
  // other, the black mask clears the pixel and OR puts the colour in.
  EXPECT_EQ(desk_GetPixel(page.get(), 4, 5), key == 0x336699 ? before[34] : 0x336699u);
  EXPECT_EQ(desk_GetPixel(page.get(), 5, 5), key == 0x336699 ? 0x00FF00u : before[35]);
  // An index outside the cached entries draws nothing; 511 is also one past the last slot the
  // cache can have.
  pic_Draw(page.get(), -1, 0, 0);
  pic_Draw(page.get(), PIC_CACHE_SIZE, 0, 0);
}

TEST_F(Pic, TruncatedOversizedAndLyingFilesAreRefused) {
  const Bytes good = imagemagick_pcx(fixture_picture());
  // Stores the low byte first, the order in which the header's 16-bit fields are read: 2048
  // becomes 00 08.
  auto put16 = [](Bytes& b, size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
  } cases[] = {
      {"shorter than a header and a palette", [](Bytes& b) { b.resize(128 + 767); }},
      {"the data ends before the pixels", [](Bytes& b) { b.erase(b.begin() + 130, b.end() - 768); }},
      {"not a PCX", [](Bytes& b) { b[0] = 11; }},
      {"another version", [](Bytes& b) { b[1] = 3; }},
      {"4 bits a pixel", [](Bytes& b) { b[3] = 4; }},
      {"three colour planes", [](Bytes& b) { b[65] = 3; }},
      {"Xmax below Xmin", [&](Bytes& b) { put16(b, 4, 10), put16(b, 8, 9); }},
      {"Ymax below Ymin", [&](Bytes& b) { put16(b, 6, 1), put16(b, 10, 0); }},
      {"wider than 2048", [&](Bytes& b) { put16(b, 8, 2048); }},
      {"higher than 2048", [&](Bytes& b) { put16(b, 4, 100), put16(b, 10, 2100); }},
      {"a side of 65536", [&](Bytes& b) { put16(b, 8, 0xFFFF); }},
  };
  // Some of the limits in numbers: 128 + 767 bytes is one short of a header and a palette. The cut
  // data leaves 2 bytes for 70 by 3 pixels. With Xmin 0, an Xmax of 2048 makes 2049 columns, and
  // 0xFFFF makes 65536.
  for (const Case& c : cases) {
    // A fresh copy, so that the changes of one case do not reach the next.
    Bytes bad = good;
    c.change(bad);
    // In a block of exactly its size, so that a read past it is seen by the address checker.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size()]);
    std::memcpy(exact.get(), bad.data(), bad.size());
    // Starts as a pointer that is not null, so the check below shows that a refusal clears the
    // mask itself. It must not be dereferenced.
    DESK_SURFACE* mask = reinterpret_cast<DESK_SURFACE*>(1);
    EXPECT_EQ(pic_ConvertPcx(exact.get(), static_cast<int32_t>(bad.size()), &mask), nullptr) << c.what;
    EXPECT_EQ(mask, nullptr) << c.what;
  }
  // Rows padded past the width, as the header's bytes per line says: the padding is not shown.
  Bytes padded(128, 0);
  // The fields the converter checks; the others stay zero, which puts Xmin and Ymin at 0. An Xmax
  // of 2 and a Ymax of 1 then make 3 by 2 pixels, with 4 bytes stored for each row.
  padded[0] = 10, padded[1] = 5, padded[2] = 1, padded[3] = 8, padded[65] = 1;
  put16(padded, 8, 2);
  put16(padded, 10, 1);
  put16(padded, 66, 4);
  // Two rows of three indices, each followed by a 9 as padding. The 12 is the marker byte in front
  // of the palette; it reaches the decoder as a ninth byte when just 8 indices are wanted.
  padded.insert(padded.end(), {1, 2, 3, 9, 4, 5, 6, 9, 12});
  // Entry i is (i, 2i, 3i) cut to bytes, so a pixel's colour tells which index it came from.
  for (int i = 0; i < 256; ++i) padded.insert(padded.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  DESK_SURFACE* padded_mask = nullptr;
  Surface rows(pic_ConvertPcx(padded.data(), static_cast<int32_t>(padded.size()), &padded_mask));
  Surface rows_mask(padded_mask);
  ASSERT_TRUE(rows);
  for (int32_t i = 0; i < 6; ++i) {
    // Pixel i should have index i + 1: the first of row 1 is i = 3, index 4, colour 0x0C0804. Rows
    // read as 3 bytes long would put the padding's 9 there.
    uint32_t v = static_cast<uint32_t>(i + 1);
    EXPECT_EQ(desk_GetPixel(rows.get(), i % 3, i / 3), v | (2 * v) << 8 | (3 * v) << 16) << i;
  }
  // Sides of exactly 2048 are taken.
  Bytes wide = good;
  // Xmax 2047 and Ymax 0 make 2048 by 1. The header's bytes per line is now less than the width,
  // so the width is used as the row length.
  put16(wide, 8, 2047);
  put16(wide, 10, 0);
  // 0xFF is a run of 63, so these 3 and the 30 below give 2079 indices, enough for the 2048
  // wanted. They go in before the last 768 bytes, which must remain the palette.
  wide.insert(wide.end() - 768, {0xFF, 5, 0xFF, 5, 0xFF, 5});
  for (int i = 0; i < 30; ++i) wide.insert(wide.end() - 768, {0xFF, 6});
  DESK_SURFACE* mask = nullptr;
  Surface picture(pic_ConvertPcx(wide.data(), static_cast<int32_t>(wide.size()), &mask));
  Surface kept_mask(mask);
  EXPECT_TRUE(picture);
  // Null data is refused before any header byte is read. Reusing the variable loses nothing, since
  // kept_mask already owns the surface.
  EXPECT_EQ(pic_ConvertPcx(nullptr, 0, &mask), nullptr);
}

TEST_F(Pic, ASourceNamesItsPcxFileAsWrittenLocallyFirstThenRelativeToThePage) {
  // Static because the transfer is a plain function pointer: the lambda can capture nothing, but
  // it can reach a static.
  static std::vector<std::string> fetched;
  fetched.clear();
  // Answers success with an empty page, so the request is recorded and the conversion then finds
  // no picture.
  nav_SetFetch([](const char*, const char* path, char* buffer, int32_t* size, PLAT_HWND) {
    fetched.push_back(path);
    *size = 0;
    buffer[0] = 0;
    return 0;
  });
  // Makes a web folder the base. An image missing on the disk then leads to a transfer instead of
  // a fatal box.
  nav_Navigate("http://127.0.0.1/site/page.htm", 1);
  fetched.clear();
  // Only one ending is replaced, and ".GIF" is looked for first: "b.jpg.gif" becomes "b.jpg.pcx".
  // The match need not be at the end, so "x.gifs" becomes "x.pcxs", and "d.bmp" has none and stays
  // as it is.
  struct Case {
    const char* source;
    const char* fetched;
  } cases[] = {
      {"pics/Logo.GIF", "site/pics/Logo.pcx"},
      {"a.PNG", "site/a.pcx"},
      {"b.jpg.gif", "site/b.jpg.pcx"},
      {"c.Jpg", "site/c.pcx"},
      {"d.bmp", "site/d.bmp"},
      {"/top/e.gif", "top/e.pcx"},
      {"x.gifs", "site/x.pcxs"},
      {"f.pcx", "site/f.pcx"},
  };
  for (const Case& c : cases) {
    fetched.clear();
    EXPECT_EQ(pic_Load(c.source), -1) << c.source << ": nothing came";
    // Exactly one request: the try on the local disk goes before it and makes no transfer.
    ASSERT_EQ(fetched.size(), 1u) << c.source;
    EXPECT_EQ(fetched[0], c.fetched);
  }
  // Failures are not cached, so a later load of the same source tries again.
  EXPECT_EQ(pic_Count(), 0);
  // A file on the disk under the last part of the name, found regardless of case, is not fetched.
  const Bytes pcx = imagemagick_pcx(Rgb{2, 2, {0, 0x0000FF, 0x0000FF, 0}});
  write_bytes("LOGO.pcx", pcx);
  fetched.clear();
  int32_t first = pic_Load("pics/logo.gif");
  ASSERT_EQ(first, 0);
  EXPECT_TRUE(fetched.empty());
  EXPECT_STREQ(pic_Entry(first)->name, "pics/logo.gif");
  // The cache compares the names as written: two entries, and the same name again is taken from it.
  EXPECT_EQ(pic_Load("LOGO.GIF"), 1);
  // With the file gone, the indices below can come from nothing but the cache; a miss would show
  // up as a request.
  fs::remove("LOGO.pcx");
  EXPECT_EQ(pic_Load("pics/logo.gif"), first);
  EXPECT_EQ(pic_Load("LOGO.GIF"), 1);
  EXPECT_EQ(pic_Fetch("LOGO.GIF"), 1);
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(pic_Count(), 2);
  // A name longer than an entry holds is not cached, nor looked for.
  std::string long_name(260, 'n');
  // 256 letters and ".gif" make 260 characters, one more than PIC_NAME_MAX.
  long_name.replace(256, 4, ".gif");
  EXPECT_EQ(pic_Load(long_name.c_str()), -1);
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(pic_Load(""), -1);
}

TEST_F(Pic, TheCacheHolds511ImagesForTheRun) {
  write_bytes("p.pcx", imagemagick_pcx(Rgb{1, 1, {0x123456}}));
  // The local file is the name's last part, so the single p.pcx serves 511 names that differ in
  // their folder and take the indices 0 to 510.
  for (int32_t i = 0; i < PIC_CACHE_SIZE; ++i) ASSERT_EQ(pic_Load(("d" + std::to_string(i) + "/p.pcx").c_str()), i);
  EXPECT_EQ(pic_Load("d511/p.pcx"), -1) << "the 512th distinct image";
  // A full cache still answers for the names it holds, because the search comes before the check
  // for room.
  EXPECT_EQ(pic_Load("d7/p.pcx"), 7);
  DESK_SURFACE* mask = desk_SurfaceCreate(1, 1, 24);
  DESK_SURFACE* picture = desk_SurfaceCreate(1, 1, 24);
  // A refused entry does not take the surfaces over, so they are freed here.
  EXPECT_EQ(pic_CacheAdd(picture, "more", mask), -1);
  desk_SurfaceFree(mask);
  desk_SurfaceFree(picture);
}

TEST_F(Pic, AMissingLocalImageOnALocalPageIsTheLocalFilesFatalBox) {
  EXPECT_EQ(pic_Load("pics/none.gif"), -1);
  ASSERT_EQ(plat_MsgBoxCount(), 1);
  EXPECT_STREQ(plat_MsgBoxText(0), "Error opening: pics/none.pcx");
  PLAT_MSG m;
  EXPECT_TRUE(plat_PeekMessage(&m, WM_QUIT, WM_QUIT, true));
  // A page's old content is never taken for the image.
  write_bytes("old.pcx", imagemagick_pcx(Rgb{1, 1, {0x123456}}));
  // Leaves a valid PCX in the page buffer. pic_Fetch zeroes the first byte before it looks for the
  // file, so when the load fails the old image is refused by the header check and not cached under
  // the new name.
  ASSERT_EQ(nav_TryLoadFile("old.pcx"), 1);
  plat_MsgBoxClearLog();
  EXPECT_EQ(pic_Load("other.gif"), -1);
  EXPECT_TRUE(plat_PeekMessage(&m, WM_QUIT, WM_QUIT, true));
  EXPECT_EQ(pic_Count(), 0);
}

}  // namespace
