// Palettes: the current palette, nearest-colour searches, 8-bit shade tables, palette references and the tint.
#pragma once
#include <cstdint>

// The colour tables every colour builder shares.
struct _PAL_CONSTANTS {
  int32_t decode[256];   // D[i] = round(255 (i / 255)^1.5): to linear light
  int32_t encode[512];   // E[i] = round(255 (i / 255)^(1 / 1.5)); 256-511 are 255
  int32_t squares[511];  // squares[d + 255] = d x d, d = -255..255
  int32_t bend[256];     // round(sqrt(255 i) - i): the brightness bend
};
const _PAL_CONSTANTS& pal_Constants();

// 32 rows of 256 palette indices: rows 0-15 black to full, rows 16-31 full towards the
// scratch colour; column 0 is 0 in every row. Blocks are aligned to 64 KB.
struct _SHADE_TABLE {
  uint8_t rows[32][256];
};

// A palette loaded from a picture with its tinted copy, colour-remap files and 16-bit tables.
struct PALREF {
  uint8_t palette[768];  // as loaded
  uint8_t tinted[768];   // after the current tint
  uint8_t used[256];     // 1 for every index the picture's pixels use
  uint8_t* cr1;          // the checked ".CR1" file, or null
  uint8_t* cr2;          // the checked ".CR2" file, or null
  uint32_t* master;      // "palref master table": 256 pixels of the tinted colours
  uint16_t* light;       // "palref light table": 64 rows, levels 16-31 towards the haze colour
  uint16_t* haze;        // "palref haze table": levels 16-31 towards the light colour
  PALREF* next;
};

using PAL_SEARCH = int32_t (*)(const uint8_t* colour, const uint8_t* palette);

extern uint8_t pal_CurrentPalette[768];
extern uint8_t pal_ScratchColour[3];
extern uint8_t pal_RemapTable[256];

// The list of palette references (newest first), its count and the two selections.
struct _PALREF_LIST {
  PALREF* head;
  int32_t count;
  PALREF* current;        // set by pal_MakePalrefCurrent
  PALREF* last_remapped;  // set by pal_SelectPalrefRemap
};
extern _PALREF_LIST pal_PalrefList;

void pal_Init();
void pal_SetRange(const uint8_t* rgb, int32_t first, int32_t count);
int32_t pal_NearestColour(int32_t red, int32_t green, int32_t blue);
int32_t pal_NearestScratchColour();
int32_t pal_FindNearest(const uint8_t* colour, const uint8_t* palette);
int32_t pal_SearchPalette(const uint8_t* colour, const uint8_t* palette);
int32_t pal_SearchColourMap(const uint8_t* colour, const uint8_t* palette);
int32_t pal_SearchUnused(const uint8_t* colour, const uint8_t* palette);
int32_t pal_SearchUsed(const uint8_t* colour, const uint8_t* palette);
// 1 colour map, 2 unused colours, 3 used colours, anything else the whole palette.
void pal_SelectMatchMode(int32_t mode);
inline void pal_SetSearchRoutine(int32_t mode) { pal_SelectMatchMode(mode); }
void pal_SetColourMap(const uint8_t* table);
void pal_SetRemapSource(PALREF* palref, const uint8_t* used);
void pal_BuildRemapTable(const uint8_t* source, const uint8_t* target);
void pal_RemapPixels(const uint8_t* target, const uint8_t* source, uint8_t* pixels, int32_t count);
void pal_RemapImage(uint8_t* pixels, int32_t count);
void pal_ClearImagePalette();

// A colour-remap table of size bytes is usable: 64 offsets, each to a non-empty candidate
// list inside the table.
bool pal_CheckColourMap(const uint8_t* table, int32_t size);

void pal_FillShadeTable(const uint8_t* palette, _SHADE_TABLE* table);
_SHADE_TABLE* pal_BuildShadeTable();
void draw_InstallShadeTable();

PALREF* pal_CreatePalref(const uint8_t* rgb768);
PALREF* pal_PalrefFromBgra(const uint8_t* bgra1024);
PALREF* pal_LoadPalref(const char* image_name);
void pal_FreePalref(PALREF* palref);
void pal_FreePalrefList();
void pal_FreeAllPalrefs();

void pal_SetTint(int32_t brightness, int32_t saturation, int32_t red, int32_t green, int32_t blue);
void pal_TintAllPalrefs(int32_t brightness, int32_t saturation, int32_t red, int32_t green, int32_t blue);
void pal_TintPalref(PALREF* palref, int32_t brightness, int32_t saturation, int32_t red, int32_t green, int32_t blue);
void pal_MakePalrefCurrent(PALREF* palref, int32_t kind);
void pal_SelectPalrefRemap(PALREF* palref, int32_t kind);
void pal_TintColour(uint8_t* red, uint8_t* green, uint8_t* blue);
void pal_TintPalette(uint8_t* palette, const uint8_t* used);
void pal_BuildTintCurves(int32_t brightness, int32_t red, int32_t green, int32_t blue);
// The curves of the last pal_BuildTintCurves: [0] red, [1] green, [2] blue.
const uint8_t (*pal_TintCurves())[256];
