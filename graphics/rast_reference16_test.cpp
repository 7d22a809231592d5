// Reference rasteriser (rast_ref, the loops as first landed): the 16-bit family.
#include <algorithm>

#include "graphics/rast_reference_test.h"

namespace rast_ref {

namespace {

// Draws single clipped rows of 16-bit pixels for the reference rasteriser. The group table at the
// end ties each drawing mode to a set-up, a row routine and, by light mode, an edge stepper and a
// span routine. A set-up checks that the tables its spans read are present, and the flat ones also
// reduce the triangle's colour or shade to flat_pixel, so it has to succeed before a span is
// drawn. Spans work on local copies of the texture, light, jitter and dither positions from
// rast_State. Those that use jitter or dither store it back at the end, so the next span continues
// the pattern. The values here index both the need lists and the light entries of a group.
enum { L_NONE, L_CONST, L_VERTEX };

// Halves each colour field without letting a bit fall into the field below: m masks off the lowest
// bit of each field before the shift, and the last term restores that bit when both pixels have
// it. With m = 0xF7DE, 3 and 1 give 1 + 0 + 1 = 2, while 1 and 0 round down to 0.
inline uint16_t average(uint32_t x, uint32_t y, uint32_t m) {
  return static_cast<uint16_t>(((x & m) >> 1) + ((y & m) >> 1) + (x & y & ~m));
}

// A destination pixel through a row of the translucency table: the low byte's first
// contribution plus the high byte's second.
inline uint16_t translucent(const uint32_t* row, uint32_t p) {
  // Each table entry packs two 16-bit contributions. For p = 0x1234 the result is the low half of
  // row[0x34] plus the high half of row[0x12], cut to 16 bits.
  return static_cast<uint16_t>((row[p & 0xFF] & 0xFFFF) + (row[(p >> 8) & 0xFF] >> 16));
}

// Clamps instead of wrapping, so a shade of -3 reads row 0 and 40 reads row 31.
inline uint32_t constantRow(int32_t shade) { return static_cast<uint32_t>(std::clamp(shade, 0, 31)); }

// Textured groups 0-3, 5 and 6: plain, keyed, jittered; put or averaged with the destination.
template <int L, bool Keyed, bool Jitter, bool Blend>
void texSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  RAST_TEXEL_WALK<Jitter> texels(sp);
  const uint32_t* const pal = s.palette16;
  const uint16_t* const shade = s.shade16;
  // The constant row is found once per span. For the other light modes this pointer is not read.
  const uint16_t* const row = L == L_CONST ? shade + 256 * constantRow(s.shade) : shade;
  const uint32_t m = s.blend_mask;
  RAST_LIGHT_WALK lights(sp);
  for (; d != end; ++d) {
    const uint32_t t = texels.next();
    uint32_t p;
    if constexpr (L == L_VERTEX) {
      // The light walk advances on every pixel, including those the key then skips, so light and
      // dither stay in step with the position along the row.
      p = shade[256 * lights.next() + t];
    } else if constexpr (L == L_CONST) {
      p = row[t];
    } else {
      p = pal[t] & 0xFFFF;
    }
    // The key is texel value 0, not a colour. The test comes after both walks have stepped;
    // skipping before them would shift every later pixel of the span.
    if constexpr (Keyed)
      if (t == 0) continue;
    if constexpr (Blend) p = average(p, *d, m);
    *d = static_cast<uint16_t>(p);
  }
  // Hands the dither on to the next span; without it each row would repeat the same pattern.
  if constexpr (L == L_VERTEX) lights.finish();
  texels.finish();
}

// Groups 4 and 7: each texel selects the translucency row applied to the destination.
template <bool Jitter>
void tintTexSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  RAST_TEXEL_WALK<Jitter> texels(sp);
  const uint32_t* const table = s.translucency16;
  for (; d != end; ++d) {
    // Texels above 31 share the last row: 200 selects row 31, which starts at entry 7936. Texel 0
    // is not skipped here, it applies row 0.
    const uint32_t t = texels.next();
    *d = translucent(table + 256 * std::min(t, 31u), *d);
  }
  texels.finish();
}

