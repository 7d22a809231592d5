// The 16-bit routine family: set-ups and pixel routines of its seventeen groups.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "graphics/rast_internal.h"

namespace {

enum { L_NONE, L_CONST, L_VERTEX };

inline uint16_t average(uint32_t x, uint32_t y, uint32_t m) {
  return static_cast<uint16_t>(((x & m) >> 1) + ((y & m) >> 1) + (x & y & ~m));
}

// A destination pixel through a row of the translucency table: the low byte's first
// contribution plus the high byte's second.
inline uint16_t translucent(const uint32_t* row, uint32_t p) {
  return static_cast<uint16_t>((row[p & 0xFF] & 0xFFFF) + (row[(p >> 8) & 0xFF] >> 16));
}

inline uint32_t constantRow(int32_t shade) { return static_cast<uint32_t>(std::clamp(shade, 0, 31)); }

// Fills n pixels with p at the store width: an unaligned 16-byte store at each end, the body
// in aligned 16-byte stores (the C library's wide fill for long rows); the end stores overlap
// the body with the same pixels.
inline void fill16(uint16_t* d, int32_t n, uint16_t p) {
  uint16_t* const end = d + n;
  if (n >= 8) {
    typedef uint16_t Pixels8 __attribute__((vector_size(16)));
    const Pixels8 w = Pixels8{} + p;
    std::memcpy(d, &w, 16);
    std::memcpy(end - 8, &w, 16);
    uint16_t* q = reinterpret_cast<uint16_t*>((reinterpret_cast<uintptr_t>(d) + 16) & ~uintptr_t{15});
    if constexpr (sizeof(wchar_t) == 4) {
      if (n >= 128) {
        const uint32_t pair = static_cast<uint32_t>(p) * 0x10001u;
        wchar_t wide;
        std::memcpy(&wide, &pair, 4);
        std::wmemset(reinterpret_cast<wchar_t*>(q), wide, static_cast<size_t>(end - q) >> 1);
        return;
      }
    }
    for (; end - q >= 8; q += 8) std::memcpy(q, &w, 16);
  } else if (n >= 4) {
    const uint64_t q = static_cast<uint64_t>(p) * 0x0001000100010001u;
    std::memcpy(d, &q, 8);
    std::memcpy(end - 4, &q, 8);
  } else {
    for (; d != end; ++d) *d = p;
  }
}

// Textured groups 0-3, 5 and 6: plain, keyed, jittered; put or averaged with the destination.
// LogW and LogH fix the texture's size (-1: the state's); two pixels a pass, four with a fixed
// size and no jitter.
template <int L, bool Keyed, bool Jitter, bool Blend, int LogW = -1, int LogH = -1>
void texSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  RAST_TEXEL_WALK<Jitter, LogW, LogH> texels(sp);
  const uint32_t* const pal = s.palette16;
  const uint16_t* const shade = s.shade16;
  const uint16_t* const row = L == L_CONST ? shade + 256 * constantRow(s.shade) : shade;
  const uint32_t m = s.blend_mask;
  RAST_LIGHT_WALK lights(sp);
  auto put = [&](uint16_t* q, uint32_t t) {
    uint32_t p;
    if constexpr (L == L_VERTEX) {
      p = shade[256 * lights.next() + t];
    } else if constexpr (L == L_CONST) {
      p = row[t];
    } else {
      p = pal[t] & 0xFFFF;
    }
    if constexpr (Keyed)
      if (t == 0) return;
    if constexpr (Blend) p = average(p, *q, m);
    *q = static_cast<uint16_t>(p);
  };
  auto one = [&](uint16_t* q) { put(q, texels.next()); };
  if constexpr (!Jitter && LogW >= 0) {
    if (end - d >= 4) texels.begin4();
    for (; end - d >= 4; d += 4) {
      uint32_t t[4];
      texels.next4(t);
      put(d, t[0]);
      put(d + 1, t[1]);
      put(d + 2, t[2]);
      put(d + 3, t[3]);
    }
    if (sp.count >= 4) texels.end4();
  }
  for (; end - d >= 2; d += 2) {
    one(d);
    one(d + 1);
  }
  if (d != end) one(d);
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
  const uint32_t hx_u = static_cast<uint32_t>(static_cast<int32_t>(du) >> 1);
  const uint32_t hx_v = static_cast<uint32_t>(static_cast<int32_t>(dv) >> 1);
  const uint32_t hy_u = static_cast<uint32_t>(static_cast<int32_t>(s.u_dy_frac) >> 1);
  const uint32_t hy_v = static_cast<uint32_t>(static_cast<int32_t>(s.v_dy_frac) >> 1);
  const uint8_t* const tex = s.texels;
  const uint32_t w = s.log2_width, su = 32 - w, sv = 32 - s.log2_height;
  const uint32_t wmask = (1u << w) - 1, hmask = (1u << s.log2_height) - 1;
  const uint32_t* const ramp = s.ramp16;
  auto pair = [&](uint32_t pu, uint32_t pv) {
    const uint32_t col = static_cast<uint32_t>(static_cast<uint64_t>(pu) >> su);
    const uint32_t row = static_cast<uint32_t>(static_cast<uint64_t>(pv) >> sv);
    return static_cast<uint32_t>(tex[(row << w) | col]) + tex[(((row + 1) & hmask) << w) | ((col + 1) & wmask)];
  };
  for (; d != end; ++d) {
    const uint32_t sum =
        pair(u, v) + pair(u + hx_u, v + hx_v) + pair(u + hy_u, v + hy_v) + pair(u + hx_u + hy_u, v + hx_v + hy_v);
    *d = static_cast<uint16_t>(ramp[sum >> 3]);
    u += du;
    v += dv;
  }
}

