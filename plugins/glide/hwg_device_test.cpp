// The renderer plug-in's device over the recording runtime: the open and its modes, the mode
// check against the frame-buffer memory, the clip and clear rectangles, the clears, the bias and
// the swap, as the runtime's trace shows them.
#include <gtest/gtest.h>

#include "plugins/glide/hwg_test_support.h"

namespace {

// One texture unit as every mode set leaves it.
std::string unit_setup(int32_t unit, int32_t detail_bias, const char* hint) {
  std::string u = std::to_string(unit);
  return "grTexClampMode(" + u + ", 0, 0)\ngrTexMipMapMode(" + u + ", 0, 0)\ngrTexFilterMode(" + u +
         ", 1, 1)\ngrTexCombine(" + u + ", 1, 0, 1, 0, 0, 0)\ngrTexDetailControl(" + u + ", " +
         std::to_string(detail_bias) + ", 4, 0.8000)\ngrHints(0, " + hint + ")\n";
}

}  // namespace

TEST(GlideDevice, TheOpenSetsTheStartModeTheHeapsAndTheFogColour) {
  GlideRig rig;
  ASSERT_EQ(rig.Bind(""), 0);
  rig.Take();
  ASSERT_EQ(hw3d_StartHardware(), 0);
  EXPECT_EQ(rig.Take(),
            "grSstWinOpen(0, 1, 0, 1, 0, 2, 1) = 1\n"
            "grDepthBufferMode(2)\ngrDepthBufferFunction(3)\ngrDepthMask(1)\n"
            "grFogColorValue(0x00000000)\ngrFogMode(1)\n" +
                unit_setup(0, 15, "0x2") + unit_setup(1, 6, "0x12") +
                "grTexMinAddress(0) = 0x0\ngrTexMaxAddress(0) = 0x400000\n"
                "grTexMinAddress(1) = 0x0\ngrTexMaxAddress(1) = 0x400000\n"
                "grFogColorValue(0x00FFFFFF)\n");
  // A mode set on the open window closes it first; one unit has no second unit's setup.
  ASSERT_EQ(rig.Bind("units=1,tex=2"), 0);
  ASSERT_EQ(hw3d_StartHardware(), 0);
  rig.Take();
  EXPECT_EQ(hw3d_Descriptor.hw3d_SetMode(800, 600, 16, 0), 0);
  EXPECT_EQ(rig.Take(),
            "grSstWinClose()\ngrSstWinOpen(0, 2, 0, 1, 0, 2, 0) = 1\n"
            "grFogColorValue(0x00FFFFFF)\ngrFogMode(1)\n" +
                unit_setup(0, 15, "0x2"));
}

TEST(GlideDevice, ModesAreCheckedAgainstTheFrameBufferMemory) {
  GlideRig rig;
  struct Case {
    const char* board;
    int32_t width, height, bits, depth, fits;
  } cases[] = {
      {"fb=2", 800, 600, 16, 1, -6},  {"fb=4", 800, 600, 16, 1, 0},  {"type=0,fb=2,sli=1", 800, 600, 16, 1, 0},
      {"fb=2", 640, 480, 16, 0, 0},   {"fb=8", 640, 480, 8, 0, -6},  {"fb=8", 320, 200, 16, 0, -6},
      {"fb=8", 1024, 768, 32, 1, -6}, {"fb=8", 1024, 768, 16, 1, 0}, {"fb=4", 1024, 768, 16, 1, -6},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(rig.Bind(c.board), 0) << c.board;
    rig.Take();
    EXPECT_EQ(hw3d_Descriptor.hw3d_ModeFits(c.width, c.height, c.bits, c.depth), c.fits)
        << c.board << " " << c.width << "x" << c.height << "x" << c.bits << " depth " << c.depth;
    // The check leaves the board alone.
    EXPECT_EQ(rig.Take(), "") << c.board;
  }
  // The runtime itself refuses a window its memory cannot hold: the plug-in answers -6.
  ASSERT_EQ(rig.Bind("fb=2"), 0);
  rig.Take();
  EXPECT_EQ(hw3d_Descriptor.hw3d_SetMode(800, 600, 16, 1), -6);
  EXPECT_EQ(rig.Take(), "grSstWinOpen(0, 2, 0, 1, 0, 2, 1) = 0\n");
  // On 1 MB not even the start mode without a depth buffer opens.
  ASSERT_EQ(rig.Bind("fb=1"), 0);
  EXPECT_EQ(hw3d_StartHardware(), -1);
  EXPECT_EQ(hw3d_Active, 0);
}

