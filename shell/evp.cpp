// Viewports of the E-library.
#include "shell/evp.h"

#include <cstring>
#include <utility>

#include "shell/emem.h"

// A viewport is a header with its row table in one block, while the pixels belong to the caller
// and are attached afterwards. evp_Create sets the clip first, then derives the centre and the
// scale from it; later clip changes leave both alone until they are set again. The current
// viewport is a copy of a header, so changes to the original reach it only through another
// evp_SetCurrent.
_EVP evp_Current = {};

_EVP* evp_Create(int32_t width, int32_t height, int32_t bytes_per_pixel, int32_t pitch) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (bytes_per_pixel < 1) bytes_per_pixel = 1;
  // The products are formed in 64 bits, so that oversized dimensions are caught by the range test
  // below instead of wrapping.
  int64_t row_bytes = static_cast<int64_t>(width) * bytes_per_pixel;
  int64_t total = static_cast<int64_t>(sizeof(_EVP)) + static_cast<int64_t>(height) * sizeof(uint8_t*);
  if (row_bytes > INT32_MAX || total > INT32_MAX) return nullptr;
  auto* vp = static_cast<_EVP*>(emem_Alloc("_EVP", static_cast<int32_t>(total)));
  if (!vp) return nullptr;
  vp->width = width;
  vp->height = height;
  vp->bytes_per_pixel = bytes_per_pixel;
  vp->pitch = static_cast<int32_t>(row_bytes);
  vp->row_bytes = static_cast<int32_t>(row_bytes);
  // Rows are packed whatever pitch is asked for: width 100 at 2 bytes with pitch 256 gives rows of
  // 200 bytes and records 56 here.
  vp->extra_bytes = pitch > vp->row_bytes ? pitch - vp->row_bytes : 0;
  // The table starts right behind the header, so freeing the viewport frees it too.
  vp->rows = reinterpret_cast<uint8_t**>(vp + 1);
  evp_ResetClip(vp);
  evp_CentreOnClip(vp);
  evp_ScaleToClip(vp);
  return vp;
}

void evp_Destroy(_EVP* viewport) {
  if (!viewport) return;
  // The current viewport is a copy, so it is recognised by its pixel buffer, not its address. Its
  // rows pointer leads into the block about to be freed, hence the clearing first.
  if (evp_Current.pixels == viewport->pixels) std::memset(&evp_Current, 0, sizeof evp_Current);
  emem_Free(viewport);
}

uint8_t* evp_AttachBuffer(_EVP* viewport, uint8_t* pixels) {
  if (!viewport) return pixels;
  viewport->pixels = pixels;
  // Attaching null clears the row pointers too, so none is left pointing into a former buffer.
  for (int32_t y = 0; y < viewport->height; ++y)
    viewport->rows[y] = pixels ? pixels + static_cast<int64_t>(y) * viewport->row_bytes : nullptr;
  return pixels;
}

void evp_SetCurrent(const _EVP* viewport) {
  if (viewport)
    evp_Current = *viewport;
  else
    std::memset(&evp_Current, 0, sizeof evp_Current);
}

void evp_SetClip(_EVP* viewport, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!viewport) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > viewport->width - 1) x1 = viewport->width - 1;
  if (y1 > viewport->height - 1) y1 = viewport->height - 1;
  viewport->clip_x0 = x0;
  viewport->clip_y0 = y0;
  viewport->clip_x1 = x1;
  viewport->clip_y1 = y1;
  // Both corners are inclusive: a clip from 0 to 639 has its centre at 319 and a width of 640.
  viewport->clip_centre_x = (x0 + x1) >> 1;
  viewport->clip_centre_y = (y0 + y1) >> 1;
  viewport->clip_width = x1 - x0 + 1;
  viewport->clip_height = y1 - y0 + 1;
}

void evp_ResetClip(_EVP* viewport) {
  if (viewport) evp_SetClip(viewport, 0, 0, viewport->width - 1, viewport->height - 1);
}

void evp_SetCentre(_EVP* viewport, float x, float y) {
  if (!viewport) return;
  viewport->centre_x = x;
  viewport->centre_y = y;
}

void evp_CentreOnClip(_EVP* viewport) {
  if (viewport)
    evp_SetCentre(viewport, static_cast<float>(viewport->clip_centre_x), static_cast<float>(viewport->clip_centre_y));
}

void evp_SetScale(_EVP* viewport, float sx, float sy) {
  if (!viewport) return;
  // The lower bound applies to each axis on its own and also replaces zero and negative scales.
  viewport->scale_x = sx < 1.0f ? 1.0f : sx;
  viewport->scale_y = sy < 1.0f ? 1.0f : sy;
}

void evp_ScaleToClip(_EVP* viewport) {
  if (viewport)
    evp_SetScale(viewport, static_cast<float>(viewport->clip_width), static_cast<float>(viewport->clip_width));
}
