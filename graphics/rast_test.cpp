// Software rasteriser: exact coverage, winding, the groups' effects at 8 and 16 bits,
// texture repeat, the left-clip advance and the smoothed group's wrap.
#include "graphics/rast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/tri.h"

namespace {

// Draws small triangles into in-memory pixel buffers and compares the pixels with values computed
// from made-up lookup tables, so coverage and drawing modes can be checked pixel by pixel. The
// fixture installs the tables, selects a rasteriser family and resets the texture and shade
// settings; a Surface then makes itself the current view, is drawn on and is read back. View, clip
// rectangle and settings are shared by the whole process, so a Surface built later replaces the
// view of an earlier one, and tests holding several keep them the same size. Vertex positions
// carry 7 fractional bits: x = 2.5 is stored as 320.
_POLY_VERTEX vtx(double x, double y, int32_t u = 0, int32_t v = 0, uint32_t light = 0x100000) {
  _POLY_VERTEX p{};
  p.screen_x = static_cast<int32_t>(std::lround(x * 128));
  p.screen_y = static_cast<int32_t>(std::lround(y * 128));
  p.u = u;
  p.v = v;
  p.light = light;
  p.depth = 0x10000;
  return p;
}

// A surface of w x h pixels of 1 or 2 bytes, made the current view.
struct Surface {
  int32_t w, h, bytes;
  std::vector<uint8_t> p8;
  std::vector<uint16_t> p16;
  Surface(int32_t width, int32_t height, int32_t b) : w(width), h(height), bytes(b) {
    // Only the vector matching the pixel size gets storage; the other stays empty, so pixels(),
    // at() and set() must all choose by bytes.
    p8.assign(b == 1 ? w * h : 0, 0);
    p16.assign(b == 2 ? w * h : 0, 0);
    _SCREEN_VIEW view;
    draw_InitView(&view, pixels(), w, h, b);
    // This installs a freshly initialised view, so a test that narrows the clip rectangle has to
    // do so after building its surface.
    draw_SetCurrentView(&view);
  }
  void* pixels() { return bytes == 1 ? static_cast<void*>(p8.data()) : static_cast<void*>(p16.data()); }
  uint32_t at(int32_t x, int32_t y) const { return bytes == 1 ? p8[y * w + x] : p16[y * w + x]; }
  void set(int32_t x, int32_t y, uint32_t value) {
    if (bytes == 1)
      p8[y * w + x] = static_cast<uint8_t>(value);
    else
      p16[y * w + x] = static_cast<uint16_t>(value);
  }
  void draw(const _POLY_VERTEX& a, const _POLY_VERTEX& b, const _POLY_VERTEX& c, uintptr_t source, uint32_t flags) {
    rast_DrawTriangleMode(&a, &b, &c, pixels(), source, flags);
  }
  // Two triangles covering the rectangle [x0, x1) x [y0, y1) exactly.
  void quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uintptr_t source, uint32_t flags, int32_t u0 = 0,
            int32_t v0 = 0, int32_t u1 = 0x10000, int32_t v1 = 0x10000, uint32_t l0 = 0x100000,
            uint32_t l1 = 0x100000) {
    // u and light l0/l1 change only with x, and v only with y. A u or v span of 0x10000 covers the
    // texture once.
    const _POLY_VERTEX a = vtx(x0, y0, u0, v0, l0), b = vtx(x0, y1, u0, v1, l0), c = vtx(x1, y1, u1, v1, l1),
                       d = vtx(x1, y0, u1, v0, l1);
    // Both triangles run counter-clockwise on the screen, the winding drawn by default, and share
    // the diagonal a-c.
    draw(a, b, c, source, flags);
    draw(a, c, d, source, flags);
  }
};

