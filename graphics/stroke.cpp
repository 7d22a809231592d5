// The stroke font's settings, its grid of 225 points and the drawing of stroke text.
#include "graphics/stroke.h"

#include <cmath>

#include "graphics/draw.h"

namespace {

// The settings and the grid; kept until the next gfx_SetStrokeFont (the grid starts zero).
struct StrokeState {
  int32_t width = 0x80, height = 0x80, angle = 0;  // width and height doubled
  int32_t pen_x = 0, pen_y = 0;                    // 1/256 pixel
  int32_t colour = 0, flags = 0;
  // 15 x 15 points plus entry 0, so valid indexes run from 0 to 225.
  int32_t grid_x[226] = {}, grid_y[226] = {};  // point 0 holds the advance
  int32_t line_x = 0, line_y = 0;              // the line vector
};
StrokeState g_stroke;

// sin(2 pi n / 512) x 2^31 (1.0 held as 0x7FFFFFFF); the cosine of step n is entry n + 128.
struct SineTable {
  int32_t entry[640];
  SineTable() {
    for (int32_t n = 0; n < 640; ++n) {
      double s = std::sin(2.0 * M_PI * n / 512.0) * 2147483648.0;
      // 1.0 x 2^31 does not fit an int32_t, hence the cap; -1.0 fits exactly.
      entry[n] = s >= 2147483647.0 ? 0x7FFFFFFF : static_cast<int32_t>(std::lround(s));
    }
  }
};
const SineTable kSine;

// value x entry / 2^31, as (entry x value x 2) >> 32.
int32_t times(int32_t entry, int32_t value) {
  return static_cast<int32_t>((static_cast<int64_t>(entry) * value * 2) >> 32);
}

void draw_glyph(uint8_t code) {
  const StrokeState& s = g_stroke;
  const uint8_t* p = stroke_Glyph(code);
  while (p[0]) {
    int32_t a = p[0], b = p[1];
    p += 2;
    // Keeps both numbers inside the 226-entry grid. p has already moved on, so a skipped pair
    // cannot stall the loop.
    if (a > 225 || b > 225) continue;
    int32_t x0 = s.grid_x[a] + s.pen_x, y0 = s.grid_y[a] + s.pen_y;
    int32_t x1 = s.grid_x[b] + s.pen_x, y1 = s.grid_y[b] + s.pen_y;
    if (s.flags & STROKE_WARPED) {
      // The warp takes 1/128 pixel and the colour as an argument; the plain line below takes whole
      // pixels and reads its colour from gfx_Context.
      draw_WarpedLine(x0 >> 1, y0 >> 1, x1 >> 1, y1 >> 1, s.colour);
    } else {
      gfx_Context.line_colour = s.colour;
      gfx_PutLine(x0 >> 8, y0 >> 8, x1 >> 8, y1 >> 8);
    }
  }
}

}  // namespace

void gfx_SetStrokeFont(int32_t, int32_t width, int32_t height, int32_t angle) {
  StrokeState& s = g_stroke;
  s.width = width * 2;
  s.height = height * 2;
  s.angle = angle;
  // 512 steps to a turn: 0x800000 gives step 128, a quarter. The mask drops whole turns and keeps
  // step + 128 within the table's 640 entries.
  int32_t step = (angle >> 16) & 511;
  int32_t sine = kSine.entry[step], cosine = kSine.entry[step + 128];
  int32_t wc = times(cosine, s.width), ws = times(sine, s.width);
  int32_t hs = times(sine, s.height), hc = times(cosine, s.height);
  int32_t a = wc >> 3, b = ws >> 3, e = hs >> 3, d = hc >> 3;
  for (int32_t j = 1; j <= 15; ++j)
    for (int32_t i = 1; i <= 15; ++i) {
      // Row by row from 1; i = j = 8 is point 113, which lands on the pen but for rounding, so
      // glyphs are centred there.
      int32_t k = (j - 1) * 15 + i;
      s.grid_x[k] = -wc - hs + i * a + j * e;
      s.grid_y[k] = ws - hc - i * b + j * d;
    }
  s.grid_x[0] = 6 * a;
  s.grid_y[0] = -6 * b;
  s.line_x = (15 * e) >> 1;
  s.line_y = (15 * d) >> 1;
}

void gfx_DrawStrokeText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t flags) {
  if (!text) return;
  StrokeState& s = g_stroke;
  s.pen_x = x * 2;
  s.pen_y = y * 2;
  s.colour = colour;
  s.flags = flags;
  int32_t n = 0;
  while (text[n]) ++n;
  // n is now the number of steps from first to last byte: 1 for "--". Empty text gives -1, but
  // then nothing is drawn and the next call sets the pen afresh.
  --n;
  int32_t advance_x = s.grid_x[0], advance_y = s.grid_y[0];
  int32_t offset_x, offset_y, half_x, half_y, step_x, step_y;
  if (!(flags & STROKE_COLUMN)) {
    offset_x = n * advance_x, offset_y = n * advance_y;
    half_x = s.line_x / 2, half_y = s.line_y / 2;
    step_x = advance_x, step_y = advance_y;
  } else {
    // A column is centred along the line vector here, so its offset stays 0 and the alignment
    // below shifts it by half an advance at most.
    s.pen_x -= n * s.line_x / 2, s.pen_y -= n * s.line_y / 2;
    half_x = s.line_x * (n + 1) / 2, half_y = s.line_y * (n + 1) / 2;
    step_x = s.line_x, step_y = s.line_y;
    offset_x = offset_y = 0;
  }
  // The pen marks a glyph's centre, so half an advance brings the box edge to x. With "--" at x =
  // 80 and an advance of 9 pixels, the centres fall near 84.5 and 93.5. This flag wins if both are
  // set.
  if (flags & STROKE_START_AT_X) {
    s.pen_x += advance_x / 2, s.pen_y += advance_y / 2;
  } else if (flags & STROKE_END_AT_X) {
    s.pen_x -= offset_x + advance_x / 2, s.pen_y -= offset_y + advance_y / 2;
  } else {
    s.pen_x -= offset_x / 2, s.pen_y -= offset_y / 2;
  }
  if (flags & STROKE_HALF_LINE_DOWN) s.pen_x += half_x, s.pen_y += half_y;
  if (flags & STROKE_HALF_LINE_UP) s.pen_x -= half_x, s.pen_y -= half_y;
  for (const char* p = text; *p; ++p) {
    // A '~' and the byte after it draw nothing and move nothing, though n counted them. Testing
    // p[1] keeps a final '~' from carrying p past the terminator; it is drawn as a glyph instead.
    if (*p == '~' && p[1]) {
      ++p;
      continue;
    }
    draw_glyph(static_cast<uint8_t>(*p));
    s.pen_x += step_x, s.pen_y += step_y;
  }
}

void stroke_GridPoint(int32_t point, int32_t* x, int32_t* y) {
  // A point out of range leaves *x and *y untouched.
  if (point < 0 || point > 225) return;
  if (x) *x = g_stroke.grid_x[point];
  if (y) *y = g_stroke.grid_y[point];
}
