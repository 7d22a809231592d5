// The renderer plug-in's texture uploads: the size of a texture, its block, the board format
// its flags choose, the conversion of its texels and the download; the frame's upload budget,
// the colour table of palettized textures, and the texture slots.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/glide/hwg_internal.h"

namespace {

// The flags whose textures keep two bytes a texel through a palettized upload.
constexpr uint32_t kNotHalved = 0x10 | 0x80 | 0x100000 | 0x200000 | 0x800000 | 0x1000000 | 0x2000000;

// A table of 255 * (i / 255) ^ 1.5, rounded to nearest. It darkens the middle and keeps the ends:
// 0 stays 0, 64 becomes 32, 128 becomes 91 and 255 stays 255.
struct Curve {
  uint8_t v[256];
  Curve() {
    for (int32_t i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1.5)));
  }
};
const Curve kCurve;

// Limits each side to 256 texels, which also keeps the shifts in the size calculation small.
bool usable_record(const _HW3D_TEXTURE* t) { return t && t->texels && t->log2_width <= 8 && t->log2_height <= 8; }

uint32_t texture_bytes(const _HW3D_TEXTURE* t, bool budgeted) {
  // Two bytes a texel: 32 by 32 is 2 << 10, or 2048 bytes.
  uint32_t size = 2u << (t->log2_width + t->log2_height);
  // Only a budgeted load takes the smaller block, so the same 32 by 32 texture needs 1024 bytes
  // there; other loads keep two bytes a texel reserved even when the format uses one.
  if (budgeted && hwg.settings.palettized_upload == 1 && !(t->flags & kNotHalved)) size >>= 1;
  return size;
}

// Writes the low byte first whatever the host's byte order, and needs no alignment of the buffer.
void put16(uint8_t* out, uint32_t i, uint32_t texel) {
  out[2 * i] = static_cast<uint8_t>(texel);
  out[2 * i + 1] = static_cast<uint8_t>(texel >> 8);
}

// 8-bit texels as alpha and intensity: the top four bits as alpha, or, in the alternative form, the
// low four bits as alpha (bit 4 set, bright) or as its complement (bit 4 clear, dark).
void expand_alpha_intensity(const uint8_t* in, uint32_t count, bool alternative, uint8_t* out) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t t = in[i], alpha, intensity;
    if (!alternative) {
      alpha = t & 0xF0, intensity = 0xFF;
    } else if (t & 0x10) {
      alpha = (t & 0x0F) << 4, intensity = 0xFF;
    } else {
      // In the alternative form 0x1F becomes 0xF0FF and 0x10 becomes 0x00FF, while 0x0F has
      // complement 0 and becomes 0x0000. In the standard form 0x1F gives 0x10FF.
      alpha = (15 - (t & 0x0F)) << 4, intensity = 0;
    }
    put16(out, i, alpha << 8 | intensity);
  }
}

// Palette indices as 1555 texels through the curve; index 0 is transparent black. True when every
// index was 0.
bool convert_palette(const uint8_t* in, uint32_t count, const uint8_t* palette, int32_t entry_size, uint8_t* out) {
  bool empty = true;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t t = in[i];
    if (t == 0) {
      put16(out, i, 0);
      continue;
    }
    empty = false;
    const uint8_t* e = palette + t * entry_size;
    // Four-byte entries hold blue first and three-byte entries red first; green is in the middle
    // of the colour bytes in both.
    uint32_t r = entry_size == 4 ? e[2] : e[0], g = e[1], b = entry_size == 4 ? e[0] : e[2];
    // The top bit is the opaque alpha, then five bits a colour. Entry (255, 128, 0) passes the
    // curve as (255, 91, 0), is cut to 31, 11 and 0, and gives 0xFD60.
    put16(out, i,
          0x8000u | static_cast<uint32_t>(kCurve.v[r] >> 3) << 10 | static_cast<uint32_t>(kCurve.v[g] >> 3) << 5 |
              kCurve.v[b] >> 3);
  }
  return empty;
}

// Undoes what upload set up by then: the block goes back to its unit's heap and the record no
// longer points to it. The caller must not use the block afterwards.
void refuse(_HW3D_TEXTURE* texture, HwgBlock* block, const char* error) {
  hwg_SetError(error);
  hwg_HeapRelease(&hwg.heaps[block->unit], block);
  texture->cache = nullptr;
}

