// The rasteriser's state block, edge and span records and routine tables, shared by its files.
#pragma once
#include <cstdint>

#include "graphics/rast.h"
#include "graphics/tri.h"

// One edge of the triangle, stepped row by row with an exact error accumulator.
struct _RASTER_EDGE {
  int32_t rows;    // rows to draw
  int64_t x_step;  // integer part of the x step per row
  int64_t x;       // current column
  int32_t first_row;
  int64_t error_inc;
  int64_t error_den;
  int64_t error;
  uint32_t u, v;  // texture position at the current row (vertex units)
  int32_t light;  // 8.8 light at the current row
  uint32_t u_step, v_step;
  int32_t light_step;
  int32_t attributes;  // 1 when u, v and light are wanted
};

// The start of one row's run of pixels, after clipping.
struct _RASTER_SPAN {
  uint8_t* pixels;  // first pixel
  int32_t count;    // pixels, at least 1
  uint32_t u, v;    // texture position as 32-bit fractions of the texture
  int32_t light;    // 8.8
};

typedef bool (*RAST_SETUP_ROUTINE)();
// Draws every row of the current triangle: the row window, the edge steppers and the pixel
// routine built into one loop.
typedef void (*RAST_ROW_ROUTINE)();
typedef void (*RAST_PIXEL_ROUTINE)(const _RASTER_SPAN& span);

// Square texture sizes with row routines of their own (shifts and masks constant):
// log2 sizes RAST_SIZED_FIRST to RAST_SIZED_FIRST + RAST_SIZED_COUNT - 1 (32 to 256 texels).
enum : int32_t { RAST_SIZED_FIRST = 5, RAST_SIZED_COUNT = 4 };

// One group: set-up and for each light mode (none, constant, per vertex) the row routine for
// any texture size and, for the common textured groups, those of the square sizes. A null row
// routine draws nothing.
struct _RASTER_GROUP {
  RAST_SETUP_ROUTINE setup;
  struct {
    RAST_ROW_ROUTINE row;
    const RAST_ROW_ROUTINE* sized;  // null, or RAST_SIZED_COUNT routines
  } light[3];
};

// A routine family: its groups (group n at entry n).
struct _RASTER_ROUTINES {
  int32_t count;
  const _RASTER_GROUP* groups;
};

// The rasteriser's single state block; per-triangle fields are rewritten by every triangle,
// the cached values are cleared by rast_ClearSpanState.
struct _RASTER_STATE {
  const _RASTER_ROUTINES* routines;
  int32_t uses_mmx;
  uint8_t* row;  // destination row
  const _POLY_VERTEX* top;
  const _POLY_VERTEX* middle;
  const _POLY_VERTEX* bottom;
  _RASTER_EDGE long_edge, upper_edge, lower_edge;
  int32_t span_count;
  uint32_t jitter;  // jitter accumulator
  uint32_t shimmer_seed;
  uint32_t cache[16];  // last texture sizes and tables loaded by a set-up
  uint32_t flags;
  uintptr_t colour;
  int32_t shade;  // constant shade level
  uint8_t colour_index;
  int32_t du_dx, dv_dx, du_dy, dv_dy;  // vertex units per pixel
  int32_t dl_dx, dl_dy;                // 16.16 light per pixel
  int32_t px, py;                      // sub-pixel distances of the current edge
  const uint8_t* texels;
  uint32_t u_prestep, v_prestep;  // 32-bit fraction steps per pixel (du/dx, dv/dx << 16)
  int32_t light_prestep;          // 8.8 light step per pixel
  RAST_SETUP_ROUTINE setup;
  RAST_ROW_ROUTINE row_routine;
  const uint8_t* shade8;
  const uint8_t* mix8;
  const uint8_t* translucency8;
  uint8_t log2_width, log2_height;
  uint32_t dither;
  uint32_t noise;
  uint8_t parity;
  uint8_t reversed;
  int32_t light_mode;   // 0 none, 1 constant, 2 per vertex
  int32_t pixel_shift;  // log2 of the bytes per pixel of the family
  // Loop constants loaded per triangle.
  int32_t pitch;
  int32_t clip_x0, clip_y0, clip_x1, clip_y1;
  uint32_t jitter_step, jitter_mask;
  uint32_t u_dy_frac, v_dy_frac;  // du/dy, dv/dy as 32-bit fractions (smoothed group)
  const uint32_t* palette16;
  const uint16_t* shade16;
  const uint32_t* translucency16;
  const uint32_t* ramp16;
  uint32_t blend_mask;
  uint32_t flat_pixel;  // the flat colour as drawn, when it is the same for every pixel
};

