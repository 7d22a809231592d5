// The renderer plug-in's device: the window and its modes, the colour table and option words,
// the clip and clear rectangles, the clears and the frame swap.
#include <cstdlib>
#include <cstring>

#include "plugins/glide/hwg_internal.h"

namespace {

bool mode_known(int32_t width, int32_t height, int32_t bits, int32_t* resolution) {
  if (bits != 16) return false;
  if (width == 640 && height == 480) return *resolution = GR_RESOLUTION_640x480, true;
  if (width == 800 && height == 600) return *resolution = GR_RESOLUTION_800x600, true;
  if (width == 1024 && height == 768) return *resolution = GR_RESOLUTION_1024x768, true;
  return false;
}

int32_t clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// One texture unit's sampling, combine, detail and hints, as every mode set leaves them.
void prepare_unit(int32_t unit, int32_t detail_bias, uint32_t hint) {
  const HwgEntries& gr = hwg.bound.gr;
  gr.grTexClampMode(unit, GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_WRAP);
  gr.grTexMipMapMode(unit, GR_MIPMAP_DISABLE, 0);
  gr.grTexFilterMode(unit, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
  gr.grTexCombine(unit, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, GR_COMBINE_FUNCTION_LOCAL,
                  GR_COMBINE_FACTOR_NONE, 0, 0);
  gr.grTexDetailControl(unit, detail_bias, 4, 0.8f);
  // The call names no unit, so the second unit's word carries the first unit's bit as well: 0x2
  // for one unit, 0x12 for two.
  gr.grHints(GR_HINT_STWHINT, hint);
  hwg_EvictAll(unit);
}

// Depth writes on through the clears, as the cache then knows them.
void depth_writes_on() {
  if (!hwg.opened.depth_buffer) return;
  // grBufferClear leaves the depth buffer untouched while depth writes are masked off, as an
  // earlier draw may have left them.
  hwg.bound.gr.grDepthMask(1);
  hwg.cache.sent.depth_writes = 1;
}

}  // namespace

uint32_t hwg_ColourWord(int32_t index) {
  const uint8_t* c = hwg.opened.colours[index];
  // The entry's bytes are blue, green, red and the word is 0x00BBGGRR, the ABGR order the window
  // is opened with: red 0x11, green 0x22, blue 0x33 gives 0x00332211. The index is not checked
  // here and must be 0 to 7.
  return static_cast<uint32_t>(c[2]) | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[0]) << 16;
}

int32_t hwg_Open() {
  if (!hwg.bound.ready) return -1;
  HwgOpened& o = hwg.opened;
  // Without its conversion buffer no texture could be converted: nothing is prepared then.
  if (!o.conversion_buffer) o.conversion_buffer = static_cast<uint8_t*>(std::malloc(HWG_CONVERSION_BYTES));
  if (!o.conversion_buffer) return -1;
  if (hwg_SetResolution(640, 480) != 0) return -1;
  const HwgEntries& gr = hwg.bound.gr;
  for (int32_t unit = 0; unit < hwg.bound.texture_units && unit < 2; ++unit) {
    o.texture_range[unit][0] = gr.grTexMinAddress(unit);
    o.texture_range[unit][1] = gr.grTexMaxAddress(unit);
    hwg_ResetHeap(unit);
  }
  hwg_SetFogColour(255, 255, 255);
  hwg_BuildNoise();
  o.options[1] = 1;
  // Entry i gets the value i in its first three bytes; the fourth is left as it is.
  for (int32_t i = 0; i < 256; ++i) std::memset(&o.grey_ramp[i * 4], i, 3);
  hwg.frame.counter = 0;
  hwg.frame.upload_bytes = 0;
  o.upload_budget = HWG_UPLOAD_BUDGET;
  o.opened = true;
  return 0;
}

int32_t hwg_Close() {
  if (hwg.opened.window_open) hwg.bound.gr.grSstWinClose();
  hwg.opened.window_open = false;
  return 0;
}

