// Triangle path: projection, near and far cuts with the caller's winding, the careful near
// subdivision and the shading classes, observed through a recording polygon slot.
#include "graphics/tri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/rast.h"

namespace {

struct Piece {
  _POLY_VERTEX v[3];
  uint32_t flags;
  int32_t shade;
  bool reversed;
};
std::vector<Piece> pieces;

void record(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t, uint32_t flags,
            int32_t shade) {
  pieces.push_back({{*a, *b, *c}, flags, shade, rast_ReversedWinding != 0});
}

// Screen winding as drawn: true when front-facing once the reversed flag is applied.
bool front(const Piece& p) {
  const int64_t ax = p.v[1].screen_x - p.v[0].screen_x, ay = p.v[1].screen_y - p.v[0].screen_y;
  const int64_t bx = p.v[2].screen_x - p.v[0].screen_x, by = p.v[2].screen_y - p.v[0].screen_y;
  return (ax * by - ay * bx < 0) != p.reversed;
}

class Triangles : public ::testing::Test {
 protected:
  void SetUp() override {
    _SCREEN_VIEW view;
    draw_InitView(&view, nullptr, 640, 480, 2);
    draw_SetCurrentView(&view);
    tri_NearPlane = 0x1000;
    pieces.clear();
    saved = hw3d_Descriptor.hw3d_DrawColourPolygon;
    hw3d_Descriptor.hw3d_DrawColourPolygon = record;
    hw3d_Active = 1;
    rast_ModeFlags = 0;
    rast_ReversedWinding = 0;
  }
  void TearDown() override {
    hw3d_Descriptor.hw3d_DrawColourPolygon = saved;
    hw3d_Active = 0;
  }
  // A view-space vertex, projected.
  static _POLY_VERTEX at(int32_t x, int32_t y, int32_t depth, uint32_t light = 0x100000) {
    _POLY_VERTEX v{};
    v.view_x = x, v.view_y = y, v.depth = depth, v.light = light;
    tri_ProjectPoint(x, y, depth, &v.screen_x, &v.screen_y);
    return v;
  }
  decltype(hw3d_Descriptor.hw3d_DrawColourPolygon) saved = nullptr;
};

TEST_F(Triangles, ProjectionRaisesTheDepthToTheNearPlane) {
  int32_t x, y;
  tri_ProjectPoint(0x1000, 0x800, 0x4000, &x, &y);
  // scale 512 (640 wide): x = 320 px + 512 * 0.25 px, y = 240 px - 512 * 0.125 px, in 1/128 pixel.
  EXPECT_EQ(x, (320 + 128) * 128);
  EXPECT_EQ(y, (240 - 64) * 128);
  int32_t x1, y1, x2, y2;
  tri_ProjectPoint(0x100, 0x100, 0x10, &x1, &y1);
  tri_ProjectPoint(0x100, 0x100, tri_NearPlane, &x2, &y2);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
}

TEST_F(Triangles, NearCutCases) {
  const int32_t n = tri_NearPlane;
  struct Case {
    int32_t da, db, dc;
    int32_t result;
    size_t pieces;
  } cases[] = {
      {n, n, n, 1, 0},                  // on the plane counts as cut
      {n + 1, n + 1, n + 1, 0, 0},      // nothing to cut
      {0x40000, 0x100, 0x100, 2, 1},    // two cut: one piece
      {0x100, 0x40000, 0x50000, 2, 2},  // one cut, b visible: two pieces
      {0x40000, 0x100, 0x50000, 2, 2},  // one cut, b cut
      {0x40000, 0x50000, 0x100, 2, 2},
  };
  for (bool reversed : {false, true}) {
    for (const Case& c : cases) {
      pieces.clear();
      _POLY_VERTEX a = at(-0x8000, -0x4000, c.da), b = at(0x8000, -0x4000, c.db), cc = at(0, 0x6000, c.dc);
      // Give the parent the caller's facing: front, or reversed with the flag.
      Piece parent{{a, b, cc}, 0, 0, reversed};
      if (!front(parent)) std::swap(a, b);
      rast_ReversedWinding = reversed;
      EXPECT_EQ(tri_ClipNear(&a, &b, &cc), c.result);
      EXPECT_EQ(rast_ReversedWinding, reversed) << "the caller's flag is restored";
      ASSERT_EQ(pieces.size(), c.pieces);
      for (const Piece& p : pieces) {
        EXPECT_TRUE(front(p)) << "pieces keep the caller's winding";
        for (const _POLY_VERTEX& v : p.v) EXPECT_GE(v.depth, n);
      }
    }
  }
  rast_ReversedWinding = 0;
}

TEST_F(Triangles, FarCutGivesVerticesOnThePlane) {
  _POLY_VERTEX a = at(-0x100000, 0, 0x1000000), b = at(0x100000, 0, 0xD000000), c = at(0, 0x100000, 0x1000000);
  if (!front({{a, b, c}, 0, 0, false})) std::swap(a, c);
  tri_DrawTriangle(nullptr, -1);  // no face: nothing
  EXPECT_TRUE(pieces.empty());
  _TRI_FACE face{};
  face.vertex[0] = &a, face.vertex[1] = &b, face.vertex[2] = &c;
  tri_DrawTriangle(&face, 7);
  ASSERT_EQ(pieces.size(), 2u);
  int32_t on_plane = 0;
  for (const Piece& p : pieces) {
    EXPECT_TRUE(front(p));
    for (const _POLY_VERTEX& v : p.v) {
      EXPECT_LT(v.depth, TRI_FAR_PLANE + 1);
      on_plane += v.depth == TRI_FAR_PLANE;
    }
  }
  EXPECT_EQ(on_plane, 3);  // the two new vertices, one of them used twice
}

TEST_F(Triangles, NearSubdivisionEndsWithPiecesThatPassTheSixthTest) {
  // A floor triangle under the eye, reaching from beside the eye to 32,000 ft. Every edge of a
  // piece passes the one-sixth test, except one whose two ends lie beyond the careful distance,
  // which is never halved (a face wholly beyond it, its neighbour, draws that edge whole).
  _POLY_VERTEX a = at(-0x400000, -0x6000, 0x800), b = at(0x400000, -0x6000, 0x800), c = at(0, -0x6000, 0x7D00000);
  if (!front({{a, b, c}, 0, 0, false})) std::swap(a, b);
  tri_DrawNearTriangle(&a, &b, &c);
  ASSERT_FALSE(pieces.empty());
  EXPECT_LT(pieces.size(), 20000u);
  for (const Piece& p : pieces) {
    EXPECT_TRUE(front(p));
    int32_t m = std::max({p.v[0].depth, p.v[1].depth, p.v[2].depth, 1});
    const int32_t threshold = std::max((m * int64_t{0x2AAA}) >> 16, int64_t{0xA000});
    const bool cut = std::min({p.v[0].depth, p.v[1].depth, p.v[2].depth}) == tri_NearPlane;
    for (int i = 0; i < 3 && !cut; ++i) {
      const _POLY_VERTEX &e0 = p.v[i], &e1 = p.v[(i + 1) % 3];
      if (e0.depth >= TRI_CAREFUL_DEPTH && e1.depth >= TRI_CAREFUL_DEPTH) continue;
      EXPECT_LE(std::abs(e0.depth - e1.depth), threshold);
    }
  }
}

// A floor mesh from behind the near plane to 4,000 ft under the eye, drawn by the software
// path into an 8-bit surface whose translucency row 0 adds one per write: the mesh is convex on
// screen, so every row of it must be one run of pixels written exactly once. A neighbour that
// split a shared edge where the other did not would leave a pinhole on that edge.
TEST_F(Triangles, NeighboursSplitNearTheEyeShareTheirEdgesWithoutPinholes) {
  std::vector<uint8_t> surface(640 * 480), trans8(32 * 256), shade8(32 * 256);
  for (int32_t r = 0; r < 32; ++r)
    for (int32_t i = 0; i < 256; ++i) {
      trans8[r * 256 + i] = static_cast<uint8_t>(i + r + 1);
      shade8[r * 256 + i] = static_cast<uint8_t>(i);
    }
  rast_SetTranslucencyTable8(trans8.data());
  rast_SetShadeTable8(shade8.data());
  rast_SelectFamily(RAST_FAMILY_8);
  _SCREEN_VIEW view;
  draw_InitView(&view, surface.data(), 640, 480, 1);
  draw_SetCurrentView(&view);
  hw3d_Active = 0;
  tri_NearPlane = TRI_TERRAIN_NEAR;
  uint64_t seed = 0x5EED;
  auto jitter = [&seed](int32_t range) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((seed >> 33) % static_cast<uint64_t>(2 * range + 1)) - range;
  };
  const int32_t depths[] = {0x4000, 0x30000, 0x180000, 0x900000, 0x2000000, 0x7D00000};
  constexpr int32_t kRows = 6, kColumns = 7;
  int32_t holes = 0, twice = 0, drawn = 0;
  for (int32_t mesh = 0; mesh < 24; ++mesh) {
    std::fill(surface.begin(), surface.end(), 0);
    // Heights vary a little, the grid is set off by a fraction of a foot and turned slightly;
    // the inner vertices move off the plane, the outline's stay on it, so that it stays convex.
    const int32_t height = -0x60000 - (mesh % 5) * 0x8000, skew = jitter(0x4000);
    _POLY_VERTEX grid[kRows][kColumns];
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kColumns; ++c) {
        const bool inner = r > 0 && r + 1 < kRows && c > 0 && c + 1 < kColumns;
        const int32_t depth = depths[r] + (r && r + 1 < kRows ? jitter(depths[r] / 8) : 0);
        const int32_t x = (c - kColumns / 2) * 0x1000000 / 3 + (inner ? jitter(0x3000) : 0) +
                          static_cast<int32_t>((int64_t{depth} * skew) >> 16);
        grid[r][c] = at(x, height + (inner ? jitter(0x2000) : 0), depth);
      }
    for (int32_t r = 0; r + 1 < kRows; ++r)
      for (int32_t c = 0; c + 1 < kColumns; ++c) {
        _POLY_VERTEX *p = &grid[r][c], *q = &grid[r][c + 1], *u = &grid[r + 1][c + 1], *w = &grid[r + 1][c];
        _TRI_FACE first{}, second{};
        // The diagonal alternates, so neighbours differ in their depth ranges.
        if ((r + c + mesh) % 2) {
          first.vertex[0] = p, first.vertex[1] = q, first.vertex[2] = u;
          second.vertex[0] = p, second.vertex[1] = u, second.vertex[2] = w;
        } else {
          first.vertex[0] = p, first.vertex[1] = q, first.vertex[2] = w;
          second.vertex[0] = q, second.vertex[1] = u, second.vertex[2] = w;
        }
        for (_TRI_FACE* f : {&first, &second}) {
          Piece facing{{*f->vertex[0], *f->vertex[1], *f->vertex[2]}, 0, 0, false};
          rast_ModeFlags = RAST_TINT;
          rast_ReversedWinding = front(facing) ? 0 : 1;
          tri_DrawTriangle(f, 0);
        }
      }
    rast_ReversedWinding = 0;
    for (int32_t y = 0; y < 480; ++y) {
      const uint8_t* row = &surface[static_cast<size_t>(y) * 640];
      int32_t first = -1, last = -1;
      for (int32_t x = 0; x < 640; ++x)
        if (row[x]) {
          if (first < 0) first = x;
          last = x;
          twice += row[x] > 1;
          ++drawn;
        }
      for (int32_t x = first; first >= 0 && x <= last; ++x) holes += row[x] == 0;
    }
  }
  EXPECT_GT(drawn, 24 * 640 * 100) << "the meshes cover the lower part of the screen";
  EXPECT_EQ(holes, 0) << "pixels left unwritten inside a mesh";
  EXPECT_EQ(twice, 0) << "pixels written twice";
  rast_SetTranslucencyTable8(nullptr);
  rast_SetShadeTable8(nullptr);
}

