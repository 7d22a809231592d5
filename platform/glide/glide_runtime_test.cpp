// The 3-D runtime on its own, loaded as the plug-in loads it: the board it describes, the window
// within the frame-buffer memory, the locked buffers' strides and pixels through the swap, the
// read-back, and downloads into a unit's texture memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_glide.h"
#include "platform/plat_library.h"
#include "shell/testkit_dirs.h"

namespace {

// The runtime's entries that these tests call, looked up by name.
struct Runtime {
  PLAT_LIBRARY* library = plat_LoadLibrary((std::string(ZPH_BINARY_DIR) + "/libglide2x.so").c_str());
  template <typename F>
  F* entry(F*, const char* name) {
    return reinterpret_cast<F*>(plat_GetProcAddress(library, name));
  }
#define GLIDE_TEST_ENTRY(name) decltype(&::name) name = entry(static_cast<decltype(&::name)>(nullptr), #name);
  GLIDE_TEST_ENTRY(grSstQueryBoards)
  GLIDE_TEST_ENTRY(grSstQueryHardware)
  GLIDE_TEST_ENTRY(grGlideInit)
  GLIDE_TEST_ENTRY(grSstWinOpen)
  GLIDE_TEST_ENTRY(grSstWinClose)
  GLIDE_TEST_ENTRY(grTexMaxAddress)
  GLIDE_TEST_ENTRY(grBufferSwap)
  GLIDE_TEST_ENTRY(grLfbLock)
  GLIDE_TEST_ENTRY(grLfbUnlock)
  GLIDE_TEST_ENTRY(grLfbReadRegion)
  GLIDE_TEST_ENTRY(grTexDownloadMipMap)
  GLIDE_TEST_ENTRY(grTestTextureMemory)
  GLIDE_TEST_ENTRY(grTestPresentedFrame)
#undef GLIDE_TEST_ENTRY
  // A new session on the board given.
  void start(const char* board) {
    setenv("ZPH_GLIDE_BOARD", board, 1);
    GrHwConfiguration hw{};
    ASSERT_EQ(grSstQueryBoards(&hw), 1);
    grGlideInit();
  }
  ~Runtime() {
    unsetenv("ZPH_GLIDE_BOARD");
    plat_FreeLibrary(library);
  }
};

GrLfbInfo lock(Runtime& r, int32_t buffer, int32_t mode, bool* ok) {
  GrLfbInfo info{};
  info.size = sizeof(info);
  *ok = r.grLfbLock(GR_LFB_WRITE_ONLY, buffer, mode, GR_ORIGIN_UPPER_LEFT, 0, &info) == 1;
  return info;
}

}  // namespace

TEST(GlideRuntime, TheBoardAndItsWindowWithinTheFrameBufferMemory) {
  Runtime r;
  ASSERT_NE(r.grTestPresentedFrame, nullptr);
  r.start("type=0,revision=256,units=2,fb=2,tex=1,sli=0,version=2.5");
  GrHwConfiguration hw{};
  ASSERT_EQ(r.grSstQueryHardware(&hw), 1);
  EXPECT_EQ(hw.num_boards, 1);
  EXPECT_EQ(hw.boards[0].type, GR_SSTTYPE_VOODOO);
  EXPECT_EQ(hw.boards[0].board.voodoo.fb_ram, 2);
  EXPECT_EQ(hw.boards[0].board.voodoo.fbi_rev, 256);
  EXPECT_EQ(hw.boards[0].board.voodoo.n_tmus, 2);
  EXPECT_EQ(r.grTexMaxAddress(GR_TMU0), 1u << 20);
  EXPECT_EQ(r.grTexMaxAddress(GR_TMU1), 1u << 20);
  EXPECT_EQ(r.grTexMaxAddress(2), 0u);
  // 800 x 600 with a depth buffer needs 2.88 MB; 640 x 480 with one fits 2 MB.
  EXPECT_EQ(r.grSstWinOpen(0, GR_RESOLUTION_800x600, GR_REFRESH_60Hz, GR_COLORFORMAT_ABGR, GR_ORIGIN_UPPER_LEFT, 2, 1),
            0);
  EXPECT_EQ(r.grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ABGR, GR_ORIGIN_UPPER_LEFT, 2, 1),
            1);
  // One window at a time.
  EXPECT_EQ(r.grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ABGR, GR_ORIGIN_UPPER_LEFT, 2, 1),
            0);
  r.grSstWinClose();
  // Two boards interleaved hold twice the lines.
  r.start("type=0,fb=2,sli=1");
  EXPECT_EQ(r.grSstWinOpen(0, GR_RESOLUTION_800x600, GR_REFRESH_60Hz, GR_COLORFORMAT_ABGR, GR_ORIGIN_UPPER_LEFT, 2, 1),
            1);
  // Asked to draw, this runtime has no board.
  setenv("ZPH_GLIDE_BOARD", "draw=1", 1);
  hw.num_boards = 7;
  EXPECT_EQ(r.grSstQueryBoards(&hw), 1);
  EXPECT_EQ(hw.num_boards, 0);
}

