// The 3-D runtime's records, constants and entry points, shared by the runtime library and the
// renderer plug-in that loads it by name. Plain records only; every entry has C linkage.
#pragma once
#include <cstddef>
#include <cstdint>

typedef int32_t FxBool;
typedef uint32_t GrColor;  // alpha in the top byte, then blue, green, red (ABGR)
typedef uint8_t GrAlpha;

// Board types.
constexpr int32_t GR_SSTTYPE_VOODOO = 0;
constexpr int32_t GR_SSTTYPE_RUSH = 1;
constexpr int32_t GR_SSTTYPE_OTHER = 2;
constexpr int32_t GR_SSTTYPE_VOODOO2 = 3;

// One board's facts: the graphics and second-generation layout, and the single-chip layout.
struct GrVoodooConfig {
  int32_t fb_ram;      // frame-buffer megabytes
  int32_t fbi_rev;     // frame-buffer-interface chip revision
  int32_t n_tmus;      // texture units
  int32_t tmu_ram[2];  // texture megabytes of each unit
  int32_t sli_detect;  // two boards in scan-line interleave
};
struct GrRushConfig {
  int32_t fb_ram;
  int32_t n_tmus;
  int32_t tmu_ram;
};
struct GrBoardConfig {
  int32_t type;
  union {
    GrVoodooConfig voodoo;  // types 0 and 3
    GrRushConfig rush;      // type 1
  } board;
};
constexpr int32_t GR_MAX_BOARDS = 4;
struct GrHwConfiguration {
  int32_t num_boards;
  GrBoardConfig boards[GR_MAX_BOARDS];
};

// One vertex in screen space: position in pixels, colour and alpha 0-255, 1/w, and per texture
// unit s/w, t/w and 1/w.
struct GrTmuVertex {
  float sow, tow, oow;
};
struct GrVertex {
  float x, y;
  float r, g, b, a;
  float oow;
  GrTmuVertex tmu[2];
};

// A texture in a unit's memory: levels of detail, aspect, format and the texels to download.
struct GrTexInfo {
  int32_t small_lod;
  int32_t large_lod;
  int32_t aspect;
  int32_t format;
  const void* data;
};

// A locked buffer: the caller sets size to the record's size.
struct GrLfbInfo {
  int32_t size;
  void* lfb_ptr;
  uint32_t stride_in_bytes;
  int32_t write_mode;
  int32_t origin;
};

// Texture units.
constexpr int32_t GR_TMU0 = 0;
constexpr int32_t GR_TMU1 = 1;

// Screen resolutions, refresh, colour format and origin of a window.
constexpr int32_t GR_RESOLUTION_640x480 = 1;
constexpr int32_t GR_RESOLUTION_800x600 = 2;
constexpr int32_t GR_RESOLUTION_1024x768 = 3;
constexpr int32_t GR_REFRESH_60Hz = 0;
constexpr int32_t GR_COLORFORMAT_ARGB = 0;
constexpr int32_t GR_COLORFORMAT_ABGR = 1;
constexpr int32_t GR_ORIGIN_UPPER_LEFT = 0;
constexpr int32_t GR_ORIGIN_LOWER_LEFT = 1;

// Comparisons of the depth and alpha tests.
constexpr int32_t GR_CMP_NEVER = 0;
constexpr int32_t GR_CMP_LESS = 1;
constexpr int32_t GR_CMP_EQUAL = 2;
constexpr int32_t GR_CMP_LEQUAL = 3;
constexpr int32_t GR_CMP_GREATER = 4;
constexpr int32_t GR_CMP_NOTEQUAL = 5;
constexpr int32_t GR_CMP_GEQUAL = 6;
constexpr int32_t GR_CMP_ALWAYS = 7;

// Depth buffer modes.
constexpr int32_t GR_DEPTHBUFFER_DISABLE = 0;
constexpr int32_t GR_DEPTHBUFFER_ZBUFFER = 1;
constexpr int32_t GR_DEPTHBUFFER_WBUFFER = 2;

// Fog modes.
constexpr int32_t GR_FOG_DISABLE = 0;
constexpr int32_t GR_FOG_WITH_ITERATED_ALPHA = 1;

// Blend factors.
constexpr int32_t GR_BLEND_ZERO = 0;
constexpr int32_t GR_BLEND_SRC_ALPHA = 1;
constexpr int32_t GR_BLEND_DST_COLOR = 2;
constexpr int32_t GR_BLEND_DST_ALPHA = 3;
constexpr int32_t GR_BLEND_ONE = 4;
constexpr int32_t GR_BLEND_ONE_MINUS_SRC_ALPHA = 5;
constexpr int32_t GR_BLEND_ONE_MINUS_DST_COLOR = 6;
constexpr int32_t GR_BLEND_ONE_MINUS_DST_ALPHA = 7;

