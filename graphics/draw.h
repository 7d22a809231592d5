// The 2-D drawing context and its primitives: blits, fills, shades, bevelled panels, plain,
// shaded and patterned lines, circles, the hardware-aware line and point, colour ramps and
// the bilinear warp of the unit square onto a screen quadrilateral.
#pragma once
#include <cstdint>

#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/gfx_context.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/rast_tables.h"

// sin(i x 2 pi / 512) for i = 0 to 1024; the cosine of step i is entry i + 128.
extern float draw_SineTable[1025];

void draw_Init();
void draw_SetBlitSource(uint8_t* pixels, int32_t pitch);
// The number of source rows the rotated blit may read (the blit reads nothing outside
// pitch x rows); draw_SetBlitSource clears it.
void draw_SetBlitSourceRows(int32_t rows);
void draw_SetBlitDest(uint8_t* pixels, int32_t pitch);
void draw_SetBlitShadeMap(uint8_t* pixels, int32_t pitch);
void draw_DefineColour(int32_t slot, int32_t red, int32_t green, int32_t blue);

void draw_Blit(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy);
void draw_BlitEx(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t source_bits,
                 int32_t transparent);
void draw_BlitScaled(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t step_a,
                     int32_t step_b);
void draw_BlitShaded(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy);
void draw_FillRect(int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t value);
void draw_ShadedPanel(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t row);

// The engine's entries over the context's rectangle (destination x, y, width, height).
void gfx_FillBoxSlot(int32_t slot);
void gfx_PutBevelPanel(int32_t row);
void gfx_ShadeBox(int32_t row);
// Corners inclusive, colour slot from the context's line colour; clipped to the view.
void gfx_PutRectOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void gfx_PutRectFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

void gfx_PutLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void gfx_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t slot);
// Flags: 0x1 shaded brush, 0x2 pattern starts drawn, 0x4 pattern continues, 0x8 dashed.
void gfx_DrawStyledLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t size, int32_t length,
                        int32_t flags);
void gfx_PutCircle(int32_t x, int32_t y, int32_t radius, int32_t slot);
void gfx_DrawCircle(int32_t x, int32_t y, int32_t radius, int32_t slot);
void draw_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t slot);
void draw_Point(int32_t x, int32_t y, int32_t slot);

void gfx_ImageToGrey(uint8_t* pixels, const uint8_t* palette, int32_t count);
void gfx_SetBlitColourRamp(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1);

// A point of the warp quad: 1/128 pixel.
struct _WARP_POINT {
  int32_t x, y;
};
void draw_SetWarpQuad(_WARP_POINT p0, _WARP_POINT p1, _WARP_POINT p2, _WARP_POINT p3);
void draw_SetWarpClip(int32_t u0, int32_t v0, int32_t u1, int32_t v1);
void draw_WarpPoint(float* x, float* y, float u, float v);
int32_t draw_ClipWarpedLine(float* x0, float* y0, float* x1, float* y1);
void draw_WarpedLine(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t slot);
void draw_WarpedStyledLine(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t colour, int32_t brush,
                           int32_t pattern, int32_t flags);
void draw_WarpedCircle(int32_t u, int32_t v, int32_t radius, int32_t slot);
void draw_WarpedStrokeText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t flags);
