// The current palette, the nearest-colour searches, remaps and the 8-bit shade tables.
#include "graphics/pal.h"

#include <cmath>
#include <cstring>

#include "graphics/dd.h"
#include "graphics/gfx_context.h"
#include "graphics/img.h"
#include "graphics/rast_tables.h"
#include "shell/bytes.h"
#include "shell/mem.h"

// Keeps the 256-colour RGB palette, matches colours to it by least squared distance, and builds
// remap and shade tables from those matches. pal_FindNearest goes through the search chosen by
// pal_SelectMatchMode, and both table builders use it, so the mode and the tables it relies on
// must be set before they run. pal_NearestColour and pal_NearestScratchColour use the plain search
// whatever the mode. The flag-driven searches and the plain one leave out entry 0 and answer 0
// only when no entry qualifies.
uint8_t pal_CurrentPalette[768];
uint8_t pal_ScratchColour[3];
uint8_t pal_RemapTable[256];

namespace {

// Search state; cleared by pal_Init.
struct {
  const uint8_t* colour_map;  // a checked CR table, for search mode 1
  PALREF* remap_source;       // for search modes 2 and 3
  const uint8_t* remap_used;
  // Dark and bright rows together: 32 gives 16 of each. pal_FillShadeTable divides by half of this
  // less one, so it must be at least 4.
  int32_t shade_levels;
  PAL_SEARCH search;
} state = {nullptr, nullptr, nullptr, 32, pal_SearchPalette};

_PAL_CONSTANTS build_constants() {
  _PAL_CONSTANTS k{};
  for (int32_t i = 0; i < 256; ++i) {
    double x = i / 255.0;
    // decode and encode are inverse curves, so mixing can be done on decoded values: 128 decodes
    // to 91, and 91 encodes back to 128.
    k.decode[i] = int32_t(std::lround(255.0 * std::pow(x, 1.5)));
    k.encode[i] = int32_t(std::lround(255.0 * std::pow(x, 1.0 / 1.5)));
    k.bend[i] = int32_t(std::lround(std::sqrt(255.0 * i) - i));
  }
  // The upper half saturates, so an index up to 511 is still valid.
  for (int32_t i = 256; i < 512; ++i) k.encode[i] = 255;
  for (int32_t d = -255; d <= 255; ++d) k.squares[d + 255] = d * d;
  return k;
}

int32_t distance(const _PAL_CONSTANTS& k, const uint8_t* a, const uint8_t* b) {
  // A channel difference runs from -255 to 255; adding 255 turns it into an index from 0 to 510.
  return k.squares[a[0] - b[0] + 255] + k.squares[a[1] - b[1] + 255] + k.squares[a[2] - b[2] + 255];
}

// Entries 1-255 of palette, those with a used flag equal to want when flags are given.
int32_t search_flagged(const uint8_t* colour, const uint8_t* palette, const uint8_t* flags, uint8_t want) {
  const _PAL_CONSTANTS& k = pal_Constants();
  int32_t best = 0, best_distance = 0x7FFFFFFF;
  for (int32_t i = 1; i < 256; ++i) {
    if (flags && (flags[i] != 0) != (want != 0)) continue;
    int32_t d = distance(k, colour, palette + i * 3);
    // Strictly less, so of two equally near entries the lower index wins.
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

const _PAL_CONSTANTS& pal_Constants() {
  static const _PAL_CONSTANTS constants = build_constants();
  return constants;
}

void pal_Init() {
  std::memset(pal_CurrentPalette, 0, sizeof pal_CurrentPalette);
  std::memset(pal_ScratchColour, 0, sizeof pal_ScratchColour);
  std::memset(pal_RemapTable, 0, sizeof pal_RemapTable);
  state.colour_map = nullptr;
  state.remap_source = nullptr;
  state.remap_used = nullptr;
  state.shade_levels = 32;
  state.search = pal_SearchPalette;
  // The palette references of an earlier run went with the memory they were made in.
  pal_PalrefList = {};
}

void pal_SetRange(const uint8_t* rgb, int32_t first, int32_t count) {
  // Must come before the next line, which relies on first being below 256. There, first 250 with
  // count 10 is cut to 6 entries.
  if (!rgb || first < 0 || count <= 0 || first >= 256) return;
  if (count > 256 - first) count = 256 - first;
  std::memcpy(pal_CurrentPalette + first * 3, rgb, size_t(count) * 3);
  dd_SetPalette(pal_CurrentPalette);
}

int32_t pal_NearestColour(int32_t red, int32_t green, int32_t blue) {
  // Values are cut to a byte, so 256 becomes 0. The colour stays in pal_ScratchColour, which is
  // also the colour the bright rows of a shade table fade to.
  pal_ScratchColour[0] = uint8_t(red);
  pal_ScratchColour[1] = uint8_t(green);
  pal_ScratchColour[2] = uint8_t(blue);
  return pal_SearchPalette(pal_ScratchColour, pal_CurrentPalette);
}

int32_t pal_NearestScratchColour() { return pal_SearchPalette(pal_ScratchColour, pal_CurrentPalette); }

int32_t pal_FindNearest(const uint8_t* colour, const uint8_t* palette) { return state.search(colour, palette); }

int32_t pal_SearchPalette(const uint8_t* colour, const uint8_t* palette) {
  return search_flagged(colour, palette, nullptr, 0);
}

int32_t pal_SearchColourMap(const uint8_t* colour, const uint8_t* palette) {
  const uint8_t* map = state.colour_map;
  if (!map) return pal_SearchPalette(colour, palette);
  // The top two bits of each channel choose one of 64 cells: 200, 100, 30 gives 3 * 16 + 1 * 4 + 0
  // = 52.
  int32_t cell = (colour[0] >> 6) * 16 + (colour[1] >> 6) * 4 + (colour[2] >> 6);
  // Offsets count from the start of the table, and a list is a count byte followed by palette
  // indices. Nothing is bounded here, so the table must have passed pal_CheckColourMap.
  const uint8_t* list = map + bytes_U32(map + cell * 4);
  const _PAL_CONSTANTS& k = pal_Constants();
  int32_t best = 0, best_distance = 0x7FFFFFFF;
  for (int32_t n = 0; n < list[0]; ++n) {
    int32_t index = list[1 + n];
    int32_t d = distance(k, colour, palette + index * 3);
    if (d < best_distance) {
      best_distance = d;
      best = index;
    }
  }
  return best;
}

// Ignores the palette it is handed and searches the remap source's own. Without used flags, each
// entry from 1 to 255 qualifies.
int32_t pal_SearchUnused(const uint8_t* colour, const uint8_t*) {
  if (!state.remap_source) return 0;
  return search_flagged(colour, state.remap_source->palette, state.remap_used, 0);
}

int32_t pal_SearchUsed(const uint8_t* colour, const uint8_t*) {
  if (!state.remap_source) return 0;
  return search_flagged(colour, state.remap_source->palette, state.remap_used, 1);
}

void pal_SelectMatchMode(int32_t mode) {
  state.search = mode == 1   ? pal_SearchColourMap
                 : mode == 2 ? pal_SearchUnused
                 : mode == 3 ? pal_SearchUsed
                             : pal_SearchPalette;
}

void pal_SetColourMap(const uint8_t* table) { state.colour_map = table; }

// Only the pointers are kept, so both must outlive the searches, and later changes to the flags
// take effect at once.
void pal_SetRemapSource(PALREF* palref, const uint8_t* used) {
  state.remap_source = palref;
  state.remap_used = used;
}

void pal_BuildRemapTable(const uint8_t* source, const uint8_t* target) {
  pal_RemapTable[0] = 0;
  for (int32_t i = 1; i < 256; ++i) pal_RemapTable[i] = uint8_t(pal_FindNearest(source + i * 3, target));
}

void pal_RemapPixels(const uint8_t* target, const uint8_t* source, uint8_t* pixels, int32_t count) {
  // The argument order swaps here: this function takes the target first, the table builder the
  // source.
  pal_BuildRemapTable(source, target);
  for (int32_t i = 0; pixels && i < count; ++i) pixels[i] = pal_RemapTable[pixels[i]];
}

void pal_RemapImage(uint8_t* pixels, int32_t count) {
  pal_RemapPixels(pal_CurrentPalette, pal_ImagePalette, pixels, count);
}

void pal_ClearImagePalette() { img_ClearResult(); }

bool pal_CheckColourMap(const uint8_t* table, int32_t size) {
  if (!table || size < 64 * 4) return false;
  for (int32_t cell = 0; cell < 64; ++cell) {
    uint32_t offset = bytes_U32(table + cell * 4);
    if (offset >= uint32_t(size)) return false;
    uint32_t n = table[offset];
    // The count byte and its list must end inside the table: with size 260, a list at 256 may hold
    // 3 indices but not 4.
    if (n == 0 || offset + 1 + n > uint32_t(size)) return false;
  }
  return true;
}

void pal_FillShadeTable(const uint8_t* palette, _SHADE_TABLE* table) {
  const _PAL_CONSTANTS& k = pal_Constants();
  const int32_t n = state.shade_levels / 2;
  // With 16 rows a side the step is 4369, so f runs from 0 to 65535, just short of a full 65536.
  const int32_t step = 65535 / (n - 1);
  for (int32_t r = 0; r < n; ++r) {
    int64_t f = int64_t(r) * step;
    uint8_t* dark = table->rows[r];
    uint8_t* bright = table->rows[n + r];
    dark[0] = 0;
    bright[0] = 0;
    for (int32_t i = 1; i < 256; ++i) {
      uint8_t a[3], b[3];
      for (int32_t c = 0; c < 3; ++c) {
        int64_t d = k.decode[palette[i * 3 + c]];
        // Dark rows scale from black in row 0 up to nearly the palette's own colour in the last.
        int64_t v = (d * f) >> 16;
        a[c] = uint8_t(k.encode[v > 255 ? 255 : v]);
        // Bright rows start at the palette's colour and end close to pal_ScratchColour, which must
        // be set beforehand.
        int64_t w = (d * (65536 - f) + int64_t(k.decode[pal_ScratchColour[c]]) * f) >> 16;
        b[c] = uint8_t(k.encode[w > 255 ? 255 : w]);
      }
      dark[i] = uint8_t(pal_FindNearest(a, palette));
      bright[i] = uint8_t(pal_FindNearest(b, palette));
    }
  }
}

_SHADE_TABLE* pal_BuildShadeTable() {
  auto* table = static_cast<_SHADE_TABLE*>(mem_Alloc(sizeof(_SHADE_TABLE), 65536, 0, "SHADE TABLE"));
  if (table) pal_FillShadeTable(pal_CurrentPalette, table);
  return table;
}

void draw_InstallShadeTable() {
  _SHADE_TABLE* table = pal_BuildShadeTable();
  // If the allocation fails, the rasteriser and the context both keep their earlier table;
  // otherwise both must be given the same one.
  if (!table) return;
  rast_UseTables(table, rast_Tables.palette16, rast_Tables.shade16);
  gfx_Context.shade_table = table;
}
