// The 2-D drawing context: set-up, colour slots, blits, fills, shades, bevelled panels and
// colour ramps, all clipped to the current view.
#include "graphics/draw.h"

#include <cmath>
#include <cstring>

#include "graphics/draw_view.h"

float draw_SineTable[1025];

namespace {

// Rows the rotated blit may read; cleared by every draw_SetBlitSource.
int32_t g_source_rows = 0;

// A destination rectangle cut to the current view's clip window, its source corner moved
// with it. False when nothing is left.
struct ClipRect {
  int32_t dx, dy, w, h, sx, sy;
};

bool clip_rect(ClipRect& r) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  if (r.dx < v.clip_x0) {
    int32_t cut = v.clip_x0 - r.dx;
    r.dx += cut, r.sx += cut, r.w -= cut;
  }
  if (r.dy < v.clip_y0) {
    int32_t cut = v.clip_y0 - r.dy;
    r.dy += cut, r.sy += cut, r.h -= cut;
  }
  if (r.dx + r.w > v.clip_x1) r.w = v.clip_x1 - r.dx;
  if (r.dy + r.h > v.clip_y1) r.h = v.clip_y1 - r.dy;
  return r.w > 0 && r.h > 0;
}

// Stores the rectangle in the context and clips it; false when nothing is to be drawn.
bool set_rect(ClipRect& r) {
  gfx_Context.destination_x = r.dx;
  gfx_Context.destination_y = r.dy;
  gfx_Context.width = r.w;
  gfx_Context.height = r.h;
  gfx_Context.source_x = r.sx;
  gfx_Context.source_y = r.sy;
  if (!gfx_Context.destination || draw_CurrentView.bytes < 1 || draw_CurrentView.bytes > 2) return false;
  return clip_rect(r);
}

uint8_t* dest_row(const ClipRect& r, int32_t y) {
  int32_t bytes = draw_CurrentView.bytes;
  return gfx_Context.destination + (static_cast<intptr_t>(r.dy + y) * gfx_Context.destination_pitch + r.dx) * bytes;
}

// The context's rectangle as a clip record.
ClipRect context_rect() {
  return {gfx_Context.destination_x, gfx_Context.destination_y, gfx_Context.width,
          gfx_Context.height,        gfx_Context.source_x,      gfx_Context.source_y};
}

void fill(ClipRect r, uint32_t value) {
  if (!set_rect(r)) return;
  if (draw_CurrentView.bytes == 1) {
    gfx_Context.fill_value = (value & 0xFF) * 0x01010101u;
    for (int32_t y = 0; y < r.h; ++y) std::memset(dest_row(r, y), static_cast<int>(value & 0xFF), r.w);
  } else {
    gfx_Context.fill_value = (value & 0xFFFF) * 0x00010001u;
    for (int32_t y = 0; y < r.h; ++y) {
      uint16_t* p = reinterpret_cast<uint16_t*>(dest_row(r, y));
      for (int32_t x = 0; x < r.w; ++x) p[x] = static_cast<uint16_t>(value);
    }
  }
}

void shade(ClipRect r, int32_t row) {
  if (!set_rect(r)) return;
  gfx_Context.fill_value = static_cast<uint32_t>(row);
  row &= 31;
  if (draw_CurrentView.bytes == 1) {
    const _SHADE_TABLE* table = rast_Tables.shade8;
    if (!table) return;
    for (int32_t y = 0; y < r.h; ++y) {
      uint8_t* p = dest_row(r, y);
      for (int32_t x = 0; x < r.w; ++x) p[x] = table->rows[row][p[x]];
    }
  } else {
    const uint32_t* t = gfx_ShadeTables16[row];
    for (int32_t y = 0; y < r.h; ++y) {
      uint16_t* p = reinterpret_cast<uint16_t*>(dest_row(r, y));
      for (int32_t x = 0; x < r.w; ++x) p[x] = static_cast<uint16_t>((t[p[x] & 0xFF] & 0xFFFF) + (t[p[x] >> 8] >> 16));
    }
  }
}

void bevel(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t row) {
  int32_t x0 = dx, y0 = dy, x1 = dx + w, y1 = dy + h;
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t lines[4][5] = {{x0, y0, x1, y0, 10}, {x0, y0, x0, y1, 10}, {x1, y0, x1, y1, 2}, {x1, y1, x0, y1, 2}};
    for (const auto& l : lines) {
      gfx_Context.line_colour = l[4];
      gfx_Context.line_mode = 1;
      gfx_PutLine(l[0], l[1], l[2], l[3]);
    }
    --x0, --y0, ++x1, ++y1;
  }
  shade({dx + 1, dy + 1, w - 1, h - 1, 0, 0}, row);
}

}  // namespace

