// The rasteriser's shared path: vertex sort, gradients, group choice, exact edges and the row loop.
#include <cmath>
#include <cstring>

#include "graphics/draw_view.h"
#include "graphics/rast_internal.h"

// Turns three vertices into pixel rows with the selected family of routines. rast_PutTriangle
// copies these settings and the view's clip box into the shared rast_State, sorts the vertices by
// y, works out gradients, picks a routine group and sets up the edges. The order matters: edges
// take their starting attributes from the gradients, and the group's set-up and row routine are
// called without arguments, so what they need must already be in rast_State. Because that one
// state is rewritten per triangle, two triangles cannot be drawn at the same time.
uint32_t rast_ModeFlags = 0;
int32_t rast_ConstantShade = 16;
uint8_t rast_TextureLog2Width = 0;
uint8_t rast_TextureLog2Height = 0;
uint8_t rast_TextureReduce = 0;
uint8_t rast_ReversedWinding = 0;

// Per-triangle fields are rewritten by every triangle; tables stay until replaced; the noise
// state runs for the whole program.
_RASTER_STATE rast_State = [] {
  _RASTER_STATE s{};
  // A family is in place from the start, because rast_PutTriangle reads through this pointer
  // without testing it.
  s.routines = &rast_Family8;
  s.noise = 0x2B0749C1u;
  s.blend_mask = 0xF7DEu;
  return s;
}();