TEST_F(Triangles, ShadingClasses) {
  struct Case {
    uint32_t la, lb, lc;
    uint32_t mode;
    int32_t colour;
    uint32_t bits;
    int32_t shade;
  } cases[] = {
      {0x100000, 0x100000, 0x10000F, RAST_TEXTURED, -1, 0, 16},  // shade 16: plain texture
      {0xF0000, 0xF0000, 0xF0000, RAST_TEXTURED, -1, RAST_LIGHT_CONSTANT, 15},
      {0x110000, 0x110000, 0x110000, RAST_TEXTURED, -1, RAST_LIGHT_CONSTANT, 17},
      {0x100000, 0x120000, 0x100000, RAST_TEXTURED, -1, RAST_LIGHT_VERTEX, -1},
      {0x100000, 0x100000, 0x100000, 0, 5, RAST_LIGHT_CONSTANT | RAST_FLAT_COLOUR, 16},
      {0x100000, 0x200000, 0x100000, 0, 5, RAST_LIGHT_VERTEX | RAST_FLAT_COLOUR, -1},
  };
  tri_CurrentTexture = nullptr;
  _HW3D_TEXTURE texture{};
  decltype(hw3d_Descriptor.hw3d_DrawTexturedPolygon) saved_tex = hw3d_Descriptor.hw3d_DrawTexturedPolygon;
  hw3d_Descriptor.hw3d_DrawTexturedPolygon = [](const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                                                _HW3D_TEXTURE*, uint32_t flags, uint32_t shade) {
    record(a, b, c, 0, flags, static_cast<int32_t>(shade));
  };
  tri_CurrentTexture = &texture;
  for (const Case& c : cases) {
    pieces.clear();
    _POLY_VERTEX a = at(-0x8000, -0x4000, 0x40000, c.la), b = at(0x8000, -0x4000, 0x40000, c.lb),
                 cc = at(0, 0x6000, 0x40000, c.lc);
    rast_ModeFlags = c.mode | RAST_LIGHT_VERTEX | RAST_LIGHT_CONSTANT | RAST_FLAT_COLOUR | 0x800;
    _TRI_FACE face{};
    face.vertex[0] = &a, face.vertex[1] = &b, face.vertex[2] = &cc;
    tri_DrawTriangle(&face, c.colour);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].flags & 0x80F, c.mode | c.bits);
    if (c.shade >= 0) {
      EXPECT_EQ(rast_ConstantShade, c.shade);
    }
    // The plug-in saw the light as grey bytes with the alpha on top; the caller's words are back.
    EXPECT_EQ(pieces[0].v[0].light, ((c.la >> 13) & 0xFF) * 0x10101u | (c.la & 0xFF) << 24);
    EXPECT_EQ(a.light, c.la);
  }
  EXPECT_EQ(texture.flags & 0xFFFF, (RAST_TEXTURED | RAST_LIGHT_VERTEX) & 0xFFFF);
  hw3d_Descriptor.hw3d_DrawTexturedPolygon = saved_tex;
  tri_CurrentTexture = nullptr;
}

TEST_F(Triangles, TerrainBeyondTheTextureDistanceUsesTheAverageColour) {
  _POLY_VERTEX a = at(-0x80000, -0x40000, 0x6000000), b = at(0x80000, -0x40000, 0x6000000),
               c = at(0, 0x60000, 0x6000000);
  _TRI_FACE face{};
  face.bytes[3] = 77;
  face.vertex[0] = &a, face.vertex[1] = &b, face.vertex[2] = &c;
  tri_TextureDistance = 0x4000000;
  rast_ModeFlags = RAST_TEXTURED;
  tri_DrawTexTriangleLod(&face, -1);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].flags & (RAST_TEXTURED | RAST_FLAT_COLOUR), RAST_FLAT_COLOUR);
  EXPECT_EQ(tri_NearPlane, TRI_TERRAIN_NEAR);
  tri_TextureDistance = 28 << 23;
}

}  // namespace
