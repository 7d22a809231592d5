// Lines and circles of the 2-D library: clipping, the plain and shaded plotters, the
// patterned line with its square brushes, the midpoint circle and the hardware-aware line
// and point.
#include <algorithm>
#include <cstdlib>

#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/tri.h"

namespace {

// The patterned line's brush and pattern; the start countdown is kept from one line to
// the next (flag 0x4), the rest is set by every patterned line.
struct StyledState {
  int32_t size = 1;
  int32_t length = 1;
  // Pixels left until the next brush or, for dashes (flag 0x8), until drawing turns on or off.
  int32_t countdown = 0;
  int32_t start_countdown = 0;
  int32_t on = 1;
  // Bit 0x1 shades instead of plotting, 0x2 and 0x4 choose the starting countdown, and 0x8 draws
  // dashes instead of spaced brushes.
  int32_t flags = 0;
};
StyledState g_styled;

// Gives the address of a pixel without checking it, so callers must have clipped the point and
// made sure that the view has pixels. The pitch is in bytes: with a pitch of 1280 and 2 bytes per
// pixel, (3, 2) lies at offset 2566.
inline uint8_t* pixel_at(int32_t x, int32_t y) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  return v.pixels + static_cast<intptr_t>(y) * v.pitch + static_cast<intptr_t>(x) * v.bytes;
}

// The clip window is half open: clip_x1 and clip_y1 are the first column and row outside it.
inline bool inside(int32_t x, int32_t y) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  return x >= v.clip_x0 && x < v.clip_x1 && y >= v.clip_y0 && y < v.clip_y1;
}

// Shades a 16-bit pixel through two lookups in one row: the low byte takes the low half of its
// entry, the high byte takes the high half of its own, and the sum is the new pixel. The row wraps
// at 32.
inline uint16_t shade16(int32_t row, uint16_t p) {
  const uint32_t* t = gfx_ShadeTables16[row & 31];
  return static_cast<uint16_t>((t[p & 0xFF] & 0xFFFF) + (t[p >> 8] >> 16));
}

// Moves one end along the line onto an edge (truncating division).
inline void cut(int32_t& along, int32_t& across, int32_t edge, int32_t other_along, int32_t other_across) {
  // This must come before along is changed, as it needs the old value. The product is 64-bit so
  // that long lines do not overflow. Cutting (-10, 0) to (10, 20) at 0 moves across to 20 * 10 /
  // 20 = 10. The callers' rejection tests ensure that the two ends differ along this axis, so the
  // divisor is not zero.
  across += static_cast<int32_t>(static_cast<int64_t>(other_across - across) * (edge - along) / (other_along - along));
  along = edge;
}

// Clips a line to the view's clip window; false when nothing of it is left.
bool clip_line(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  // The limits become inclusive here, so a cut end lands on a pixel that can be drawn.
  const int32_t left = v.clip_x0, right = v.clip_x1 - 1, top = v.clip_y0, bottom = v.clip_y1 - 1;
  if (left > right || top > bottom) return false;
  if ((x0 < left && x1 < left) || (x0 > right && x1 > right)) return false;
  if ((y0 < top && y1 < top) || (y0 > bottom && y1 > bottom)) return false;
  if (x0 < left) cut(x0, y0, left, x1, y1);
  if (x0 > right) cut(x0, y0, right, x1, y1);
  if (x1 < left) cut(x1, y1, left, x0, y0);
  if (x1 > right) cut(x1, y1, right, x0, y0);
  // The horizontal cuts have changed y, so both ends may now lie beyond one edge. Without this
  // second test the cuts below could divide by zero when both have the same y.
  if ((y0 < top && y1 < top) || (y0 > bottom && y1 > bottom)) return false;
  if (y0 < top) cut(y0, x0, top, y1, x1);
  if (y0 > bottom) cut(y0, x0, bottom, y1, x1);
  if (y1 < top) cut(y1, x1, top, y0, x0);
  if (y1 > bottom) cut(y1, x1, bottom, y0, x0);
  // A line that passes the window's corner is left outside after the cuts.
  return inside(x0, y0) && inside(x1, y1);
}