namespace {

// Screen coordinates count 1/128 of a pixel, so 128 is one whole column or row.
constexpr double kScale = 1.0 / 128.0;

// Floor of n / d for d > 0.
inline int64_t floorDiv(int64_t n, int64_t d, int64_t* rem) {
  // Division truncates towards zero, so a negative remainder means the quotient is one too high:
  // -1 / 128 becomes -1 with remainder 127. The remainder thus stays in 0 to d - 1.
  int64_t q = n / d;
  int64_t r = n - q * d;
  if (r < 0) {
    --q;
    r += d;
  }
  *rem = r;
  return q;
}

// The same rule for numerators too wide for 64 bits; the quotient itself must still fit in 64.
inline int64_t floorDiv128(__int128 n, int64_t d, int64_t* rem) {
  __int128 q = n / d;
  __int128 r = n - q * d;
  if (r < 0) {
    --q;
    r += d;
  }
  *rem = static_cast<int64_t>(r);
  return static_cast<int64_t>(q);
}

// A gradient as a 32-bit integer, nearest; out of range gives the processor's indefinite value.
inline int32_t toFixed(double v) {
  const double r = std::nearbyint(v);
  // Written as a negated range test so that NaN, which fails both comparisons, also lands here.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Edge from T (upper) down to B: first row and column at ceil of the exact position, the
// remainder as error accumulator, and with attributes the values at the first pixel.
void setupEdge(_RASTER_EDGE* e, const _POLY_VERTEX* t, const _POLY_VERTEX* b, bool attributes) {
  _RASTER_STATE& s = rast_State;
  // Adding 127 before the shift rounds up: 128 gives row 1 and 129 gives row 2. The end row is
  // rounded the same way and excluded, so triangles meeting at a vertex row do not both draw it.
  int64_t y0 = (static_cast<int64_t>(t->screen_y) + 127) >> 7;
  int64_t y1 = (static_cast<int64_t>(b->screen_y) + 127) >> 7;
  if (y0 < s.clip_y0) y0 = s.clip_y0;
  if (y1 > s.clip_y1) y1 = s.clip_y1;
  e->attributes = attributes;
  e->first_row = static_cast<int32_t>(y0);
  e->rows = y1 > y0 ? static_cast<int32_t>(y1 - y0) : 0;
  // An edge without rows keeps the x and attribute values of an earlier triangle, so rows must be
  // checked before they are used. Going on also guarantees dy > 0, which the divisions need.
  if (e->rows <= 0) return;

  const int64_t dy = static_cast<int64_t>(b->screen_y) - t->screen_y;
  const int64_t dx = static_cast<int64_t>(b->screen_x) - t->screen_x;
  const int64_t den = dy * 128;
  // Distance from T down to the first drawn row. It includes rows cut off by the clip box, so the
  // edge starts at the right x without stepping through them.
  const int64_t sub_y = 128 * y0 - t->screen_y;
  int64_t rem;
  int64_t x0;
  // Within these limits, dx * sub_y stays below 2^60 and dy * screen_x within 2^61, so the sum
  // fits in 64 bits. Longer edges take the 128-bit path.
  if (dx > -(int64_t{1} << 30) && dx < (int64_t{1} << 30) && dy < (int64_t{1} << 30)) {
    // Adding den - 1 turns the floor into a ceiling. From (0, 0) to (128, 256), den is 32768 and
    // row 0 gives x = 0, error 32767. The step is 0 with error_inc 16384, so the next row's error
    // reaches 49151, carries past den and gives x = 1, the ceiling of the exact 0.5.
    x0 = floorDiv(dx * sub_y + dy * t->screen_x - 1 + den, den, &rem);
  } else {
    const __int128 n = static_cast<__int128>(dx) * sub_y + static_cast<__int128>(dy) * t->screen_x - 1 + den;
    x0 = floorDiv128(n, den, &rem);
  }
  e->x = x0;
  e->error = rem;
  e->error_den = den;
  e->x_step = floorDiv(dx * 128, den, &rem);
  e->error_inc = rem;
  if (!attributes) return;

  // Offset from T to the centre of the first pixel in 1/128 pixel. Gradients are per whole pixel,
  // hence the shifts by 7 below.
  const int64_t px = 128 * x0 - t->screen_x;
  const int64_t py = sub_y;
  s.px = static_cast<int32_t>(px);
  s.py = static_cast<int32_t>(py);
  // Unsigned arithmetic lets a negative step or an overflowing product wrap with a defined result.
  const uint32_t step = static_cast<uint32_t>(e->x_step);
  if (s.flags & RAST_TEXTURED) {
    int64_t u0 = t->u + ((static_cast<int64_t>(s.du_dy) * py) >> 7) + ((static_cast<int64_t>(s.du_dx) * px) >> 7);
    int64_t v0 = t->v + ((static_cast<int64_t>(s.dv_dy) * py) >> 7) + ((static_cast<int64_t>(s.dv_dx) * px) >> 7);
    if (s.flags & RAST_JITTER) {
      int32_t d = s.log2_width - rast_TextureReduce;
      // The limits keep the shift below between 0 and 15; d = 6, for example, subtracts 1 << 9 =
      // 512.
      d = d < 0 ? 0 : (d > 15 ? 15 : d);
      u0 -= int64_t{1} << (15 - d);
      v0 -= int64_t{1} << (15 - d);
    }
    e->u = static_cast<uint32_t>(u0);
    e->v = static_cast<uint32_t>(v0);
    // Covers one row down and x_step columns across. A row where the error term carries moves one
    // column further, which is another du_dx.
    e->u_step = step * static_cast<uint32_t>(s.du_dx) + static_cast<uint32_t>(s.du_dy);
    e->v_step = step * static_cast<uint32_t>(s.dv_dx) + static_cast<uint32_t>(s.dv_dy);
  }
  if (s.flags & RAST_LIGHT_VERTEX) {
    const int64_t l0 = static_cast<int64_t>(t->light) + ((static_cast<int64_t>(s.dl_dy) * py) >> 7) +
                       ((static_cast<int64_t>(s.dl_dx) * px) >> 7);
    // The low 8 bits are dropped after the sum, so the gradient terms keep their precision until
    // then.
    e->light = static_cast<int32_t>(l0 >> 8);
    e->light_step = static_cast<int32_t>((e->x_step * s.dl_dx + s.dl_dy) >> 8);
  }
}

// Screen-space gradients of u, v and light over the sorted vertices; false when the
// vertices are collinear (nothing to draw).
bool setupGradients() {
  _RASTER_STATE& s = rast_State;
  const _POLY_VERTEX* t = s.top;
  const _POLY_VERTEX* m = s.middle;
  const _POLY_VERTEX* b = s.bottom;
  const double dx0 = (static_cast<double>(t->screen_x) - b->screen_x) * kScale;
  const double dy0 = (static_cast<double>(t->screen_y) - b->screen_y) * kScale;
  const double dx1 = (static_cast<double>(m->screen_x) - b->screen_x) * kScale;
  const double dy1 = (static_cast<double>(m->screen_y) - b->screen_y) * kScale;
  // Twice the signed area of the triangle in pixels; it is the common divisor of the gradients, so
  // zero has to be turned away before the reciprocal.
  const double det = dx1 * dy0 - dx0 * dy1;
  if (det == 0.0) return false;
  const double k = 1.0 / det;
  auto gradient = [&](double qt, double qm, double qb, int32_t* ddx, int32_t* ddy) {
    // Solves the plane through the three values relative to the bottom vertex. With T (0, 0), M
    // (10, 0) and B (0, 10) in pixels and values 0, 1000 and 0, det is -100 and ddx is (1000 *
    // -10) / -100 = 100 per pixel, while ddy is 0.
    const double a = qm - qb;
    const double c = qt - qb;
    *ddx = toFixed((a * dy0 - c * dy1) * k);
    *ddy = toFixed(-(a * dx0 - c * dx1) * k);
  };
  if (s.flags & RAST_TEXTURED) {
    gradient(t->u, m->u, b->u, &s.du_dx, &s.du_dy);
    gradient(t->v, m->v, b->v, &s.dv_dx, &s.dv_dy);
  } else {
    // Cleared because the set-up routines read these fields whatever the flags, and would
    // otherwise see an earlier triangle's gradients.
    s.du_dx = s.du_dy = s.dv_dx = s.dv_dy = 0;
  }
  if (s.flags & RAST_LIGHT_VERTEX)
    gradient(static_cast<double>(t->light), static_cast<double>(m->light), static_cast<double>(b->light), &s.dl_dx,
             &s.dl_dy);
  else
    s.dl_dx = s.dl_dy = 0;
  return true;
}

// The order of the tests settles combinations. Keyed comes first among textured modes, so keyed
// with tint gives 1 and the tint has no say; tint beats blend, giving 7. Without a texture the
// keyed, jitter and smoothed flags are not looked at.
int32_t selectGroup(uint32_t f) {
  if (f & RAST_TEXTURED) {
    if (f & RAST_KEYED) return (f & RAST_BLEND) ? 6 : (f & RAST_JITTER) ? 3 : 1;
    if (f & RAST_TINT) return (f & RAST_JITTER) ? 4 : 7;
    if (f & RAST_BLEND) return 5;
    if (f & RAST_JITTER) return 2;
    if (f & RAST_SMOOTHED) return 16;
    return 0;
  }
  if (f & RAST_TINT) return 12;
  if (f & RAST_RELIGHT) return 9;
  if (f & RAST_SHIMMER) return 10;
  if (f & RAST_BLEND) return 11;
  return 8;
}

}  // namespace

// An unknown code keeps the present family, but the span state is cleared all the same.
void rast_SelectFamily(int32_t code) {
  _RASTER_STATE& s = rast_State;
  switch (code) {
    case RAST_FAMILY_8:
      s.routines = &rast_Family8;
      s.uses_mmx = 0;
      s.pixel_shift = 0;
      break;
    case RAST_FAMILY_8_MMX:
      s.routines = &rast_Family8Mmx;
      s.uses_mmx = 1;
      s.pixel_shift = 0;
      break;
    case RAST_FAMILY_16:
      s.routines = &rast_Family16;
      s.uses_mmx = 0;
      s.pixel_shift = 1;
      break;
    default: break;
  }
  rast_ClearSpanState();
}

int32_t rast_Family() {
  const _RASTER_ROUTINES* r = rast_State.routines;
  return r == &rast_Family16 ? RAST_FAMILY_16 : r == &rast_Family8Mmx ? RAST_FAMILY_8_MMX : RAST_FAMILY_8;
}

// Leaves the noise state alone, so the sequence carries on across a change of family.
void rast_ClearSpanState() {
  rast_State.jitter = 0;
  rast_State.shimmer_seed = 0;
  std::memset(rast_State.cache, 0, sizeof rast_State.cache);
}

uint32_t rast_NextNoise() {
  rast_State.noise = rast_NoiseStep(rast_State.noise);
  return rast_State.noise;
}

// Draws nothing, and reports nothing, on a null destination or vertex, collinear vertices, an
// empty clipped range, an absent routine or a set-up that declines.
void rast_PutTriangle(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                      uintptr_t source) {
  _RASTER_STATE& s = rast_State;
  if (!destination || !a || !b || !c) return;
  s.jitter = 0x1460000u;
  // The same argument is stored as a colour value, a palette index and a texel address; the chosen
  // routines decide which one counts.
  s.colour = source;
  s.colour_index = static_cast<uint8_t>(source & 0xFF);
  s.texels = reinterpret_cast<const uint8_t*>(source);
  s.flags = rast_ModeFlags;
  s.shade = rast_ConstantShade;
  s.log2_width = rast_TextureLog2Width > 16 ? 16 : rast_TextureLog2Width;
  s.log2_height = rast_TextureLog2Height > 16 ? 16 : rast_TextureLog2Height;
  s.reversed = rast_ReversedWinding;
  s.pitch = draw_CurrentView.pitch;
  s.clip_x0 = draw_CurrentView.clip_x0;
  s.clip_y0 = draw_CurrentView.clip_y0;
  s.clip_x1 = draw_CurrentView.clip_x1;
  s.clip_y1 = draw_CurrentView.clip_y1;
  s.dither = 0;

  // Sort by screen y; parity 1 puts the long edge on the left.
  const int32_t ya = a->screen_y, yb = b->screen_y, yc = c->screen_y;
  // Parity is 0 when the sorted order is a rotation of a, b, c and 1 when it swaps two of them.
  // With y values 0, 10 and 5 the order is a, c, b, hence 1. Three equal values also get an order,
  // but setupGradients then rejects the triangle.
  if (ya < yb) {
    if (yc < ya) {
      s.top = c, s.middle = a, s.bottom = b, s.parity = 0;
    } else if (yb < yc) {
      s.top = a, s.middle = b, s.bottom = c, s.parity = 0;
    } else {
      s.top = a, s.middle = c, s.bottom = b, s.parity = 1;
    }
  } else {
    if (yc < yb) {
      s.top = c, s.middle = b, s.bottom = a, s.parity = 1;
    } else if (ya < yc) {
      s.top = b, s.middle = a, s.bottom = c, s.parity = 1;
    } else {
      s.top = b, s.middle = c, s.bottom = a, s.parity = 0;
    }
  }
  // The opposite winding mirrors the triangle, which moves the long edge to the other side.
  if (s.reversed) s.parity ^= 1;

  if (!setupGradients()) return;

  int32_t group = selectGroup(s.flags);
  // A family with fewer groups falls back to its group 0 instead of reading past its array.
  if (group >= s.routines->count) group = 0;
  // Vertex light wins when both light flags are set.
  s.light_mode = (s.flags & RAST_LIGHT_VERTEX) ? 2 : (s.flags & RAST_LIGHT_CONSTANT) ? 1 : 0;
  const _RASTER_GROUP& g = s.routines->groups[group];
  s.setup = g.setup;
  // The row routine is chosen once per triangle: the one of the texture's size when the
  // group has it.
  s.row_routine = g.light[s.light_mode].row;
  const RAST_ROW_ROUTINE* sized = g.light[s.light_mode].sized;
  // Sized routines serve square textures alone; other shapes and sizes keep the general routine.
  const int32_t size_index = s.log2_width - RAST_SIZED_FIRST;
  if (sized && s.log2_width == s.log2_height && size_index >= 0 && size_index < RAST_SIZED_COUNT)
    s.row_routine = sized[size_index];
  if (!s.setup || !s.row_routine) return;

  // Attributes are set up on the left side: on the long edge, or on both short edges when the long
  // one is on the right.
  const bool long_left = s.parity != 0;
  setupEdge(&s.long_edge, s.top, s.bottom, long_left);
  if (s.long_edge.rows <= 0) return;
  setupEdge(&s.upper_edge, s.top, s.middle, !long_left);
  setupEdge(&s.lower_edge, s.middle, s.bottom, !long_left);

  // Runs after the edges and gradients are stored, since set-ups read them, and may cancel the
  // triangle by returning false.
  if (!s.setup()) return;

  // Addresses the start of the first row; the edge's x is not yet included. The product is taken
  // at pointer width, so a large pitch or row does not overflow 32 bits.
  s.row = static_cast<uint8_t*>(destination) + static_cast<intptr_t>(s.long_edge.first_row) * s.pitch;
  s.row_routine();
}

void rast_DrawTriangle(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                       uintptr_t source) {
  rast_PutTriangle(a, b, c, destination, source);
}

// The flags stay set afterwards, so later rast_DrawTriangle calls use them too.
void rast_DrawTriangleMode(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, void* destination,
                           uintptr_t source, uint32_t flags) {
  rast_ModeFlags = flags;
  rast_PutTriangle(a, b, c, destination, source);
}

// Set-ups and row routines shared by the families.

bool rast_SetupTexture() {
  _RASTER_STATE& s = rast_State;
  if (!s.texels) return false;
  // Keeps the low 16 bits of the gradient, moved to the top of the word: 0x00018000 becomes
  // 0x80000000. Carries out of such a word can then feed the whole part.
  s.u_prestep = static_cast<uint32_t>(s.du_dx) << 16;
  s.v_prestep = static_cast<uint32_t>(s.dv_dx) << 16;
  s.u_dy_frac = static_cast<uint32_t>(s.du_dy) << 16;
  s.v_dy_frac = static_cast<uint32_t>(s.dv_dy) << 16;
  s.light_prestep = s.dl_dx >> 8;
  int32_t d = s.log2_width - rast_TextureReduce;
  d = d < 0 ? 0 : (d > 24 ? 24 : d);
  s.jitter_step = 0xA3u << (24 - d);
  // Computed in 64 bits because d = 0 needs a shift by 32. With d = 6 the step is 0xA3 << 18 =
  // 0x28C0000 and the mask 0x3FFFFFF.
  s.jitter_mask = static_cast<uint32_t>((uint64_t{1} << (32 - d)) - 1);
  s.cache[0] = s.log2_width;
  s.cache[1] = s.log2_height;
  return true;
}

// Tests just the tables named in need, so a routine can decline to draw instead of reading through
// a null pointer.
bool rast_HasTables(uint32_t need) {
  const _RASTER_STATE& s = rast_State;
  if ((need & RAST_NEED_PALETTE16) && !s.palette16) return false;
  if ((need & RAST_NEED_SHADE16) && !s.shade16) return false;
  if ((need & RAST_NEED_TRANSLUCENCY16) && !s.translucency16) return false;
  if ((need & RAST_NEED_RAMP16) && !s.ramp16) return false;
  if ((need & RAST_NEED_SHADE8) && !s.shade8) return false;
  if ((need & RAST_NEED_TRANSLUCENCY8) && !s.translucency8) return false;
  if ((need & RAST_NEED_MIX8) && !s.mix8) return false;
  return true;
}

bool rast_SetupFlat() {
  rast_State.light_prestep = rast_State.dl_dx >> 8;
  return true;
}

bool rast_SetupShimmer() {
  // Takes a new seed per triangle and moves the shared noise on, so drawing order affects the
  // pattern.
  rast_State.shimmer_seed = rast_NextNoise();
  return true;
}

// This and the setters below store the bare pointer: the table must outlive its use, and null
// makes rast_HasTables refuse routines that need it.
void rast_SetShadeTable8(const uint8_t* table) { rast_State.shade8 = table; }
void rast_SetTranslucencyTable8(const uint8_t* table) { rast_State.translucency8 = table; }
void rast_SetMixTable8(const uint8_t* table) { rast_State.mix8 = table; }
void rast_SetPaletteTable16(const uint32_t* table) { rast_State.palette16 = table; }
void rast_SetShadeTable16(const uint16_t* table) { rast_State.shade16 = table; }
void rast_SetTranslucencyTable16(const uint32_t* table) { rast_State.translucency16 = table; }
void rast_SetIntensityRamp16(const uint32_t* table) { rast_State.ramp16 = table; }
void rast_SetBlendMask16(uint32_t mask) { rast_State.blend_mask = mask; }

// Fills 256 * 256 bytes. A full palette scan for each of 32896 pairs makes this slow, so it suits
// a palette change rather than a frame.
void rast_BuildMixTable8(const uint8_t* palette, uint8_t* table) {
  // Linear light of the gamma-1.5 pair, then the nearest entry 1-255 (the first of equal distance).
  float linear[256][3];
  for (int i = 0; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch) linear[i][ch] = std::pow(palette[i * 3 + ch] / 255.0f, 1.5f);
  for (int src = 0; src < 256; ++src)
    for (int dst = src; dst < 256; ++dst) {
      // Averages light, not stored values: black with white gives 255 * 0.5^(2/3), rounded to 161
      // rather than 128.
      int32_t mix[3];
      for (int ch = 0; ch < 3; ++ch)
        mix[ch] =
            static_cast<int32_t>(std::lround(255.0 * std::pow((linear[src][ch] + linear[dst][ch]) * 0.5, 1.0 / 1.5)));
      int32_t best = 1, best_d = INT32_MAX;
      for (int i = 1; i < 256; ++i) {
        const int32_t dr = mix[0] - palette[i * 3], dg = mix[1] - palette[i * 3 + 1], db = mix[2] - palette[i * 3 + 2];
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d < best_d) best_d = d, best = i;
      }
      // Mixing is symmetric, so the loop covers dst >= src and writes both places. Even a colour
      // mixed with itself maps to the first nearest entry, which may be a lower duplicate.
      table[src * 256 + dst] = static_cast<uint8_t>(best);
      table[dst * 256 + src] = static_cast<uint8_t>(best);
    }
}