// Tables whose effects can be told apart: 8-bit shade row r maps i to (i + r) & 255 (0 kept),
// translucency row r adds r + 1, mix = the smaller index; 16-bit palette i -> i * 3, shade row
// r -> i * 3 + r * 1000, translucency row r adds r + 1.
struct Tables {
  std::vector<uint8_t> shade8 = std::vector<uint8_t>(32 * 256), trans8 = std::vector<uint8_t>(32 * 256),
                       mix8 = std::vector<uint8_t>(65536);
  std::vector<uint32_t> pal16 = std::vector<uint32_t>(256), trans16 = std::vector<uint32_t>(32 * 256),
                        ramp16 = std::vector<uint32_t>(256);
  std::vector<uint16_t> shade16 = std::vector<uint16_t>(64 * 256);
  Tables() {
    for (int r = 0; r < 32; ++r)
      for (int i = 0; i < 256; ++i) {
        // The cast wraps the sum: index 250 on row 10 gives 260, stored as 4. Index 0 stays 0 on
        // each row.
        shade8[r * 256 + i] = i == 0 ? 0 : static_cast<uint8_t>(i + r);
        trans8[r * 256 + i] = static_cast<uint8_t>(i + r + 1);
        shade16[r * 256 + i] = static_cast<uint16_t>(i * 3 + r * 1000);
        // The low half holds i + r + 1 and the high half holds i moved up to a pixel's high byte.
        // Looking up both bytes of a 16-bit pixel and adding the halves gives pixel + r + 1:
        // 0x0842 on row 4 gives 0x0047 + 0x0800 = 0x0847.
        trans16[r * 256 + i] = static_cast<uint32_t>((i + r + 1) & 0xFFFF) | static_cast<uint32_t>(i << 8) << 16;
      }
    // The table has 64 rows, but rows 32 to 63 hold a marker, so a shade that is not limited to
    // row 31 shows up as a wrong pixel.
    for (int r = 32; r < 64; ++r)
      for (int i = 0; i < 256; ++i) shade16[r * 256 + i] = 0xDEAD;  // never to be read
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) mix8[s * 256 + d] = static_cast<uint8_t>(s < d ? s : d);
    for (int i = 0; i < 256; ++i) {
      // The high half is filler that no expected pixel contains, so using more than the low 16
      // bits would show.
      pal16[i] = 0xABCD0000u | static_cast<uint32_t>(i * 3);
      // The offset of 7 makes an average of 0 come out as 7, which differs from an untouched
      // pixel.
      ramp16[i] = static_cast<uint32_t>(i + 7);
    }
    // The setters receive raw pointers into these vectors, so the Tables object has to outlive the
    // drawing done with it.
    rast_SetShadeTable8(shade8.data());
    rast_SetTranslucencyTable8(trans8.data());
    rast_SetMixTable8(mix8.data());
    rast_SetPaletteTable16(pal16.data());
    rast_SetShadeTable16(shade16.data());
    rast_SetTranslucencyTable16(trans16.data());
    rast_SetIntensityRamp16(ramp16.data());
    // The mask clears bits 0, 5 and 11, the lowest bit of each field of a 5-6-5 pixel, so halving
    // a pixel by a shift cannot push a bit into the field below.
    rast_SetBlendMask16(0xF7DE);
  }
};

// The parameter is the rasteriser family. The tables member is constructed with the fixture, so
// the tables are installed before SetUp selects the family.
class Raster : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    rast_SelectFamily(GetParam());
    rast_ReversedWinding = 0;
    // Log2 sizes of 3 mean an 8 x 8 texture, which is why most tests here use 64 texels. Tests may
    // change these globals, as SetUp writes them again before the next one.
    rast_TextureLog2Width = rast_TextureLog2Height = 3;
    rast_TextureReduce = 0;
    rast_ConstantShade = 16;
  }
  // Tests outside this fixture share the same global family, so the 8-bit one is put back.
  void TearDown() override { rast_SelectFamily(RAST_FAMILY_8); }
  // The MMX family also draws 8-bit pixels, so only the 16-bit family needs two bytes.
  int32_t bytes() const { return GetParam() == RAST_FAMILY_16 ? 2 : 1; }
  Tables tables;
};

// Strictly inside the convex counter-clockwise polygon (screen y down) by more than eps.
bool inside(const std::vector<std::pair<double, double>>& poly, double x, double y, double eps) {
  for (size_t i = 0; i < poly.size(); ++i) {
    const auto [ax, ay] = poly[i];
    const auto [bx, by] = poly[(i + 1) % poly.size()];
    // Divided by the edge length, this is the signed distance from the edge, negative inside. For
    // the edge (0,0) to (0,10) and the point (5,5) it is -50, or 5 pixels inside.
    const double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    // A positive eps rejects points closer to an edge than eps; a negative one also accepts points
    // up to that far outside. The coverage test uses both, leaving pixels on the outline
    // undecided.
    if (cross > -eps * std::hypot(bx - ax, by - ay)) return false;
  }
  return true;
}

