// The recording test plug-in's polygon records, shared by the plug-in and the tests that read them.
#pragma once
#include <cstdint>

struct _HW3D_TEXTURE;

// One triangle that reached the colour-polygon or the textured-polygon slot.
struct TP_POLYGON {
  int32_t textured;  // 0 colour polygon, 1 textured
  struct {
    int32_t x, y, depth, u, v;
    uint32_t light;
  } vertex[3];
  uint32_t colour;  // colour argument (colour slot), 0 for textured
  uint32_t flags;
  int32_t last;  // shading (colour slot) or value (textured slot)
  const _HW3D_TEXTURE* texture;
  int32_t locked;  // 1 when the frame buffer was locked at the call
};
// At most this many are kept; further ones are counted only.
constexpr int32_t TP_POLYGON_CAPACITY = 8192;