TEST(GlideRuntime, LockedPixelsGoThroughTheSwapAndTheReadBack) {
  Runtime r;
  r.start("");
  ASSERT_EQ(r.grSstWinOpen(0, GR_RESOLUTION_800x600, GR_REFRESH_60Hz, GR_COLORFORMAT_ABGR, GR_ORIGIN_UPPER_LEFT, 2, 1),
            1);
  bool ok = false;
  GrLfbInfo info = lock(r, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.stride_in_bytes, 2048u);
  auto* row = static_cast<uint16_t*>(info.lfb_ptr) + 599 * 1024;
  row[799] = 0x1234;
  row[0] = 0xABCD;
  EXPECT_EQ(r.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER), 1);
  uint16_t back[2] = {};
  EXPECT_EQ(r.grLfbReadRegion(GR_BUFFER_BACKBUFFER, 798, 599, 2, 1, 4, back), 1);
  EXPECT_EQ(back[1], 0x1234);
  EXPECT_EQ(r.grLfbReadRegion(GR_BUFFER_BACKBUFFER, 799, 599, 2, 1, 4, back), 0);  // past the edge
  // The swap shows the back buffer: the front lock and the presented frame have it.
  r.grBufferSwap(1);
  int32_t w = 0, h = 0;
  const uint16_t* shown = r.grTestPresentedFrame(&w, &h);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(shown[599 * 1024], 0xABCD);
  info = lock(r, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_565, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(static_cast<uint16_t*>(info.lfb_ptr)[599 * 1024 + 799], 0x1234);
  r.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER);
  // A 32-bit lock writes 4096 bytes a row, turned into 5:6:5 at the unlock.
  info = lock(r, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.stride_in_bytes, 4096u);
  auto* wide = static_cast<uint32_t*>(info.lfb_ptr);
  wide[10 * 1024 + 3] = 0x00FF0000;
  wide[10 * 1024 + 4] = 0x0000FF00;
  wide[10 * 1024 + 5] = 0x000000FF;
  r.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
  uint16_t converted[3] = {};
  EXPECT_EQ(r.grLfbReadRegion(GR_BUFFER_BACKBUFFER, 3, 10, 3, 1, 6, converted), 1);
  EXPECT_EQ(converted[0], 0xF800);
  EXPECT_EQ(converted[1], 0x07E0);
  EXPECT_EQ(converted[2], 0x001F);
  // A record of another size is refused.
  GrLfbInfo small{};
  small.size = 20;
  EXPECT_EQ(r.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, 0, &small),
            0);
}

TEST(GlideRuntime, DownloadsLandInTheUnitsMemoryAtTheirAddress) {
  Runtime r;
  r.start("units=2,tex=1");
  std::vector<uint8_t> texels(8 * 8 * 2);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 7 + 1);
  // 8 x 8 is level of detail 5 at aspect 1x1; 16-bit texels take 128 bytes, 8-bit ones 64.
  GrTexInfo info{5, 5, GR_ASPECT_1x1, GR_TEXFMT_ARGB_1555, texels.data()};
  r.grTexDownloadMipMap(GR_TMU1, 0x1000, GR_MIPMAPLEVELMASK_BOTH, &info);
  uint32_t bytes = 0;
  const uint8_t* memory = r.grTestTextureMemory(GR_TMU1, &bytes);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(bytes, 1u << 20);
  EXPECT_EQ(std::memcmp(memory + 0x1000, texels.data(), 128), 0);
  EXPECT_EQ(memory[0x1000 + 128], 0);
  info.format = GR_TEXFMT_ALPHA_8;
  info.aspect = GR_ASPECT_8x1;  // 8 x 1
  r.grTexDownloadMipMap(GR_TMU0, 0x20, GR_MIPMAPLEVELMASK_BOTH, &info);
  memory = r.grTestTextureMemory(GR_TMU0, &bytes);
  EXPECT_EQ(std::memcmp(memory + 0x20, texels.data(), 8), 0);
  EXPECT_EQ(memory[0x28], 0);
  // A download past the unit's top changes nothing.
  r.grTexDownloadMipMap(GR_TMU0, (1u << 20) - 4, GR_MIPMAPLEVELMASK_BOTH, &info);
  EXPECT_EQ(memory[(1u << 20) - 4], 0);
}
