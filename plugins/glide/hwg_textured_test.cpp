// The renderer plug-in's textured triangles over the recording runtime, as traces: the state and
// source sent once, the shortcut and the stand-in colours of textures not in the board, the
// alpha test, the texture coordinates, the detail pass on one and two units and the budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "plugins/glide/hwg_test_support.h"

namespace {

struct Texture {
  std::vector<uint8_t> texels;
  _HW3D_TEXTURE record{};
  Texture(int32_t log2_size, uint32_t flags) {
    // For log2_size 5 this is 2 << 10 = 2048 bytes. Every texel is index 1, so a first texel looks
    // up palette entry 1.
    texels.assign(size_t{2} << (2 * log2_size), 1);
    // The record points into this object's own vector: a move takes the buffer along, but a copy's
    // record would still point into the source.
    record.texels = texels.data();
    record.log2_width = record.log2_height = static_cast<uint8_t>(log2_size);
    record.flags = flags;
  }
};

// Everything after the first line that begins with the name.
std::string after(const std::string& trace, const std::string& name) {
  // The newline ties the name to the start of a line; the trace's first line has none before it,
  // so it is tested separately.
  size_t at = trace.find("\n" + name);
  if (trace.compare(0, name.size(), name) == 0) at = 0;
  if (at == std::string::npos) return "";
  size_t end = trace.find('\n', at + 1);
  return end == std::string::npos ? "" : trace.substr(end + 1);
}

std::string without(const std::string& trace, const std::string& name) {
  std::istringstream in(trace);
  std::string line, out;
  while (std::getline(in, line))
    if (line.compare(0, name.size(), name) != 0) out += line + "\n";
  return out;
}

// Answers -1 when the trace holds no s0, so a missing triangle fails the comparison instead of
// passing for a coordinate of 0.
float first_s(const std::string& trace) {
  size_t at = trace.find(" s0 ");
  float s = -1;
  if (at != std::string::npos) std::sscanf(trace.c_str() + at, " s0 %f", &s);
  return s;
}

std::string stats_text() {
  const char* text = nullptr;
  int32_t stride = 0, count = 0;
  hw3d_Descriptor.hw3d_GetStatsLines(&text, &stride, &count);
  std::string out;
  for (int32_t i = 0; i < count; ++i) out += std::string(text + i * stride) + "\n";
  return out;
}

class GlideTextured : public ::testing::Test {
 protected:
  void open(const std::string& board) {
    rig.Open(board);
    hw3d_Descriptor.settings->palette = palette.data();
  }
  // A triangle of the size given, in pixels.
  void draw(Texture* t, int32_t size = 100, uint32_t flags = 1, uint32_t light = 0x00808080) {
    // The default light doubles to full white and its fourth byte of 0 means no fog; flags of 1
    // make the vertices' light count.
    _POLY_VERTEX a = glide_Vertex(10, 10, 0x1000, light), b = glide_Vertex(10 + size, 10, 0x1000, light),
                 c = glide_Vertex(10, 10 + size, 0x1000, light);
    d.hw3d_DrawTexturedPolygon(&a, &b, &c, &t->record, flags, 0);
  }
  GlideRig rig;
  const _HW3D_DESCRIPTOR& d = hw3d_Descriptor;
  std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);
  // Entry 1 alone is not black, so a lookup of the wrong entry shows in the colour.
  GlideTextured() { palette[3] = 255, palette[4] = 128, palette[5] = 0; }
};

}  // namespace

TEST_F(GlideTextured, ARepeatedTriangleSendsNoStateAndNoSource) {
  open("units=1");
  Texture t(5, 0);
  draw(&t);
  std::string first = rig.Take();
  EXPECT_EQ(glide_Lines(first, "grTexSource").size() > 0, true) << first;
  draw(&t);
  // The second triangle wants the modes and the source already sent, so its trace is the bare draw
  // call, equal to the first one's.
  EXPECT_EQ(rig.Take(), glide_Lines(first, "guDrawTriangleWithClip"));
}