// Tables a group needs, tested by its set-up.
enum : uint32_t {
  RAST_NEED_PALETTE16 = 0x1,
  RAST_NEED_SHADE16 = 0x2,
  RAST_NEED_TRANSLUCENCY16 = 0x4,
  RAST_NEED_RAMP16 = 0x8,
  RAST_NEED_SHADE8 = 0x10,
  RAST_NEED_TRANSLUCENCY8 = 0x20,
  RAST_NEED_MIX8 = 0x40,
};
bool rast_HasTables(uint32_t need);

extern _RASTER_STATE rast_State;

// The families' routine tables.
extern const _RASTER_ROUTINES rast_Family8;
extern const _RASTER_ROUTINES rast_Family8Mmx;
extern const _RASTER_ROUTINES rast_Family16;

// Shared routines of the families.
bool rast_SetupTexture();  // texels present, texture fractions converted
bool rast_SetupFlat();
bool rast_SetupShimmer();  // a new noise seed per triangle

// One step of the noise sequence: rotl(rotl(n, 11) + n, 3).
inline uint32_t rast_NoiseStep(uint32_t n) {
  const uint32_t r = ((n << 11) | (n >> 21)) + n;
  return (r << 3) | (r >> 29);
}

// A shade row from an 8.8 light, limited to the 32 filled rows.
inline uint32_t rast_LightRow(int32_t light) {
  int32_t r = light >> 8;
  r = r < 0 ? 0 : r;
  return static_cast<uint32_t>(r > 31 ? 31 : r);
}

// The texels under the pixels of a span, in turn: u and v step by the prestep, wrapped by the
// texture's size; the jittered groups offset both by the jitter sequence, which the span
// hands back to the state at its end.
// LogW and LogH are the texture's log2 sizes when fixed for the routine, -1 when read from the
// state.
template <bool Jitter, int LogW = -1, int LogH = -1>
struct RAST_TEXEL_WALK {
  uint32_t u, v;
  const uint32_t du, dv;
  const uint8_t* const tex;
  const uint32_t w, su, sv;
  uint32_t j;
  const uint32_t js, jm;

  explicit RAST_TEXEL_WALK(const _RASTER_SPAN& sp)
      : u(sp.u),
        v(sp.v),
        du(rast_State.u_prestep),
        dv(rast_State.v_prestep),
        tex(rast_State.texels),
        w(LogW >= 0 ? static_cast<uint32_t>(LogW) : rast_State.log2_width),
        su(32 - w),
        sv(32 - (LogH >= 0 ? static_cast<uint32_t>(LogH) : rast_State.log2_height)),
        j(rast_State.jitter),
        js(rast_State.jitter_step),
        jm(rast_State.jitter_mask) {}
  uint32_t next() {
    uint32_t uu = u, vv = v;
    if constexpr (Jitter) {
      vv = v + j;
      j = (j + js) & jm;
      uu = u + j;
    }
    uint32_t t;
    if constexpr (LogW >= 0 && LogH >= 0) {
      // Constant shifts: the row's top bits, then the column's.
      constexpr uint32_t kRow = ((1u << LogH) - 1) << LogW;
      const uint32_t row = LogH == 0 ? 0 : (vv >> (32 - LogH - LogW)) & kRow;
      const uint32_t col = LogW == 0 ? 0 : uu >> (32 - LogW);
      t = tex[row | col];
    } else {
      t = tex[((static_cast<uint64_t>(vv) >> sv) << w) | (static_cast<uint64_t>(uu) >> su)];
    }
    u += du;
    v += dv;
    return t;
  }
  // Four texels at once (fixed sizes without jitter): the four positions stepped and shifted
  // side by side in vectors; begin4 loads them from u and v, end4 hands the first back.
  typedef uint32_t Lanes __attribute__((vector_size(16)));
  Lanes uu4{}, vv4{};
  void begin4() {
    static_assert(!Jitter && LogW >= 0 && LogH >= 0 && LogW + LogH <= 32);
    uu4 = Lanes{u, u + du, u + 2 * du, u + 3 * du};
    vv4 = Lanes{v, v + dv, v + 2 * dv, v + 3 * dv};
  }
  void next4(uint32_t out[4]) {
    constexpr uint32_t kRow = ((1u << LogH) - 1) << LogW;
    const Lanes index = ((vv4 >> (32 - LogH - LogW)) & kRow) | (uu4 >> (32 - LogW));
    out[0] = tex[index[0]];
    out[1] = tex[index[1]];
    out[2] = tex[index[2]];
    out[3] = tex[index[3]];
    uu4 += 4 * du;
    vv4 += 4 * dv;
  }
  void end4() {
    u = uu4[0];
    v = vv4[0];
  }
  void finish() {
    if constexpr (Jitter) rast_State.jitter = j;
  }
};

// The shade row of each pixel of a span lit per vertex: the light steps by its prestep and
// is dithered; the span hands the dither back to the state at its end.
struct RAST_LIGHT_WALK {
  int32_t light;
  const int32_t dl;
  uint32_t dither;