// Every pixel written by the tint group adds one, so double writes show as 2.
TEST_P(Raster, FanAndStripCoverEveryPixelOnce) {
  // With source 0 the tint uses translucency row 0, which adds 1 to the pixel.
  const uint32_t tint_add_one = RAST_TINT;
  for (int32_t shape = 0; shape < 2; ++shape) {
    Surface s(64, 48, bytes());
    std::vector<std::pair<double, double>> outline;
    if (shape == 0) {
      // A fan of 9 triangles around an off-grid centre.
      const double cx = 31.37, cy = 23.71;
      for (int i = 0; i < 9; ++i) {
        // The angle steps are negative because y runs down the screen: this makes centre, p, q
        // counter-clockwise, as drawing requires.
        const double a = -i * 2 * M_PI / 9 + 0.1;
        outline.push_back({cx + 27.3 * std::cos(a), cy + 21.1 * std::sin(a)});
      }
      const _POLY_VERTEX centre = vtx(cx, cy);
      for (int i = 0; i < 9; ++i) {
        const _POLY_VERTEX p = vtx(outline[i].first, outline[i].second);
        const _POLY_VERTEX q = vtx(outline[(i + 1) % 9].first, outline[(i + 1) % 9].second);
        s.draw(centre, p, q, 0, tint_add_one);
      }
      // Round the outline to the 1/128 grid that vtx used, so the check tests the edges really
      // drawn. Unrounded corners could be off by 1/256, about 0.004, which is more than the 0.001
      // tolerance.
      for (auto& o : outline) o = {std::lround(o.first * 128) / 128.0, std::lround(o.second * 128) / 128.0};
    } else {
      // A strip of 12 triangles between two wavy rows.
      std::vector<_POLY_VERTEX> top, bottom;
      for (int i = 0; i <= 6; ++i) {
        top.push_back(vtx(3.3 + i * 9.41, 4.6 + (i % 2) * 0.77));
        bottom.push_back(vtx(3.3 + i * 9.41, 41.2 - (i % 3) * 0.53));
      }
      for (int i = 0; i < 6; ++i) {
        // Both triangles of a cell are counter-clockwise and share the edge from top[i] to
        // bottom[i + 1], so a faulty edge rule would show there as a gap or a double write.
        s.draw(top[i], bottom[i], bottom[i + 1], 0, tint_add_one);
        s.draw(top[i], bottom[i + 1], top[i + 1], 0, tint_add_one);
      }
    }
    int32_t written = 0;
    for (int32_t y = 0; y < s.h; ++y)
      for (int32_t x = 0; x < s.w; ++x) {
        const uint32_t value = s.at(x, y);
        ASSERT_LE(value, 1u) << "double write at " << x << "," << y << " shape " << shape;
        written += static_cast<int32_t>(value);
        if (shape == 0) {
          if (inside(outline, x, y, 1e-3)) {
            ASSERT_EQ(value, 1u) << "gap at " << x << "," << y;
          }
          if (value) {
            ASSERT_TRUE(inside(outline, x, y, -1e-3)) << "outside write at " << x << "," << y;
          }
        } else if (x >= 4 && x <= 59 && y >= 6 && y <= 40) {
          // This rectangle lies wholly inside the strip: the top row reaches down to y = 5.37, the
          // bottom row up to 40.14, and x runs from 3.3 to 59.76.
          ASSERT_EQ(value, 1u) << "gap at " << x << "," << y;
        }
      }
    EXPECT_GT(written, 500);
  }
}

TEST_P(Raster, ReversedWindingDrawsOnlyWithTheFlag) {
  // a, b, c is counter-clockwise on the screen; swapping the last two corners gives the same
  // triangle with the opposite winding.
  const _POLY_VERTEX a = vtx(2.5, 1.2), b = vtx(3.1, 14.7), c = vtx(15.2, 9.9);
  Surface front(20, 20, bytes()), back(20, 20, bytes()), flagged(20, 20, bytes());
  front.draw(a, b, c, 5, 0);
  back.draw(a, c, b, 5, 0);
  // The flag exchanges the drawn winding rather than allowing both: the swapped triangle must now
  // match front exactly, and the original order must draw nothing.
  rast_ReversedWinding = 1;
  flagged.draw(a, c, b, 5, 0);
  Surface flagged_front(20, 20, bytes());
  flagged_front.draw(a, b, c, 5, 0);
  rast_ReversedWinding = 0;
  int32_t count = 0;
  for (int32_t i = 0; i < 400; ++i) {
    const uint32_t f = front.at(i % 20, i / 20);
    count += f != 0;
    EXPECT_EQ(back.at(i % 20, i / 20), 0u);
    EXPECT_EQ(flagged.at(i % 20, i / 20), f);
    EXPECT_EQ(flagged_front.at(i % 20, i / 20), 0u);
  }
  // Without this, the comparisons would also pass if no triangle were drawn at all.
  EXPECT_GT(count, 40);
}