int32_t hwg_SetResolution(int32_t width, int32_t height) {
  // On a 2 MB board 800x600 needs 2,880,000 bytes with depth and is refused, then opens without it
  // at 1,920,000.
  if (hwg_SetMode(width, height, 16, 1) == 0) return 0;
  return hwg_SetMode(width, height, 16, 0);
}

int32_t hwg_SetMode(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer) {
  int32_t resolution = 0;
  if (!hwg.bound.ready || !mode_known(width, height, bits, &resolution)) return -6;
  const HwgEntries& gr = hwg.bound.gr;
  HwgOpened& o = hwg.opened;
  if (o.window_open) gr.grSstWinClose();
  // Cleared before the open, so that a refused open leaves no window marked open and hwg_Close
  // does not try to close one. The size and the rectangles then keep their old values.
  o.window_open = false;
  if (!gr.grSstWinOpen(0, resolution, GR_REFRESH_60Hz, GR_COLORFORMAT_ABGR, GR_ORIGIN_UPPER_LEFT, 2,
                       depth_buffer ? 1 : 0))
    return -6;
  o.depth_buffer = depth_buffer != 0;
  o.width = width, o.height = height;
  o.window_open = true;
  const int32_t whole[4] = {0, 0, width, height};
  std::memcpy(o.clip, whole, sizeof(whole));
  std::memcpy(o.clear, whole, sizeof(whole));
  if (o.depth_buffer) {
    gr.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    // Equal depth passes, so a later pass over the same polygon is drawn too.
    gr.grDepthBufferFunction(GR_CMP_LEQUAL);
    gr.grDepthMask(1);
    hwg.cache.wanted.depth_test = 1;
    hwg.cache.wanted.depth_writes = 1;
  }
  gr.grFogColorValue(hwg_ColourWord(0));
  gr.grFogMode(GR_FOG_WITH_ITERATED_ALPHA);
  // The fog mode goes straight to the runtime, so the cache's record of what was sent is set to
  // match.
  hwg.cache.sent.fog = 1;
  prepare_unit(GR_TMU0, 15, GR_STWHINT_W_DIFF_TMU0);
  if (hwg.bound.texture_units >= 2) prepare_unit(GR_TMU1, 6, GR_STWHINT_W_DIFF_TMU0 | GR_STWHINT_ST_DIFF_TMU1);
  hwg.cache.full_resend = true;
  return 0;
}

int32_t hwg_ModeFits(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer) {
  int32_t resolution = 0;
  if (!mode_known(width, height, bits, &resolution)) return -6;
  // Two colour buffers of 16 bits take 4 bytes a pixel and depth 2 more: 1024x768 with depth needs
  // 4,718,592 bytes, too much for 4 MB (4,194,304). The ull factors make the products 64-bit.
  uint64_t needed = 4ull * width * height + (depth_buffer ? 2ull * width * height : 0);
  uint64_t available = hwg.bound.frame_buffer_bytes;
  // Two interleaved boards share the lines of the picture, so their memories add up: 800x600 with
  // depth fits on 2 MB each.
  if (hwg.bound.scan_line_interleave) available *= 2;
  return needed < available ? 0 : -6;
}

int32_t hwg_Control(int32_t code) {
  switch (code) {
    case 1:
      if (hwg.bound.ready) hwg_RebuildHeaps();
      return 0;
    case 2: hwg_DumpStatistics("hw3ddump.txt"); return 0;
    case 3: return 262;
    case 4: return hwg.bound.scan_line_interleave;
    case 5:
      if (hwg.bound.ready) hwg.bound.gr.grSstControl(GR_CONTROL_ACTIVATE);
      return 0;
    case 6:
      if (hwg.bound.ready) hwg.bound.gr.grSstControl(GR_CONTROL_DEACTIVATE);
      return 0;
  }
  return 0;
}

int32_t hwg_SetOption(int32_t index, int32_t value) {
  if (index >= 0 && index < 16) hwg.opened.options[index] = value;
  return value;
}

void hwg_SetFogColour(int32_t red, int32_t green, int32_t blue) {
  uint8_t* c = hwg.opened.colours[0];
  c[0] = static_cast<uint8_t>(blue), c[1] = static_cast<uint8_t>(green), c[2] = static_cast<uint8_t>(red);
  // Before a binding the colour is just stored; the next mode set sends it.
  if (hwg.bound.ready) hwg.bound.gr.grFogColorValue(hwg_ColourWord(0));
}