// Combine functions (colour, alpha and texture combine).
constexpr int32_t GR_COMBINE_FUNCTION_ZERO = 0;
constexpr int32_t GR_COMBINE_FUNCTION_LOCAL = 1;
constexpr int32_t GR_COMBINE_FUNCTION_LOCAL_ALPHA = 2;
constexpr int32_t GR_COMBINE_FUNCTION_SCALE_OTHER = 3;
constexpr int32_t GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL = 4;
constexpr int32_t GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA = 5;
constexpr int32_t GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL = 6;
constexpr int32_t GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL = 7;
constexpr int32_t GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA = 8;
constexpr int32_t GR_COMBINE_FUNCTION_BLEND_LOCAL = 9;
constexpr int32_t GR_COMBINE_FUNCTION_BLEND_OTHER = 10;

// Combine factors (colour and alpha combine).
constexpr int32_t GR_COMBINE_FACTOR_ZERO = 0;
constexpr int32_t GR_COMBINE_FACTOR_LOCAL = 1;
constexpr int32_t GR_COMBINE_FACTOR_OTHER_ALPHA = 2;
constexpr int32_t GR_COMBINE_FACTOR_LOCAL_ALPHA = 3;
constexpr int32_t GR_COMBINE_FACTOR_TEXTURE_ALPHA = 4;
constexpr int32_t GR_COMBINE_FACTOR_ONE = 8;
constexpr int32_t GR_COMBINE_FACTOR_ONE_MINUS_LOCAL = 9;
constexpr int32_t GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA = 10;
constexpr int32_t GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA = 11;
constexpr int32_t GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA = 12;

// Texture combine factors.
constexpr int32_t GR_COMBINE_FACTOR_NONE = 0;
constexpr int32_t GR_COMBINE_FACTOR_DETAIL_FACTOR = 4;
constexpr int32_t GR_COMBINE_FACTOR_ONE_MINUS_DETAIL_FACTOR = 12;

// The local source of a combine: the iterated vertex value or the constant.
constexpr int32_t GR_COMBINE_LOCAL_ITERATED = 0;
constexpr int32_t GR_COMBINE_LOCAL_CONSTANT = 1;
// The other source of a combine: the iterated vertex value, the texture or the constant.
constexpr int32_t GR_COMBINE_OTHER_ITERATED = 0;
constexpr int32_t GR_COMBINE_OTHER_TEXTURE = 1;
constexpr int32_t GR_COMBINE_OTHER_CONSTANT = 2;

// Alpha sources of the simple alpha setting.
constexpr int32_t GR_ALPHASOURCE_CC_ALPHA = 0;
constexpr int32_t GR_ALPHASOURCE_ITERATED_ALPHA = 1;
constexpr int32_t GR_ALPHASOURCE_TEXTURE_ALPHA = 2;
constexpr int32_t GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA = 3;

// Texture sampling.
constexpr int32_t GR_TEXTURECLAMP_WRAP = 0;
constexpr int32_t GR_TEXTURECLAMP_CLAMP = 1;
constexpr int32_t GR_MIPMAP_DISABLE = 0;
constexpr int32_t GR_TEXTUREFILTER_POINT_SAMPLED = 0;
constexpr int32_t GR_TEXTUREFILTER_BILINEAR = 1;

// Levels of detail (the longer side: 256 texels down to 1) and aspect ratios (8x1 down to 1x8).
constexpr int32_t GR_LOD_256 = 0;
constexpr int32_t GR_LOD_1 = 8;
constexpr int32_t GR_ASPECT_8x1 = 0;
constexpr int32_t GR_ASPECT_1x1 = 3;
constexpr int32_t GR_ASPECT_1x8 = 6;

// Texture formats.
constexpr int32_t GR_TEXFMT_ALPHA_8 = 2;
constexpr int32_t GR_TEXFMT_INTENSITY_8 = 3;
constexpr int32_t GR_TEXFMT_P_8 = 5;
constexpr int32_t GR_TEXFMT_RGB_565 = 10;
constexpr int32_t GR_TEXFMT_ARGB_1555 = 11;
constexpr int32_t GR_TEXFMT_ALPHA_INTENSITY_88 = 13;
constexpr int32_t GR_TEXFMT_AP_88 = 14;

// Mipmap levels of a download and the colour table of palettized textures.
constexpr int32_t GR_MIPMAPLEVELMASK_EVEN = 1;
constexpr int32_t GR_MIPMAPLEVELMASK_ODD = 2;
constexpr int32_t GR_MIPMAPLEVELMASK_BOTH = 3;
constexpr int32_t GR_TEXTABLE_PALETTE = 2;

