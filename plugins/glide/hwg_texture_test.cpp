// The renderer plug-in's texture uploads over the recording runtime: the colour curve, the
// conversions as the unit's memory holds them, the formats the flags and the palettized flag
// choose, the aspect limits, empty textures and the drop of every texture at a mode set.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_library.h"
#include "plugins/glide/hwg_internal.h"
#include "plugins/glide/hwg_test_support.h"

namespace {

// A texture record over texels of its own.
struct Texture {
  // The record points into this vector. Moving a Texture keeps the vector's storage and so the
  // pointer; a copy would still point at the original's texels.
  std::vector<uint8_t> texels;
  _HW3D_TEXTURE record{};
  Texture(int32_t log2_width, int32_t log2_height, uint32_t flags, std::vector<uint8_t> first = {}) {
    // Two bytes a texel, enough for the widest format, with zeros after the values given.
    texels.assign(size_t{2} << (log2_width + log2_height), 0);
    std::copy(first.begin(), first.end(), texels.begin());
    record.texels = texels.data();
    record.log2_width = static_cast<uint8_t>(log2_width);
    record.log2_height = static_cast<uint8_t>(log2_height);
    record.flags = flags;
  }
  const HwgBlock* block() const { return static_cast<const HwgBlock*>(record.cache); }
};

// The runtime's texture memory of unit 0 at an address, as 16-bit texels.
struct Memory {
  // The same runtime file that the rig binds, opened a second time, so that the test can look into
  // the memory the plug-in downloads to.
  PLAT_LIBRARY* runtime = plat_LoadLibrary(GlideRig::runtime().c_str());
  ~Memory() { plat_FreeLibrary(runtime); }
  std::vector<uint8_t> bytes(uint32_t address, uint32_t count) {
    auto read =
        reinterpret_cast<const uint8_t* (*)(int32_t, uint32_t*)>(plat_GetProcAddress(runtime, "grTestTextureMemory"));
    uint32_t size = 0;
    const uint8_t* memory = read ? read(0, &size) : nullptr;
    // A missing entry or a range outside the memory gives an empty result, which then fails the
    // comparison instead of reading past the end.
    if (!memory || address + count > size) return {};
    return std::vector<uint8_t>(memory + address, memory + address + count);
  }
  std::vector<uint16_t> texels(uint32_t address, uint32_t count) {
    std::vector<uint8_t> b = bytes(address, 2 * count);
    std::vector<uint16_t> out;
    // Low byte first, as put16 stores it.
    for (size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(static_cast<uint16_t>(b[i] | b[i + 1] << 8));
    return out;
  }
};

// A palette whose entry 1 is (255, 128, 0), entry 2 (64, 128, 192) and entry 3 white.
std::vector<uint8_t> test_palette() {
  std::vector<uint8_t> p(768, 0);
  const uint8_t e[] = {255, 128, 0, 64, 128, 192, 255, 255, 255};
  // Starts 3 bytes in, leaving entry 0 black; the palette has 256 entries of 3 bytes, red first.
  std::copy(std::begin(e), std::end(e), p.begin() + 3);
  return p;
}

// The statistics lines as text, one a line.
std::string stats_text() {
  const char* text = nullptr;
  int32_t stride = 0, count = 0;
  // Every call is a report and uses up one showing of a pending error, so the number of calls
  // matters to a test that counts them.
  hw3d_Descriptor.hw3d_GetStatsLines(&text, &stride, &count);
  std::string out;
  for (int32_t i = 0; i < count; ++i) out += std::string(text + i * stride) + "\n";
  return out;
}

class GlideTexture : public ::testing::Test {
 protected:
  void SetUp() override { rig.Open(); }
  GlideRig rig;
  // Declared after the rig and so destroyed before it: this handle on the runtime is given up
  // before the rig unloads the plug-in.
  Memory memory;
  const _HW3D_DESCRIPTOR& d = hw3d_Descriptor;
  std::vector<uint8_t> palette = test_palette();
  // Draws a textured triangle large enough to need its texture.
  void draw(Texture* t, uint32_t flags = 1) {
    _POLY_VERTEX a = glide_Vertex(10, 10, 0x1000, 0x00808080), b = glide_Vertex(200, 10, 0x1000, 0x00808080),
                 c = glide_Vertex(10, 200, 0x1000, 0x00808080);
    d.hw3d_DrawTexturedPolygon(&a, &b, &c, &t->record, flags, 0);
  }
};

}  // namespace

TEST(TextureCurve, ColoursFollowTheCurve) {
  // For example 128 / 255 is 0.502, to the power 1.5 is 0.356, and times 255 rounds to 91.
  const int32_t in[] = {0, 64, 128, 192, 255}, out[] = {0, 32, 91, 167, 255};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(hwg_Curve(in[i]), out[i]) << in[i];
}

// Compares the first texels in board memory with values worked out by hand. Palette entry 2, (64,
// 128, 192), passes the curve as (32, 91, 167), is cut to 4, 11 and 20, and packs with the alpha
// bit to 0x9174.
TEST_F(GlideTexture, ConversionsReachTheUnitsMemoryAtTheBlocksAddress) {
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t conversion_mode, expand;
    bool drawn;  // loaded by the drawing slot rather than the load slot
    std::vector<uint8_t> texels;
    std::vector<uint16_t> expected;
  } cases[] = {
      {"palette colours as 1555 through the curve", 0, 0, 0, false, {1, 0, 2, 3}, {0xFD60, 0x0000, 0x9174, 0xFFFF}},
      {"alpha and intensity, the standard form", 0x80, 0, 0, false, {0x1F, 0x0F, 0xF0}, {0x10FF, 0x00FF, 0xF0FF}},
      {"the standard form for a load that asks for it", 0x80, 4, 1, false, {0x1F, 0x0F}, {0x10FF, 0x00FF}},
      {"the alternative form for a load that does not", 0x80, 4, 0, false, {0x1F, 0x0F}, {0xF0FF, 0x0000}},
      {"the alternative form through the drawing slot", 0x80, 4, 0, true, {0x1F, 0x0F, 0x10}, {0xF0FF, 0x0000, 0x00FF}},
  };
  for (const Case& c : cases) {
    d.hw3d_SetTextureConversion(c.conversion_mode);
    // The drawing slot takes no palette argument, so its colours have to come from the settings;
    // the load slot is given the same palette directly.
    hw3d_Descriptor.settings->palette = palette.data();
    Texture t(3, 3, c.flags, c.texels);
    if (c.drawn)
      draw(&t);
    else
      EXPECT_EQ(d.hw3d_LoadTexture(&t.record, palette.data(), 0, c.expand), 0) << c.what;
    // Stops the test here on a failure, as the next line reads the block's address.
    ASSERT_NE(t.block(), nullptr) << c.what;
    std::vector<uint16_t> got = memory.texels(t.block()->start, static_cast<uint32_t>(c.expected.size()));
    EXPECT_EQ(got, c.expected) << c.what;
    // The record dies at the end of this pass, so its block must be given back first; otherwise
    // the block would keep an owner that no longer exists.
    d.hw3d_UnloadTexture(&t.record);
    EXPECT_EQ(t.record.cache, nullptr) << c.what;
  }
}

