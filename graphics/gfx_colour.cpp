// The pixel format, colour packing and the 16-bit lookup tables of the drawing routines.
#include "graphics/gfx_colour.h"

#include <cstring>

#include "graphics/dd.h"
#include "graphics/pal.h"
#include "graphics/rast_tables.h"

// Describes the 16-bit pixel by its three channel masks and builds the drawing tables from that
// description. gfx_RebuildColourTables leads: the format is read first, because packing and the
// table builders take shifts and widths from it, and the current palette then fills the tables.
// The haze colour and the blend target are read at that moment, so a change to them shows only
// after another rebuild. Palette blends work on decoded linear values that are encoded again,
// while the shade tables scale the pixel fields directly.
_PIXEL_FORMAT gfx_PixelFormat;
uint32_t gfx_PaletteLookup[256];
uint32_t gfx_GlyphColours[256];
uint16_t gfx_LightTable16[GFX_LIGHT_ROWS * 256];
uint32_t gfx_ShadeTables16[GFX_LEVELS][256];
uint32_t gfx_GreenTable[256];
uint32_t gfx_Convert555[2][256];

namespace {

// A colour kept raw and decoded to linear light.
struct _COLOUR {
  int32_t raw[3];
  int32_t linear[3];
};

// The light and haze colours and the blend target; kept for the whole run.
struct {
  _COLOUR light;
  _COLOUR haze;
  // A copy of a linear colour: setting the light or haze colour later does not change it until the
  // target is selected again.
  int32_t target[3];
} colours;

_PIXEL_CHANNEL channel_of(uint32_t mask, int32_t which) {
  _PIXEL_CHANNEL c{};
  c.mask = mask;
  c.which = which;
  // Mask 0x7E0 gives shift 5, width 6, maximum 63 and three_quarter 48 << 5 = 0x600. A zero mask
  // has to skip the loops, since the first looks for a set bit; its width stays 0, which the
  // packing code takes as no channel.
  if (mask) {
    while (!((mask >> c.shift) & 1)) ++c.shift;
    while (c.shift + c.width < 32 && ((mask >> (c.shift + c.width)) & 1)) ++c.width;
  }
  c.maximum = int32_t(mask >> c.shift);
  c.three_quarter = uint32_t(((c.maximum + 1) / 4) * 3) << c.shift;
  return c;
}

int32_t place(const _PIXEL_CHANNEL& c, int32_t value) {
  if (c.width == 0) return 0;
  int32_t v = value & 255;
  // Keeps the top bits of the byte: 200 in a 5-bit channel at bit 11 is 25 << 11 = 0xC800. Values
  // outside 0..255 wrap and are not clamped.
  v = c.width <= 8 ? v >> (8 - c.width) : v << (c.width - 8);
  return v << c.shift;
}

uint32_t pack(const int32_t rgb[3]) {
  const _PIXEL_FORMAT& f = gfx_PixelFormat;
  return uint32_t(place(f.top, rgb[f.top.which]) | place(f.middle, rgb[f.middle.which]) |
                  place(f.low, rgb[f.low.which])) &
         0xFFFF;
}

void set_colour(_COLOUR* colour, int32_t red, int32_t green, int32_t blue) {
  const _PAL_CONSTANTS& k = pal_Constants();
  int32_t rgb[3] = {red & 255, green & 255, blue & 255};
  for (int32_t c = 0; c < 3; ++c) {
    colour->raw[c] = rgb[c];
    colour->linear[c] = k.decode[rgb[c]];
  }
}

// The rows of the 16-bit shade tables.
void build_shade_tables() {
  const _PIXEL_FORMAT& f = gfx_PixelFormat;
  const int32_t low_w = f.low.width, mid_w = f.middle.width, top_s = f.top.shift;
  const uint32_t low_m = f.low.mask, mid_m = f.middle.mask, top_m = f.top.mask;
  // The low half of an entry treats i as the low byte of a pixel, the high half as its high byte.
  // Rows below 16 darken the fields, later ones lift them toward full by an amount set by the
  // haze.
  for (int32_t r = 0; r < GFX_LEVELS; ++r) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t low_word, high_word;
      if (r < 16) {
        // A fraction of 0x10000: row 0 keeps 0x1800, about 9 percent, row 13 has 0xF5DD, and rows
        // 14 and 15 pass 0x10000 and copy the byte unchanged.
        uint32_t factor = 0x1800 + uint32_t(r) * 0x1111;
        if (factor >= 0x10000) {
          low_word = i;
          high_word = i << 8;
        } else {
          low_word = ((((i & low_m) * factor) >> 16) & low_m) |
                     (((((((i & mid_m) >> low_w) * factor) >> 16)) << low_w) & mid_m);
          uint32_t h = i << 8;
          high_word = ((((((h & top_m) >> (low_w + mid_w)) * factor) >> 16) << (low_w + mid_w)) & top_m) |
                      ((((((h & mid_m) >> low_w) * factor) >> 16) << low_w) & mid_m);
        }
      } else {
        // Row 16 gives 0xFC00 and copies the byte; row 17 gives 0xEC01 and is the first that the
        // haze changes.
        int32_t factor = 0xFC00 - (r - 16) * 0xFFF;
        if (factor >= 0xF000) {
          low_word = i;
          high_word = i << 8;
        } else {
          int32_t t[3];
          for (int32_t c = 0; c < 3; ++c) {
            // The stronger the haze channel, the closer the result is to the row's factor: in row
            // 17 haze 255 gives 0xEC15, while haze 0 gives 0xFFFF, capped to 0xF000.
            int32_t v = 0xFFFF ^ (((0xFFFF ^ factor) * colours.haze.raw[c]) >> 8);
            t[c] = v < 0xF000 ? v : 0xF000;
          }
          int32_t t_low = t[f.low.which], t_mid = t[f.middle.which], t_top = t[f.top.which];
          int32_t ii = int32_t(i), h = int32_t(i << 8);
          // The field is measured down from maximum + 1 and that distance shrunk. A 5-bit 0 with
          // factor 0xE000 gives -32 * 7 / 8 = -28, which is 4 in the low five bits.
          int32_t lo = ((ii & int32_t(low_m)) - (f.low.maximum + 1)) * t_low >> 16;
          lo += (((((ii & int32_t(mid_m)) >> low_w) - ((int32_t(mid_m & 0xFF) >> low_w) + 1)) * t_mid) >> 16) << low_w;
          int32_t hi = ((((((h & int32_t(top_m)) >> (low_w + mid_w)) - (f.top.maximum + 1)) * t_top) >> 16) << top_s) &
                       int32_t(top_m);
          int32_t mid = (((((h & int32_t(mid_m)) >> low_w) - (int32_t(mid_m & 0xFF00) >> low_w)) * t_mid) >> 16)
                        << low_w;
          mid &= ~int32_t(low_m);
          hi += mid - 1;
          low_word = uint32_t(lo) & 0xFFFF;
          high_word = uint32_t(hi) & 0xFFFF;
        }
      }
      gfx_ShadeTables16[r][i] = (low_word & 0xFFFF) | ((high_word & 0xFFFF) << 16);
    }
  }
}