TEST_F(GlideTextured, TexturesNotInTheBoardAreDrawnInAColourOfTheirOwn) {
  // A tiny triangle: its first texel's palette colour, no upload, counted as a colour switch.
  open("");
  Texture t(5, 0);
  // 3 pixels are 384 screen units, within the shortcut's 512.
  draw(&t, 3);
  std::string tiny = rig.Take();
  EXPECT_EQ(t.record.cache, nullptr);
  EXPECT_EQ(glide_Lines(tiny, "grTexDownloadMipMap"), "");
  EXPECT_EQ(glide_Lines(tiny, "grConstantColorValue"), "grConstantColorValue(0x000080FF)\n");
  d.hw3d_SwapBuffers();
  EXPECT_NE(stats_text().find("Color Switches:   1\n"), std::string::npos) << stats_text();
  EXPECT_NE(stats_text().find("Cache Misses:     0\n"), std::string::npos) << stats_text();
  // A texture that finds no room: the stand-in colour, with the call's flags (no depth writes).
  open("tex=0");
  rig.Take();
  // At 100 pixels the shortcut does not apply, so a load is tried and fails, which counts one miss
  // and one failed allocation.
  draw(&t, 100, 0x10000001);
  std::string flat = rig.Take();
  EXPECT_EQ(glide_Lines(flat, "grConstantColorValue"), "grConstantColorValue(0x00002108)\n");
  EXPECT_NE(flat.find("grDepthMask(0)\n"), std::string::npos) << flat;
  EXPECT_EQ(glide_Lines(flat, "guDrawTriangleWithClip").empty(), false);
  d.hw3d_SwapBuffers();
  std::string stats = stats_text();
  EXPECT_NE(stats.find("Cache Misses:     1\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("Alloc fails:        1\n"), std::string::npos) << stats;
}

TEST_F(GlideTextured, TheAlphaTestIsForAlphaTestedTexturesAlone) {
  open("");
  Texture t(5, 0x10);
  draw(&t);
  std::string trace = rig.Take();
  EXPECT_NE(trace.find("grAlphaTestFunction(4)\ngrAlphaTestReferenceValue(8)\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("grAlphaBlendFunction(1, 5, 0, 0)\n"), std::string::npos) << trace;
  _POLY_VERTEX a = glide_Vertex(10, 10, 0x1000, 0x00808080), b = glide_Vertex(100, 10, 0x1000, 0x00808080);
  d.hw3d_DrawLine(&a, &b, 0x00FFFFFF, 0);
  // A plain line puts the test back to always pass (7). The prefix would match the reference value
  // too, so this also shows that it is not sent again.
  EXPECT_EQ(glide_Lines(rig.Take(), "grAlphaTest"), "grAlphaTestFunction(7)\n");
}

TEST_F(GlideTextured, TheSOffsetRoundsTheCoordinate) {
  open("");
  Texture t(8, 0);
  const float oow = 16384.0f / (static_cast<float>(0x1000) + 0.25f);
  for (int32_t offset : {0, 128}) {
    // Without the offset 400 >> 8 is 1; with it 528 >> 8 is 2.
    d.hw3d_SetSettingsPair(offset, 0);
    _POLY_VERTEX a = glide_Vertex(10, 10, 0x1000, 0x00808080), b = glide_Vertex(100, 10, 0x1000, 0x00808080),
                 c = glide_Vertex(10, 100, 0x1000, 0x00808080);
    a.u = 400;  // 1.56 texels
    d.hw3d_DrawTexturedPolygon(&a, &b, &c, &t.record, 1, 0);
    EXPECT_NEAR(first_s(glide_Lines(rig.Take(), "guDrawTriangleWithClip")), (offset ? 2 : 1) * oow, 0.001) << offset;
  }
}

TEST_F(GlideTextured, WithoutOptionOneADetailTextureDrawsAsAPlainOne) {
  open("");
  Texture t(5, 0x40000);
  // Loaded ahead so that the upload stays out of the traces compared.
  ASSERT_EQ(d.hw3d_LoadTexture(&t.record, palette.data(), 0, 0), 0);
  d.hw3d_SetOption(1, 0);
  rig.Take();
  draw(&t);
  // The source is left out because only the first of the two draws has to select it; the second
  // uses the same record with its flags cleared.
  std::string detailed = without(rig.Take(), "grTexSource");
  d.hw3d_SwapBuffers();
  t.record.flags = 0;
  rig.Take();
  draw(&t);
  EXPECT_EQ(rig.Take(), detailed);
}

TEST_F(GlideTextured, TheDetailPassOnOneUnitIsASecondPass) {
  open("units=1");
  Texture t(5, 0x40000);
  ASSERT_EQ(d.hw3d_LoadTexture(&t.record, palette.data(), 0, 0), 0);
  rig.Take();
  // A u of 1/64 of the texture's width is one whole span of the noise: 256 in the second pass.
  _POLY_VERTEX a = glide_Vertex(10, 10, 0x1000, 0x00808080), b = glide_Vertex(100, 10, 0x1000, 0x00808080),
               c = glide_Vertex(10, 100, 0x1000, 0x00808080);
  a.u = 1024;
  d.hw3d_DrawTexturedPolygon(&a, &b, &c, &t.record, 1, 0);
  // Cuts off the first pass, leaving the noise's calls alone.
  std::string pass2 = after(rig.Take(), "guDrawTriangleWithClip");
  const float oow = 16384.0f / (static_cast<float>(0x1000) + 0.25f);
  EXPECT_NEAR(first_s(glide_Lines(pass2, "guDrawTriangleWithClip")), 256 * oow, 0.01);
  EXPECT_EQ(glide_Names(pass2),
            "grTexDownloadMipMap\ngrTexSource\ngrAlphaBlendFunction\ngrAlphaCombine\ngrTexCombine\n"
            "guDrawTriangleWithClip\ngrTexCombine\n");
  EXPECT_NE(pass2.find("{lod 3 3 aspect 3 format 2}) bytes 1024\n"), std::string::npos) << pass2;
  // Source factor zero and destination factor source alpha: the pass adds no colour and only
  // scales the pixels already drawn by the noise's alpha.
  EXPECT_EQ(glide_Lines(pass2, "grAlphaBlendFunction"), "grAlphaBlendFunction(0, 1, 4, 0)\n");
  EXPECT_EQ(glide_Lines(pass2, "grAlphaCombine"), "grAlphaCombine(3, 8, 1, 1, 0)\n");
  // The second of the two calls puts unit 0 back to its plain texel after the noise is drawn.
  EXPECT_EQ(glide_Lines(pass2, "grTexCombine"),
            "grTexCombine(0, 1, 0, 9, 12, 0, 1)\ngrTexCombine(0, 1, 0, 1, 0, 0, 0)\n");
}

TEST_F(GlideTextured, TheDetailPassOnTwoUnitsFeedsUnitZeroFromUnitOne) {
  open("");
  Texture t(5, 0x40000);
  ASSERT_EQ(d.hw3d_LoadTexture(&t.record, palette.data(), 0, 0), 0);
  rig.Take();
  draw(&t);
  std::string trace = after(rig.Take(), "grTexSource");
  // The leading combine is unit 0's reset, sent for each two-unit triangle; the single draw at the
  // end shows that the noise costs no second pass.
  EXPECT_EQ(glide_Names(trace),
            "grTexCombine\ngrTexDownloadMipMap\ngrTexSource\ngrTexCombine\ngrTexCombine\nguDrawTriangleWithClip\n");
  EXPECT_EQ(
      glide_Lines(trace, "grTexCombine"),
      "grTexCombine(0, 1, 8, 1, 8, 0, 0)\ngrTexCombine(1, 9, 12, 1, 8, 0, 0)\ngrTexCombine(0, 8, 8, 3, 8, 1, 0)\n");
  EXPECT_NE(trace.find("grTexDownloadMipMap(1, "), std::string::npos) << trace;
  EXPECT_NE(trace.find("format 3})"), std::string::npos) << trace;
  EXPECT_EQ(glide_Lines(trace, "grTexSource").substr(0, 14), "grTexSource(1,");
  // The animated noise for a texture that asks for it: another block on unit 1.
  t.record.detail = 1;
  draw(&t);
  std::string animated = rig.Take();
  EXPECT_NE(animated.find("grTexDownloadMipMap(1, "), std::string::npos) << animated;
}

TEST_F(GlideTextured, TheBudgetRefusesTheTextureAfterItAndTheNextFrameUploadsIt) {
  open("");
  std::vector<Texture> textures;
  // All are made before the first draw, so the vector's growth cannot move a record once the
  // plug-in has been given its address.
  for (int32_t i = 0; i < 17; ++i) textures.emplace_back(8, 0);
  for (Texture& t : textures) draw(&t);
  // A 256 by 256 texture counts as 128 k, so sixteen make the 2048 k reported below and the
  // seventeenth is refused.
  for (int32_t i = 0; i < 16; ++i) EXPECT_NE(textures[i].record.cache, nullptr) << i;
  EXPECT_EQ(textures[16].record.cache, nullptr);
  std::string trace = rig.Take();
  EXPECT_EQ(glide_Lines(trace, "grConstantColorValue"), "grConstantColorValue(0x00002108)\n");
  d.hw3d_SwapBuffers();
  std::string stats = stats_text();
  EXPECT_NE(stats.find("Upload fails:      1\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("Texture Upload:   2048 k\n"), std::string::npos) << stats;
  // The swap began a new frame with its own budget, so the same texture now loads.
  draw(&textures[16]);
  EXPECT_NE(textures[16].record.cache, nullptr);
}
