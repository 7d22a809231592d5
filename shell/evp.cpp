// Overlay viewports. The rest of the utility library arrives with its own module; until
// then the viewport calls that the display needs live here.
#include "shell/evp.h"

#include <cstring>
#include <utility>

#include "shell/emem.h"

_EVP evp_Current;

_EVP* evp_Create(int32_t width, int32_t height, int32_t bytes, int32_t pitch) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (bytes < 1) bytes = 1;
  auto* v = static_cast<_EVP*>(emem_Alloc("_EVP", sizeof(_EVP) + sizeof(uint8_t*) * static_cast<size_t>(height)));
  if (!v) return nullptr;
  v->width = width;
  v->height = height;
  v->bytes = bytes;
  v->pitch = v->row_bytes = width * bytes;
  v->extra = pitch > v->row_bytes ? pitch - v->row_bytes : 0;
  v->rows = reinterpret_cast<uint8_t**>(v + 1);
  evp_ResetClip(v);
  v->centre_x = static_cast<float>(v->clip_cx);
  v->centre_y = static_cast<float>(v->clip_cy);
  v->scale_x = v->scale_y = static_cast<float>(v->clip_w);
  return v;
}

void evp_Destroy(_EVP* viewport) {
  if (!viewport) return;
  if (evp_Current.pixels && evp_Current.pixels == viewport->pixels) std::memset(&evp_Current, 0, sizeof(evp_Current));
  emem_Free(viewport);
}

uint8_t* evp_AttachBuffer(_EVP* viewport, void* pixels) {
  if (!viewport) return nullptr;
  viewport->pixels = static_cast<uint8_t*>(pixels);
  for (int32_t row = 0; row < viewport->height; ++row) {
    viewport->rows[row] = viewport->pixels ? viewport->pixels + row * viewport->row_bytes : nullptr;
  }
  return viewport->pixels;
}

void evp_SetCurrent(const _EVP* viewport) {
  if (viewport)
    evp_Current = *viewport;
  else
    std::memset(&evp_Current, 0, sizeof(evp_Current));
}

void evp_SetClip(_EVP* v, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!v) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > v->width - 1) x1 = v->width - 1;
  if (y1 > v->height - 1) y1 = v->height - 1;
  v->clip_x0 = x0;
  v->clip_y0 = y0;
  v->clip_x1 = x1;
  v->clip_y1 = y1;
  v->clip_cx = (x0 + x1) >> 1;
  v->clip_cy = (y0 + y1) >> 1;
  v->clip_w = x1 - x0 + 1;
  v->clip_h = y1 - y0 + 1;
}

void evp_ResetClip(_EVP* v) { evp_SetClip(v, 0, 0, v ? v->width - 1 : 0, v ? v->height - 1 : 0); }
