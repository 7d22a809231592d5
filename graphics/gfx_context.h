// The 2-D drawing context: blit rectangle and pointers, line state, colour codes and the
// 32 colour slots.
#pragma once
#include <cstdint>

struct _SHADE_TABLE;

// One colour slot in its three forms.
struct _GFX_COLOUR {
  uint32_t index;  // 8-bit palette index
  uint32_t pixel;  // 16-bit pixel in the display's format
  uint32_t rgb;    // red << 16 | green << 8 | blue
};

constexpr int32_t GFX_COLOUR_SLOTS = 32;

// The drawing context shared by the 2-D routines.
struct _GFX_CONTEXT {
  uint8_t* source;
  uint8_t* destination;
  int32_t source_pitch;  // pixels
  int32_t destination_pitch;
  int32_t source_x, source_y, destination_x, destination_y, width, height;
  uint32_t fill_value;  // the replicated value of the last fill, or the row of the last shade
  uint8_t* shade_map;
  int32_t shade_map_pitch;
  int32_t step_a, step_b;  // 16.16 source steps of the rotated blit
  int32_t source_bits;     // 8, 15 or 16
  _SHADE_TABLE* shade_table;
  float inverse_128;  // 1/128, read by the rasteriser
  int32_t line_colour;
  uint32_t line_colour16;
  int32_t line_mode;  // 0 plain, else shaded; reset by every gfx_PutLine
  uint8_t colour_codes[GFX_COLOUR_SLOTS];
  _GFX_COLOUR colours[GFX_COLOUR_SLOTS];
};

extern _GFX_CONTEXT gfx_Context;