// Group 8 (and 11 averaged): one pixel value for the whole triangle.
void fillSpan(const _RASTER_SPAN& sp) {
  fill16(reinterpret_cast<uint16_t*>(sp.pixels), sp.count, static_cast<uint16_t>(rast_State.flat_pixel));
}

void flatVertexSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  const uint16_t* const shade = s.shade16 + s.colour_index;
  RAST_LIGHT_WALK lights(sp);
  for (; d != end; ++d) {
    *d = shade[256 * lights.next()];
  }
  lights.finish();
}

// Four pixels per 8-byte word when the mask clears each pixel's lowest bit (no bit then
// crosses from one pixel to the next, and no pixel's sum carries out of it).
void blendFlatSpan(const _RASTER_SPAN& sp) {
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  const uint32_t p = rast_State.flat_pixel, m = rast_State.blend_mask;
  if ((m & 1) == 0) {
    constexpr uint64_t kLanes = 0x0001000100010001u;
    const uint64_t mask = (m & 0xFFFF) * kLanes, pixel = p * kLanes;
    const uint64_t half = (pixel & mask) >> 1, low = pixel & ~mask;
    for (; end - d >= 4; d += 4) {
      uint64_t w;
      std::memcpy(&w, d, 8);
      w = half + ((w & mask) >> 1) + (w & low);
      std::memcpy(d, &w, 8);
    }
  }
  for (; d != end; ++d) *d = average(p, *d, m);
}

// Groups 9 (constant light) and 12: one translucency row for the whole triangle.
void rowTintSpan(const _RASTER_SPAN& sp) {
  uint16_t* d = reinterpret_cast<uint16_t*>(sp.pixels);
  uint16_t* const end = d + sp.count;
  const uint32_t* const row = rast_State.translucency16 + 256 * rast_State.flat_pixel;
  for (; d != end; ++d) *d = translucent(row, *d);
}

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
  uint32_t n = rast_State.shimmer_seed;
  for (; d != end; ++d) {
    n = rast_NoiseStep(n);
    const int32_t o = (static_cast<int32_t>(n & 15) - 4) >> 2;
    *d = average(*d, d[o], m);
  }
}

template <uint32_t N0, uint32_t N1, uint32_t N2>
bool setupTexture() {
  const uint32_t need[3] = {N0, N1, N2};
  return rast_HasTables(need[rast_State.light_mode]) && rast_SetupTexture();
}

bool setupFlat() {
  _RASTER_STATE& s = rast_State;
  const uint32_t need[3] = {RAST_NEED_PALETTE16, RAST_NEED_SHADE16, RAST_NEED_SHADE16};
  if (!rast_HasTables(need[s.light_mode])) return false;
  if (s.light_mode == L_CONST)
    s.flat_pixel = s.shade16[256 * (static_cast<uint32_t>(s.shade) & 31) + s.colour_index];
  else if (s.light_mode == L_NONE)
    s.flat_pixel = s.palette16[s.colour_index] & 0xFFFF;
  return rast_SetupFlat();
}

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

bool setupTintFlat() {
  _RASTER_STATE& s = rast_State;
  if (!rast_HasTables(RAST_NEED_TRANSLUCENCY16)) return false;
  s.flat_pixel = s.colour_index & 31u;
  return true;
}

