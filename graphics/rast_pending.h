// Temporary stand-ins for the screen view and the plug-in records that the triangle path
// reads, kept under their own names until the display and plug-in modules provide them.
#pragma once
#include <cstdint>

struct _POLY_VERTEX;

// One drawing target: pixels, size, clip windows, projection and pixel layout.
struct _SCREEN_VIEW {
  void* pixels;             // first pixel, null while the frame buffer is unlocked
  int32_t size;             // bytes of the target
  int32_t width, height;    // pixels
  int32_t clip_x0_128, clip_y0_128, clip_x1_128, clip_y1_128;  // clip window in 1/128 pixel
  int32_t clip_x0, clip_y0, clip_x1, clip_y1;                  // clip window in pixels (x1, y1 exclusive)
  int32_t scale;            // projection scale: clip width x 256 / 320
  int32_t centre_x, centre_y;  // projection centre in 1/128 pixel
  int32_t shake_x, shake_y;    // screen-shake offsets
  int32_t width_320;        // width / 320 in 16.16
  int32_t bits;             // bits per pixel
  int32_t bytes;            // bytes per pixel
  int32_t pitch;            // bytes from one row to the next
  int32_t hardware;         // 1 when the target is the plug-in's frame buffer
  int32_t depth_buffer;     // 1 when the plug-in mode has a depth buffer
  int32_t lock_caps;        // 2-D operations drawn in software into the locked buffer
};

// The view being drawn into; every drawing routine reads it.
extern _SCREEN_VIEW draw_CurrentView;

// A texture of the game as the plug-in and the software path see it.
struct _HW3D_TEXTURE {
  void* texels;          // row-major texels
  int32_t word;
  uint8_t log2_width;
  uint8_t log2_height;
  uint8_t spare[2];
  uint32_t flags;        // format and drawing flags; the lower 16 bits carry the mode flags
};

// The plug-in's two polygon slots that the triangle path calls; null while none is bound,
// and then nothing is drawn on the hardware path.
struct _RAST_PENDING_HW3D {
  void (*draw_colour_polygon)(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                              uint32_t colour, uint32_t flags, int32_t shading);
  void (*draw_textured_polygon)(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                                _HW3D_TEXTURE* texture, uint32_t flags, uint32_t value);
};
extern _RAST_PENDING_HW3D rast_PendingHw3d;

// The palette module's current 8-bit shade table (32 rows of 256), null until one is built.
extern const uint8_t* rast_PendingCurrentShadeTable;
