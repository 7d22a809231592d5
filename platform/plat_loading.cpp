// The loading window's face: a filled bar on a light grey window, or a line on standard error.
#include "platform/plat_loading.h"

#include <SDL.h>

#include <cstdio>

#include "platform/plat_internal.h"

void plat_PaintProgress(PLAT_HWND window, const char* caption, int32_t percent, const char* percent_text) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (plat_IsHeadless()) {
    std::fprintf(stderr, "%s %s\n", caption ? caption : "", percent_text ? percent_text : "");
    return;
  }
  auto* sdl = plat_internal_SdlWindow(window);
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
