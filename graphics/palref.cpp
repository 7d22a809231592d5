// Palette references: palettes from pictures with their remap files and 16-bit tables, and the tint.
#include <cstdio>
#include <cstring>

#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/rast_tables.h"
#include "shell/file.h"
#include "shell/mem.h"

// Keeps a list of palette references and turns their loaded colours into tinted colours and 16-bit
// tables. A new reference starts with zeroed tables; they are filled when pal_TintAllPalrefs or
// pal_TintPalref runs rebuild, which goes from the loaded colours through the shared tint curves
// to the pixel tables. pal_MakePalrefCurrent then hands those tables to the rasteriser, and
// pal_SelectPalrefRemap points the colour search at a remap file or at the used marks.
// pal_FreePalref clears the list's selections and the rasteriser's tables before it releases
// memory.
_PALREF_LIST pal_PalrefList;

namespace {

// The tint of every palette reference; set by pal_SetTint, kept for the whole run.
struct {
  // 128 is neutral in all five: scales work as value * 128 >> 7, and brightness acts through its
  // distance from 128.
  int32_t brightness = 128, saturation = 128, red = 128, green = 128, blue = 128;
  // Derived from the fields above by pal_BuildTintCurves, which has to run before pal_TintColour
  // reads them.
  uint8_t curves[3][256];
} tint;

// With the 64 rows the header gives, this is 64 * 256 * 2 = 32768 bytes per table.
constexpr uint32_t LEVEL_TABLE_BYTES = GFX_LIGHT_ROWS * 256 * sizeof(uint16_t);

// Copes with a half-built reference, provided its missing pointers are null. The reference's own
// block is left to the caller.
void free_tables(PALREF* p) {
  if (p->master) mem_Free(p->master);
  if (p->light) mem_Free(p->light);
  if (p->haze) mem_Free(p->haze);
  if (p->cr1) mem_Free(p->cr1);
  if (p->cr2) mem_Free(p->cr2);
}

void link(PALREF* p) {
  p->next = pal_PalrefList.head;
  pal_PalrefList.head = p;
  ++pal_PalrefList.count;
}

// Loads a colour-remap file whole and keeps it only when it checks out.
uint8_t* load_colour_map(const char* name) {
  auto* table = static_cast<uint8_t*>(file_LoadFileEx(name));
  // The size belongs to the latest load, so it has to be read before another file is loaded.
  if (table && !pal_CheckColourMap(table, file_State.last_loaded_size)) {
    mem_Free(table);
    table = nullptr;
  }
  return table;
}

// Starts again from the loaded palette, so repeated tints do not add up. The tables are rewritten
// in place, which keeps pointers already given to the rasteriser valid. Each blend target must be
// selected before its table is built: haze for light, light for haze.
void rebuild(PALREF* p) {
  std::memcpy(p->tinted, p->palette, sizeof p->tinted);
  pal_TintPalette(p->tinted, p->used);
  gfx_BuildPaletteLookup(p->tinted, p->master);
  gfx_SelectHazeTarget();
  gfx_BuildLevelTable(p->tinted, p->light);
  gfx_SelectLightTarget();
  gfx_BuildLevelTable(p->tinted, p->haze);
}

uint8_t clamp_byte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

PALREF* pal_CreatePalref(const uint8_t* rgb768) {
  if (!rgb768) return nullptr;
  auto* p = static_cast<PALREF*>(mem_Alloc(sizeof(PALREF), 4, 0, "PALREF"));
  if (!p) return nullptr;
  // Null table pointers let free_tables run after a failed allocation, and zeroed used marks mean
  // every colour gets tinted.
  std::memset(p, 0, sizeof *p);
  std::memcpy(p->palette, rgb768, sizeof p->palette);
  std::memcpy(p->tinted, rgb768, sizeof p->tinted);
  p->master = static_cast<uint32_t*>(mem_Alloc(256 * sizeof(uint32_t), 4, 0, "palref master table"));
  p->light = static_cast<uint16_t*>(mem_Alloc(LEVEL_TABLE_BYTES, 4, 0, "palref light table"));
  p->haze = static_cast<uint16_t*>(mem_Alloc(LEVEL_TABLE_BYTES, 4, 0, "palref haze table"));
  if (!p->master || !p->light || !p->haze) {
    free_tables(p);
    mem_Free(p);
    return nullptr;
  }
  // Defined contents until the first tint builds the tables.
  std::memset(p->master, 0, 256 * sizeof(uint32_t));
  std::memset(p->light, 0, LEVEL_TABLE_BYTES);
  std::memset(p->haze, 0, LEVEL_TABLE_BYTES);
  return p;
}

PALREF* pal_PalrefFromBgra(const uint8_t* bgra1024) {
  if (!bgra1024) return nullptr;
  uint8_t rgb[768];
  for (int32_t i = 0; i < 256; ++i) {
    rgb[i * 3] = bgra1024[i * 4 + 2];
    rgb[i * 3 + 1] = bgra1024[i * 4 + 1];
    rgb[i * 3 + 2] = bgra1024[i * 4];
  }
  PALREF* p = pal_CreatePalref(rgb);
  if (p) link(p);
  return p;
}

PALREF* pal_LoadPalref(const char* image_name) {
  // The used marks are read from colour indices: a packed picture gives none.
  auto* pixels = static_cast<uint8_t*>(img_LoadUnpacked(image_name, 8));
  if (!pixels) return nullptr;
  PALREF* p = pal_CreatePalref(pal_ImagePalette);
  if (!p) {
    mem_Free(pixels);
    return nullptr;
  }
  // The pixels were unpacked to 8 bits, so a value cannot exceed 255 and serves directly as an
  // index.
  for (int32_t i = 0; i < img_Info.byte_size; ++i) p->used[pixels[i]] = 1;
  char base[256], cr1[264], cr2[264];
  // Cuts at the first dot: "palref_a.pcx" gives "palref_a.CR1" and "palref_a.CR2". A base of 256
  // characters or more skips the remap files, and the reference is still made.
  size_t cut = std::strcspn(image_name, ".");
  if (cut < sizeof base) {
    std::memcpy(base, image_name, cut);
    base[cut] = 0;
    std::snprintf(cr1, sizeof cr1, "%s.CR1", base);
    std::snprintf(cr2, sizeof cr2, "%s.CR2", base);
    if (file_ExistsEx(cr1) && file_ExistsEx(cr2)) {
      p->cr1 = load_colour_map(cr1);
      p->cr2 = load_colour_map(cr2);
      // A pair is used only whole.
      if (!p->cr1 || !p->cr2) {
        if (p->cr1) mem_Free(p->cr1);
        if (p->cr2) mem_Free(p->cr2);
        p->cr1 = p->cr2 = nullptr;
      }
    }
  }
  link(p);
  mem_Free(pixels);
  return p;
}

void pal_FreePalref(PALREF* palref) {
  if (!palref) return;
  // Walks the links themselves rather than the nodes, so removing the head needs no special case.
  // An unlisted reference is not found and leaves the count as it is.
  for (PALREF** at = &pal_PalrefList.head; *at; at = &(*at)->next) {
    if (*at == palref) {
      *at = palref->next;
      --pal_PalrefList.count;
      break;
    }
  }
  // Nothing may go on drawing through a freed reference's tables.
  if (pal_PalrefList.current == palref) pal_PalrefList.current = nullptr;
  if (rast_Tables.palette16 == palref->master || rast_Tables.shade16 == palref->light ||
      rast_Tables.shade16 == palref->haze) {
    rast_UseTables(nullptr, gfx_PaletteLookup, gfx_LightTable16);
  }
  // A later reference could be allocated at the same address; a stale pointer would make
  // pal_SelectPalrefRemap skip copying its palette.
  if (pal_PalrefList.last_remapped == palref) pal_PalrefList.last_remapped = nullptr;
  free_tables(palref);
  mem_Free(palref);
}

void pal_FreePalrefList() {
  while (pal_PalrefList.head) pal_FreePalref(pal_PalrefList.head);
}

void pal_FreeAllPalrefs() {
  pal_FreePalrefList();
  pal_PalrefList.head = nullptr;
  pal_PalrefList.count = 0;
}

void pal_BuildTintCurves(int32_t brightness, int32_t red, int32_t green, int32_t blue) {
  const _PAL_CONSTANTS& k = pal_Constants();
  int32_t d = brightness - 128;
  int32_t scales[3] = {red, green, blue};
  for (int32_t i = 0; i < 256; ++i) {
    int32_t v;
    if (d >= 0) {
      v = i + ((k.bend[i] * 2 * d) >> 8);
    } else {
      // Brightness 0 gives 256, held to 255. For i = 1 the bend is 15, and 1 - (15 * 255 >> 8) =
      // -13, which the next test raises to 0.
      int32_t kk = -2 * d < 255 ? -2 * d : 255;
      v = i - ((k.bend[i] * kk) >> 8);
      if (v < 0) v = 0;
    }
    for (int32_t c = 0; c < 3; ++c) tint.curves[c][i] = clamp_byte((v * scales[c]) >> 7);
  }
}

const uint8_t (*pal_TintCurves())[256] { return tint.curves; }

// Affects later tinting; tables already built keep the old tint until rebuild runs on them.
void pal_SetTint(int32_t brightness, int32_t saturation, int32_t red, int32_t green, int32_t blue) {
  tint.brightness = brightness;
  tint.saturation = saturation;
  tint.red = red;
  tint.green = green;
  tint.blue = blue;
  pal_BuildTintCurves(brightness, red, green, blue);
}

void pal_TintColour(uint8_t* red, uint8_t* green, uint8_t* blue) {
  uint8_t* channel[3] = {red, green, blue};
  // Grey is taken before the loop overwrites the channels. For (200, 100, 0) it is 100, and
  // saturation 64 halves the distances from it, giving 150, 100 and 50 before the curves.
  int32_t grey = (*red + 2 * *green + *blue) >> 2;
  for (int32_t c = 0; c < 3; ++c) {
    int32_t v = clamp_byte(grey + (((*channel[c] - grey) * tint.saturation) >> 7));
    *channel[c] = tint.curves[c][v];
  }
}

// Entries marked in used keep their colours; a null used tints all 256.
void pal_TintPalette(uint8_t* palette, const uint8_t* used) {
  for (int32_t i = 0; i < 256; ++i)
    if (!used || !used[i]) pal_TintColour(palette + i * 3, palette + i * 3 + 1, palette + i * 3 + 2);
}

void pal_TintAllPalrefs(int32_t brightness, int32_t saturation, int32_t red, int32_t green, int32_t blue) {
  pal_SetTint(brightness, saturation, red, green, blue);
  for (PALREF* p = pal_PalrefList.head; p; p = p->next) rebuild(p);
}

// Replaces the shared tint too, although just this reference is rebuilt.
void pal_TintPalref(PALREF* palref, int32_t brightness, int32_t saturation, int32_t red, int32_t green, int32_t blue) {
  pal_SetTint(brightness, saturation, red, green, blue);
  if (palref) rebuild(palref);
}

// With a null reference or another kind, the installed tables stay and just the list's current
// pointer changes.
void pal_MakePalrefCurrent(PALREF* palref, int32_t kind) {
  if (palref && (kind == 1 || kind == 2)) {
    rast_UseTables(nullptr, palref->master, kind == 1 ? palref->light : palref->haze);
    if (hw3d_Descriptor.settings) hw3d_Descriptor.settings->palette = palref->tinted;
  }
  pal_PalrefList.current = palref;
}

void pal_SelectPalrefRemap(PALREF* palref, int32_t kind) {
  if (!palref) return;
  const uint8_t* table = kind == 1 ? palref->cr1 : palref->cr2;
  if (table) {
    // Skipped when the same reference was remapped last, so a change made to the current palette
    // since then is not undone here.
    if (pal_PalrefList.last_remapped != palref) std::memcpy(pal_CurrentPalette, palref->palette, 768);
    pal_SetColourMap(table);
    pal_SelectMatchMode(1);
  } else {
    pal_SetRemapSource(palref, palref->used);
    // Without a remap file, kind 1 searches the colours the picture leaves free and any other kind
    // those it uses.
    pal_SelectMatchMode(kind == 1 ? 2 : 3);
  }
  pal_PalrefList.last_remapped = palref;
}
