// Screen view records: filling, clipping and projecting a view, and the current view.
#include "graphics/draw_view.h"

#include <cstring>

// Fills screen view records, each holding a pixel buffer, a clip window and the projection terms.
// A view starts in draw_InitView, may be narrowed by draw_SetViewClip and then
// draw_UpdateViewProjection, and is copied into this shared record, which fix_Project reads. Later
// changes to the source view do not show here until it is set again.
_SCREEN_VIEW draw_CurrentView;

void draw_InitView(_SCREEN_VIEW* v, void* pixels, int32_t width, int32_t height, int32_t bytes) {
  if (!v) return;
  std::memset(v, 0, sizeof(*v));
  v->pixels = static_cast<uint8_t*>(pixels);
  v->size = bytes * height * width;
  v->width = width;
  v->height = height;
  v->bits = bytes * 8;
  v->bytes = bytes;
  v->pitch = bytes * width;
  v->clip_x1 = width;
  v->clip_y1 = height;
  v->sub_x1 = width << 7;
  v->sub_y1 = height << 7;
  v->centre_x = (width << 7) / 2;
  v->centre_y = (height << 7) / 2;
  v->width_ratio = static_cast<int32_t>((static_cast<int64_t>(width) << 16) / 320);
  v->scale = (width << 8) / 320;
}

void draw_SetCurrentView(const _SCREEN_VIEW* view) {
  if (view) draw_CurrentView = *view;
}

void draw_SetViewClip(_SCREEN_VIEW* v, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!v) return;
  v->clip_x0 = x0;
  v->clip_y0 = y0;
  v->clip_x1 = x1;
  v->clip_y1 = y1;
  v->sub_x0 = x0 << 7;
  v->sub_y0 = y0 << 7;
  v->sub_x1 = x1 << 7;
  v->sub_y1 = y1 << 7;
}

void draw_UpdateViewProjection(_SCREEN_VIEW* v) {
  if (!v) return;
  v->centre_x = (v->sub_x1 - v->sub_x0) / 2;
  v->centre_y = (v->sub_y1 - v->sub_y0) / 2;
  // A clip window 640 pixels wide gives 640 x 256 / 320 = 512.
  v->scale = static_cast<int32_t>(static_cast<uint32_t>(v->clip_x1 - v->clip_x0) * 256u / 320u);
}

void draw_SetViewBuffer(_SCREEN_VIEW* v, void* pixels) {
  if (v) v->pixels = static_cast<uint8_t*>(pixels);
}

// Moves only the pixel window; the 1/128-pixel window and the projection keep their values.
void draw_SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  draw_CurrentView.clip_x0 = x0;
  draw_CurrentView.clip_y0 = y0;
  draw_CurrentView.clip_x1 = x1;
  draw_CurrentView.clip_y1 = y1;
}
