// Temporary stand-ins for the picture layer's halving routine and result fields, and for the
// program's reduce-terrain-art test, until their own modules arrive.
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