TEST_P(Raster, CollinearTriangleDrawsNothing) {
  Surface s(16, 16, bytes());
  // The area is zero while u and light still differ between the corners, so a gradient found by
  // dividing by the area would divide by zero.
  const _POLY_VERTEX a = vtx(1, 1, 0, 0, 0x100000), b = vtx(5, 5, 0x8000, 0, 0x80000), c = vtx(9, 9, 0x10000, 0, 0);
  std::vector<uint8_t> tex(64, 9);
  s.draw(a, b, c, reinterpret_cast<uintptr_t>(tex.data()), RAST_TEXTURED | RAST_LIGHT_VERTEX);
  s.draw(a, c, b, 3, RAST_LIGHT_VERTEX);
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(s.at(i % 16, i / 16), 0u);
}

TEST_P(Raster, TexturedGroups) {
  const bool b16 = bytes() == 2;
  std::vector<uint8_t> tex(64);
  for (int i = 0; i < 64; ++i) tex[i] = static_cast<uint8_t>(i + 1);
  // The zero texel tests both meanings: keyed modes leave the destination there, while unkeyed
  // textured modes write the colour of index 0.
  tex[9] = 0;  // the key texel at column 1, row 1
  const uintptr_t src = reinterpret_cast<uintptr_t>(tex.data());
  // The 8 x 8 texture is stretched over 16 x 16 pixels, so each texel covers a 2 x 2 block.
  auto texel = [&](int32_t x, int32_t y) { return tex[(y / 2) * 8 + x / 2]; };  // 16 x 16 quad
  auto plain = [&](uint32_t t) { return b16 ? t * 3 : t; };
  auto shaded = [&](uint32_t t, uint32_t row) { return b16 ? t * 3 + row * 1000 : (t == 0 ? 0 : (t + row) & 255); };

  struct Case {
    uint32_t flags;
    int32_t shade;
  };
  for (const Case c :
       {Case{RAST_TEXTURED, 16}, Case{RAST_TEXTURED | RAST_LIGHT_CONSTANT, 20}, Case{RAST_TEXTURED | RAST_KEYED, 16},
        Case{RAST_TEXTURED | RAST_KEYED | RAST_LIGHT_CONSTANT, 40}, Case{RAST_TEXTURED | RAST_TINT, 16},
        Case{RAST_TEXTURED | RAST_BLEND, 16}, Case{RAST_TEXTURED | RAST_BLEND | RAST_KEYED, 16}}) {
    Surface s(16, 16, bytes());
    // The background is non-zero so that a skipped pixel can be told from one written with 0.
    for (int32_t i = 0; i < 256; ++i) s.set(i % 16, i / 16, b16 ? 0x0842 : 77);
    rast_ConstantShade = c.shade;
    s.quad(0, 0, 16, 16, src, c.flags);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const uint32_t t = texel(x, y);
        const uint32_t dest = b16 ? 0x0842 : 77;
        uint32_t expect;
        // Textured groups hold a constant shade at row 31, so shade 40 gives row 31. The flat
        // groups instead keep its low 5 bits.
        const uint32_t lit = (c.flags & RAST_LIGHT_CONSTANT) ? shaded(t, c.shade > 31 ? 31 : c.shade) : plain(t);
        if (c.flags & RAST_TINT) {
          // The texel itself selects the translucency row, held at 31: texel 64 over an 8-bit 77
          // gives 77 + 31 + 1 = 109.
          expect = b16 ? dest + std::min(t, 31u) + 1 : (dest + std::min(t, 31u) + 1) & 255;
        } else if (c.flags & RAST_BLEND) {
          const uint32_t p = plain(t);
          // At 16 bits the halves are added without the fields' low bits, and a low bit is put
          // back only where both pixels have it. Texel 1 is pixel 3, so over 0x0842 the result is
          // 1 + 0x21 = 0x22. At 8 bits the mix table returns the smaller index.
          expect = b16 ? ((p & 0xF7DE) >> 1) + ((dest & 0xF7DE) >> 1) + (p & dest & ~0xF7DEu) : (p < dest ? p : dest);
          if ((c.flags & RAST_KEYED) && t == 0) expect = dest;
        } else {
          expect = ((c.flags & RAST_KEYED) && t == 0) ? dest : lit;
        }
        ASSERT_EQ(s.at(x, y), expect & 0xFFFF) << "flags " << c.flags << " at " << x << "," << y;
      }
  }
}