constexpr uint32_t P = RAST_NEED_PALETTE16, S = RAST_NEED_SHADE16, T = RAST_NEED_TRANSLUCENCY16, R = RAST_NEED_RAMP16;

// Row routines of the family: left-edge stepping, window inset, 2-byte pixels.
template <int Step, RAST_PIXEL_ROUTINE Span>
constexpr RAST_ROW_ROUTINE rows = rast_Rows<Step, 0, 1, Span>;
// Those of a textured group for the square sizes.
template <int L, bool Keyed, bool Jitter, bool Blend, int Step>
constexpr RAST_ROW_ROUTINE kSized[RAST_SIZED_COUNT] = {
    rows<Step, texSpan<L, Keyed, Jitter, Blend, 5, 5>>, rows<Step, texSpan<L, Keyed, Jitter, Blend, 6, 6>>,
    rows<Step, texSpan<L, Keyed, Jitter, Blend, 7, 7>>, rows<Step, texSpan<L, Keyed, Jitter, Blend, 8, 8>>};

// A textured group whose pixel routine follows the light mode, with routines for the square sizes.
#define LIT_TEX(KEYED, JITTER, BLEND)                                     \
  {                                                                       \
    setupTexture<P, S, S>, {                                              \
      {rows<RAST_STEP_XUV, texSpan<L_NONE, KEYED, JITTER, BLEND>>,        \
       kSized<L_NONE, KEYED, JITTER, BLEND, RAST_STEP_XUV>},              \
          {rows<RAST_STEP_XUV, texSpan<L_CONST, KEYED, JITTER, BLEND>>,   \
           kSized<L_CONST, KEYED, JITTER, BLEND, RAST_STEP_XUV>},         \
          {rows<RAST_STEP_XUVL, texSpan<L_VERTEX, KEYED, JITTER, BLEND>>, \
           kSized<L_VERTEX, KEYED, JITTER, BLEND, RAST_STEP_XUVL>},       \
    }                                                                     \
  }
// A group that ignores the light mode.
#define UNLIT(SETUP, ROW)                              \
  {                                                    \
    SETUP, {                                           \
      {ROW, nullptr}, {ROW, nullptr}, { ROW, nullptr } \
    }                                                  \
  }

const _RASTER_GROUP kGroups[17] = {
    LIT_TEX(false, false, false),                                                               // 0 texture
    LIT_TEX(true, false, false),                                                                // 1 keyed
    LIT_TEX(false, true, false),                                                                // 2 jittered
    LIT_TEX(true, true, false),                                                                 // 3 keyed jittered
    UNLIT((setupTexture<T, T, T>), (rows<RAST_STEP_XUV, tintTexSpan<true>>)),                   // 4 jittered tint
    LIT_TEX(false, false, true),                                                                // 5 blended
    UNLIT((setupTexture<P, P, P>), (rows<RAST_STEP_XUV, texSpan<L_NONE, true, false, true>>)),  // 6 keyed blended
    UNLIT((setupTexture<T, T, T>), (rows<RAST_STEP_XUV, tintTexSpan<false>>)),                  // 7 tint texture
    {setupFlat,
     {{rows<RAST_STEP_X, fillSpan>, nullptr},
      {rows<RAST_STEP_X, fillSpan>, nullptr},
      {rows<RAST_STEP_XL, flatVertexSpan>, nullptr}}},  // 8 flat
    {setupRelight,
     {{nullptr, nullptr},
      {rows<RAST_STEP_X, rowTintSpan>, nullptr},
      {rows<RAST_STEP_XL, relightVertexSpan>, nullptr}}},                   // 9
    UNLIT(rast_SetupShimmer, (rast_Rows<RAST_STEP_X, 2, 1, shimmerSpan>)),  // 10 shimmer
    UNLIT(setupBlendFlat, (rows<RAST_STEP_X, blendFlatSpan>)),              // 11 blended flat
    UNLIT(setupTintFlat, (rows<RAST_STEP_X, rowTintSpan>)),                 // 12 tint
    UNLIT(nullptr, nullptr),                                                // 13 unused
    UNLIT(nullptr, nullptr),                                                // 14 unused
    UNLIT(nullptr, nullptr),                                                // 15 unused
    UNLIT((setupTexture<R, R, R>), (rows<RAST_STEP_XUV, smoothSpan>)),      // 16 smoothed intensity
};

#undef LIT_TEX
#undef UNLIT

}  // namespace

const _RASTER_ROUTINES rast_Family16 = {17, kGroups};