TEST(GlideDevice, AModeTheBoardHasNotClosesNoWindow) {
  GlideRig rig;
  rig.Open();
  EXPECT_EQ(hw3d_Descriptor.hw3d_SetMode(640, 480, 8, 0), -6);
  EXPECT_EQ(hw3d_Descriptor.hw3d_SetMode(512, 384, 16, 1), -6);
  EXPECT_EQ(rig.Take(), "");
  // The resolution slot falls back to the mode without a depth buffer.
  ASSERT_EQ(rig.Bind("fb=2"), 0);
  ASSERT_EQ(hw3d_StartHardware(), 0);
  rig.Take();
  EXPECT_EQ(hw3d_Descriptor.hw3d_SetResolution(800, 600), 0);
  EXPECT_EQ(glide_Lines(rig.Take(), "grSstWinOpen"),
            "grSstWinOpen(0, 2, 0, 1, 0, 2, 1) = 0\ngrSstWinOpen(0, 2, 0, 1, 0, 2, 0) = 1\n");
}

TEST(GlideDevice, BiasClipClearsSwapAndControl) {
  GlideRig rig;
  rig.Open("type=0,sli=1");
  const _HW3D_DESCRIPTOR& d = hw3d_Descriptor;
  // The bias is sent when it changes.
  d.hw3d_SetDepthBias(-128);
  d.hw3d_SetDepthBias(-128);
  d.hw3d_SetDepthBias(0);
  EXPECT_EQ(rig.Take(), "grDepthBiasLevel(-128)\ngrDepthBiasLevel(0)\n");
  EXPECT_EQ(d.settings->depth_bias, 0);
  // The far corner is clamped to the screen, the near one passed as given.
  d.hw3d_SetClipWindow(-5, -5, 5000, 5000);
  EXPECT_EQ(rig.Take(), "grClipWindow(-5, -5, 640, 480)\n");
  d.hw3d_SetClipWindow(10, 10, -3, 200);
  EXPECT_EQ(rig.Take(), "grClipWindow(10, 10, 0, 200)\n");
  // The clear rectangle is cleared to entry 3 inside a clip window of its own, then the clip is back.
  d.hw3d_SetColourEntry(3, 0x11, 0x22, 0x33);
  d.hw3d_SetClearRect(20, 30, 700, 100);
  EXPECT_EQ(rig.Take(), "");
  d.hw3d_ClearRect();
  EXPECT_EQ(rig.Take(),
            "grDepthMask(1)\ngrClipWindow(20, 30, 640, 100)\ngrBufferClear(0x00332211, 0, 0xFFFF)\n"
            "grClipWindow(10, 10, 0, 200)\n");
  // The depth clear leaves the colours: the colour mask off around it.
  d.hw3d_ClearDepth();
  EXPECT_EQ(rig.Take(), "grDepthMask(1)\ngrColorMask(0, 0)\ngrBufferClear(0x00332211, 0, 0xFFFF)\ngrColorMask(1, 0)\n");
  // Fog is colour entry 0; indexes past the table change nothing.
  d.hw3d_SetColourEntry(0, 1, 2, 3);
  d.hw3d_SetFogColour(0x40, 0x50, 0x60);
  d.hw3d_SetColourEntry(8, 9, 9, 9);
  d.hw3d_SetColourEntry(-1, 9, 9, 9);
  d.hw3d_ClearDepth();
  EXPECT_EQ(glide_Lines(rig.Take(), "gr"),
            "grFogColorValue(0x00030201)\ngrFogColorValue(0x00605040)\n"
            "grDepthMask(1)\ngrColorMask(0, 0)\ngrBufferClear(0x00332211, 0, 0xFFFF)\n"
            "grColorMask(1, 0)\n");
  // The swap waits for the retrace unless option 4 says not to.
  d.hw3d_SwapBuffers();
  EXPECT_EQ(d.hw3d_SetOption(4, 1), 1);
  d.hw3d_SwapBuffers();
  EXPECT_EQ(rig.Take(), "grBufferSwap(1)\ngrBufferSwap(0)\n");
  // The capability word, the interleave flag, and the video output on and off.
  EXPECT_EQ(d.hw3d_Control(3), 262);
  EXPECT_EQ(d.hw3d_Control(4), 1);
  EXPECT_EQ(d.hw3d_Control(5), 0);
  EXPECT_EQ(d.hw3d_Control(6), 0);
  EXPECT_EQ(d.hw3d_Control(7), 0);
  EXPECT_EQ(rig.Take(), "grSstControl(1) = 1\ngrSstControl(2) = 1\n");
  // The close closes the window once.
  EXPECT_EQ(d.hw3d_Close(), 0);
  d.hw3d_Close();
  EXPECT_EQ(rig.Take(), "grSstWinClose()\n");
}