// The texture into its block: tests, description, format, conversion and download; 0 or -1.
int32_t upload(_HW3D_TEXTURE* texture, HwgBlock* block, uint32_t size, const uint8_t* palette, int32_t entry_size,
               int32_t expand) {
  if (block->unit != 0 && block->unit != 1) return -1;
  block->owner = texture;
  block->empty = false;
  // Record and block point at each other from here on, so the later failures have to go through
  // refuse.
  texture->cache = block;
  // The heap may hand out a block that a unit still has as its source. Forgetting it makes
  // hwg_UseSource send the new address and format even though the pointer is the same.
  for (const HwgBlock*& s : hwg.source)
    if (s == block) s = nullptr;
  char error[96];
  if (hwg_CrossesPage(block->start, size)) {
    std::snprintf(error, sizeof(error), "Attempted boundary cross at %p, %p",
                  reinterpret_cast<void*>(static_cast<uintptr_t>(block->start)),
                  reinterpret_cast<void*>(static_cast<uintptr_t>(block->start + size)));
    refuse(texture, block, error);
    return -1;
  }
  int32_t w = texture->log2_width, h = texture->log2_height, d = w - h;
  // The sides may differ by 8 to 1 at most: 256 by 32 gives 3 and passes, 256 by 16 gives 4 and is
  // refused.
  if (d < -3 || d > 3) {
    std::snprintf(error, sizeof(error), "Unsupported aspect ratio %ld", static_cast<long>(d));
    refuse(texture, block, error);
    return -1;
  }
  GrTexInfo& info = block->info;
  // The longer side sets the level, 0 for 256 texels and 3 for 32. Both ends are equal because a
  // texture has just one level.
  info.small_lod = info.large_lod = 8 - (w > h ? w : h);
  info.aspect = 3 - d;
  // The shorter side gets the shift: 256 by 32 has t_shift 3, 32 by 256 has s_shift 3, and a
  // square has neither.
  block->s_shift = d < 0 ? -d : 0;
  block->t_shift = d > 0 ? d : 0;
  block->size = size;
  const uint32_t flags = texture->flags;
  const uint32_t count = 1u << (w + h);
  const auto* texels = static_cast<const uint8_t*>(texture->texels);
  uint8_t* buffer = hwg.opened.conversion_buffer;
  info.data = texels;
  // The first flag that matches wins, so the order of these tests is part of the rule. The formats
  // that need no conversion are sent straight from the texture's own texels.
  if (flags & 0x800000) {
    info.format = GR_TEXFMT_RGB_565;
  } else if (flags & 0x30000) {
    info.format = GR_TEXFMT_ALPHA_8;
  } else if (flags & 0x1000000) {
    info.format = GR_TEXFMT_AP_88;
  } else if (flags & 0x4000000) {
    info.format = GR_TEXFMT_INTENSITY_8;
  } else if (flags & 0x80) {
    // refuse returns nothing, so the comma supplies the -1.
    if (!buffer) return refuse(texture, block, "No conversion buffer"), -1;
    info.format = GR_TEXFMT_ALPHA_INTENSITY_88;
    expand_alpha_intensity(texels, count, hwg.settings.conversion_mode == 4 && expand == 0, buffer);
    info.data = buffer;
  } else if (hwg.settings.palettized_upload == 1 && !(flags & (0x10 | 0x100000 | 0x200000 | 0x2000000))) {
    // The indices go out unchanged; their colours come from the table that hwg_DownloadPalette
    // sends.
    info.format = GR_TEXFMT_P_8;
  } else {
    if (!buffer) return refuse(texture, block, "No conversion buffer"), -1;
    info.format = GR_TEXFMT_ARGB_1555;
    // Only this format can mark a texture as empty; upload cleared the flag for the others.
    block->empty = convert_palette(texels, count, palette, entry_size, buffer);
    info.data = buffer;
  }
  hwg.bound.gr.grTexDownloadMipMap(block->unit, block->start, GR_MIPMAPLEVELMASK_BOTH, &info);
  return 0;
}

