// Reference rasteriser (rast_ref, the loops as first landed): the state block and records.
#pragma once
#include <cstdint>

#include "graphics/rast.h"
#include "graphics/tri.h"

namespace rast_ref {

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
  void (*stepper)(_RASTER_EDGE* edge);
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
typedef void (*RAST_ROW_ROUTINE)(const _RASTER_EDGE* left, const _RASTER_EDGE* right);
typedef void (*RAST_STEP_ROUTINE)(_RASTER_EDGE* edge);
typedef void (*RAST_PIXEL_ROUTINE)(const _RASTER_SPAN& span);

// One group: set-up, row routine and for each light mode (none, constant, per vertex) the
// left-edge stepper and the pixel routine. A null pixel routine draws nothing.
struct _RASTER_GROUP {
  RAST_SETUP_ROUTINE setup;
  RAST_ROW_ROUTINE row;
  struct {
    RAST_STEP_ROUTINE stepper;
    RAST_PIXEL_ROUTINE pixel;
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
  _RASTER_EDGE* left_upper;
  _RASTER_EDGE* right_upper;
  _RASTER_EDGE* left_lower;
  _RASTER_EDGE* right_lower;
  uint8_t colour_index;
  int32_t du_dx, dv_dx, du_dy, dv_dy;  // vertex units per pixel
  int32_t dl_dx, dl_dy;                // 16.16 light per pixel
  int32_t px, py;                      // sub-pixel distances of the current edge
  const uint8_t* texels;
  uint32_t u_prestep, v_prestep;  // 32-bit fraction steps per pixel (du/dx, dv/dx << 16)
  int32_t light_prestep;          // 8.8 light step per pixel
  RAST_SETUP_ROUTINE setup;
  RAST_ROW_ROUTINE row_routine;
  RAST_STEP_ROUTINE stepper;
  RAST_PIXEL_ROUTINE pixel;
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
void rast_RowWindow(const _RASTER_EDGE* left, const _RASTER_EDGE* right);
void rast_RowShimmer(const _RASTER_EDGE* left, const _RASTER_EDGE* right);
void rast_StepX(_RASTER_EDGE* edge);
void rast_StepXUV(_RASTER_EDGE* edge);
void rast_StepXUVL(_RASTER_EDGE* edge);
void rast_StepXL(_RASTER_EDGE* edge);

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
template <bool Jitter>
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
        w(rast_State.log2_width),
        su(32 - w),
        sv(32 - rast_State.log2_height),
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
    const uint32_t t = tex[((static_cast<uint64_t>(vv) >> sv) << w) | (static_cast<uint64_t>(uu) >> su)];
    u += du;
    v += dv;
    return t;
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

// The entry points and setters of the copy, declared here so that calls inside the copy
// reach the copy's own routines.
void rast_SelectFamily(int32_t code);
int32_t rast_Family();
void rast_ClearSpanState();
void rast_PutTriangle(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                      uintptr_t source);
void rast_DrawTriangle(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                       uintptr_t source);
void rast_DrawTriangleMode(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                           uintptr_t source, uint32_t flags);
uint32_t rast_NextNoise();
void rast_SetShadeTable8(const uint8_t* table);
void rast_SetTranslucencyTable8(const uint8_t* table);
void rast_SetMixTable8(const uint8_t* table);
void rast_SetPaletteTable16(const uint32_t* table);
void rast_SetShadeTable16(const uint16_t* table);
void rast_SetTranslucencyTable16(const uint32_t* table);
void rast_SetIntensityRamp16(const uint32_t* table);
void rast_SetBlendMask16(uint32_t mask);
void rast_BuildMixTable8(const uint8_t* palette, uint8_t* table);

}  // namespace rast_ref
