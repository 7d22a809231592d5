// Screenshots of the render target (RAW at 16 bits, PCX at 8) and the windowed toggle of a
// flight.
#include <bit>
#include <cstdio>
#include <cstring>

#include "graphics/dd.h"
#include "graphics/disp.h"
#include "graphics/frame.h"
#include "graphics/frame_hooks.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "shell/app_snap.h"
#include "shell/file.h"
#include "shell/mem.h"

namespace {

// Screenshots saved in this run; never reset.
int32_t g_screenshots = 0;

// One channel of a 16-bit pixel widened to 8 bits: ((pixel & mask) >> shift) << (8 - width).
uint8_t widen(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int32_t shift = std::countr_zero(mask), width = std::popcount(mask);
  uint32_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>(width >= 8 ? value >> (width - 8) : value << (8 - width));
}

// The first "SNAP%04d.PCX" that no file of the current directory bears.
void next_pcx_name(char* name, size_t size) {
  for (int32_t n = 0; n < 10000; ++n) {
    std::snprintf(name, size, "SNAP%04d.PCX", n);
    if (!file_Exists(name)) return;
  }
  std::snprintf(name, size, "SNAPXXXX.PCX");
}

bool save_raw(const _SCREEN_VIEW& v, char* name, size_t size) {
  app_NextSnapshotName(name, static_cast<int32_t>(size));
  uint64_t bytes = static_cast<uint64_t>(v.width) * static_cast<uint64_t>(v.height) * 3;
  if (bytes == 0 || bytes > INT32_MAX) return false;
  auto* rgb = static_cast<uint8_t*>(mem_AllocUnlabelled(static_cast<uint32_t>(bytes), 4, 0));
  if (!rgb) return false;
  uint32_t red, green, blue, alpha;
  dd_GetChannelMasks(&red, &green, &blue, &alpha);
  uint8_t* out = rgb;
  for (int32_t y = 0; y < v.height; ++y) {
    const uint8_t* row = v.pixels + static_cast<size_t>(y) * v.pitch;
    for (int32_t x = 0; x < v.width; ++x) {
      uint16_t pixel;
      std::memcpy(&pixel, row + x * 2, 2);
      *out++ = widen(pixel, red);
      *out++ = widen(pixel, green);
      *out++ = widen(pixel, blue);
    }
  }
  bool saved = file_SaveFile(name, rgb, static_cast<int32_t>(bytes)) == 0;
  mem_Free(rgb);
  return saved;
}

bool save_pcx(const _SCREEN_VIEW& v, char* name, size_t size) {
  next_pcx_name(name, size);
  img_Info.width = v.width;
  img_Info.height = v.height;
  img_Info.byte_size = v.width * v.height;
  img_Info.entries = 256;
  std::memcpy(pal_ImagePalette, pal_CurrentPalette, 768);
  if (v.pitch == v.width) return img_SavePcx(name, v.pixels) == 0;
  // Rows further apart than the width are packed first.
  auto* packed = static_cast<uint8_t*>(mem_AllocUnlabelled(static_cast<uint32_t>(img_Info.byte_size), 4, 0));
  if (!packed) return false;
  for (int32_t y = 0; y < v.height; ++y)
    std::memcpy(packed + static_cast<size_t>(y) * v.width, v.pixels + static_cast<size_t>(y) * v.pitch, v.width);
  bool saved = img_SavePcx(name, packed) == 0;
  mem_Free(packed);
  return saved;
}

}  // namespace

int32_t frame_ScreenshotCount() { return g_screenshots; }

void frame_SaveScreenshot() {
  bool locked_here = !disp_IsLocked();
  if (locked_here) disp_Lock();
  const _SCREEN_VIEW& v = disp_ScreenView;
  if (!disp_IsLocked() || !v.pixels) {
    if (locked_here) disp_Unlock();
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "SNAP%04d", g_screenshots);
  bool saved = v.bytes == 2 ? save_raw(v, name, sizeof name) : v.bytes == 1 && save_pcx(v, name, sizeof name);
  // A screenshot that could not be made or written is skipped: no message, no count.
  if (saved) {
    char text[64];
    std::snprintf(text, sizeof text, "Saved '%s'", name);
    if (frame_Hooks.post_message) frame_Hooks.post_message(text);
    ++g_screenshots;
  }
  if (locked_here) disp_Unlock();
}

void frame_ToggleWindowed() {
  if (disp_IsHardware()) return;
  const _SCREEN_VIEW& v = disp_ScreenView;
  int32_t windowed = disp_Windowed() ? 0 : 1;
  if (disp_ValidateMode(v.width, v.height, v.bytes, windowed, 0) != 0) return;
  if (disp_SetMode(DISP_WINDOWED, 0, 0, 0, windowed, 0) != 0) return;
  if (frame_Hooks.apply_colour_mode) frame_Hooks.apply_colour_mode();
  if (disp_ScreenView.bytes == 1) dd_ApplyPalette();
}
