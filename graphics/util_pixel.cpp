// The clipped byte pixel and the viewport tint, over the current drawing target.
#include "graphics/util_pixel.h"

#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"

namespace {

// The tint's two byte tables; rebuilt by every tint.
struct {
  uint16_t low[256];
  uint16_t high[256];
} tint_tables;

// What byte value v at byte position pos (0 low, 1 high) becomes, with the target colour
// rgb and keep = 255 - strength.
uint16_t tint_entry(uint32_t v, int32_t pos, const int32_t rgb[3], int32_t keep) {
  const _PIXEL_FORMAT& f = gfx_PixelFormat;
  const uint32_t bits = pos ? 0xFF00u : 0x00FFu;
  const uint32_t pixel = v << (8 * pos);
  const _PIXEL_CHANNEL* channels[3] = {&f.top, &f.middle, &f.low};
  uint32_t entry = 0;
  for (int32_t n = 0; n < 3; ++n) {
    const _PIXEL_CHANNEL& ch = *channels[n];
    if (ch.width == 0 || ch.width > 8) continue;
    const int32_t up = 8 - ch.width;
    int32_t c = int32_t(((pixel & ch.mask) >> ch.shift) << up);
    int32_t t;
    if (n == 0) {
      t = pos ? rgb[ch.which] : 0;
    } else if (n == 2) {
      t = pos ? 0 : rgb[ch.which];
    } else {
      uint32_t field = (uint32_t(rgb[ch.which] & 255) >> up) << ch.shift;
      t = int32_t(((field & bits) >> ch.shift) << up);
    }
    int32_t blended = t + (((c - t) * keep) >> 8);
    entry += ((uint32_t(blended) >> up) << ch.shift) & ch.mask;
  }
  return uint16_t(entry);
}

}  // namespace

void util_PlotBytePixel(int32_t x, int32_t y, uint8_t colour) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  if (!v.pixels || x < v.clip_x0 || x >= v.clip_x1 || y < v.clip_y0 || y >= v.clip_y1) return;
  v.pixels[int64_t(x) * v.bytes + int64_t(y) * v.pitch] = colour;
}

void util_TintViewport(int32_t red, int32_t green, int32_t blue, int32_t strength) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  if (!v.pixels || v.bytes != 2) return;
  const int32_t rgb[3] = {red & 255, green & 255, blue & 255};
  const int32_t keep = 255 - (strength & 255);
  for (uint32_t i = 0; i < 256; ++i) {
    tint_tables.low[i] = tint_entry(i, 0, rgb, keep);
    tint_tables.high[i] = tint_entry(i, 1, rgb, keep);
  }
  // The clip rectangle, kept inside the target.
  const int32_t x0 = v.clip_x0 < 0 ? 0 : v.clip_x0, y0 = v.clip_y0 < 0 ? 0 : v.clip_y0;
  const int32_t x1 = v.clip_x1 > v.width ? v.width : v.clip_x1, y1 = v.clip_y1 > v.height ? v.height : v.clip_y1;
  for (int32_t y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(v.pixels + int64_t(y) * v.pitch);
    for (int32_t x = x0; x < x1; ++x) {
      uint16_t p = row[x];
      row[x] = uint16_t(tint_tables.low[p & 255] + tint_tables.high[p >> 8]);
    }
  }
}
