// Routines of the palette, picture and fatal-box modules that model loading calls, held here until those modules arrive.
#pragma once
#include <cstdint>

struct PALREF;

// Palettes.
extern uint8_t pal_CurrentPalette[768];
extern uint8_t pal_ImagePalette[768];
PALREF* pal_LoadPalref(const char* image_name);
void pal_SelectPalrefRemap(PALREF* palref, int32_t kind);
int32_t pal_NearestColour(int32_t red, int32_t green, int32_t blue);
void pal_RemapImage(uint8_t* pixels, int32_t count);
// Tints a model's palette reference with the current tint parameters.
void pak_TintPalref(PALREF* palref);

// Pictures: the size of the last picture read.
struct _IMAGE_INFO {
  int32_t width, height;
};
extern _IMAGE_INFO img_Info;
void* img_LoadImage8(const char* name);
int32_t img_DecodePcxRle(const uint8_t* source, int32_t source_size, uint8_t* destination, int32_t count);

// Start-up and fatal boxes.
bool app_ShouldReduceModelArt();
[[noreturn]] void app_CantLoadBox(const char* caller, const char* item);
