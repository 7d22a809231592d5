// The video layer: lockable surfaces in system memory, the shown image, the palette of
// 8-bit images and the present onto the main window, scaled keeping the aspect.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Pixel layout of a surface: 8 bits (palette indices), 16 or 32 bits with channel masks.
struct PLAT_PIXEL_FORMAT {
  int32_t bits;
  uint32_t red_mask, green_mask, blue_mask, alpha_mask;
};

struct PLAT_SURFACE;

// Opens the layer on a window (its renderer and texture once a display exists). Idempotent
// for the same window; false when the window is not alive.
bool plat_VideoOpen(PLAT_HWND window);
// Drops the renderer, the primary and the kept frame.
void plat_VideoClose();

// Full screen (the desktop's own mode, so the switch never fails) with a primary surface of
// width x height at bits per pixel, or back to a window (the primary is released). 0 or -1.
int32_t plat_VideoSetFullScreen(bool full_screen, int32_t width, int32_t height, int32_t bits);
bool plat_VideoIsFullScreen();
// The primary of the full-screen mode, or null in a window. Unlocking it shows its image.
PLAT_SURFACE* plat_VideoPrimary();

// Surfaces: top-down rows of width x height pixels; sizes 1 to 4096, bits 8, 16 or 32.
PLAT_SURFACE* plat_SurfaceCreate(int32_t width, int32_t height, const PLAT_PIXEL_FORMAT* format);
void plat_SurfaceRelease(PLAT_SURFACE* surface);
// The pixels and the row pitch in bytes; null when the surface is already locked.
void* plat_SurfaceLock(PLAT_SURFACE* surface, int32_t* pitch);
// Unlocks; a primary's image is shown again.
void plat_SurfaceUnlock(PLAT_SURFACE* surface);
void plat_SurfaceGetFormat(const PLAT_SURFACE* surface, PLAT_PIXEL_FORMAT* format);
// Copies a rectangle of source onto a rectangle of destination, stretched when the sizes
// differ (nearest pixel); both surfaces of one bit count and unlocked. Rectangles are
// clipped to their surfaces. 0 or -1.
int32_t plat_SurfaceBlit(PLAT_SURFACE* destination, const PLAT_RECT* destination_rect, PLAT_SURFACE* source,
                         const PLAT_RECT* source_rect);

// Shows an image in memory (the windowed frame) or a surface (the primary): converted to
// true colour (8-bit through the palette) and scaled onto the window keeping its aspect.
// Headless nothing is drawn; the image is kept as the last frame either way.
void plat_VideoPresentImage(const void* pixels, int32_t width, int32_t height, int32_t pitch,
                            const PLAT_PIXEL_FORMAT* format);
void plat_VideoPresentSurface(PLAT_SURFACE* surface);
// The 256-entry palette of 8-bit images (red, green, blue per entry). A change shows the
// last frame again at once.
// False when the layer is not open on a window (the palette is kept all the same).
bool plat_VideoSetPalette(const uint8_t rgb[768]);
void plat_VideoGetPalette(uint8_t rgb[768]);

// Copies the last presented image as 0x00RRGGBB pixels, width x height, row after row;
// answers false when there is none or capacity (in pixels) is too small.
bool plat_VideoLastFrame(uint32_t* pixels, int32_t capacity, int32_t* width, int32_t* height);
// Tests: a routine told of every image shown, as given (an 8-bit image again when the palette
// changes), on the thread that presents it (null: none).
typedef void (*PLAT_PRESENT_WATCH)(const void* pixels, int32_t width, int32_t height, int32_t pitch,
                                   const PLAT_PIXEL_FORMAT* format);
void plat_VideoSetPresentWatch(PLAT_PRESENT_WATCH watch);
// Frames drawn onto the window so far: an image equal to the one the window shows is not drawn
// again; an uncovered, resized or activated window is drawn again from the kept frame.
int64_t plat_VideoWindowDraws();
// Reads what the window shows (its renderer's output) as 0x00RRGGBB; false headless.
bool plat_VideoReadScreen(uint32_t* pixels, int32_t capacity, int32_t* width, int32_t* height);