void draw_Init() {
  gfx_Context.inverse_128 = 1.0f / 128.0f;
  gfx_Context.colours[15] = {255, 0xFFFF, 0xFFFFFFFF};
  gfx_Context.colour_codes[15] = 15;
  for (int32_t i = 0; i <= 1024; ++i) draw_SineTable[i] = static_cast<float>(std::sin(i * 2.0 * M_PI / 512.0));
}

void draw_SetBlitSource(uint8_t* pixels, int32_t pitch) {
  gfx_Context.source = pixels;
  gfx_Context.source_pitch = pitch;
  g_source_rows = 0;
}

void draw_SetBlitSourceRows(int32_t rows) { g_source_rows = rows > 0 ? rows : 0; }

void draw_SetBlitDest(uint8_t* pixels, int32_t pitch) {
  gfx_Context.destination = pixels;
  gfx_Context.destination_pitch = pitch;
}

void draw_SetBlitShadeMap(uint8_t* pixels, int32_t pitch) {
  gfx_Context.shade_map = pixels;
  gfx_Context.shade_map_pitch = pitch;
}

void draw_DefineColour(int32_t slot, int32_t red, int32_t green, int32_t blue) {
  if (slot < 0 || slot >= GFX_COLOUR_SLOTS) return;
  red &= 0xFF, green &= 0xFF, blue &= 0xFF;
  _GFX_COLOUR& c = gfx_Context.colours[slot];
  c.index = static_cast<uint32_t>(pal_NearestColour(red, green, blue));
  c.pixel = gfx_RgbToPixel16(red, green, blue);
  c.rgb = static_cast<uint32_t>(red << 16 | green << 8 | blue);
  gfx_Context.colour_codes[slot] = static_cast<uint8_t>(slot);
}

void draw_Blit(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  draw_BlitEx(dx, dy, w, h, sx, sy, gfx_Context.source_bits, 1);
}

void draw_BlitEx(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t source_bits,
                 int32_t transparent) {
  gfx_Context.source_bits = source_bits;
  if (w == 0 || h == 0) return;
  ClipRect r{dx, dy, w, h, sx, sy};
  if (!set_rect(r) || !gfx_Context.source) return;
  int32_t bytes = draw_CurrentView.bytes;
  // 8-bit sources go to 8-bit targets, 15- and 16-bit sources to 16-bit targets.
  if ((bytes == 1) != (source_bits == 8)) return;
  for (int32_t y = 0; y < r.h; ++y) {
    intptr_t at = static_cast<intptr_t>(r.sy + y) * gfx_Context.source_pitch + r.sx;
    if (bytes == 1) {
      const uint8_t* s = gfx_Context.source + at;
      uint8_t* d = dest_row(r, y);
      for (int32_t x = 0; x < r.w; ++x)
        if (s[x] || !transparent) d[x] = s[x];
      continue;
    }
    const uint16_t* s = reinterpret_cast<const uint16_t*>(gfx_Context.source) + at;
    uint16_t* d = reinterpret_cast<uint16_t*>(dest_row(r, y));
    for (int32_t x = 0; x < r.w; ++x) {
      uint16_t p = s[x];
      if (!p && transparent) continue;
      d[x] = source_bits == 15 ? static_cast<uint16_t>(gfx_Convert555[1][p >> 8] + gfx_Convert555[0][p & 0xFF]) : p;
    }
  }
}

void draw_BlitScaled(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t step_a,
                     int32_t step_b) {
  gfx_Context.step_a = step_a;
  gfx_Context.step_b = step_b;
  int32_t pitch = gfx_Context.source_pitch;
  if (pitch <= 0 || (pitch & (pitch - 1)) || !gfx_Context.source) return;
  ClipRect r{dx, dy, w, h, 0, 0};
  if (!set_rect(r)) return;
  int32_t bytes = draw_CurrentView.bytes;
  bool wide_source = gfx_Context.source_bits != 8;
  if (bytes == 1 && wide_source) return;
  if (bytes == 2 && !wide_source && !rast_Tables.palette16) return;
  // The source corner follows the clipped destination corner along both steps.
  int64_t ox = r.dx - dx, oy = r.dy - dy;
  int64_t row_u = (static_cast<int64_t>(sx) << 16) + ox * step_a - oy * step_b;
  int64_t row_v = (static_cast<int64_t>(sy) << 16) + ox * step_b + oy * step_a;
  for (int32_t y = 0; y < r.h; ++y, row_u -= step_b, row_v += step_a) {
    int64_t u = row_u, v = row_v;
    uint8_t* d = dest_row(r, y);
    for (int32_t x = 0; x < r.w; ++x, u += step_a, v += step_b) {
      int64_t su = u >> 16, sv = v >> 16;
      if (su < 0 || su >= pitch || sv < 0 || sv >= g_source_rows) continue;
      intptr_t at = static_cast<intptr_t>(sv * pitch + su);
      if (bytes == 1) {
        uint8_t p = gfx_Context.source[at];
        if (p) d[x] = p;
      } else if (wide_source) {
        uint16_t p = reinterpret_cast<const uint16_t*>(gfx_Context.source)[at];
        if (p) reinterpret_cast<uint16_t*>(d)[x] = p;
      } else {
        uint8_t p = gfx_Context.source[at];
        if (p) reinterpret_cast<uint16_t*>(d)[x] = static_cast<uint16_t>(rast_Tables.palette16[p]);
      }
    }
  }
}

