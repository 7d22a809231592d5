// The 3-D runtime's texture units: each unit's memory as bytes at addresses, downloads into it,
// the unit's colour table, and the sampling and combine settings.
#include <cstring>

#include "platform/glide/glide_internal.h"

namespace {

// The bytes a texture of this description occupies: the longer side from the level of detail,
// the other from the aspect, one byte a texel for the 8-bit formats and two for the others.
uint32_t texture_bytes(const GrTexInfo& info) {
  // A level or aspect out of range gives 0, which the download refuses; past this test the shift
  // counts below are never negative or too large.
  if (info.large_lod < GR_LOD_256 || info.large_lod > GR_LOD_1 || info.aspect < GR_ASPECT_8x1 ||
      info.aspect > GR_ASPECT_1x8)
    return 0;
  uint32_t longer = 256u >> info.large_lod;
  // d runs from 3 for 8x1 to -3 for 1x8, and its sign tells which side is shortened: level 5 at
  // 8x1 has a longer side of 8 and gives 8 by 1.
  int32_t d = GR_ASPECT_1x1 - info.aspect;  // log2 of width over height
  uint32_t width = d >= 0 ? longer : longer >> -d;
  uint32_t height = d >= 0 ? longer >> d : longer;
  // Narrow aspects shift small levels down to 0: a longer side of 2 at 1x8 gives a width of 2 >>
  // 3, raised here to 1.
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  uint32_t texel = info.format < 8 ? 1 : 2;
  return width * height * texel;
}

// The session has room for two units whatever the board claims, so both limits must hold before
// tmu indexes its arrays: with units=1, unit 1 is refused.
bool unit_ok(int32_t tmu) { return tmu >= 0 && tmu < 2 && tmu < glide_Session().board.units; }

}  // namespace

extern "C" {

uint32_t grTexMinAddress(int32_t tmu) {
  glide_Trace("grTexMinAddress(%d) = 0x0", tmu);
  return 0;
}

uint32_t grTexMaxAddress(int32_t tmu) {
  // The unit's size, so one past its last byte: 0x100000 for 1 MB; a unit the board lacks gives 0.
  uint32_t top = unit_ok(tmu) ? static_cast<uint32_t>(glide_Session().texture_memory[tmu].size()) : 0;
  glide_Trace("grTexMaxAddress(%d) = 0x%X", tmu, top);
  return top;
}

void grTexClampMode(int32_t tmu, int32_t s_mode, int32_t t_mode) {
  glide_Trace("grTexClampMode(%d, %d, %d)", tmu, s_mode, t_mode);
}

void grTexMipMapMode(int32_t tmu, int32_t mode, FxBool lod_blend) {
  glide_Trace("grTexMipMapMode(%d, %d, %d)", tmu, mode, lod_blend);
}

void grTexFilterMode(int32_t tmu, int32_t min_filter, int32_t mag_filter) {
  glide_Trace("grTexFilterMode(%d, %d, %d)", tmu, min_filter, mag_filter);
}

void grTexCombine(int32_t tmu, int32_t rgb_function, int32_t rgb_factor, int32_t alpha_function, int32_t alpha_factor,
                  FxBool rgb_invert, FxBool alpha_invert) {
  glide_Trace("grTexCombine(%d, %d, %d, %d, %d, %d, %d)", tmu, rgb_function, rgb_factor, alpha_function, alpha_factor,
              rgb_invert, alpha_invert);
}

void grTexDetailControl(int32_t tmu, int32_t lod_bias, uint8_t detail_scale, float detail_max) {
  glide_Trace("grTexDetailControl(%d, %d, %u, %.4f)", tmu, lod_bias, detail_scale, detail_max);
}

void grTexDownloadMipMap(int32_t tmu, uint32_t start, uint32_t even_odd, const GrTexInfo* info) {
  uint32_t bytes = info ? texture_bytes(*info) : 0;
  bool ok = unit_ok(tmu) && info && info->data && bytes > 0;
  if (ok) {
    std::vector<uint8_t>& memory = glide_Session().texture_memory[tmu];
    // Testing start first keeps the subtraction from wrapping, and start + bytes is never formed.
    // In a 1 MB unit, 8 bytes at 0xFFFFC find 4 left and are refused, with nothing written.
    ok = start <= memory.size() && bytes <= memory.size() - start;
    if (ok) std::memcpy(memory.data() + start, info->data, bytes);
  }
  glide_Trace("grTexDownloadMipMap(%d, 0x%X, %u, {lod %d %d aspect %d format %d}) %s %u", tmu, start, even_odd,
              info ? info->small_lod : 0, info ? info->large_lod : 0, info ? info->aspect : 0, info ? info->format : 0,
              ok ? "bytes" : "refused", bytes);
}

void grTexDownloadTable(int32_t tmu, int32_t type, const void* data) {
  bool ok = unit_ok(tmu) && type == GR_TEXTABLE_PALETTE && data;
  // Copies a whole table of 256 four-byte entries, so data must reach 1024 bytes.
  if (ok) std::memcpy(glide_Session().palette[tmu], data, sizeof(glide_Session().palette[tmu]));
  glide_Trace("grTexDownloadTable(%d, %d) %s", tmu, type, ok ? "kept" : "refused");
}

void grTexSource(int32_t tmu, uint32_t start, uint32_t even_odd, const GrTexInfo* info) {
  glide_Trace("grTexSource(%d, 0x%X, %u, {lod %d %d aspect %d format %d})", tmu, start, even_odd,
              info ? info->small_lod : 0, info ? info->large_lod : 0, info ? info->aspect : 0, info ? info->format : 0);
}

// Gives the live memory, not a copy, so later downloads show through the pointer; bytes may be
// null.
const uint8_t* grTestTextureMemory(int32_t tmu, uint32_t* bytes) {
  bool ok = unit_ok(tmu);
  if (bytes) *bytes = ok ? static_cast<uint32_t>(glide_Session().texture_memory[tmu].size()) : 0;
  return ok ? glide_Session().texture_memory[tmu].data() : nullptr;
}

}  // extern "C"