// Moves a 5-bit field of a 5-5-5 pixel into the display channel.
uint32_t move_field(const _PIXEL_CHANNEL& c, uint32_t value) {
  if (c.width == 0) return 0;
  // Aligns to the top bit, so a full 31 becomes 62 in a 6-bit channel, not 63.
  uint32_t v = c.width >= 5 ? value << (c.width - 5) : value >> (5 - c.width);
  return (v << c.shift) & c.mask;
}

const _PIXEL_CHANNEL& channel_which(int32_t which) {
  const _PIXEL_FORMAT& f = gfx_PixelFormat;
  return f.top.which == which ? f.top : f.middle.which == which ? f.middle : f.low;
}

void build_555_tables() {
  const _PIXEL_CHANNEL& red = channel_which(0);
  const _PIXEL_CHANNEL& green = channel_which(1);
  const _PIXEL_CHANNEL& blue = channel_which(2);
  for (uint32_t i = 0; i < 256; ++i) {
    // Green straddles the two bytes of a 5-5-5 pixel: its low three bits come from the low byte,
    // its high two from the high byte. The parts land on different bits, so adding both entries
    // gives the whole pixel.
    gfx_Convert555[0][i] = move_field(blue, i & 31) + move_field(green, (i >> 5) & 7);
    gfx_Convert555[1][i] = move_field(red, (i >> 2) & 31) + move_field(green, (i & 3) << 3);
  }
}

}  // namespace

void gfx_InitPixelFormat() {
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
  dd_GetChannelMasks(&red, &green, &blue, &alpha);
  // A zero red mask keeps the format that was set before.
  if (red != 0) gfx_SetPixelFormat(red, green, blue);
}

