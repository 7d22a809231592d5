// The loading window's face: a filled bar on a light grey window, or a line on standard error.
#include "platform/plat_loading.h"

#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/plat_internal.h"

void plat_PaintProgress(PLAT_HWND window, const char* caption, int32_t percent, const char* percent_text) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (plat_IsHeadless()) {
    std::fprintf(stderr, "%s %s\n", caption ? caption : "", percent_text ? percent_text : "");
    return;
  }
  auto* sdl = static_cast<SDL_Window*>(plat_internal_SystemWindow(window));
  if (!sdl) return;
  if (caption) SDL_SetWindowTitle(sdl, caption);
  SDL_Surface* surface = SDL_GetWindowSurface(sdl);
  if (!surface) return;
  const int w = surface->w, h = surface->h;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xC0, 0xC0, 0xC0));
  // The bar at 25% from the left, 60% wide; 5% from the top, 90% high.
  SDL_Rect edge{w * 25 / 100, h * 5 / 100, w * 60 / 100, h * 90 / 100};
  SDL_FillRect(surface, &edge, SDL_MapRGB(surface->format, 0x80, 0x80, 0x80));
  SDL_Rect inside{edge.x + 1, edge.y + 1, edge.w - 2, edge.h - 2};
  SDL_FillRect(surface, &inside, SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF));
  SDL_Rect bar{inside.x, inside.y, inside.w * percent / 100, inside.h};
  SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0x00, 0x00, 0x80));
  SDL_UpdateWindowSurface(sdl);
}

void plat_PaintPicture(PLAT_HWND window, const uint8_t* const* rows, int32_t width, int32_t height) {
  if (plat_IsHeadless() || !rows || width <= 0 || height <= 0) return;
  auto* sdl = static_cast<SDL_Window*>(plat_internal_SystemWindow(window));
  if (!sdl) return;
  SDL_Surface* surface = SDL_GetWindowSurface(sdl);
  if (!surface || SDL_LockSurface(surface) != 0) return;
  for (int y = 0; y < surface->h; ++y) {
    const uint8_t* row = rows[static_cast<int64_t>(y) * height / surface->h];
    auto* out = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      const uint8_t* p = row + static_cast<int64_t>(x) * width / surface->w * 3;
      uint32_t pixel = SDL_MapRGB(surface->format, p[2], p[1], p[0]);
      std::memcpy(out + x * surface->format->BytesPerPixel, &pixel, surface->format->BytesPerPixel);
    }
  }
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(sdl);
}
