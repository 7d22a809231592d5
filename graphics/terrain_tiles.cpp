// The terrain tile set: checking and parsing its file, halving its tiles, its texture records.
#include <cstring>

#include "graphics/img.h"
#include "graphics/terrain.h"
#include "shell/app_profile.h"
#include "shell/bytes.h"
#include "shell/mem.h"

namespace {

// Offsets of the parts of a tile set, each directly after the previous one.
struct Layout {
  uint32_t count, texel_bytes, palette_bytes;
  uint32_t texel_word, texels, palette_word, palette, far_colours, end;
};

// Reads the counts and checks them against the block: N tiles of 128 x 128 texels, a
// palette of 256 four-byte entries and N x 32 far colours, all inside size bytes.
bool read_layout(const uint8_t* file, uint32_t size, Layout* out) {
  if (!file || size < 4) return false;
  uint64_t n = bytes_U32(file);
  if (n == 0) return false;
  uint64_t texel_word = 4 + 4 * n;
  if (texel_word + 4 > size) return false;
  uint64_t t = bytes_U32(file + texel_word);
  if (t != n * TERRAIN_TILE_TEXELS) return false;
  uint64_t palette_word = texel_word + 4 + t;
  if (palette_word + 4 > size) return false;
  uint64_t l = bytes_U32(file + palette_word);
  if (l != TERRAIN_PALETTE_BYTES) return false;
  uint64_t far_colours = palette_word + 4 + l;
  uint64_t end = far_colours + TERRAIN_FAR_COLOURS * n;
  if (end > size) return false;
  *out = {static_cast<uint32_t>(n),
          static_cast<uint32_t>(t),
          static_cast<uint32_t>(l),
          static_cast<uint32_t>(texel_word),
          static_cast<uint32_t>(texel_word + 4),
          static_cast<uint32_t>(palette_word),
          static_cast<uint32_t>(palette_word + 4),
          static_cast<uint32_t>(far_colours),
          static_cast<uint32_t>(end)};
  return true;
}

void point_into(uint8_t* block, const Layout& l, int32_t detail) {
  _TERRAIN_TILES& t = terrain_Tiles;
  t.block = block;
  t.size = l.end;
  t.count = l.count;
  t.entries = block + 4;
  t.texel_bytes = l.texel_bytes;
  t.texels = block + l.texels;
  t.palette_bytes = l.palette_bytes;
  t.palette = block + l.palette;
  t.far_colours = block + l.far_colours;
  t.detail = detail;
  t.textures = nullptr;
}

// Halves every tile in place (one picture 128 texels wide), quarters the texel offsets and
// moves the palette and far colours down behind the smaller texels; answers the new layout.
Layout halve_tiles(uint8_t* block, const Layout& l) {
  img_Info.width = TERRAIN_TILE_SIZE;
  img_Info.height = static_cast<int32_t>(l.texel_bytes / TERRAIN_TILE_SIZE);
  img_HalveImage(block + l.texels);
  for (uint32_t i = 0; i < l.count; i++) {
    uint8_t* entry = block + 4 + 4 * i;
    uint32_t word = bytes_U32(entry);
    bytes_PutU32(entry, (word & 0xFF000000u) | ((word & 0x00FFFFFFu) / 4));
  }
  Layout h = l;
  h.texel_bytes = l.texel_bytes / 4;
  bytes_PutU32(block + h.texel_word, h.texel_bytes);
  h.palette_word = h.texels + h.texel_bytes;
  // The palette's byte count moves with it, so the block stays a tile set of the same form.
  std::memmove(block + h.palette_word, block + l.palette_word, l.end - l.palette_word);
  h.palette = h.palette_word + 4;
  h.far_colours = h.palette + h.palette_bytes;
  h.end = h.far_colours + TERRAIN_FAR_COLOURS * h.count;
  return h;
}

}  // namespace

int32_t terrain_ParseTileFile(uint8_t* file, uint32_t size) {
  return terrain_ParseTileFileReduced(file, size, app_ShouldReduceTerrainArt());
}

int32_t terrain_ParseTileFileReduced(uint8_t* file, uint32_t size, bool reduce) {
  Layout l;
  if (!read_layout(file, size, &l)) return -1;
  const uint8_t* bgrx = file + l.palette;
  for (int32_t i = 0; i < 256; i++) {
    pal_ImagePalette[i * 3] = bgrx[i * 4 + 2];
    pal_ImagePalette[i * 3 + 1] = bgrx[i * 4 + 1];
    pal_ImagePalette[i * 3 + 2] = bgrx[i * 4];
  }
  uint8_t* block = file;
  int32_t detail = 7;
  if (reduce) {
    detail = 6;
    l = halve_tiles(block, l);
    // Shrinking may move the block; a block that cannot be moved stays valid where it is.
    if (void* moved = mem_Realloc(block, l.end, 4)) block = static_cast<uint8_t*>(moved);
  }
  point_into(block, l, detail);
  return terrain_BuildTileTextures();
}

uint32_t terrain_TileEntry(uint32_t i) { return bytes_U32(terrain_Tiles.entries + 4 * i); }

int32_t terrain_BuildTileTextures() {
  _TERRAIN_TILES& t = terrain_Tiles;
  uint32_t bytes = t.count * static_cast<uint32_t>(sizeof(_HW3D_TEXTURE));
  auto* records = static_cast<_HW3D_TEXTURE*>(mem_Alloc(bytes, 4, 0, "Depth material structs"));
  if (!records) return -1;
  std::memset(records, 0, bytes);
  uint32_t tile_bytes = 1u << (2 * t.detail);
  for (uint32_t i = 0; i < t.count; i++) {
    records[i].texels = t.texels + i * tile_bytes;
    records[i].log2_width = static_cast<uint8_t>(t.detail);
    records[i].log2_height = static_cast<uint8_t>(t.detail);
    records[i].flags = TERRAIN_TILE_FLAGS;
  }
  t.textures = records;
  return 0;
}