// Hints.
constexpr int32_t GR_HINT_STWHINT = 0;
constexpr uint32_t GR_STWHINT_W_DIFF_FBI = 0x01;
constexpr uint32_t GR_STWHINT_W_DIFF_TMU0 = 0x02;
constexpr uint32_t GR_STWHINT_ST_DIFF_TMU0 = 0x04;
constexpr uint32_t GR_STWHINT_W_DIFF_TMU1 = 0x08;
constexpr uint32_t GR_STWHINT_ST_DIFF_TMU1 = 0x10;

// Board control: video output on and off.
constexpr uint32_t GR_CONTROL_ACTIVATE = 1;
constexpr uint32_t GR_CONTROL_DEACTIVATE = 2;

// Buffers, lock types and the write modes of a locked buffer.
constexpr int32_t GR_BUFFER_FRONTBUFFER = 0;
constexpr int32_t GR_BUFFER_BACKBUFFER = 1;
constexpr int32_t GR_LFB_READ_ONLY = 0;
constexpr int32_t GR_LFB_WRITE_ONLY = 1;
constexpr int32_t GR_LFBWRITEMODE_565 = 0;
constexpr int32_t GR_LFBWRITEMODE_8888 = 5;

// The runtime is built with hidden symbols: these are its exports.
#pragma GCC visibility push(default)
extern "C" {
FxBool grSstQueryBoards(GrHwConfiguration* hw);
FxBool grSstQueryHardware(GrHwConfiguration* hw);
void grGlideInit();
void grGlideShutdown();
void grGlideGetVersion(char version[80]);
void grSstSelect(int32_t board);
FxBool grSstWinOpen(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colour_format, int32_t origin,
                    int32_t colour_buffers, int32_t aux_buffers);
void grSstWinClose();
uint32_t grTexMinAddress(int32_t tmu);
uint32_t grTexMaxAddress(int32_t tmu);
void grHints(int32_t type, uint32_t mask);
void grBufferClear(GrColor colour, GrAlpha alpha, uint16_t depth);
void grBufferSwap(int32_t interval);
void grClipWindow(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
FxBool grSstControl(uint32_t code);
void grDepthBufferMode(int32_t mode);
void grDepthBufferFunction(int32_t function);
void grDepthMask(FxBool on);
void grDepthBiasLevel(int16_t level);
void grFogColorValue(GrColor colour);
void grFogMode(int32_t mode);
void grTexClampMode(int32_t tmu, int32_t s_mode, int32_t t_mode);
void grTexMipMapMode(int32_t tmu, int32_t mode, FxBool lod_blend);
void grTexFilterMode(int32_t tmu, int32_t min_filter, int32_t mag_filter);
void grTexCombine(int32_t tmu, int32_t rgb_function, int32_t rgb_factor, int32_t alpha_function, int32_t alpha_factor,
                  FxBool rgb_invert, FxBool alpha_invert);
void grTexDetailControl(int32_t tmu, int32_t lod_bias, uint8_t detail_scale, float detail_max);
void grTexDownloadMipMap(int32_t tmu, uint32_t start, uint32_t even_odd, const GrTexInfo* info);
void grTexDownloadTable(int32_t tmu, int32_t type, const void* data);
void grTexSource(int32_t tmu, uint32_t start, uint32_t even_odd, const GrTexInfo* info);
void grColorMask(FxBool rgb, FxBool alpha);
void grColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other, FxBool invert);
void grConstantColorValue(GrColor colour);
void grAlphaBlendFunction(int32_t rgb_src, int32_t rgb_dst, int32_t alpha_src, int32_t alpha_dst);
void grAlphaTestFunction(int32_t function);
void grAlphaTestReferenceValue(GrAlpha value);
void grAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other, FxBool invert);
void guAlphaSource(int32_t mode);
void guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c);
void grDrawLine(const GrVertex* a, const GrVertex* b);
void grDrawPoint(const GrVertex* a);
void grLfbConstantAlpha(GrAlpha alpha);
FxBool grLfbLock(int32_t type, int32_t buffer, int32_t write_mode, int32_t origin, FxBool pixel_pipeline,
                 GrLfbInfo* info);
FxBool grLfbUnlock(int32_t type, int32_t buffer);
FxBool grLfbReadRegion(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t dst_stride,
                       void* dst);

// The runtime's own exports for tests: a unit's texture memory (its bytes from the unit's lowest
// address, and their count), and the last presented frame (5:6:5 pixels, 2048 bytes a row).
const uint8_t* grTestTextureMemory(int32_t tmu, uint32_t* bytes);
const uint16_t* grTestPresentedFrame(int32_t* width, int32_t* height);
}
#pragma GCC visibility pop

// The 44 entry points in the order the plug-in looks them up.
constexpr int32_t GR_ENTRY_COUNT = 44;
