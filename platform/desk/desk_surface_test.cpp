// The companions' surfaces: row alignment, fills and blits clipped to the target, AND and OR, tiles from an origin.
#include "platform/desk/desk_surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace {

// Checks surfaces by turning them into short strings, one letter a pixel and a slash after each
// row, so a whole picture is compared at once. Small surfaces are made in a known colour, changed
// by one or more fills, blits or tiles, and read back through desk_GetPixel. Owning pointers
// release them through desk_SurfaceFree. Row strides and byte order are checked directly on the
// structure, since the strings cannot show them.
struct Free {
  void operator()(DESK_SURFACE* s) const { desk_SurfaceFree(s); }
};
using Surface = std::unique_ptr<DESK_SURFACE, Free>;

// Gives an empty pointer when the size or depth is refused, so callers can test it.
Surface make(int32_t width, int32_t height, int32_t bits, uint32_t colour = 0) {
  Surface s(desk_SurfaceCreate(width, height, bits));
  if (s) desk_Fill(s.get(), nullptr, colour);
  return s;
}

// The surface as rows of one letter a pixel: the letter of each colour's place in the list.
std::string picture(const DESK_SURFACE* s, std::initializer_list<uint32_t> colours) {
  std::string out;
  for (int32_t y = 0; y < s->height; ++y) {
    for (int32_t x = 0; x < s->width; ++x) {
      uint32_t c = desk_GetPixel(s, x, y);
      // A colour missing from the list stays a question mark and makes the comparison fail.
      char letter = '?';
      int32_t i = 0;
      for (uint32_t known : colours) {
        if (known == c) letter = static_cast<char>('a' + i);
        ++i;
      }
      out += letter;
    }
    out += '/';
  }
  return out;
}

TEST(DeskSurface, SizesDepthsAndRowsFollowTheDibAlignment) {
  struct Case {
    // The strides are the row's bytes rounded up to 4: 3 pixels at 24 bits need 9 and get 12,
    // while 16384 need 49152, already a multiple.
    int32_t width, height, bits, stride;
  } cases[] = {{1, 1, 24, 4}, {3, 2, 24, 12}, {5, 1, 24, 16}, {3, 1, 32, 12}, {16384, 1, 24, 49152}};
  for (const Case& c : cases) {
    Surface s = make(c.width, c.height, c.bits);
    ASSERT_TRUE(s) << c.width << "x" << c.height;
    EXPECT_EQ(s->stride, c.stride) << c.width << "x" << c.bits;
  }
  for (auto [w, h, bits] : {std::tuple{0, 1, 24}, {1, -1, 24}, {16385, 1, 24}, {4, 4, 16}, {4, 4, 8}})
    EXPECT_EQ(desk_SurfaceCreate(w, h, bits), nullptr) << w << "x" << h << "x" << bits;
  // Blue, green, red in memory; colours as 0x00BBGGRR.
  Surface s = make(2, 1, 24);
  desk_SetPixel(s.get(), 1, 0, 0x00112233);
  // The second pixel starts at byte 3, so its blue is there and its red at byte 5.
  EXPECT_EQ(s->pixels[3], 0x11);
  EXPECT_EQ(s->pixels[5], 0x33);
  EXPECT_EQ(desk_GetPixel(s.get(), 1, 0), 0x00112233u);
  EXPECT_EQ(desk_GetPixel(s.get(), 2, 0), 0u) << "outside";
}

TEST(DeskSurface, FillsAndBlitsAreClippedToTheTargetInEitherDepth) {
  const uint32_t red = 0x0000FF, white = 0xFFFFFF, yellow = 0x00FFFF, black = 0;
  for (int32_t bits : {24, 32}) {
    Surface target = make(4, 3, bits, white);
    // Reaches past the left and bottom edges; clipped, it covers columns 0 and 1 of rows 1 and 2.
    PLAT_RECT rect{-2, 1, 2, 9};
    desk_Fill(target.get(), &rect, red);
    EXPECT_EQ(picture(target.get(), {white, red}), "aaaa/bbaa/bbaa/") << bits;
    // A source of the other depth put half outside at each corner.
    Surface source = make(2, 2, bits == 24 ? 32 : 24, yellow);
    // Only the source's last pixel lands on the target here, and only its first in the next blit.
    desk_Blit(target.get(), -1, -1, source.get(), DESK_COPY);
    desk_Blit(target.get(), 3, 2, source.get(), DESK_COPY);
    EXPECT_EQ(picture(target.get(), {white, red, yellow}), "caaa/bbaa/bbac/") << bits;
    desk_Blit(target.get(), 100, 100, source.get(), DESK_COPY);
    // Positions near the 32-bit limits must draw nothing.
    desk_Blit(target.get(), -0x7FFFFFFF, 0x7FFFFFF0, source.get(), DESK_COPY);
    EXPECT_EQ(picture(target.get(), {white, red, yellow}), "caaa/bbaa/bbac/") << bits;
  }
  // AND keeps the target where the source is white and clears it where black; OR then paints.
  Surface target = make(3, 1, 24, red);
  Surface mask = make(3, 1, 24, white);
  desk_SetPixel(mask.get(), 1, 0, black);
  Surface paint = make(3, 1, 24, black);
  desk_SetPixel(paint.get(), 1, 0, yellow);
  // Red AND white stays red and red AND black is black, which opens a hole for the paint.
  desk_Blit(target.get(), 0, 0, mask.get(), DESK_AND);
  EXPECT_EQ(picture(target.get(), {red, black}), "aba/");
  desk_Blit(target.get(), 0, 0, paint.get(), DESK_OR);
  EXPECT_EQ(picture(target.get(), {red, yellow}), "aba/");
  // The mask is black in the middle, so OR leaves the yellow there and turns the red on both sides
  // white.
  desk_Blit(target.get(), 0, 0, mask.get(), DESK_OR);
  EXPECT_EQ(picture(target.get(), {white, yellow}), "aba/");
}

TEST(DeskSurface, TilesLieEdgeToEdgeFromTheirOriginInsideTheRectangle) {
  const uint32_t w = 0xFFFFFF, r = 0x0000FF, g = 0x00FF00, b = 0xFF0000;
  // In the letters of the expected strings the finished tile reads bc over db.
  Surface tile = make(2, 2, 24, r);
  desk_SetPixel(tile.get(), 1, 0, g);
  desk_SetPixel(tile.get(), 0, 1, b);
  struct Case {
    PLAT_RECT rect;
    int32_t ox, oy;
    const char* expected;
  } cases[] = {
      {{0, 0, 5, 3}, 0, 0, "bcbcb/dbdbd/bcbcb/"},   {{0, 0, 5, 3}, -1, 0, "cbcbc/bdbdb/cbcbc/"},
      {{0, 0, 5, 3}, 3, -5, "bdbdb/cbcbc/bdbdb/"},  {{1, 1, 3, 2}, 0, 0, "aaaaa/abdaa/aaaaa/"},
      {{-4, -4, 9, 9}, 1, 1, "bdbdb/cbcbc/bdbdb/"},
  };
  // With origin (3, -5) the first tile starts at (-1, -1), so the target's corner shows the tile's
  // lower right pixel; origin (1, 1) gives the same picture.
  for (const Case& c : cases) {
    Surface target = make(5, 3, 24, w);
    desk_Tile(target.get(), &c.rect, tile.get(), c.ox, c.oy);
    EXPECT_EQ(picture(target.get(), {w, r, g, b}), c.expected) << c.ox << "," << c.oy;
  }
}

}  // namespace
