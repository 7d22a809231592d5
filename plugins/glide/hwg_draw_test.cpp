// The renderer plug-in's colour polygons, lines, points and rectangles over the recording
// runtime: the vertices as the runtime receives them, the modes each flag word chooses, and the
// state sent through the cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "plugins/glide/hwg_test_support.h"

namespace {

// The runtime's vertex fields as a trace line gives them.
struct Traced {
  float x, y, r, g, b, a, oow;
};

std::vector<Traced> vertices_of(const std::string& trace) {
  std::vector<Traced> out;
  for (size_t at = trace.find("{x "); at != std::string::npos; at = trace.find("{x ", at + 1)) {
    Traced t{};
    if (std::sscanf(trace.c_str() + at, "{x %f y %f r %f g %f b %f a %f oow %f", &t.x, &t.y, &t.r, &t.g, &t.b, &t.a,
                    &t.oow) == 7)
      out.push_back(t);
  }
  return out;
}

std::string fixed(float v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4f", v);
  return text;
}

// The state lines of a trace: everything but the constant colour and the primitives.
std::string state_of(const std::string& trace) {
  std::istringstream in(trace);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("guDraw", 0) == 0 || line.rfind("grDraw", 0) == 0 || line.rfind("grConstantColorValue", 0) == 0)
      continue;
    out += line + "\n";
  }
  return out;
}

// All eight fields of a lit opaque polygon, in the order the cache sends them on two units.
const char kLitState[] =
    "grAlphaBlendFunction(4, 0, 4, 0)\ngrAlphaTestFunction(7)\nguAlphaSource(1)\ngrColorCombine(3, 1, 1, 0, 0)\n"
    "grFogMode(0)\ngrDepthMask(1)\ngrDepthBufferFunction(3)\ngrTexFilterMode(0, 1, 1)\ngrTexFilterMode(1, 1, 1)\n";

class GlideDraw : public ::testing::Test {
 protected:
  void SetUp() override { rig.Open(); }
  GlideRig rig;
  const _HW3D_DESCRIPTOR& d = hw3d_Descriptor;
  _POLY_VERTEX a = glide_Vertex(10, 20, 0x1000, 0x00404040);
  _POLY_VERTEX b = glide_Vertex(100, 20, 0x1000, 0x00404040);
  _POLY_VERTEX c = glide_Vertex(10, 200, 0x1000, 0x00404040);
};

}  // namespace

TEST_F(GlideDraw, TheStateIsSentOnceAFrame) {
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00123456, 0, 0);
  std::string first = rig.Take();
  EXPECT_EQ(state_of(first), kLitState);
  EXPECT_EQ(glide_Names(first).substr(glide_Names(first).size() - 44),
            "grConstantColorValue\nguDrawTriangleWithClip\n");
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00123456, 0, 0);
  EXPECT_EQ(glide_Names(rig.Take()), "grConstantColorValue\nguDrawTriangleWithClip\n");
  // The first flush after a swap sends everything again; a change sends only itself.
  d.hw3d_SwapBuffers();
  rig.Take();
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00123456, 0, 0);
  EXPECT_EQ(state_of(rig.Take()), kLitState);
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00123456, 0x10000000, 0);
  EXPECT_EQ(state_of(rig.Take()), "grDepthMask(0)\n");
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00123456, 0x20000000, 0);
  EXPECT_EQ(state_of(rig.Take()), "grDepthMask(1)\ngrDepthBufferFunction(7)\n");
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00123456, 0x30000000, -1);
  EXPECT_EQ(state_of(rig.Take()), "grColorCombine(1, 0, 1, 2, 0)\ngrDepthMask(0)\n");
}

