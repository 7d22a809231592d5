// The 8-bit routine families (plain and MMX): set-ups and pixel routines over palette indices.
#include <algorithm>
#include <cstring>

#include "graphics/rast_internal.h"

namespace {

enum { L_NONE, L_CONST, L_VERTEX };

inline uint32_t constantRow(int32_t shade) { return static_cast<uint32_t>(std::clamp(shade, 0, 31)); }

// Textured groups 0-3, 5 and 6: plain, keyed, jittered; put or mixed with the destination.
// LogW and LogH fix the texture's size (-1: the state's); two pixels a pass, four with a fixed
// size and no jitter.
template <int L, bool Keyed, bool Jitter, bool Blend, int LogW = -1, int LogH = -1>
void texSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint8_t* d = sp.pixels;
  uint8_t* const end = d + sp.count;
  RAST_TEXEL_WALK<Jitter, LogW, LogH> texels(sp);
  const uint8_t* const shade = s.shade8;
  const uint8_t* const row = L == L_CONST ? shade + 256 * constantRow(s.shade) : shade;
  const uint8_t* const mix = s.mix8;
  RAST_LIGHT_WALK lights(sp);
  auto put = [&](uint8_t* q, uint32_t t) {
    uint32_t p;
    if constexpr (L == L_VERTEX) {
      p = shade[256 * lights.next() + t];
    } else if constexpr (L == L_CONST) {
      p = row[t];
    } else {
      p = t;
    }
    if constexpr (Keyed)
      if (t == 0) return;
    if constexpr (Blend) p = mix[256 * p + *q];
    *q = static_cast<uint8_t>(p);
  };
  auto one = [&](uint8_t* q) { put(q, texels.next()); };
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
  uint8_t* d = sp.pixels;
  uint8_t* const end = d + sp.count;
  RAST_TEXEL_WALK<Jitter> texels(sp);
  const uint8_t* const table = s.translucency8;
  for (; d != end; ++d) {
    const uint32_t t = texels.next();
    *d = table[256 * std::min(t, 31u) + *d];
  }
  texels.finish();
}

// Short rows in overlapping 16- or 8-byte stores from both ends, long ones by the C library's fill.
void fillSpan(const _RASTER_SPAN& sp) {
  uint8_t* const d = sp.pixels;
  const int32_t n = sp.count;
  const uint8_t p = static_cast<uint8_t>(rast_State.flat_pixel);
  if (n >= 64) {
    std::memset(d, p, static_cast<size_t>(n));
  } else if (n >= 16) {
    typedef uint8_t Pixels16 __attribute__((vector_size(16)));
    const Pixels16 w = Pixels16{} + p;
    for (int32_t i = 0; i < n - 16; i += 16) std::memcpy(d + i, &w, 16);
    std::memcpy(d + n - 16, &w, 16);
  } else if (n >= 8) {
    const uint64_t w = p * 0x0101010101010101u;
    std::memcpy(d, &w, 8);
    std::memcpy(d + n - 8, &w, 8);
  } else {
    for (int32_t i = 0; i < n; ++i) d[i] = p;
  }
}

// A per-pixel shade row applied to the colour (group 8) or to the destination (group 9).
template <bool Relight>
void vertexLightSpan(const _RASTER_SPAN& sp) {
  _RASTER_STATE& s = rast_State;
  uint8_t* d = sp.pixels;
  uint8_t* const end = d + sp.count;
  const uint8_t* const shade = s.shade8;
  const uint32_t c = s.colour_index;
  RAST_LIGHT_WALK lights(sp);
  for (; d != end; ++d) {
    *d = shade[256 * lights.next() + (Relight ? *d : c)];
  }
  lights.finish();
}

// Groups 9 (constant light), 11 and 12: one table row applied to every destination pixel.
void rowTableSpan(const _RASTER_SPAN& sp) {
  uint8_t* d = sp.pixels;
  uint8_t* const end = d + sp.count;
  const uint8_t* const row = rast_State.translucency8 + 256 * rast_State.flat_pixel;
  for (; d != end; ++d) *d = row[*d];
}

void mixRowSpan(const _RASTER_SPAN& sp) {
  uint8_t* d = sp.pixels;
  uint8_t* const end = d + sp.count;
  const uint8_t* const row = rast_State.mix8 + 256 * rast_State.flat_pixel;
  for (; d != end; ++d) *d = row[*d];
}

// Group 10: each pixel takes a neighbour -1 to 2 places along the row.
void shimmerSpan(const _RASTER_SPAN& sp) {
  uint8_t* d = sp.pixels;
  uint8_t* const end = d + sp.count;
  uint32_t n = rast_State.shimmer_seed;
  for (; d != end; ++d) {
    n = rast_NoiseStep(n);
    *d = d[(static_cast<int32_t>(n & 15) - 4) >> 2];
  }
}

template <uint32_t N0, uint32_t N1, uint32_t N2>
bool setupTexture() {
  const uint32_t need[3] = {N0, N1, N2};
  return rast_HasTables(need[rast_State.light_mode]) && rast_SetupTexture();
}

bool setupFlat() {
  _RASTER_STATE& s = rast_State;
  if (s.light_mode != L_NONE && !rast_HasTables(RAST_NEED_SHADE8)) return false;
  s.flat_pixel =
      s.light_mode == L_CONST ? s.shade8[256 * (static_cast<uint32_t>(s.shade) & 31) + s.colour_index] : s.colour_index;
  return rast_SetupFlat();
}

