// The rasteriser's loops against the reference copy of the loops as first landed: every group
// at 8 and 16 bits, every texture size, clipped rows, slivers and tiny triangles, pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/rast.h"
#include "graphics/rast_internal.h"
#include "graphics/rast_reference_test.h"
#include "graphics/tri.h"

namespace {

// Draws identical random or gridded triangles with the rasteriser and with its rast_ref copy, each
// into its own buffer filled with the same starting pixels, and expects equal results. Tables
// supplies the same lookup tables to both, and drawBoth runs one Scene and counts differing
// pixels. Each rasteriser keeps its own state, so the tables are installed and the family selected
// in both, and the noise is copied across before drawing starts. Texture size, shade and winding
// are globals set once for the pair. The first test sweeps the combinations of mode, light, size
// and clipping, and the second checks state carried across many adjoining quads.
constexpr int32_t kW = 173, kH = 131;  // an odd width so rows start at every alignment

// Random tables shared by both rasterisers: every entry differs, so a wrong row or index shows.
struct Tables {
  std::vector<uint8_t> shade8, trans8, mix8;
  std::vector<uint32_t> pal16, trans16, ramp16;
  std::vector<uint16_t> shade16;
  // All the tables come from the one generator in a fixed order, so changing a size or the order
  // here also changes every triangle a test draws later.
  explicit Tables(std::mt19937& rng) {
    auto fill8 = [&](std::vector<uint8_t>& t, size_t n) {
      t.resize(n);
      for (auto& e : t) e = static_cast<uint8_t>(rng());
    };
    auto fill32 = [&](std::vector<uint32_t>& t, size_t n) {
      t.resize(n);
      for (auto& e : t) e = static_cast<uint32_t>(rng());
    };
    fill8(shade8, 32 * 256);
    fill8(trans8, 32 * 256);
    fill8(mix8, 65536);
    fill32(pal16, 256);
    fill32(trans16, 32 * 256);
    fill32(ramp16, 256);
    // This is twice the 32 rows that the reference's shade limits can reach.
    shade16.resize(64 * 256);
    for (auto& e : shade16) e = static_cast<uint16_t>(rng());
  }
  // Both rasterisers get the same arrays and blend mask, so a differing pixel cannot come from
  // differing tables. The rast_ref:: prefix matters, as the unqualified setters reach only the
  // rasteriser under test.
  void install() const {
    rast_SetShadeTable8(shade8.data());
    rast_SetTranslucencyTable8(trans8.data());
    rast_SetMixTable8(mix8.data());
    rast_SetPaletteTable16(pal16.data());
    rast_SetShadeTable16(shade16.data());
    rast_SetTranslucencyTable16(trans16.data());
    rast_SetIntensityRamp16(ramp16.data());
    // Clears bits 0, 5 and 11, the lowest bit of each field of a 5-6-5 pixel, so that halving a
    // pixel does not spill between fields.
    rast_SetBlendMask16(0xF7DE);
    rast_ref::rast_SetShadeTable8(shade8.data());
    rast_ref::rast_SetTranslucencyTable8(trans8.data());
    rast_ref::rast_SetMixTable8(mix8.data());
    rast_ref::rast_SetPaletteTable16(pal16.data());
    rast_ref::rast_SetShadeTable16(shade16.data());
    rast_ref::rast_SetTranslucencyTable16(trans16.data());
    rast_ref::rast_SetIntensityRamp16(ramp16.data());
    rast_ref::rast_SetBlendMask16(0xF7DE);
  }
};

// The mode words of every group, each tried with no light, constant and per-vertex light.
constexpr uint32_t kModes[] = {
    RAST_TEXTURED,                             // 0
    RAST_TEXTURED | RAST_KEYED,                // 1
    RAST_TEXTURED | RAST_JITTER,               // 2
    RAST_TEXTURED | RAST_KEYED | RAST_JITTER,  // 3
    RAST_TEXTURED | RAST_TINT | RAST_JITTER,   // 4
    RAST_TEXTURED | RAST_BLEND,                // 5
    RAST_TEXTURED | RAST_KEYED | RAST_BLEND,   // 6
    RAST_TEXTURED | RAST_TINT,                 // 7
    RAST_TEXTURED | RAST_SMOOTHED,             // 16
    0,                                         // 8
    RAST_FLAT_COLOUR,                          // 8
    RAST_RELIGHT,                              // 9
    RAST_SHIMMER,                              // 10
    RAST_BLEND,                                // 11
    RAST_TINT,                                 // 12
};
// Each value is or-ed onto each mode word, so groups that ignore light are drawn under all three
// settings as well.
constexpr uint32_t kLights[] = {0, RAST_LIGHT_CONSTANT, RAST_LIGHT_VERTEX};

// Texture sizes as log2 width and height: the content's square sizes, oblong ones and the
// extremes.
constexpr uint8_t kSizes[][2] = {{0, 0}, {1, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
                                 {8, 8}, {6, 7}, {7, 6}, {8, 5}, {5, 8}, {9, 9}, {10, 4}};

// The order is not important but the count is: drawBoth casts i % 4 to this type, so a new shape
// also needs a new modulus.
enum Shape { ANY, SMALL, SLIVER, HUGE };

// Both ends are included. The standard leaves the distribution's algorithm to the library, so one
// seed can give different triangles on different platforms.
int32_t coord(std::mt19937& rng, int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

// Three vertices of the given shape around the surface; some reach past every side.
void makeTriangle(std::mt19937& rng, Shape shape, _POLY_VERTEX v[3]) {
  // Screen coordinates are in 128ths of a pixel. This centre lies up to 20 pixels outside the
  // surface and is used by the small and sliver shapes.
  const int32_t cx = coord(rng, -20 * 128, (kW + 20) * 128), cy = coord(rng, -20 * 128, (kH + 20) * 128);
  for (int32_t i = 0; i < 3; ++i) {
    _POLY_VERTEX& p = v[i];
    p = {};
    switch (shape) {
      case ANY:
        p.screen_x = coord(rng, -40 * 128, (kW + 40) * 128);
        p.screen_y = coord(rng, -40 * 128, (kH + 40) * 128);
        break;
      // Each vertex lies within 6 pixels of the centre, so the triangle spans at most 12 pixels
      // each way and may cover no pixel at all.
      case SMALL:
        p.screen_x = cx + coord(rng, -6 * 128, 6 * 128);
        p.screen_y = cy + coord(rng, -6 * 128, 6 * 128);
        break;
      case SLIVER:
        // Long and thin, either way.
        if (rng() & 1) {
          p.screen_x = cx + (i == 2 ? coord(rng, -100, 100) : coord(rng, -120 * 128, 120 * 128));
          p.screen_y = i == 0 ? coord(rng, -10 * 128, 10 * 128) : i == 1 ? (kH + 10) * 128 : cy;
        } else {
          p.screen_y = cy + coord(rng, -200, 200);
          p.screen_x = coord(rng, -30 * 128, (kW + 30) * 128);
        }
        break;
      // x reaches 2^28 / 128 = 2097152 pixels to either side and y reaches 32768 rows, which puts
      // very large steps through the edge arithmetic.
      case HUGE:
        p.screen_x = coord(rng, -(1 << 28), 1 << 28);
        p.screen_y = coord(rng, -(1 << 22), 1 << 22);
        break;
    }
    p.u = static_cast<int32_t>(rng());
    p.v = static_cast<int32_t>(rng());
    // Half of the vertices keep the full 32-bit range and the others shrink to -524288 to 524287.
    // The comma keeps both shifts under the condition.
    if (rng() & 1) p.u >>= 12, p.v >>= 12;  // a texture's worth across the triangle
    // The light is 16.16 and runs from -4 to 40, past both ends of rows 0 to 31, so the limiting
    // at each end is exercised.
    p.light = static_cast<uint32_t>(coord(rng, -4 << 16, 40 << 16));
    p.depth = 0x10000;
  }
}

// One combination for drawBoth to draw. The flags hold mode and light together, and the sizes are
// log2, so 8 by 5 means 256 by 32 texels.
struct Scene {
  int32_t family;
  uint32_t flags;
  uint8_t log2_w, log2_h;
  bool clipped;
};

// Draws the scene's triangles through both rasterisers onto the same starting pixels and
// answers the number of pixels that differ; *drawn is set when the pixels changed at all.
int64_t drawBoth(const Scene& sc, std::mt19937& rng, const std::vector<uint8_t>& texture, int32_t triangles,
                 bool* drawn) {
  // Both 8-bit families use one byte per pixel.
  const int32_t bytes = sc.family == RAST_FAMILY_16 ? 2 : 1;
  std::vector<uint8_t> start(static_cast<size_t>(kW) * kH * bytes);
  // A noisy background makes a wrongly skipped, blended or extra pixel show up, which a plain one
  // could hide.
  for (auto& b : start) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> mine = start, ref = start;
  _SCREEN_VIEW view;
  // The view is built on the first buffer but is current for both draws; the reference reaches its
  // own buffer through the destination argument.
  draw_InitView(&view, mine.data(), kW, kH, bytes);
  // The margins differ from side to side, so mixing up two clip limits would change the picture.
  if (sc.clipped) draw_SetViewClip(&view, 7, 5, kW - 11, kH - 3);
  rast_SelectFamily(sc.family);
  rast_ref::rast_SelectFamily(sc.family);
  // Copied once per scene. After this each rasteriser advances its own noise, so a difference in
  // how often it steps can show in later triangles.
  rast_ref::rast_State.noise = rast_State.noise;
  rast_TextureLog2Width = sc.log2_w;
  rast_TextureLog2Height = sc.log2_h;
  for (int32_t i = 0; i < triangles; ++i) {
    _POLY_VERTEX v[3];
    // The shapes take turns, so 24 triangles contain six of each.
    makeTriangle(rng, static_cast<Shape>(i % 4), v);
    // Goes beyond 0 to 31 on both sides to cover out-of-range constant shades.
    rast_ConstantShade = coord(rng, -3, 40);
    rast_TextureReduce = static_cast<uint8_t>(coord(rng, 0, 3));
    rast_ReversedWinding = static_cast<uint8_t>(rng() & 1);
    // For textured modes the source is the texture's address, and otherwise a random number
    // standing for the colour. It is drawn once so that both calls receive the same value.
    const uintptr_t source =
        sc.flags & RAST_TEXTURED ? reinterpret_cast<uintptr_t>(texture.data()) : static_cast<uintptr_t>(rng());
    draw_SetCurrentView(&view);
    rast_DrawTriangleMode(&v[0], &v[1], &v[2], mine.data(), source, sc.flags);
    rast_ref::rast_DrawTriangleMode(&v[0], &v[1], &v[2], ref.data(), source, sc.flags);
  }
  *drawn = mine != start;
  int64_t differ = 0;
  // Compares whole pixels, so a 16-bit pixel with two wrong bytes counts once.
  for (size_t i = 0; i < mine.size(); i += bytes) differ += std::memcmp(&mine[i], &ref[i], bytes) != 0;
  return differ;
}

TEST(RasterSame, EveryGroupSizeAndClipDrawsTheReferencePixels) {
  std::mt19937 rng(20261217);
  const Tables tables(rng);
  tables.install();
  // The largest size in the list, 512 by 512, has 262144 texels, a quarter of this buffer.
  std::vector<uint8_t> texture(size_t{1} << 20);
  // About one texel in five is forced to 0; plain random bytes would give only one in 256, too few
  // to test the key well.
  for (auto& t : texture) t = static_cast<uint8_t>(rng() % 5 == 0 ? 0 : rng());  // keyed texels too
  // For each family the nine textured modes give 9 * 3 * 2 * 14 = 756 scenes and the six others
  // 36, so there are 2376 in all. The final check needs more than 2138 of them to have changed
  // some pixel, which guards against both rasterisers agreeing because neither draws.
  int64_t scenes = 0, drawn_scenes = 0;
  for (int32_t family : {RAST_FAMILY_8, RAST_FAMILY_8_MMX, RAST_FAMILY_16})
    for (uint32_t mode : kModes)
      for (uint32_t light : kLights)
        for (bool clipped : {false, true}) {
          const bool textured = (mode & RAST_TEXTURED) != 0;
          for (const auto& size : kSizes) {
            const Scene sc{family, mode | light, size[0], size[1], clipped};
            bool drawn = false;
            // Untextured modes run with a single size, so they get twice as many triangles per
            // scene.
            const int64_t differ = drawBoth(sc, rng, texture, textured ? 24 : 48, &drawn);
            drawn_scenes += drawn;
            // An expectation, not an assertion, so one failing combination does not stop the sweep
            // and the message names each one.
            EXPECT_EQ(differ, 0) << "family " << family << " flags 0x" << std::hex << sc.flags << std::dec << " size "
                                 << int{size[0]} << "x" << int{size[1]} << (clipped ? " clipped" : "");
            ++scenes;
            if (!textured) break;  // the size does not matter untextured
          }
        }
  rast_SelectFamily(RAST_FAMILY_8);
  rast_ref::rast_SelectFamily(RAST_FAMILY_8);
  // Only group 9 unlit and group 16 at 8 bits (plain family) draw nothing.
  EXPECT_GT(drawn_scenes, scenes * 9 / 10);
}

// A long run of small quads in one scene, as the game draws them: state carried from
// triangle to triangle (jitter, dither, noise) stays the reference's.
TEST(RasterSame, GridsOfSmallQuadsMatchTheReference) {
  std::mt19937 rng(77);
  const Tables tables(rng);
  tables.install();
  // Exactly 256 by 256 texels, matching the log2 sizes of 8 set below.
  std::vector<uint8_t> texture(size_t{1} << 16);
  for (auto& t : texture) t = static_cast<uint8_t>(rng());
  for (int32_t family : {RAST_FAMILY_8, RAST_FAMILY_16})
    for (uint32_t flags : {uint32_t{RAST_TEXTURED}, uint32_t{RAST_TEXTURED | RAST_LIGHT_VERTEX}, uint32_t{0},
                           uint32_t{RAST_LIGHT_VERTEX}, uint32_t{RAST_SHIMMER}, uint32_t{RAST_TEXTURED | RAST_JITTER}})
      for (int32_t size : {3, 8, 32}) {
        const int32_t bytes = family == RAST_FAMILY_16 ? 2 : 1;
        std::vector<uint8_t> start(static_cast<size_t>(kW) * kH * bytes);
        // A fixed pattern that needs no random numbers and varies from byte to byte.
        for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
        std::vector<uint8_t> mine = start, ref = start;
        _SCREEN_VIEW view;
        draw_InitView(&view, mine.data(), kW, kH, bytes);
        draw_SetCurrentView(&view);
        rast_SelectFamily(family);
        rast_ref::rast_SelectFamily(family);
        // Done once per grid and not between quads, so any drift in the carried state builds up
        // and shows.
        rast_ref::rast_State.noise = rast_State.noise;
        rast_TextureLog2Width = rast_TextureLog2Height = 8;
        rast_ReversedWinding = 0;
        const uintptr_t source = flags & RAST_TEXTURED ? reinterpret_cast<uintptr_t>(texture.data()) : 0x37;
        // The condition amounts to y <= kH, so the last quads start on the surface and run over
        // its edge. With size 32 the last row covers 128 to 160 on a surface of 131 rows.
        for (int32_t y = 0; y + size <= kH + size; y += size)
          for (int32_t x = 0; x + size <= kW + size; x += size) {
            // A corner depends only on its position, so neighbouring quads share exactly the same
            // vertices. The offsets of 37 and 11 keep corners off whole pixels, and the light
            // rises three rows for every 16 pixels, passing row 31 towards the far corner.
            auto vtx = [&](int32_t px, int32_t py) {
              _POLY_VERTEX p{};
              p.screen_x = px * 128 + 37;
              p.screen_y = py * 128 + 11;
              p.u = px * 0x700;
              p.v = py * 0x900;
              p.light = static_cast<uint32_t>((px + py) * 0x3000);
              return p;
            };
            const _POLY_VERTEX a = vtx(x, y), b = vtx(x, y + size), c = vtx(x + size, y + size), d = vtx(x + size, y);
            // The quad is split along the diagonal from a to c. Each rasteriser draws the two
            // halves in the same order, which the carried jitter, dither and noise depend on.
            rast_DrawTriangleMode(&a, &b, &c, mine.data(), source, flags);
            rast_DrawTriangleMode(&a, &c, &d, mine.data(), source, flags);
            rast_ref::rast_DrawTriangleMode(&a, &b, &c, ref.data(), source, flags);
            rast_ref::rast_DrawTriangleMode(&a, &c, &d, ref.data(), source, flags);
          }
        EXPECT_EQ(std::memcmp(mine.data(), ref.data(), mine.size()), 0)
            << "family " << family << " flags 0x" << std::hex << flags << std::dec << " quads of " << size;
        // Equal buffers would also result if neither rasteriser drew anything, so this makes sure
        // pixels did change.
        EXPECT_NE(mine, start) << "nothing drawn";
      }
  rast_SelectFamily(RAST_FAMILY_8);
}

}  // namespace