void hwg_SetColourEntry(int32_t index, int32_t red, int32_t green, int32_t blue) {
  // The table has eight entries: another index is the caller's error and changes nothing.
  if (index < 0 || index > 7) return;
  // Entry 0 is the fog colour and must reach the runtime at once; the others are stored and read
  // when used, as entry 3 is by the clears.
  if (index == 0) return hwg_SetFogColour(red, green, blue);
  uint8_t* c = hwg.opened.colours[index];
  c[0] = static_cast<uint8_t>(blue), c[1] = static_cast<uint8_t>(green), c[2] = static_cast<uint8_t>(red);
}

void hwg_SetDepthBias(int32_t level) {
  if (level == hwg.settings.depth_bias || !hwg.bound.ready) return;
  hwg.bound.gr.grDepthBiasLevel(static_cast<int16_t>(level));
  hwg.settings.depth_bias = level;
}

void hwg_SetClipWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  HwgOpened& o = hwg.opened;
  // The far corner is held to the screen while the near one passes as given: on 640x480, 10, 10,
  // -3, 200 becomes 10, 10, 0, 200.
  const int32_t clip[4] = {x0, y0, clamp(x1, 0, o.width), clamp(y1, 0, o.height)};
  std::memcpy(o.clip, clip, sizeof(clip));
  if (hwg.bound.ready)
    hwg.bound.gr.grClipWindow(static_cast<uint32_t>(clip[0]), static_cast<uint32_t>(clip[1]),
                              static_cast<uint32_t>(clip[2]), static_cast<uint32_t>(clip[3]));
}

void hwg_SetClearRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  HwgOpened& o = hwg.opened;
  const int32_t clear[4] = {x0, y0, clamp(x1, 0, o.width), clamp(y1, 0, o.height)};
  std::memcpy(o.clear, clear, sizeof(clear));
}

void hwg_ClearRect() {
  if (!hwg.bound.ready) return;
  const HwgEntries& gr = hwg.bound.gr;
  const HwgOpened& o = hwg.opened;
  depth_writes_on();
  // grBufferClear works inside the clip window, so the clear rectangle becomes the clip window for
  // that one call, and the drawing clip must be put back after it.
  gr.grClipWindow(o.clear[0], o.clear[1], o.clear[2], o.clear[3]);
  gr.grBufferClear(hwg_ColourWord(3), 0, 0xFFFF);
  gr.grClipWindow(o.clip[0], o.clip[1], o.clip[2], o.clip[3]);
}

void hwg_ClearDepth() {
  if (!hwg.bound.ready) return;
  const HwgEntries& gr = hwg.bound.gr;
  depth_writes_on();
  // With colour writes masked off the clear touches the depth alone, inside the current clip
  // window; without the mask put back, later draws would leave no colour.
  gr.grColorMask(0, 0);
  gr.grBufferClear(hwg_ColourWord(3), 0, 0xFFFF);
  gr.grColorMask(1, 0);
}

void hwg_SwapBuffers() {
  if (!hwg.bound.ready) return;
  hwg.bound.gr.grBufferSwap(hwg.opened.options[4] ? 0 : 1);
  HwgFrame& f = hwg.frame;
  f.counter += 1;
  // The finished frame's counts move to last before current is cleared, so last holds a whole
  // frame.
  std::memcpy(f.last, f.current, sizeof(f.last));
  std::memset(f.current, 0, sizeof(f.current));
  f.upload_bytes = 0;
  hwg.cache.full_resend = true;
  if (hwg.bound.two_unit) hwg_AnimateNoise();
}

int32_t hwg_SetPalettizedUpload(int32_t flag) { return hwg.settings.palettized_upload = flag; }
void hwg_SetTextureConversion(int32_t mode) { hwg.settings.conversion_mode = mode; }
void hwg_SetSettingsPair(int32_t s_offset, int32_t t_offset) {
  hwg.settings.s_offset = s_offset;
  hwg.settings.t_offset = t_offset;
}