bool setupRelight() {
  _RASTER_STATE& s = rast_State;
  if (!rast_HasTables(s.light_mode == L_VERTEX ? RAST_NEED_SHADE8 : RAST_NEED_TRANSLUCENCY8)) return false;
  s.flat_pixel = static_cast<uint32_t>(s.shade) & 31;
  return rast_SetupFlat();
}

bool setupBlendFlat() {
  if (!rast_HasTables(RAST_NEED_MIX8)) return false;
  rast_State.flat_pixel = rast_State.colour_index;
  return true;
}

bool setupTintFlat() {
  if (!rast_HasTables(RAST_NEED_TRANSLUCENCY8)) return false;
  rast_State.flat_pixel = rast_State.colour_index & 31u;
  return true;
}

constexpr uint32_t S = RAST_NEED_SHADE8, T = RAST_NEED_TRANSLUCENCY8, M = RAST_NEED_MIX8;

// Row routines of the family: left-edge stepping, window inset, 1-byte pixels.
template <int Step, RAST_PIXEL_ROUTINE Span>
constexpr RAST_ROW_ROUTINE rows = rast_Rows<Step, 0, 0, Span>;
// Those of a textured group for the square sizes.
template <int L, bool Keyed, bool Jitter, bool Blend, int Step>
constexpr RAST_ROW_ROUTINE kSized[RAST_SIZED_COUNT] = {
    rows<Step, texSpan<L, Keyed, Jitter, Blend, 5, 5>>, rows<Step, texSpan<L, Keyed, Jitter, Blend, 6, 6>>,
    rows<Step, texSpan<L, Keyed, Jitter, Blend, 7, 7>>, rows<Step, texSpan<L, Keyed, Jitter, Blend, 8, 8>>};

// A textured group whose pixel routine follows the light mode; SIZED adds the routines of the
// square sizes.
#define LIT_TEX(KEYED, JITTER, BLEND, NEED, SIZED)                                    \
  {                                                                                   \
    setupTexture<NEED, NEED | S, NEED | S>, {                                         \
      {rows<RAST_STEP_XUV, texSpan<L_NONE, KEYED, JITTER, BLEND>>,                    \
       SIZED ? kSized<L_NONE, KEYED, JITTER, BLEND, RAST_STEP_XUV> : nullptr},        \
          {rows<RAST_STEP_XUV, texSpan<L_CONST, KEYED, JITTER, BLEND>>,               \
           SIZED ? kSized<L_CONST, KEYED, JITTER, BLEND, RAST_STEP_XUV> : nullptr},   \
          {rows<RAST_STEP_XUVL, texSpan<L_VERTEX, KEYED, JITTER, BLEND>>,             \
           SIZED ? kSized<L_VERTEX, KEYED, JITTER, BLEND, RAST_STEP_XUVL> : nullptr}, \
    }                                                                                 \
  }
#define UNLIT(SETUP, ROW)                              \
  {                                                    \
    SETUP, {                                           \
      {ROW, nullptr}, {ROW, nullptr}, { ROW, nullptr } \
    }                                                  \
  }

const _RASTER_GROUP kGroups[17] = {
    LIT_TEX(false, false, false, 0, true),                                                      // 0 texture
    LIT_TEX(true, false, false, 0, true),                                                       // 1 keyed
    LIT_TEX(false, true, false, 0, true),                                                       // 2 jittered
    LIT_TEX(true, true, false, 0, true),                                                        // 3 keyed jittered
    UNLIT((setupTexture<T, T, T>), (rows<RAST_STEP_XUV, tintTexSpan<true>>)),                   // 4 jittered tint
    LIT_TEX(false, false, true, M, false),                                                      // 5 blended
    UNLIT((setupTexture<M, M, M>), (rows<RAST_STEP_XUV, texSpan<L_NONE, true, false, true>>)),  // 6 keyed blended
    UNLIT((setupTexture<T, T, T>), (rows<RAST_STEP_XUV, tintTexSpan<false>>)),                  // 7 tint texture
    {setupFlat,
     {{rows<RAST_STEP_X, fillSpan>, nullptr},
      {rows<RAST_STEP_X, fillSpan>, nullptr},
      {rows<RAST_STEP_XL, vertexLightSpan<false>>, nullptr}}},  // 8 flat
    {setupRelight,
     {{nullptr, nullptr},
      {rows<RAST_STEP_X, rowTableSpan>, nullptr},
      {rows<RAST_STEP_XL, vertexLightSpan<true>>, nullptr}}},               // 9 relight
    UNLIT(rast_SetupShimmer, (rast_Rows<RAST_STEP_X, 2, 0, shimmerSpan>)),  // 10 shimmer
    UNLIT(setupBlendFlat, (rows<RAST_STEP_X, mixRowSpan>)),                 // 11 blended flat
    UNLIT(setupTintFlat, (rows<RAST_STEP_X, rowTableSpan>)),                // 12 tint
    UNLIT(nullptr, nullptr),                                                // 13 unused
    UNLIT(nullptr, nullptr),                                                // 14 unused
    UNLIT(nullptr, nullptr),                                                // 15 unused
    UNLIT(nullptr, nullptr),                                                // 16 draws nothing at 8 bits
};

#undef LIT_TEX
#undef UNLIT

}  // namespace

// Both 8-bit families give the same pixels; the MMX family has no group 16, so a smoothed
// texture falls back to group 0 there.
const _RASTER_ROUTINES rast_Family8 = {17, kGroups};
const _RASTER_ROUTINES rast_Family8Mmx = {13, kGroups};
