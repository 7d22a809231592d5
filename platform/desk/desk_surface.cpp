// RGB surfaces: creation, pixels, fills, tiles and blits clipped to the target, between either depth.
#include "platform/desk/desk_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Creates RGB surfaces and reads, fills, tiles and blits them, clipping at the edges. Public calls
// first cut their area down to the target and return when nothing is left; blit_rows then copies
// without checks of its own. Blits and tiles share that routine, which is also where the two
// depths meet. Colours are passed as 0x00BBGGRR while memory holds blue first, and desk_GetPixel
// and desk_SetPixel convert between the two.
int32_t pixel_bytes(const DESK_SURFACE* s) { return s->bits / 8; }

// Does no bounds check, so the caller must pass a position inside the surface.
uint8_t* at(const DESK_SURFACE* s, int32_t x, int32_t y) {
  return s->pixels + static_cast<int64_t>(y) * s->stride + static_cast<int64_t>(x) * pixel_bytes(s);
}

// The part of the rectangle inside the surface; false when nothing is.
bool clip(const DESK_SURFACE* s, PLAT_RECT* r) {
  // The rectangle is changed even when the answer is false and may then be inside out, so callers
  // must not use it.
  r->left = std::max(r->left, 0);
  r->top = std::max(r->top, 0);
  r->right = std::min(r->right, s->width);
  r->bottom = std::min(r->bottom, s->height);
  return r->left < r->right && r->top < r->bottom;
}

// The source's rectangle from (sx, sy), width by height, onto the target at (tx, ty); both already
// inside their surfaces.
void blit_rows(DESK_SURFACE* target, int32_t tx, int32_t ty, const DESK_SURFACE* source, int32_t sx, int32_t sy,
               int32_t width, int32_t height, DESK_ROP rop) {
  const int32_t tb = pixel_bytes(target), sb = pixel_bytes(source);
  for (int32_t row = 0; row < height; ++row) {
    uint8_t* out = at(target, tx, ty + row);
    const uint8_t* in = at(source, sx, sy + row);
    if (rop == DESK_COPY && tb == sb) {
      // With equal depths a row can be moved whole, including the fourth byte at 32 bits; memmove
      // also permits source and target bytes to overlap within the row.
      std::memmove(out, in, static_cast<size_t>(width) * static_cast<size_t>(tb));
      continue;
    }
    for (int32_t x = 0; x < width; ++x, out += tb, in += sb) {
      // Only the three colour bytes are combined, so a 32-bit target's fourth byte keeps its value
      // here.
      for (int32_t c = 0; c < 3; ++c) {
        if (rop == DESK_COPY)
          out[c] = in[c];
        else if (rop == DESK_AND)
          out[c] &= in[c];
        else
          out[c] |= in[c];
      }
    }
  }
}

}  // namespace

DESK_SURFACE* desk_SurfaceCreate(int32_t width, int32_t height, int32_t bits) {
  if (width < 1 || height < 1 || width > DESK_MAX_SIDE || height > DESK_MAX_SIDE || (bits != 24 && bits != 32))
    return nullptr;
  // Rounds the row up to a multiple of 4: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 is
  // 16.
  int32_t stride = (width * (bits / 8) + 3) & ~3;
  // Zeroed memory is what makes a new surface black. The side limit keeps the stride within 32
  // bits.
  auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * static_cast<size_t>(height), 1));
  if (!pixels) return nullptr;
  return new DESK_SURFACE{width, height, bits, stride, pixels};
}

void desk_SurfaceFree(DESK_SURFACE* surface) {
  if (!surface) return;
  std::free(surface->pixels);
  delete surface;
}

uint32_t desk_GetPixel(const DESK_SURFACE* s, int32_t x, int32_t y) {
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  const uint8_t* p = at(s, x, y);
  // Memory holds blue, green, red, and the colour has red in its lowest byte.
  return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

void desk_SetPixel(DESK_SURFACE* s, int32_t x, int32_t y, uint32_t colour) {
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return;
  uint8_t* p = at(s, x, y);
  p[0] = uint8_t(colour >> 16);
  p[1] = uint8_t(colour >> 8);
  p[2] = uint8_t(colour);
}

void desk_Fill(DESK_SURFACE* s, const PLAT_RECT* rect, uint32_t colour) {
  if (!s) return;
  PLAT_RECT r = rect ? *rect : PLAT_RECT{0, 0, s->width, s->height};
  if (!clip(s, &r)) return;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) desk_SetPixel(s, x, y, colour);
}

void desk_Blit(DESK_SURFACE* target, int32_t x, int32_t y, const DESK_SURFACE* source, DESK_ROP rop) {
  if (!target || !source) return;
  // Worked out in 64 bits, because a position near the 32-bit limit plus the source's size would
  // overflow.
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t(x) + source->width, target->width);
  int64_t bottom = std::min<int64_t>(int64_t(y) + source->height, target->height);
  if (left >= right || top >= bottom) return;
  // What was cut off at the left and top is skipped in the source: at x = -1 the copy starts at
  // target column 0 and source column 1.
  blit_rows(target, int32_t(left), int32_t(top), source, int32_t(left - x), int32_t(top - y), int32_t(right - left),
            int32_t(bottom - top), rop);
}

void desk_Tile(DESK_SURFACE* target, const PLAT_RECT* rect, const DESK_SURFACE* source, int32_t origin_x,
               int32_t origin_y) {
  if (!target || !source) return;
  PLAT_RECT r = rect ? *rect : PLAT_RECT{0, 0, target->width, target->height};
  if (!clip(target, &r)) return;
  // The first tile's corner at or before the rectangle's, on the grid from the origin.
  auto first = [](int32_t edge, int32_t origin, int32_t side) {
    int64_t d = static_cast<int64_t>(edge) - origin;
    // Division rounded down, also for negative distances. With edge 0, origin 3 and side 2, d is
    // -3 and k is -2, so the tile starts at -1; plain division would give 1 and leave column 0
    // bare.
    int64_t k = d >= 0 ? d / side : -((-d + side - 1) / side);
    return static_cast<int32_t>(origin + k * side);
  };
  for (int32_t ty = first(r.top, origin_y, source->height); ty < r.bottom; ty += source->height) {
    for (int32_t tx = first(r.left, origin_x, source->width); tx < r.right; tx += source->width) {
      // Cuts each tile to the rectangle; left - tx and top - ty are then the offsets into the
      // tile.
      int32_t left = std::max(tx, r.left), top = std::max(ty, r.top);
      int32_t right = std::min(tx + source->width, r.right), bottom = std::min(ty + source->height, r.bottom);
      blit_rows(target, left, top, source, left - tx, top - ty, right - left, bottom - top, DESK_COPY);
    }
  }
}