void gfx_SetPixelFormat(uint32_t red, uint32_t green, uint32_t blue) {
  _PIXEL_CHANNEL c[3] = {channel_of(red, 0), channel_of(green, 1), channel_of(blue, 2)};
  // Sort by position, highest first.
  for (int32_t a = 0; a < 3; ++a)
    for (int32_t b = a + 1; b < 3; ++b)
      if (c[b].shift > c[a].shift) {
        _PIXEL_CHANNEL s = c[a];
        c[a] = c[b];
        c[b] = s;
      }
  _PIXEL_FORMAT& f = gfx_PixelFormat;
  f.top = c[0];
  f.middle = c[1];
  f.low = c[2];
  uint32_t pair = 0, second = 0;
  for (const _PIXEL_CHANNEL& ch : c) {
    // Drops the lowest bit of each field, and the next line the lowest two: 5-6-5 gives 0xF7DE and
    // 0xE79C. Working by channel keeps a neighbouring field's bits from counting, and the copy in
    // the upper half serves a second pixel.
    pair |= ch.mask & (ch.mask << 1);
    second |= ch.mask & (ch.mask << 1) & (ch.mask << 2);
  }
  pair &= 0xFFFF;
  second &= 0xFFFF;
  f.pair_mask = pair | (pair << 16);
  f.second_mask = second | (second << 16);
  f.three_quarter = c[0].three_quarter | c[1].three_quarter | c[2].three_quarter;
}

uint16_t gfx_RgbToPixel16(int32_t red, int32_t green, int32_t blue) {
  int32_t rgb[3] = {red, green, blue};
  return uint16_t(pack(rgb));
}

uint16_t gfx_PackScratchColour() {
  return gfx_RgbToPixel16(pal_ScratchColour[0], pal_ScratchColour[1], pal_ScratchColour[2]);
}

void gfx_SetLightColour(int32_t red, int32_t green, int32_t blue) { set_colour(&colours.light, red, green, blue); }
void gfx_SetHazeColour(int32_t red, int32_t green, int32_t blue) { set_colour(&colours.haze, red, green, blue); }
void gfx_SelectLightTarget() { std::memcpy(colours.target, colours.light.linear, sizeof colours.target); }
void gfx_SelectHazeTarget() { std::memcpy(colours.target, colours.haze.linear, sizeof colours.target); }

void gfx_BuildPaletteLookup(const uint8_t* palette, uint32_t* table) {
  for (int32_t i = 0; i < 256; ++i) table[i] = gfx_RgbToPixel16(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
}

void gfx_BuildLevelTable(const uint8_t* palette, uint16_t* table) {
  const _PAL_CONSTANTS& k = pal_Constants();
  for (int32_t level = 0; level < GFX_LEVELS; ++level) {
    for (int32_t i = 0; i < 256; ++i) {
      int32_t rgb[3];
      for (int32_t c = 0; c < 3; ++c) {
        int32_t d = k.decode[palette[i * 3 + c]];
        // Levels below 16 scale from black, so 200 at level 8 is 100. Level 16 is the plain
        // colour, and higher ones move toward the target by sixteenths: from 200 toward 400, level
        // 24 gives 300.
        int32_t v = level < 16 ? (d * 8 * level) >> 7 : d + (((colours.target[c] - d) * 8 * (level - 16)) >> 7);
        rgb[c] = k.encode[v < 0 ? 0 : v > 511 ? 511 : v];
      }
      table[level * 256 + i] = uint16_t(pack(rgb));
    }
  }
  // The remaining rows repeat the brightest level, so a row index past GFX_LEVELS still finds
  // valid colours.
  for (int32_t level = GFX_LEVELS; level < GFX_LIGHT_ROWS; ++level)
    std::memcpy(table + level * 256, table + (GFX_LEVELS - 1) * 256, 256 * sizeof(uint16_t));
}

void gfx_RebuildColourTables() {
  gfx_InitPixelFormat();
  gfx_BuildPaletteLookup(pal_CurrentPalette, gfx_PaletteLookup);
  // This discards any text ramp, which has to be set again after a rebuild.
  std::memcpy(gfx_GlyphColours, gfx_PaletteLookup, sizeof gfx_GlyphColours);
  gfx_BuildLevelTable(pal_CurrentPalette, gfx_LightTable16);
  build_shade_tables();
  const _PAL_CONSTANTS& k = pal_Constants();
  for (int32_t i = 0; i < 256; ++i) gfx_GreenTable[i] = gfx_RgbToPixel16(0, k.encode[i], 0);
  build_555_tables();
  rast_UseColourTables();
}

void gfx_SetTextColourRamp(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1) {
  const _PAL_CONSTANTS& k = pal_Constants();
  // The second colour is the start: entry 0 is exactly that one, and entry 255 falls just short of
  // the first, 255/256 of the way in linear light.
  int32_t from[3] = {r1 & 255, g1 & 255, b1 & 255}, to[3] = {r0 & 255, g0 & 255, b0 & 255};
  for (int32_t i = 255; i >= 0; --i) {
    int32_t rgb[3];
    for (int32_t c = 0; c < 3; ++c) {
      int32_t d1 = k.decode[from[c]], d0 = k.decode[to[c]];
      int32_t v = d1 + (((d0 - d1) * i) >> 8);
      rgb[c] = k.encode[v < 0 ? 0 : v];
    }
    gfx_GlyphColours[i] = pack(rgb);
  }
}
