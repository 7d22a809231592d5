// Stand-in: the renderer plug-in's textures, frame-buffer access, effects and statistics answer their failure values
// (no texture loads, locks fail, no sprites or heat haze, no statistics lines); a textured triangle is drawn in the
// flat colour of a texture that cannot be loaded.
#include <cstdio>

#include "plugins/glide/hwg_internal.h"

namespace {

void draw_flat(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t flags, uint32_t value) {
  if (hwg.settings.locked) return hwg_SetError("Attempted textured poly blit during LFB Lock");
  hwg_DrawColourPolygon(a, b, c, 0x2108, flags, static_cast<int32_t>(value));
}

}  // namespace

void hwg_SetError(const char* text) {
  std::snprintf(hwg.frame.error, sizeof(hwg.frame.error), "%s", text);
  hwg.frame.error_countdown = 40;
}

int32_t hwg_LoadTexture(_HW3D_TEXTURE*, const uint8_t*, int32_t, int32_t) { return -1; }
void hwg_UnloadTexture(_HW3D_TEXTURE*) {}

void hwg_DrawTexturedOneUnit(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, _HW3D_TEXTURE*,
                             uint32_t flags, uint32_t value) {
  draw_flat(a, b, c, flags, value);
}

void hwg_DrawTexturedTwoUnit(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, _HW3D_TEXTURE*,
                             uint32_t flags, uint32_t value) {
  draw_flat(a, b, c, flags, value);
}

void* hwg_LockFrameBuffer(int32_t* pitch) {
  hwg.frame.current[HWG_LOCKS] += 1;
  hwg.settings.locked = 0;
  if (pitch) *pitch = 0;
  return nullptr;
}

int32_t hwg_UnlockFrameBuffer() {
  hwg.settings.locked = 0;
  return 0;
}

void* hwg_LockFrontBuffer(int32_t* pitch) {
  if (pitch) *pitch = 0;
  return nullptr;
}

void hwg_UnlockFrontBuffer() {}

int32_t hwg_GetStatsLines(const char** text, int32_t* stride, int32_t* count) {
  if (text) *text = "";
  if (stride) *stride = 80;
  if (count) *count = 0;
  return 0;
}

void hwg_HeatBlit() {}
int32_t hwg_DrawSprites(const void*, int32_t, int32_t) { return hwg.settings.locked ? 1 : 0; }
void hwg_ResetHeap(int32_t) {}
void hwg_EvictAll(int32_t) {}
void hwg_RebuildHeaps() {}
void hwg_BuildNoise() {}
void hwg_AnimateNoise() {}
void hwg_DumpStatistics(const char*) {}