TEST_P(Raster, JitteredSamplingMovesWithinTheTexture) {
  std::vector<uint8_t> tex(64);
  for (int i = 0; i < 64; ++i) tex[i] = static_cast<uint8_t>(i + 1);
  const uintptr_t src = reinterpret_cast<uintptr_t>(tex.data());
  Surface plain(32, 32, bytes()), jittered(32, 32, bytes()), again(32, 32, bytes());
  plain.quad(0, 0, 32, 32, src, RAST_TEXTURED);
  jittered.quad(0, 0, 32, 32, src, RAST_TEXTURED | RAST_JITTER);
  again.quad(0, 0, 32, 32, src, RAST_TEXTURED | RAST_JITTER);
  int32_t differ = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const uint32_t j = jittered.at(x, y), p = plain.at(x, y);
      differ += j != p;
      // The same draw repeated must give the same pixels, so the jitter may not depend on how much
      // was drawn before.
      EXPECT_EQ(j, again.at(x, y));
      // The jitter stays within one texel of the plain sample.
      const int32_t scale = bytes() == 2 ? 3 : 1;
      // Undo the palette's factor of 3 and the texels' offset of 1 to get the texel number; its
      // column is the remainder by 8 and its row the quotient.
      const int32_t tj = static_cast<int32_t>(j) / scale - 1, tp = static_cast<int32_t>(p) / scale - 1;
      // A difference of 7 is also one step, from column or row 0 across the texture's edge to 7.
      const int32_t dc = std::abs((tj % 8) - (tp % 8)), dr = std::abs(tj / 8 - tp / 8);
      EXPECT_TRUE(dc <= 1 || dc == 7) << x << "," << y;
      EXPECT_TRUE(dr <= 1 || dr == 7) << x << "," << y;
    }
  EXPECT_GT(differ, 32);
}

TEST_P(Raster, TextureRepeats) {
  std::vector<uint8_t> tex(64);
  for (int i = 0; i < 64; ++i) tex[i] = static_cast<uint8_t>(i + 1);
  Surface s(32, 16, bytes());
  // u runs to 0x20000 over 32 pixels, so the texture repeats after 16 pixels and x must match x +
  // 16.
  s.quad(0, 0, 32, 16, reinterpret_cast<uintptr_t>(tex.data()), RAST_TEXTURED, 0, 0, 0x20000, 0x10000);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      ASSERT_EQ(s.at(x, y), s.at(x + 16, y));
      ASSERT_NE(s.at(x, y), 0u);
    }
  // A single colour would pass the repeat check too, so two columns of one repeat must differ.
  EXPECT_NE(s.at(0, 0), s.at(15, 0));
}

// Light of exactly one row per pixel and a texture that changes per pixel: a span clipped at
// the left edge starts with u, v and light advanced by the clipped count.
TEST_P(Raster, LeftClipAdvancesTheStartValues) {
  std::vector<uint8_t> tex(256);
  for (int i = 0; i < 256; ++i) tex[i] = static_cast<uint8_t>(i % 200 + 1);
  // With a 16 x 16 texture, both u and v advance one texel per pixel.
  rast_TextureLog2Width = rast_TextureLog2Height = 4;
  const uintptr_t src = reinterpret_cast<uintptr_t>(tex.data());
  for (uint32_t flags : {RAST_TEXTURED | 0u, RAST_TEXTURED | RAST_LIGHT_VERTEX}) {
    Surface whole(16, 8, bytes());
    whole.quad(0, 0, 16, 8, src, flags, 0, 0, 0x10000, 0x8000, 0x20000, 0x120000);
    Surface clipped(16, 8, bytes());
    // The first drawn pixel is now x = 5, with texel value 6 and light row 2 + 5 = 7, or 13 at 8
    // bits. If the start values were not advanced it would show texel 1 on row 2, or 3.
    draw_SetClipRect(5, 0, 16, 8);
    clipped.quad(0, 0, 16, 8, src, flags, 0, 0, 0x10000, 0x8000, 0x20000, 0x120000);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(clipped.at(x, y), x < 5 ? 0u : whole.at(x, y)) << x << "," << y;
  }
}