// Loads through the drawing slot, whose size follows the palettized setting: 32 by 32 takes 0x400
// bytes as palette indices but 0x800 once flag 0x10 forces 1555. 256 by 32 takes 2 << 13, or
// 0x4000.
TEST_F(GlideTexture, FormatsSizesAndShiftsFollowTheFlags) {
  struct Case {
    const char* what;
    int32_t log2_width, log2_height;
    uint32_t flags;
    int32_t palettized;
    int32_t format;
    uint32_t size;
    int32_t lod, aspect, s_shift, t_shift;
  } cases[] = {
      {"256 x 32: eight to one", 8, 5, 0, 0, GR_TEXFMT_ARGB_1555, 0x4000, GR_LOD_256, GR_ASPECT_8x1, 0, 3},
      {"32 x 256: one to eight", 5, 8, 0, 0, GR_TEXFMT_ARGB_1555, 0x4000, GR_LOD_256, GR_ASPECT_1x8, 3, 0},
      {"palettized: one byte a texel", 5, 5, 0, 1, GR_TEXFMT_P_8, 0x400, 3, GR_ASPECT_1x1, 0, 0},
      {"palettized but alpha-tested: 1555", 5, 5, 0x10, 1, GR_TEXFMT_ARGB_1555, 0x800, 3, GR_ASPECT_1x1, 0, 0},
      {"5:6:5", 5, 5, 0x800000, 0, GR_TEXFMT_RGB_565, 0x800, 3, GR_ASPECT_1x1, 0, 0},
      {"8-bit alpha", 5, 5, 0x10000, 0, GR_TEXFMT_ALPHA_8, 0x800, 3, GR_ASPECT_1x1, 0, 0},
      {"8-bit alpha of the constant-colour pass", 5, 5, 0x20000, 0, GR_TEXFMT_ALPHA_8, 0x800, 3, GR_ASPECT_1x1, 0, 0},
      {"alpha and palette", 5, 5, 0x1000000, 0, GR_TEXFMT_AP_88, 0x800, 3, GR_ASPECT_1x1, 0, 0},
      {"intensity", 5, 5, 0x4000000, 0, GR_TEXFMT_INTENSITY_8, 0x800, 3, GR_ASPECT_1x1, 0, 0},
  };
  hw3d_Descriptor.settings->palette = palette.data();
  for (const Case& c : cases) {
    // Must be set before the draw, because the format and size are settled when the texture is
    // uploaded.
    d.hw3d_SetPalettizedUpload(c.palettized);
    // One index that is not 0 keeps the texture from counting as empty.
    Texture t(c.log2_width, c.log2_height, c.flags, {1});
    draw(&t);
    ASSERT_NE(t.block(), nullptr) << c.what;
    EXPECT_EQ(t.block()->info.format, c.format) << c.what;
    EXPECT_EQ(t.block()->size, c.size) << c.what;
    EXPECT_EQ(t.block()->info.aspect, c.aspect) << c.what;
    EXPECT_EQ(t.block()->info.large_lod, c.lod) << c.what;
    EXPECT_EQ(t.block()->info.small_lod, c.lod) << c.what;
    EXPECT_EQ(t.block()->s_shift, c.s_shift) << c.what;
    EXPECT_EQ(t.block()->t_shift, c.t_shift) << c.what;
    d.hw3d_UnloadTexture(&t.record);
  }
}

