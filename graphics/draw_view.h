// The screen view record that describes a drawing target, and the current view that every
// drawing routine reads.
#pragma once
#include <cstdint>

struct _SCREEN_VIEW {
  uint8_t* pixels;  // first pixel; null while the display's frame buffer is unlocked
  int32_t size;     // width x height x bytes per pixel
  int32_t width, height;
  int32_t sub_x0, sub_y0, sub_x1, sub_y1;      // clip window in 1/128 pixel (x1, y1 exclusive)
  int32_t clip_x0, clip_y0, clip_x1, clip_y1;  // clip window in pixels (x1, y1 exclusive)
  int32_t scale;                               // projection scale: clip width x 256 / 320
  int32_t centre_x, centre_y;                  // 1/128 pixel, half the clip window's size
  int32_t shake_x, shake_y;                    // screen shake offsets
  int32_t width_ratio;                         // width / 320 in 16.16
  int32_t bits, bytes, pitch;
  int32_t hardware;      // 1 when the target is the plug-in's frame buffer
  int32_t depth_buffer;  // 1 when the plug-in mode has a depth buffer
  int32_t caps;          // lock-capability mask
};

// The view being drawn into.
extern _SCREEN_VIEW draw_CurrentView;

void draw_InitView(_SCREEN_VIEW* view, void* pixels, int32_t width, int32_t height, int32_t bytes);
void draw_SetCurrentView(const _SCREEN_VIEW* view);
void draw_SetViewClip(_SCREEN_VIEW* view, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void draw_UpdateViewProjection(_SCREEN_VIEW* view);
void draw_SetViewBuffer(_SCREEN_VIEW* view, void* pixels);
void draw_SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