TEST_F(GlideDraw, VerticesAreConvertedAndLitByTheDoublingAndExcessRules) {
  // Positions in 1/128 pixel cut to 1/16, and 1/w from the depth.
  _POLY_VERTEX p[3] = {glide_Vertex(0, 0, 0, 0), glide_Vertex(0, 0, 100, 0), glide_Vertex(0, 0, 0x7FFF0000, 0)};
  const int32_t xs[3] = {12345, -77, 81919}, ys[3] = {7, 61439, -129};
  for (int32_t i = 0; i < 3; ++i) p[i].screen_x = xs[i], p[i].screen_y = ys[i];
  d.hw3d_DrawColourPolygon(&p[0], &p[1], &p[2], 0, 0, 0);
  std::vector<Traced> v = vertices_of(rig.Take());
  ASSERT_EQ(v.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fixed(v[i].x), fixed(static_cast<float>(xs[i] >> 3) * 0.0625f)) << i;
    EXPECT_EQ(fixed(v[i].y), fixed(static_cast<float>(ys[i] >> 3) * 0.0625f)) << i;
    EXPECT_EQ(fixed(v[i].oow), fixed(16384.0f / (static_cast<float>(p[i].depth) + 0.25f))) << i;
  }
  // Each light byte doubled and clamped; the alpha is the red's excess over 128 without fog.
  struct Case {
    uint32_t byte;
    float doubled, excess;
  } cases[] = {{0, 0, 0}, {127, 254, 0}, {128, 255, 0}, {200, 255, 144}, {255, 255, 254}};
  for (const Case& k : cases) {
    uint32_t light = k.byte | (k.byte / 2) << 8 | k.byte << 16;
    _POLY_VERTEX q = glide_Vertex(5, 5, 0x1000, light);
    d.hw3d_DrawColourPolygon(&q, &q, &q, 0, 0, 0);
    v = vertices_of(rig.Take());
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].r, k.doubled) << k.byte;
    EXPECT_EQ(v[0].g, std::min(2.0f * (k.byte / 2), 255.0f)) << k.byte;
    EXPECT_EQ(v[0].b, k.doubled) << k.byte;
    EXPECT_EQ(v[0].a, k.excess) << k.byte;
  }
  // With fog bits in some vertex's fourth byte, fog goes on and the alpha is that byte.
  _POLY_VERTEX f = glide_Vertex(5, 5, 0x1000, 0x30FF0000);
  d.hw3d_DrawColourPolygon(&f, &c, &c, 0, 0, 0);
  std::string trace = rig.Take();
  EXPECT_EQ(state_of(trace), "grFogMode(1)\n");
  v = vertices_of(trace);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].a, 0x30);
  EXPECT_EQ(v[1].a, 0);
}

TEST_F(GlideDraw, FlagWordsChooseTheModesOfPolygonsAndLines) {
  struct Case {
    uint32_t flags;
    const char* polygon;  // the calls past the lit state, by name and mode
    const char* line;
  } cases[] = {
      // Shade: darken by 255 - red, then brighten by red, additively.
      {0x100,
       "grAlphaBlendFunction(1, 5, 0, 0)\ngrAlphaCombine(6, 8, 1, 0, 0)\ngrColorCombine(1, 0, 1, 2, 0)\n"
       "grDepthMask(0)\ngrDepthBufferFunction(7)\ngrConstantColorValue(0x80000000)\nDRAW a 191\n"
       "grAlphaBlendFunction(1, 4, 4, 0)\ngrConstantColorValue(0x80FFFFFF)\nDRAW a 64\n",
       nullptr},
      {0x4000, "", ""},
      // Fade by the colour's top bits.
      {0x80,
       "grAlphaBlendFunction(1, 5, 0, 0)\ngrAlphaCombine(6, 8, 1, 0, 0)\ngrColorCombine(1, 0, 1, 2, 0)\n"
       "grDepthMask(0)\ngrDepthBufferFunction(7)\ngrConstantColorValue(0x80000000)\nDRAW a 155\n"
       "grAlphaBlendFunction(1, 4, 4, 0)\ngrConstantColorValue(0x80FFFFFF)\nDRAW a 100\n",
       nullptr},
      // Translucent in the colour, depth tested but not written.
      {0x20000, "grAlphaBlendFunction(1, 5, 0, 0)\ngrDepthMask(0)\ngrConstantColorValue(0x0C8FFFFF)\nDRAW a 0\n",
       nullptr},
      // The frame times one plus the colour, the light bytes as they are with bit 0.
      {0x80000,
       "grAlphaBlendFunction(2, 4, 4, 0)\ngrAlphaCombine(1, 0, 1, 2, 0)\ngrColorCombine(1, 0, 1, 2, 0)\n"
       "grDepthMask(0)\ngrDepthBufferFunction(7)\ngrConstantColorValue(0x0C8FFFFF)\nDRAW a 0\n",
       nullptr},
      {0x80001,
       "grAlphaBlendFunction(2, 4, 4, 0)\ngrAlphaCombine(1, 0, 1, 2, 0)\ngrDepthMask(0)\ngrDepthBufferFunction(7)\n"
       "grConstantColorValue(0x0C8FFFFF)\nDRAW a 0\n",
       "grAlphaBlendFunction(2, 4, 4, 0)\ngrAlphaCombine(1, 0, 1, 2, 0)\ngrColorCombine(1, 0, 1, 2, 0)\n"
       "grDepthMask(0)\ngrDepthBufferFunction(7)\ngrConstantColorValue(0x0C8FFFFF)\nDRAW a 0\n"},
  };
  _POLY_VERTEX lit = glide_Vertex(30, 40, 0x1000, 0x00208040);  // red 64
  for (const Case& k : cases) {
    for (int32_t as_line = 0; as_line < 2; ++as_line) {
      // Each case from the lit state, so that only what it changes is sent.
      d.hw3d_DrawColourPolygon(&a, &b, &c, 0, 0, 0);
      rig.Take();
      if (as_line)
        d.hw3d_DrawLine(&lit, &b, 0x0C8FFFFF, k.flags);
      else
        d.hw3d_DrawColourPolygon(&lit, &b, &c, 0x0C8FFFFF, k.flags, 0);
      std::string trace = rig.Take(), got;
      std::istringstream in(trace);
      std::string line;
      const char* primitive = as_line ? "grDrawLine(" : "guDrawTriangleWithClip(";
      while (std::getline(in, line)) {
        if (line.rfind(primitive, 0) == 0)
          got += "DRAW a " + std::to_string(static_cast<int32_t>(vertices_of(line)[0].a)) + "\n";
        else
          got += line + "\n";
      }
      const char* want = as_line && k.line ? k.line : k.polygon;
      EXPECT_EQ(got, want) << std::hex << k.flags << (as_line ? " line" : " polygon");
    }
  }
}