  explicit RAST_LIGHT_WALK(const _RASTER_SPAN& sp)
      : light(sp.light), dl(rast_State.light_prestep), dither(rast_State.dither) {}
  uint32_t next() {
    const uint32_t row = rast_LightRow(light + static_cast<int32_t>(dither));
    dither = (dither + 0xA3) & 0xFF;
    light += dl;
    return row;
  }
  void finish() { rast_State.dither = dither; }
};

// Edge stepping kinds of the left edge (the right edge steps its column only).
enum { RAST_STEP_X, RAST_STEP_XUV, RAST_STEP_XUVL, RAST_STEP_XL };

// One row down the edge: the column by its integer step and the exact error carry; with
// attributes the texture position and light by the edge's steps, and by one pixel's step more
// on a carry.
template <int Step>
inline void rast_StepEdge(_RASTER_EDGE& e, uint32_t du, uint32_t dv, uint32_t dl) {
  constexpr bool kUV = Step == RAST_STEP_XUV || Step == RAST_STEP_XUVL;
  constexpr bool kLight = Step == RAST_STEP_XUVL || Step == RAST_STEP_XL;
  e.x += e.x_step;
  if constexpr (kUV) {
    e.u += e.u_step;
    e.v += e.v_step;
  }
  if constexpr (kLight)
    e.light = static_cast<int32_t>(static_cast<uint32_t>(e.light) + static_cast<uint32_t>(e.light_step));
  e.error += e.error_inc;
  if (e.error >= e.error_den) {
    ++e.x;
    e.error -= e.error_den;
    if constexpr (kUV) {
      e.u += du;
      e.v += dv;
    }
    if constexpr (kLight) e.light = static_cast<int32_t>(static_cast<uint32_t>(e.light) + dl);
  }
}

// The rows of one half of the triangle: each row clipped to [x0, x1) of the window (the start
// values advanced by the clipped pixels) and handed to Span, then both edges stepped. The edges
// are stepped in local copies and the span routine is built into the loop.
template <int Step, int Shift, RAST_PIXEL_ROUTINE Span>
[[gnu::flatten]] uint8_t* rast_HalfRows(_RASTER_EDGE& left_edge, _RASTER_EDGE& right_edge, int32_t rows, uint8_t* row,
                                        int64_t x0, int64_t x1) {
  const _RASTER_STATE& s = rast_State;
  _RASTER_EDGE left = left_edge, right = right_edge;
  const uint32_t du = static_cast<uint32_t>(s.du_dx), dv = static_cast<uint32_t>(s.dv_dx);
  const uint32_t dl = static_cast<uint32_t>(s.dl_dx >> 8), lp = static_cast<uint32_t>(s.light_prestep);
  const intptr_t pitch = s.pitch;
  for (; rows > 0; --rows) {
    int64_t x = left.x;
    int64_t count = right.x - x;
    if (count > 0) {
      uint32_t u = left.u, v = left.v;
      int32_t light = left.light;
      if (x < x0) {
        const int64_t d = x0 - x;
        count -= d;
        x = x0;
        const uint32_t n = static_cast<uint32_t>(d);
        u += n * du;
        v += n * dv;
        light = static_cast<int32_t>(static_cast<uint32_t>(light) + n * lp);
      }
      if (right.x > x1) count -= right.x - x1;
      if (count > 0) {
        _RASTER_SPAN span;
        span.pixels = row + (x << Shift);
        span.count = static_cast<int32_t>(count);
        span.u = u << 16;
        span.v = v << 16;
        span.light = light;
        Span(span);
      }
    }
    rast_StepEdge<Step>(left, du, dv, dl);
    rast_StepEdge<RAST_STEP_X>(right, 0, 0, 0);
    row += pitch;
  }
  left_edge = left;
  right_edge = right;
  return row;
}

// A row routine: both halves of the current triangle, the long edge on the left or the right;
// Inset narrows the clip window on both sides (the shimmer group reads two pixels around).
template <int Step, int Inset, int Shift, RAST_PIXEL_ROUTINE Span>
void rast_Rows() {
  _RASTER_STATE& s = rast_State;
  const int64_t x0 = static_cast<int64_t>(s.clip_x0) + Inset, x1 = static_cast<int64_t>(s.clip_x1) - Inset;
  _RASTER_EDGE long_edge = s.long_edge, upper = s.upper_edge, lower = s.lower_edge;
  const bool long_left = s.parity != 0;
  uint8_t* row = s.row;
  row = rast_HalfRows<Step, Shift, Span>(long_left ? long_edge : upper, long_left ? upper : long_edge, upper.rows, row,
                                         x0, x1);
  rast_HalfRows<Step, Shift, Span>(long_left ? long_edge : lower, long_left ? lower : long_edge, lower.rows, row, x0,
                                   x1);
}