int32_t load(_HW3D_TEXTURE* texture, const uint8_t* palette, int32_t entry_size, int32_t unit, int32_t expand,
             bool budgeted) {
  if (!hwg.opened.opened || !hwg.bound.ready || !usable_record(texture)) return -1;
  // A resident texture is answered before the unit is looked at, so it succeeds with whatever unit
  // is asked for.
  if (texture->cache) return 0;
  if (unit != 0 && unit != 1) return -1;
  if (unit >= hwg.bound.texture_units) return -1;
  // The grey ramp has four-byte entries, so the entry size must change along with the pointer.
  if (!palette) palette = hwg.opened.grey_ramp, entry_size = 4;
  uint32_t size = texture_bytes(texture, budgeted);
  HwgBlock* block = hwg_HeapAllocate(&hwg.heaps[unit], size);
  if (!block) {
    hwg.frame.current[HWG_ALLOC_FAILS] += 1;
    return -1;
  }
  // A refused upload leaves the texture out of the board and its bytes uncounted.
  if (upload(texture, block, size, palette, entry_size, expand) != 0) return -1;
  // The first sum is what the budget is held against, the second is the figure for the statistics.
  // Unbudgeted loads add to both and so leave less for the budgeted ones.
  hwg.frame.upload_bytes += size;
  hwg.frame.current[HWG_UPLOAD_BYTES] += static_cast<int32_t>(size);
  return 0;
}

}  // namespace

uint8_t hwg_Curve(int32_t i) { return kCurve.v[i & 0xFF]; }

HwgBlock* hwg_Resident(const _HW3D_TEXTURE* texture) {
  return texture ? static_cast<HwgBlock*>(texture->cache) : nullptr;
}

int32_t hwg_LoadTexture(_HW3D_TEXTURE* texture, const uint8_t* palette, int32_t unit, int32_t expand) {
  return load(texture, palette, 3, unit, expand, false);
}

int32_t hwg_LoadOwn(_HW3D_TEXTURE* texture, int32_t unit) {
  return load(texture, hwg.opened.grey_ramp, 4, unit, 0, false);
}

int32_t hwg_LoadBudgeted(_HW3D_TEXTURE* texture, const uint8_t* palette, int32_t entry_size, int32_t unit,
                         int32_t expand) {
  if (!hwg.opened.opened) return -1;
  // Tests what has been sent already, not the size to come, so the load that reaches the budget
  // may go past it: with 99000 of 100000 bytes used, one of 8192 still goes through.
  if (hwg.frame.upload_bytes >= hwg.opened.upload_budget) {
    hwg.frame.current[HWG_BUDGET_REFUSALS] += 1;
    return -1;
  }
  return load(texture, palette, entry_size, unit, expand, true);
}

void hwg_UnloadTexture(_HW3D_TEXTURE* texture) {
  HwgBlock* block = hwg_Resident(texture);
  if (!block) return;
  if (block->unit == 0 || block->unit == 1) hwg_HeapRelease(&hwg.heaps[block->unit], block);
  texture->cache = nullptr;
}

void hwg_DownloadPalette() {
  const uint8_t* palette = hwg.settings.palette;
  // Compares the pointer, not the colours. Changing a palette in place sends nothing until
  // palette_sent is cleared or another palette is set.
  if (!palette || palette == hwg.settings.palette_sent) return;
  uint32_t table[256];
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* e = palette + 3 * i;
    // Index 0 is transparent, as in the converted textures, so both upload paths show the same
    // holes.
    uint32_t alpha = i == 0 ? 0 : 0xFF;
    table[i] = alpha << 24 | static_cast<uint32_t>(kCurve.v[e[0]]) << 16 | static_cast<uint32_t>(kCurve.v[e[1]]) << 8 |
               kCurve.v[e[2]];
  }
  hwg.bound.gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, table);
  if (hwg.bound.two_unit) hwg.bound.gr.grTexDownloadTable(GR_TMU1, GR_TEXTABLE_PALETTE, table);
  hwg.settings.palette_sent = palette;
  hwg.frame.current[HWG_PALETTES] += 1;
}

void hwg_UseSource(int32_t unit, const HwgBlock* block) {
  // Comparing pointers is enough because upload clears this slot when a block is filled again. A
  // block that differs from the current source must not be null, since it is read next.
  if (hwg.source[unit] == block) return;
  hwg.bound.gr.grTexSource(unit, block->start, GR_MIPMAPLEVELMASK_BOTH, &block->info);
  hwg.source[unit] = block;
}