// Group 16: the intensity ramp of eight texels around the pixel's footprint, each texel
// with its neighbour one column right and one row down, wrapped by the texture's size.
void smoothSpan(const _RASTER_SPAN& sp) {
  const _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  uint32_t u = sp.u, v = sp.v;
  const uint32_t du = s.u_prestep, dv = s.v_prestep;
  // The shift is done on signed values so that a negative gradient halves to a negative step:
  // 0xFFFFFFFE becomes -1. The result goes back to unsigned so that additions wrap round the
  // texture.
  const uint32_t hx_u = static_cast<uint32_t>(static_cast<int32_t>(du) >> 1);
  const uint32_t hx_v = static_cast<uint32_t>(static_cast<int32_t>(dv) >> 1);
  // Half of the step to the next row. With the half step along the row it gives four sample
  // points: the pixel's own position, half a pixel across, half a row down, and both.
  const uint32_t hy_u = static_cast<uint32_t>(static_cast<int32_t>(s.u_dy_frac) >> 1);
  const uint32_t hy_v = static_cast<uint32_t>(static_cast<int32_t>(s.v_dy_frac) >> 1);
  const uint8_t* const tex = s.texels;
  const uint32_t w = s.log2_width, su = 32 - w, sv = 32 - s.log2_height;
  // A side of one texel gives a mask of 0, so its neighbour is the texel itself.
  const uint32_t wmask = (1u << w) - 1, hmask = (1u << s.log2_height) - 1;
  const uint32_t* const ramp = s.ramp16;
  // The shifts go through 64 bits because su or sv is 32 when that side is one texel long, and
  // shifting a 32-bit value by 32 is undefined.
  auto pair = [&](uint32_t pu, uint32_t pv) {
    const uint32_t col = static_cast<uint32_t>(static_cast<uint64_t>(pu) >> su);
    const uint32_t row = static_cast<uint32_t>(static_cast<uint64_t>(pv) >> sv);
    return static_cast<uint32_t>(tex[(row << w) | col]) + tex[(((row + 1) & hmask) << w) | ((col + 1) & wmask)];
  };
  for (; d != end; ++d) {
    // Eight bytes add up to at most 2040, and 2040 >> 3 is 255, so the index stays within a ramp
    // of 256 entries.
    const uint32_t sum =
        pair(u, v) + pair(u + hx_u, v + hx_v) + pair(u + hy_u, v + hy_v) + pair(u + hx_u + hy_u, v + hx_v + hy_v);
    *d = static_cast<uint16_t>(ramp[sum >> 3]);
    u += du;
    v += dv;
  }
}

// Group 8 (and 11 averaged): one pixel value for the whole triangle.
void fillSpan(const _RASTER_SPAN& sp) {
  std::fill_n(reinterpret_cast<uint16_t*>(sp.pixels), sp.count, static_cast<uint16_t>(rast_State.flat_pixel));
}

// Group 8 lit per vertex: the colour is fixed while the shade row changes from pixel to pixel, so
// flat_pixel is not used.
void flatVertexSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  // Adding the colour first leaves only the row to add per pixel: colour 5 in row 2 is entry 517.
  const uint16_t* const shade = s.shade16 + s.colour_index;
  RAST_LIGHT_WALK lights(sp);
  for (; d != end; ++d) {
    *d = shade[256 * lights.next()];
  }
  lights.finish();
}

// Group 11: flat_pixel holds a palette colour here, mixed half and half with what is already in
// the row.
void blendFlatSpan(const _RASTER_SPAN& sp) {
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  const uint32_t p = rast_State.flat_pixel, m = rast_State.blend_mask;
  for (; d != end; ++d) *d = average(p, *d, m);
}

// Groups 9 (constant light) and 12: one translucency row for the whole triangle.
void rowTintSpan(const _RASTER_SPAN& sp) {
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  // Here flat_pixel is a row number from 0 to 31, not a colour; setupRelight and setupTintFlat
  // both limit it to five bits.
  const uint32_t* const row = rast_State.translucency16 + 256 * rast_State.flat_pixel;
  for (; d != end; ++d) *d = translucent(row, *d);
}

// Group 9 lit per vertex: the dithered light picks the translucency row for each pixel.
// rast_LightRow keeps it within 0 to 31, so the lookup stays inside 32 rows.
void relightVertexSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  const uint32_t* const table = s.translucency16;
  RAST_LIGHT_WALK lights(sp);
  for (; d != end; ++d) {
    *d = translucent(table + 256 * lights.next(), *d);
  }
  lights.finish();
}

// Group 10: each pixel averaged with a neighbour -1 to 2 places along the row.
void shimmerSpan(const _RASTER_SPAN& sp) {
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  const uint32_t m = rast_State.blend_mask;
  // The noise runs on a local copy, and the span does not store it back.
  uint32_t n = rast_State.shimmer_seed;
  for (; d != end; ++d) {
    n = rast_NoiseStep(n);
    // The low four bits give -4 to 11, and the arithmetic shift turns that into -1, 0, 1 or 2,
    // four values each. Reads therefore reach one pixel before the span and two past it. An offset
    // of -1 reads a pixel this loop has just written, so the left to right order affects the
    // result.
    const int32_t o = (static_cast<int32_t>(n & 15) - 4) >> 2;
    *d = average(*d, d[o], m);
  }
}

// Takes one set of needed tables per light mode, in the order none, constant, per vertex. If a
// table is absent it returns false before rast_SetupTexture runs.
template <uint32_t N0, uint32_t N1, uint32_t N2>
bool setupTexture() {
  const uint32_t need[3] = {N0, N1, N2};
  return rast_HasTables(need[rast_State.light_mode]) && rast_SetupTexture();
}

