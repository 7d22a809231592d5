// Temporary stand-ins for the picture layer's halving routine and result fields, the program's
// reduce-terrain-art test and the triangle module's vertex and face records, until their own
// modules arrive.
#pragma once
#include <cstdint>

// The loader's result fields that the halving routine reads and halves.
struct _IMAGE_INFO {
  int32_t width, height;
};
extern _IMAGE_INFO img_Info;
// The palette of the last picture read: 256 red, green, blue triples.
extern uint8_t pal_ImagePalette[768];
// Keeps every second pixel of every second row in place; halves the stored width and height.
void img_HalveImage(uint8_t* pixels);
// True when terrain art is to be halved; answers no until start-up's own test arrives.
bool app_ShouldReduceTerrainArt();

struct _HW3D_TEXTURE;

// The vertex shared by models, terrain, the clipper, the rasteriser and the plug-in.
struct _POLY_VERTEX {
  int32_t model_x, model_y, model_z;
  int32_t view_x, view_y, depth;  // view space, 1/4096 ft
  int32_t screen_x, screen_y;     // 1/128 pixel
  int32_t u, v;
  uint32_t light;
};

// A face record: vertex pointers from the third word.
struct _TRI_FACE {
  uint8_t bytes[4];
  _HW3D_TEXTURE* texture;
  _POLY_VERTEX* vertex[3];
  int32_t uv[6];
};
