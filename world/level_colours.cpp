// Stand-in: the level's interface colour slots (level_SetPaletteColours), until level loading lands.
#include "world/level_colours.h"

#include <cstdint>

#include "graphics/draw.h"

namespace {

// Rebuilds the colour tables for the current palette, then gives a fixed set of interface slots
// their colours from a constant table of slot numbers with red, green and blue values.
struct SlotColour {
  int32_t slot, red, green, blue;
};
// Slots 14 and 15 are not listed, so the loop below defines nothing for them.
constexpr SlotColour kSlots[] = {
    {0, 255, 255, 255},  {1, 0, 255, 0},      {2, 255, 0, 0},      {3, 0, 128, 0},    {4, 255, 255, 0},
    {5, 0, 255, 255},    {6, 128, 128, 128},  {7, 0, 128, 128},    {8, 128, 0, 0},    {9, 128, 255, 255},
    {10, 0, 0, 0},       {11, 175, 86, 255},  {12, 255, 128, 128}, {13, 255, 96, 0},  {16, 0, 0, 0},
    {17, 0, 63, 0},      {18, 7, 127, 7},     {19, 31, 191, 31},   {20, 63, 255, 63}, {21, 127, 255, 127},
    {22, 187, 255, 187}, {23, 255, 255, 255}, {24, 179, 105, 0},
};

}  // namespace

void level_SetPaletteColours() {
  gfx_RebuildColourTables();
  for (const SlotColour& c : kSlots) draw_DefineColour(c.slot, c.red, c.green, c.blue);
}