bool setupFlat() {
  _RASTER_STATE& s = rast_State;
  const uint32_t need[3] = {RAST_NEED_PALETTE16, RAST_NEED_SHADE16, RAST_NEED_SHADE16};
  if (!rast_HasTables(need[s.light_mode])) return false;
  // The constant shade is taken modulo 32, so 40 reads row 8. Per-vertex light leaves flat_pixel
  // alone, since flatVertexSpan reads the shade table itself.
  if (s.light_mode == L_CONST)
    s.flat_pixel = s.shade16[256 * (static_cast<uint32_t>(s.shade) & 31) + s.colour_index];
  else if (s.light_mode == L_NONE)
    s.flat_pixel = s.palette16[s.colour_index] & 0xFFFF;
  return rast_SetupFlat();
}

// Stores the constant shade as a row number for rowTintSpan; relightVertexSpan takes its rows from
// the light instead.
bool setupRelight() {
  _RASTER_STATE& s = rast_State;
  if (!rast_HasTables(RAST_NEED_TRANSLUCENCY16)) return false;
  s.flat_pixel = static_cast<uint32_t>(s.shade) & 31;
  return rast_SetupFlat();
}

bool setupBlendFlat() {
  _RASTER_STATE& s = rast_State;
  if (!rast_HasTables(RAST_NEED_PALETTE16)) return false;
  s.flat_pixel = s.palette16[s.colour_index] & 0xFFFF;
  return true;
}

// The low five bits of the colour choose the translucency row: colour 37 selects row 5.
bool setupTintFlat() {
  _RASTER_STATE& s = rast_State;
  if (!rast_HasTables(RAST_NEED_TRANSLUCENCY16)) return false;
  s.flat_pixel = s.colour_index & 31u;
  return true;
}

constexpr uint32_t P = RAST_NEED_PALETTE16, S = RAST_NEED_SHADE16, T = RAST_NEED_TRANSLUCENCY16, R = RAST_NEED_RAMP16;

// A textured group whose pixel routine follows the light mode.
#define LIT_TEX(KEYED, JITTER, BLEND)                                                                                \
  {                                                                                                                  \
    setupTexture<P, S, S>, rast_RowWindow, {                                                                         \
      {rast_StepXUV, texSpan<L_NONE, KEYED, JITTER, BLEND>}, {rast_StepXUV, texSpan<L_CONST, KEYED, JITTER, BLEND>}, \
          {rast_StepXUVL, texSpan<L_VERTEX, KEYED, JITTER, BLEND>},                                                  \
    }                                                                                                                \
  }
// A group that ignores the light mode.
#define UNLIT(SETUP, ROW, STEP, PIXEL)                           \
  {                                                              \
    SETUP, ROW, { {STEP, PIXEL}, {STEP, PIXEL}, {STEP, PIXEL}, } \
  }

// The position in this array is the group number, so the empty entries 13 to 15 have to stay for
// the smoothed group to remain at 16. Group 6 uses the unlit routine in all three light modes, and
// group 9 without light has no pixel routine and draws nothing.
const _RASTER_GROUP kGroups[17] = {
    LIT_TEX(false, false, false),                                                     // 0 texture
    LIT_TEX(true, false, false),                                                      // 1 keyed
    LIT_TEX(false, true, false),                                                      // 2 jittered
    LIT_TEX(true, true, false),                                                       // 3 keyed jittered
    UNLIT((setupTexture<T, T, T>), rast_RowWindow, rast_StepXUV, tintTexSpan<true>),  // 4 jittered tint
    LIT_TEX(false, false, true),                                                      // 5 blended
    UNLIT((setupTexture<P, P, P>), rast_RowWindow, rast_StepXUV,
          (texSpan<L_NONE, true, false, true>)),                                       // 6 keyed blended
    UNLIT((setupTexture<T, T, T>), rast_RowWindow, rast_StepXUV, tintTexSpan<false>),  // 7 tint texture
    {setupFlat, rast_RowWindow, {{rast_StepX, fillSpan}, {rast_StepX, fillSpan}, {rast_StepXL, flatVertexSpan}}},  // 8
    {setupRelight,
     rast_RowWindow,
     {{rast_StepX, nullptr}, {rast_StepX, rowTintSpan}, {rast_StepXL, relightVertexSpan}}},  // 9
    UNLIT(rast_SetupShimmer, rast_RowShimmer, rast_StepX, shimmerSpan),                      // 10 shimmer
    UNLIT(setupBlendFlat, rast_RowWindow, rast_StepX, blendFlatSpan),                        // 11 blended flat
    UNLIT(setupTintFlat, rast_RowWindow, rast_StepX, rowTintSpan),                           // 12 tint
    UNLIT(nullptr, nullptr, nullptr, nullptr),                                               // 13 unused
    UNLIT(nullptr, nullptr, nullptr, nullptr),                                               // 14 unused
    UNLIT(nullptr, nullptr, nullptr, nullptr),                                               // 15 unused
    UNLIT((setupTexture<R, R, R>), rast_RowWindow, rast_StepXUV, smoothSpan),                // 16 smoothed intensity
};

#undef LIT_TEX
#undef UNLIT

}  // namespace

// The count has to match the length of kGroups. The extern declaration in the header gives this
// const object external linkage.
const _RASTER_ROUTINES rast_Family16 = {17, kGroups};

}  // namespace rast_ref