TEST_P(Raster, PerVertexLightRisesAcrossTheTriangle) {
  std::vector<uint8_t> tex(64, 4);
  Surface s(32, 4, bytes());
  // Light rises 40 rows over 32 pixels, 1.25 per pixel. The last pixel reaches 38.75 and is held
  // at row 31: 4 + 31 = 35 at 8 bits, 12 + 31000 at 16 bits.
  s.quad(0, 0, 32, 4, reinterpret_cast<uintptr_t>(tex.data()), RAST_TEXTURED | RAST_LIGHT_VERTEX, 0, 0, 0x10000,
         0x10000, 0, 40u << 16);
  for (int32_t x = 1; x < 32; ++x) EXPECT_GE(s.at(x, 1), s.at(x - 1, 1));
  const uint32_t first = bytes() == 2 ? 12 : 4, last = bytes() == 2 ? 12 + 31000 : 35;
  EXPECT_EQ(s.at(0, 1), first);
  EXPECT_EQ(s.at(31, 1), last);  // rows past 31 are held at the last filled row
}

TEST_P(Raster, FlatGroups) {
  const bool b16 = bytes() == 2;
  struct Case {
    uint32_t flags;
    int32_t shade;
  };
  for (const Case c : {Case{0, 16}, Case{RAST_LIGHT_CONSTANT, 37}, Case{RAST_TINT, 16},
                       Case{RAST_RELIGHT | RAST_LIGHT_CONSTANT, 35}, Case{RAST_RELIGHT, 16}, Case{RAST_BLEND, 16}}) {
    Surface s(12, 12, bytes());
    // Each pixel starts with its own value, from 10 to 153, so reading the wrong destination
    // shows. The largest addition below still fits in 8 bits.
    auto dest = [](int32_t x, int32_t y) { return static_cast<uint32_t>(10 + x + y * 12); };
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x) s.set(x, y, dest(x, y));
    rast_ConstantShade = c.shade;
    // The upper bits are there to be ignored: only the low byte is the palette index, and a tint
    // uses its low 5 bits.
    const uint32_t colour = 0x12345600u | 40u;  // palette index 40 (row 8 as a tint)
    s.quad(0, 0, 12, 12, colour, c.flags);
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const uint32_t d = dest(x, y);
        // Shade 37 becomes row 5 and shade 35 row 3, since flat groups mask with 31. For the
        // 16-bit blend, index 40 is pixel 120; over 40 this gives 44 + 4 + 32 = 80, the 32 being
        // the low bit both pixels share.
        uint32_t expect;
        if (c.flags & RAST_TINT)
          expect = d + 8 + 1;
        else if (c.flags & RAST_RELIGHT)
          expect = (c.flags & RAST_LIGHT_CONSTANT) ? d + (c.shade & 31) + 1 : d;
        else if (c.flags & RAST_BLEND)
          expect = b16 ? ((120u & 0xF7DE) >> 1) + ((d & 0xF7DE) >> 1) + (120u & d & ~0xF7DEu) : (d < 40 ? d : 40);
        else if (c.flags & RAST_LIGHT_CONSTANT)
          expect = b16 ? 120 + (c.shade & 31) * 1000 : 40 + (c.shade & 31);
        else
          expect = b16 ? 120 : 40;
        ASSERT_EQ(s.at(x, y), expect) << "flags " << c.flags << " at " << x << "," << y;
      }
  }
}