TEST_F(GlideTexture, ATextureTooNarrowIsRefusedAndTheErrorShownForFortyReports) {
  // 256 by 16 is 16 to 1, the first ratio beyond the limit of 8 to 1.
  Texture wide(8, 4, 0, {1});
  // Empties the trace, so the check for downloads sees only the load that follows.
  rig.Take();
  EXPECT_EQ(d.hw3d_LoadTexture(&wide.record, palette.data(), 0, 0), -1);
  EXPECT_EQ(wide.record.cache, nullptr);
  EXPECT_EQ(glide_Lines(rig.Take(), "grTexDownloadMipMap"), "");
  // The report shows the last frame's counters, so the frame has to end before the refused load
  // could appear in them.
  d.hw3d_SwapBuffers();
  // The refused bytes are not counted as uploaded.
  EXPECT_NE(stats_text().find("Texture Upload:   0 k\n"), std::string::npos);
  // The upload check above was the first of the forty showings; these are the other 39.
  for (int32_t report = 1; report < 40; ++report) {
    std::string text = stats_text();
    // The expected line is 32 characters with its newline. The check stops a short text before the
    // subtraction below could wrap.
    ASSERT_GE(text.size(), 32u);
    // The search starts before the final newline and finds the one that ends the line above, which
    // leaves just the last line.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "ERR: Unsupported aspect ratio 4\n") << report;
  }
  // The forty-first report: the countdown has reached 0 and the line is gone.
  EXPECT_EQ(stats_text().find("ERR:"), std::string::npos);
}

TEST_F(GlideTexture, AnAllZeroTextureIsResidentButDrawsNothing) {
  hw3d_Descriptor.settings->palette = palette.data();
  // No texels are given, so every index is 0 and convert_palette reports the texture as empty.
  Texture empty(4, 4, 0);
  draw(&empty);
  ASSERT_NE(empty.block(), nullptr);
  EXPECT_TRUE(empty.block()->empty);
  std::string trace = rig.Take();
  EXPECT_NE(trace.find("grTexDownloadMipMap"), std::string::npos);
  // The first draw had to upload the texture to find out that it is empty. The second finds it
  // resident and makes no runtime call at all.
  draw(&empty);
  EXPECT_EQ(rig.Take(), "");
}

TEST_F(GlideTexture, AModeSetDropsEveryTexture) {
  std::vector<Texture> textures;
  // The vector may grow here and move the earlier textures; their records stay good because the
  // texel storage moves with them.
  for (int32_t i = 0; i < 3; ++i) textures.emplace_back(5, 5, 0, std::vector<uint8_t>{1});
  for (Texture& t : textures) ASSERT_EQ(d.hw3d_LoadTexture(&t.record, palette.data(), 0, 0), 0);
  Texture on_unit1(5, 5, 0, {1});
  ASSERT_EQ(d.hw3d_LoadTexture(&on_unit1.record, palette.data(), 1, 0), 0);
  EXPECT_EQ(d.hw3d_LoadTexture(&on_unit1.record, palette.data(), 2, 0), 0);  // resident: answered at once
  // None of the textures is unloaded by hand, so the null pointers checked next can only come from
  // the mode set, on both units.
  ASSERT_EQ(d.hw3d_SetMode(800, 600, 16, 0), 0);
  for (Texture& t : textures) EXPECT_EQ(t.record.cache, nullptr);
  EXPECT_EQ(on_unit1.record.cache, nullptr);
  // The same call succeeded while the texture was resident. Now that it has been dropped, load
  // goes on to check the unit and refuses 2.
  EXPECT_EQ(d.hw3d_LoadTexture(&on_unit1.record, palette.data(), 2, 0), -1);
}
