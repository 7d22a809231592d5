// The companions' drawing surfaces: RGB pictures of 24 or 32 bits with fills, tiles, copies and the AND and OR blits.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// A picture whose rows run top-down, stride bytes apart (a multiple of 4); each pixel is blue,
// green, red (and an unused fourth byte at 32 bits).
struct DESK_SURFACE {
  int32_t width, height;
  int32_t bits;    // 24 or 32
  int32_t stride;  // bytes from one row to the next
  uint8_t* pixels;
};

// How a blit puts the source's pixels onto the target's.
enum DESK_ROP : int32_t {
  DESK_COPY,  // the source's pixel
  DESK_AND,   // the target's bits that the source also has
  DESK_OR,    // the target's bits and the source's
};

// Largest side of a surface.
constexpr int32_t DESK_MAX_SIDE = 16384;

// A surface of the size, every pixel black; null for a side outside 1..DESK_MAX_SIDE or
// another depth.
DESK_SURFACE* desk_SurfaceCreate(int32_t width, int32_t height, int32_t bits);
void desk_SurfaceFree(DESK_SURFACE* surface);
// The colour of a pixel as 0x00BBGGRR (0 outside the surface), and setting one (nothing outside).
uint32_t desk_GetPixel(const DESK_SURFACE* surface, int32_t x, int32_t y);
void desk_SetPixel(DESK_SURFACE* surface, int32_t x, int32_t y, uint32_t colour);
// Fills the rectangle (the whole surface for null), clipped to the surface, with 0x00BBGGRR.
void desk_Fill(DESK_SURFACE* surface, const PLAT_RECT* rect, uint32_t colour);
// Puts the whole source at (x, y) of the target, clipped to the target, by the operation.
void desk_Blit(DESK_SURFACE* target, int32_t x, int32_t y, const DESK_SURFACE* source, DESK_ROP rop);
// Covers the rectangle of the target (clipped to it) with copies of the source laid edge to edge
// from (origin x, origin y).
void desk_Tile(DESK_SURFACE* target, const PLAT_RECT* rect, const DESK_SURFACE* source, int32_t origin_x,
               int32_t origin_y);