// Bresenham walk over a clipped line, both ends plotted; plot(x, y) for every pixel.
template <typename Plot>
void walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
  int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  if (dx >= dy) {
    // The walk goes from left to right whichever end was given first, so a pattern also starts at
    // the left end.
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    // The error starts at half the long side, which centres the steps. With dx 4 and dy 2, the
    // rows plotted are 0, 0, 1, 1, 2. A line of zero length plots its one pixel.
    int32_t step = y1 >= y0 ? 1 : -1, error = dx / 2, y = y0;
    for (int32_t x = x0; x <= x1; ++x) {
      plot(x, y);
      error -= dy;
      if (error < 0) y += step, error += dx;
    }
  } else {
    // Steep lines go from top to bottom, one pixel per row.
    if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
    int32_t step = x1 >= x0 ? 1 : -1, error = dy / 2, x = x0;
    for (int32_t y = y0; y <= y1; ++y) {
      plot(x, y);
      error -= dx;
      if (error < 0) x += step, error += dy;
    }
  }
}

// Writes the slot's palette index in an 8-bit view and its 16-bit pixel otherwise. The slot wraps
// at 32; the point must already be inside the clip window.
void plot_slot(int32_t x, int32_t y, int32_t slot) {
  const _GFX_COLOUR& c = gfx_Context.colours[slot & 31];
  if (draw_CurrentView.bytes == 1)
    *pixel_at(x, y) = static_cast<uint8_t>(c.index);
  else
    *reinterpret_cast<uint16_t*>(pixel_at(x, y)) = static_cast<uint16_t>(c.pixel);
}

// Draws a square around the point: size 3 covers x - 1 to x + 1, size 4 covers x - 2 to x + 1.
// Clipping the line keeps only the centre inside, so each pixel is tested again. With flag 0x1 the
// line colour is a shade level, whose row is the level divided by 8 (200 gives row 25). Shading
// works on what is already there, so overlapping brushes shade twice.
void brush(int32_t x, int32_t y) {
  const StyledState& s = g_styled;
  int32_t colour = gfx_Context.line_colour;
  bool shaded = s.flags & 0x1;
  int32_t bx = x - s.size / 2, by = y - s.size / 2;
  for (int32_t j = 0; j < s.size; ++j)
    for (int32_t i = 0; i < s.size; ++i) {
      int32_t px = bx + i, py = by + j;
      if (!inside(px, py)) continue;
      if (!shaded) {
        plot_slot(px, py, colour);
      } else if (draw_CurrentView.bytes == 1) {
        if (gfx_Context.shade_table)
          *pixel_at(px, py) = gfx_Context.shade_table->rows[(colour >> 3) & 31][*pixel_at(px, py)];
      } else {
        uint16_t* p = reinterpret_cast<uint16_t*>(pixel_at(px, py));
        *p = shade16(colour >> 3, *p);
      }
    }
}

// Chooses who draws in a hardware view. When the caps hold software_bit, the line is drawn in
// software, but only with the frame locked and pixels present; otherwise it is dropped and does
// not go to the driver.
void draw_hardware(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t slot, int32_t software_bit, uint32_t flags) {
  if (draw_CurrentView.caps & software_bit) {
    const _HW3D_SETTINGS* settings = hw3d_Descriptor.settings;
    if (settings && settings->locked && draw_CurrentView.pixels) gfx_DrawLine(x0, y0, x1, y1, slot);
    return;
  }
  if (!hw3d_Descriptor.hw3d_DrawLine) return;
  _POLY_VERTEX a{}, b{};
  // Vertices take 128ths of a pixel, so column 10 becomes 1280.
  a.screen_x = x0 * 128, a.screen_y = y0 * 128, b.screen_x = x1 * 128, b.screen_y = y1 * 128;
  a.depth = b.depth = 0x100;
  a.light = b.light = 0x007F7F7F;
  uint32_t rgb = gfx_Context.colours[slot & 31].rgb;
  // Swaps the first and third colour bytes: 0x112233 becomes 0x332211.
  uint32_t colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  // With the point flags and equal ends, the same vertex is passed twice, so the driver receives
  // equal addresses.
  bool point = x0 == x1 && y0 == y1 && (flags & 0x30000000);
  hw3d_Descriptor.hw3d_DrawLine(&a, point ? &a : &b, colour, flags);
}

}  // namespace