TEST_F(GlideDraw, ALineOfOneRecordIsAPointAndLinesAreNotAlphaTested) {
  _POLY_VERTEX p = glide_Vertex(50, 60, 0x100, 0x007F7F7F);
  d.hw3d_DrawLine(&p, &p, 0x00FF00FF, 0);
  std::string trace = rig.Take();
  EXPECT_EQ(glide_Lines(trace, "grDraw").substr(0, 12), "grDrawPoint(");
  EXPECT_EQ(glide_Lines(trace, "grDraw").find('\n'), glide_Lines(trace, "grDraw").size() - 1);
  EXPECT_EQ(glide_Lines(trace, "grConstantColorValue"), "grConstantColorValue(0x00FF00FF)\n");
  std::vector<Traced> v = vertices_of(trace);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].x, 50);
  EXPECT_EQ(v[0].r, 254);
  // A point without depth writes nor test; two records a line, lit like the point.
  d.hw3d_DrawLine(&p, &p, 0, 0x30000000);
  EXPECT_EQ(state_of(rig.Take()), "grDepthMask(0)\ngrDepthBufferFunction(7)\n");
  _POLY_VERTEX q = glide_Vertex(70, 80, 0x100, 0x007F7F7F);
  d.hw3d_DrawLine(&p, &q, 0, 0);
  trace = rig.Take();
  EXPECT_EQ(state_of(trace), "grDepthMask(1)\ngrDepthBufferFunction(3)\n");
  EXPECT_EQ(glide_Names(trace), "grDepthMask\ngrDepthBufferFunction\ngrConstantColorValue\ngrDrawLine\n");
}

TEST_F(GlideDraw, RectanglesDarkenLightenOrTintTheFrame) {
  struct Case {
    int32_t level;
    const char* constant;
    const char* blend;
  } cases[] = {{0, "0xF0000000", "(1, 5, 0, 0)"},  {15, "0x00000000", "(1, 5, 0, 0)"},
               {16, "0x00FFFFFF", "(1, 5, 0, 0)"}, {31, "0xF0FFFFFF", "(1, 5, 0, 0)"},
               {7, "0x80000000", "(1, 5, 0, 0)"},  {-1, "0x0000FF00", "(2, 4, 4, 0)"}};
  for (const Case& k : cases) {
    d.hw3d_SwapBuffers();
    rig.Take();
    d.hw3d_FillRect(8, 16, 200, 100, k.level);
    std::string trace = rig.Take();
    EXPECT_EQ(glide_Lines(trace, "grConstantColorValue"), std::string("grConstantColorValue(") + k.constant + ")\n")
        << k.level;
    EXPECT_EQ(glide_Lines(trace, "grAlphaBlendFunction"), std::string("grAlphaBlendFunction") + k.blend + "\n")
        << k.level;
    EXPECT_EQ(glide_Lines(trace, "grAlphaCombine"), "grAlphaCombine(1, 0, 1, 2, 0)\n") << k.level;
    EXPECT_EQ(glide_Lines(trace, "grColorCombine"), "grColorCombine(1, 0, 1, 2, 0)\n") << k.level;
    EXPECT_EQ(glide_Lines(trace, "grDepth"), "grDepthMask(0)\ngrDepthBufferFunction(7)\n") << k.level;
    std::vector<Traced> v = vertices_of(trace);
    ASSERT_EQ(v.size(), 6u) << k.level;
    const float want[6][2] = {{8, 16}, {200, 16}, {200, 100}, {8, 16}, {200, 100}, {8, 100}};
    for (int32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(v[i].x, want[i][0]) << k.level << " " << i;
      EXPECT_EQ(v[i].y, want[i][1]) << k.level << " " << i;
      EXPECT_EQ(v[i].oow, 1.0f);
    }
  }
}