void draw_BlitShaded(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  ClipRect r{dx, dy, w, h, sx, sy};
  if (!set_rect(r) || !gfx_Context.source || !gfx_Context.shade_map) return;
  int32_t bytes = draw_CurrentView.bytes;
  if ((bytes == 1 && !rast_Tables.shade8) || (bytes == 2 && !rast_Tables.shade16)) return;
  for (int32_t y = 0; y < r.h; ++y) {
    const uint8_t* s = gfx_Context.source + static_cast<intptr_t>(r.sy + y) * gfx_Context.source_pitch + r.sx;
    const uint8_t* m = gfx_Context.shade_map + static_cast<intptr_t>(r.sy + y) * gfx_Context.shade_map_pitch + r.sx;
    uint8_t* d = dest_row(r, y);
    for (int32_t x = 0; x < r.w; ++x) {
      if (!s[x] || !m[x]) continue;
      int32_t row = m[x] & 31;
      if (bytes == 1)
        d[x] = rast_Tables.shade8->rows[row][s[x]];
      else
        reinterpret_cast<uint16_t*>(d)[x] = rast_Tables.shade16[row * 256 + s[x]];
    }
  }
}

void draw_FillRect(int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t value) { fill({dx, dy, w, h, 0, 0}, value); }

void draw_ShadedPanel(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t row) { bevel(dx, dy, w, h, row); }

void gfx_FillBoxSlot(int32_t slot) {
  const _GFX_COLOUR& c = gfx_Context.colours[slot & 31];
  fill(context_rect(), draw_CurrentView.bytes == 1 ? c.index : c.pixel);
}

void gfx_PutBevelPanel(int32_t row) {
  bevel(gfx_Context.destination_x, gfx_Context.destination_y, gfx_Context.width, gfx_Context.height, row);
}

void gfx_ShadeBox(int32_t row) { shade(context_rect(), row); }

void gfx_PutRectOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t slot = gfx_Context.line_colour;
  gfx_DrawLine(x0, y0, x1, y0, slot);
  gfx_DrawLine(x1, y0, x1, y1, slot);
  gfx_DrawLine(x1, y1, x0, y1, slot);
  gfx_DrawLine(x0, y1, x0, y0, slot);
}

void gfx_PutRectFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  uint8_t* keep = gfx_Context.destination;
  int32_t keep_pitch = gfx_Context.destination_pitch;
  if (draw_CurrentView.bytes > 0)
    draw_SetBlitDest(draw_CurrentView.pixels, draw_CurrentView.pitch / draw_CurrentView.bytes);
  const _GFX_COLOUR& c = gfx_Context.colours[gfx_Context.line_colour & 31];
  fill({x0, y0, x1 - x0 + 1, y1 - y0 + 1, 0, 0}, draw_CurrentView.bytes == 1 ? c.index : c.pixel);
  draw_SetBlitDest(keep, keep_pitch);
}

void gfx_ImageToGrey(uint8_t* pixels, const uint8_t* palette, int32_t count) {
  if (!pixels || !palette) return;
  const int32_t* d = pal_Constants().decode;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t p = pixels[i];
    if (!p) continue;
    const uint8_t* rgb = palette + p * 3;
    pixels[i] = static_cast<uint8_t>((2 * d[rgb[0]] + 5 * d[rgb[1]] + d[rgb[2]]) >> 3);
  }
}

void gfx_SetBlitColourRamp(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1) {
  const _PAL_CONSTANTS& k = pal_Constants();
  const int32_t from[3] = {r0 & 0xFF, g0 & 0xFF, b0 & 0xFF}, to[3] = {r1 & 0xFF, g1 & 0xFF, b1 & 0xFF};
  for (int32_t i = 255; i >= 0; --i) {
    int32_t c[3];
    for (int32_t n = 0; n < 3; ++n) {
      int32_t e = k.decode[to[n]] + (((k.decode[from[n]] - k.decode[to[n]]) * i) >> 8);
      c[n] = k.encode[e < 0 ? 0 : e > 511 ? 511 : e];
    }
    gfx_GlyphColours[i] = gfx_RgbToPixel16(c[0], c[1], c[2]);
  }
}