TEST_P(Raster, ShimmerTakesNearbyPixelsInsideTheInsetWindow) {
  Surface s(24, 6, bytes());
  const bool b16 = bytes() == 2;
  auto dest = [b16](int32_t x) { return static_cast<uint32_t>(b16 ? x * 64 : x * 4); };
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 24; ++x) s.set(x, y, dest(x));
  // The window spans x = 1 to 22; inset by 2 on each side, only x = 3 to 20 may change.
  draw_SetClipRect(1, 0, 23, 6);
  s.quad(0, 0, 24, 6, 0, RAST_SHIMMER);
  int32_t moved = 0;
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const int32_t got = static_cast<int32_t>(s.at(x, y)), orig = static_cast<int32_t>(dest(x));
      if (x < 3 || x >= 21) {
        ASSERT_EQ(got, orig) << x;  // 2-pixel inset on both window edges
        continue;
      }
      moved += got != orig;
      // The neighbour -1 (already changed), 0, 1 or 2 places along the row.
      const uint32_t cand[4] = {s.at(x - 1, y), dest(x), dest(x + 1), dest(x + 2)};
      bool found = false;
      for (uint32_t n : cand) {
        const uint32_t d = dest(x);
        // At 16 bits the pixel is averaged with its neighbour; at 8 bits the neighbour replaces
        // it.
        const uint32_t want = b16 ? ((d & 0xF7DE) >> 1) + ((n & 0xF7DE) >> 1) + (d & n & ~0xF7DEu) : n;
        found = found || static_cast<uint32_t>(got) == want;
      }
      ASSERT_TRUE(found) << x << "," << y;
    }
  // Offset 0 leaves a pixel as it was and would satisfy the check above, so some of the 108
  // eligible pixels must really change.
  EXPECT_GT(moved, 20);
}

INSTANTIATE_TEST_SUITE_P(Families, Raster, ::testing::Values(RAST_FAMILY_8, RAST_FAMILY_8_MMX, RAST_FAMILY_16));

// The smoothed group averages eight texels, each texel's neighbour one column right and one
// row down wrapping by the texture's own size; 8 bits: nothing, MMX family: plain texture.
TEST(RasterSmoothed, AveragesEightTexelsWrappingByTheTextureSize) {
  // This test has no fixture, so it installs its own tables, selects each family itself and
  // restores the 8-bit one at the end.
  Tables tables;
  std::vector<uint8_t> tex(16, 0);
  for (int r = 0; r < 4; ++r) tex[r * 4] = 200;  // column 0 bright
  rast_TextureLog2Width = rast_TextureLog2Height = 2;
  const uintptr_t src = reinterpret_cast<uintptr_t>(tex.data());
  rast_SelectFamily(RAST_FAMILY_16);
  Surface s(16, 16, 2);
  // One pixel per 1/64 of the texture: samples at column 3 (pixels 12-15) see column 0 as
  // their right neighbour only through the wrap.
  s.quad(0, 0, 16, 16, src, RAST_TEXTURED | RAST_SMOOTHED, 0, 0, 0x4000 * 4, 0x4000 * 4);
  // Each texel spans 4 pixels, so pixel 14 lies in column 3. Four samples of 200 among eight
  // average 100, and the ramp adds 7.
  EXPECT_EQ(s.at(14, 5), 100u + 7);  // four of the eight samples are bright
  EXPECT_EQ(s.at(6, 5), 7u);         // column 1 and 2: none
  EXPECT_EQ(s.at(2, 5), 100u + 7);   // column 0 itself: four bright samples

  rast_SelectFamily(RAST_FAMILY_8);
  Surface s8(16, 16, 1);
  s8.quad(0, 0, 16, 16, src, RAST_TEXTURED | RAST_SMOOTHED, 0, 0, 0x10000, 0x10000);
  for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(s8.at(i % 16, i / 16), 0u);

  rast_SelectFamily(RAST_FAMILY_8_MMX);
  Surface m8(16, 16, 1);
  m8.quad(0, 0, 16, 16, src, RAST_TEXTURED | RAST_SMOOTHED, 0, 0, 0x10000, 0x10000);
  // 200 and 0 rather than an average show that this family samples one texel.
  EXPECT_EQ(m8.at(1, 1), 200u);
  EXPECT_EQ(m8.at(5, 1), 0u);
  rast_SelectFamily(RAST_FAMILY_8);
}

TEST(RasterNoise, SequenceAndNullDestination) {
  const uint32_t n0 = rast_NextNoise();
  const uint32_t n1 = rast_NextNoise();
  // One step is the state rotated left by 11 plus itself, then rotated left by 3.
  const uint32_t r = ((n0 << 11) | (n0 >> 21)) + n0;
  EXPECT_EQ(n1, (r << 3) | (r >> 29));
  const _POLY_VERTEX a = vtx(0, 0), b = vtx(0, 8), c = vtx(8, 8);
  // The winding is the drawable one, so the call is not dropped as back-facing before the null
  // destination matters.
  rast_DrawTriangleMode(&a, &b, &c, nullptr, 3, 0);  // must not crash
}

}  // namespace