void gfx_PutLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t mode = gfx_Context.line_mode;
  // The mode serves one line only. It is cleared before any return, so a line that is clipped away
  // cannot pass it on to the next.
  gfx_Context.line_mode = 0;
  const _SCREEN_VIEW& v = draw_CurrentView;
  if (!v.pixels || v.bytes < 1 || v.bytes > 2 || !clip_line(x0, y0, x1, y1)) return;
  int32_t colour = gfx_Context.line_colour;
  // In mode 0 the line colour is a colour slot; in any other mode it is the shade row applied to
  // the pixels under the line.
  if (!mode) {
    if (v.bytes == 2) gfx_Context.line_colour16 = gfx_Context.colours[colour & 31].pixel;
    walk(x0, y0, x1, y1, [colour](int32_t x, int32_t y) { plot_slot(x, y, colour); });
  } else if (v.bytes == 1) {
    const _SHADE_TABLE* table = rast_Tables.shade8;
    if (!table) return;
    walk(x0, y0, x1, y1, [table, colour](int32_t x, int32_t y) {
      uint8_t* p = pixel_at(x, y);
      *p = table->rows[colour & 31][*p];
    });
  } else {
    walk(x0, y0, x1, y1, [colour](int32_t x, int32_t y) {
      uint16_t* p = reinterpret_cast<uint16_t*>(pixel_at(x, y));
      *p = shade16(colour, *p);
    });
  }
}

void gfx_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t slot) {
  gfx_Context.line_colour = slot;
  gfx_PutLine(x0, y0, x1, y1);
}

void gfx_DrawStyledLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t size, int32_t length,
                        int32_t flags) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  if (!v.pixels || v.bytes < 1 || v.bytes > 2) return;
  StyledState& s = g_styled;
  gfx_Context.line_colour = colour;
  s.size = size;
  s.length = length;
  s.flags = flags;
  // A starting countdown of 0 or 1 puts a brush on the first pixel, because the walk counts down
  // before it tests.
  if (flags & 0x2)
    s.countdown = 0;
  else if (!(flags & 0x4))
    s.countdown = 1;
  else
    s.countdown = s.start_countdown;
  s.start_countdown = s.countdown;
  if (!clip_line(x0, y0, x1, y1)) return;
  // Dashes replace the countdown chosen above and always start drawn. With length 3, pixels 0 to 2
  // get a brush, 3 to 5 are skipped, and 6 starts the next dash.
  if (flags & 0x8) {
    s.on = 1;
    s.countdown = length;
    walk(x0, y0, x1, y1, [&s](int32_t x, int32_t y) {
      if (s.on) brush(x, y);
      if (--s.countdown <= 0) s.on = !s.on, s.countdown = s.length;
    });
  } else {
    // One brush is set every length pixels: starting at 1 with length 4, pixels 0, 4 and 8 are
    // drawn.
    walk(x0, y0, x1, y1, [&s](int32_t x, int32_t y) {
      if (--s.countdown <= 0) brush(x, y), s.countdown = s.length;
    });
  }
}

void gfx_PutCircle(int32_t cx, int32_t cy, int32_t r, int32_t slot) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  if (!v.pixels || v.bytes < 1 || v.bytes > 2) return;
  // Mirrors one point of an eighth into all eight. Each is clipped alone, so a circle may lie
  // partly or wholly outside. Points on an axis or diagonal coincide and are simply written again.
  auto eight = [cx, cy, slot](int32_t x, int32_t y) {
    const int32_t points[8][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y}, {cx - x, cy - y},
                                  {cx + y, cy + x}, {cx - y, cy + x}, {cx + y, cy - x}, {cx - y, cy - x}};
    for (const auto& p : points)
      if (inside(p[0], p[1])) plot_slot(p[0], p[1], slot);
  };
  int32_t x = 0, y = r, d = 1 - r;
  eight(x, y);
  while (y >= x) {
    // Both updates use x and y from before the step, so the increments must stay after them. For
    // radius 2, d goes from -1 to 2 and (1, 2) is plotted; the next step gives x 2, y 1 and ends
    // the loop.
    if (d < 0)
      d += 2 * x + 3;
    else
      d += 2 * (x - y) + 5, --y;
    ++x;
    // The last step may cross the diagonal; its points would lie off the circle.
    if (y < x) break;
    eight(x, y);
  }
}

void gfx_DrawCircle(int32_t x, int32_t y, int32_t radius, int32_t slot) { gfx_PutCircle(x, y, radius, slot); }

void draw_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t slot) {
  if (!draw_CurrentView.hardware)
    gfx_DrawLine(x0, y0, x1, y1, slot);
  else
    draw_hardware(x0, y0, x1, y1, slot, 0x2, 4);
}

// A point is a line with equal ends, which the software walk plots as one pixel. In hardware, the
// high flag bits make draw_hardware treat it as a point, and it tests caps bit 0x10 where lines
// test 0x2.
void draw_Point(int32_t x, int32_t y, int32_t slot) {
  if (!draw_CurrentView.hardware)
    gfx_DrawLine(x, y, x, y, slot);
  else
    draw_hardware(x, y, x, y, slot, 0x10, 0x30000004);
}
