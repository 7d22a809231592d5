// Overlay pictures: loading a picture behind a _ZORBIMAGE header and blitting it.
#include "app/app_bitmap.h"

#include <cstring>

#include "graphics/draw.h"
#include "shell/emem.h"
#include "shell/mem.h"

_ZORBIMAGE* app_LoadBitmapImage(const char* name, int32_t bits) {
  int32_t bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : bits <= 32 ? 4 : 0;
  // The picture loader delivers 8-bit indices or 16-bit pixels only.
  if (!name || bytes < 1 || bytes > 2) return nullptr;
  img_SetColourMasks(0x7C00, 0x3E0, 0x1F);
  // One value a pixel is copied: a packed (1- or 4-bit) picture is refused.
  void* loaded = img_LoadUnpacked(name, bytes == 1 ? 8 : 16);
  if (!loaded) return nullptr;
  const int64_t count = static_cast<int64_t>(img_Info.width) * img_Info.height * bytes;
  _ZORBIMAGE* picture = nullptr;
  if (img_Info.width > 0 && img_Info.height > 0 && count == img_Info.byte_size)
    picture = static_cast<_ZORBIMAGE*>(emem_Alloc("_ZORBIMAGE", static_cast<int32_t>(sizeof(_ZORBIMAGE) + count)));
  if (picture) {
    picture->width = img_Info.width;
    picture->height = img_Info.height;
    picture->byte_count = static_cast<int32_t>(count);
    picture->bits = bits;
    picture->bytes_per_pixel = bytes;
    picture->row_bytes = bytes * img_Info.width;
    picture->pixels = reinterpret_cast<uint8_t*>(picture + 1);
    std::memcpy(picture->pixels, loaded, static_cast<size_t>(count));
  }
  mem_Free(loaded);
  return picture;
}

void app_FreeBitmapImage(_ZORBIMAGE* picture) {
  if (picture) emem_Free(picture);
}

void app_DrawBitmapImage(const _ZORBIMAGE* picture, int32_t x, int32_t y) {
  _SCREEN_VIEW& view = draw_CurrentView;
  if (!picture || !view.pixels || view.bytes < 1) return;
  // A picture in another pixel size than the screen's is not drawn.
  if (picture->bytes_per_pixel != view.bytes) return;
  const _SCREEN_VIEW saved = view;
  draw_SetClipRect(0, 0, view.width, view.height);
  draw_SetBlitSource(picture->pixels, picture->width);
  draw_SetBlitDest(view.pixels, view.pitch / view.bytes);
  draw_BlitEx(x, y, picture->width, picture->height, 0, 0, view.bytes == 2 ? 15 : 8, 1);
  view = saved;
}
