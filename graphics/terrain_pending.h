// Temporary stand-ins for the picture layer's halving routine and result fields, until the
// picture module arrives.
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
