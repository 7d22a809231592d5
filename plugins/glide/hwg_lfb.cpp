// The renderer plug-in's frame-buffer locks, its soft round sprites, the heat haze over the back
// buffer, and the noise textures of the detail pass.
#include <cstring>
#include <initializer_list>

#include "plugins/glide/hwg_internal.h"

namespace {

// The sprite's soft disc, as alpha.
constexpr uint8_t kDisc[64] = {0,  0,   32,  64,  64,  32,  0,   0,  0,  64,  128, 160, 160, 128, 64,  0,
                               32, 128, 176, 224, 224, 176, 128, 32, 64, 160, 224, 255, 255, 224, 160, 64,
                               64, 160, 224, 255, 255, 224, 160, 64, 32, 128, 176, 224, 224, 176, 128, 32,
                               0,  64,  128, 160, 160, 128, 64,  0,  0,  0,   32,  64,  64,  32,  0,   0};

// Leaves the cache link alone, so refilling the record of a resident texture does not lose its
// block.
void own_record(_HW3D_TEXTURE* t, void* texels, uint8_t log2_size, uint32_t flags) {
  t->texels = texels;
  t->log2_width = t->log2_height = log2_size;
  t->flags = flags;
}

// Both locks ask for this format, so option 3 decides whether the caller gets 32-bit or 16-bit
// pixels.
int32_t write_mode() { return hwg.opened.options[3] ? GR_LFBWRITEMODE_8888 : GR_LFBWRITEMODE_565; }

// Clears the whole vertex first, so it must run before set_st, whose coordinates it would wipe.
void set_vertex(GrVertex* g, float x, float y, float oow, float alpha) {
  *g = GrVertex{};
  g->x = x, g->y = y;
  g->oow = oow;
  g->r = g->g = g->b = 255;
  g->a = alpha;
  g->tmu[0].oow = 1;
  g->tmu[1].oow = 1;
}

void set_st(GrVertex* g, float s, float t) { g->tmu[0].sow = s, g->tmu[0].tow = t; }

void fan(const HwgEntries& gr, const GrVertex* v, const int32_t (*triangles)[3], int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    gr.guDrawTriangleWithClip(&v[triangles[i][0]], &v[triangles[i][1]], &v[triangles[i][2]]);
}

// The draw stops at range - 1, so the result leans slightly negative: jitter(4, 2, 0.25) gives
// -0.5 to 0.25.
float jitter(uint32_t range, float centre, float scale) {
  return scale * (static_cast<float>(hwg_Random(range)) - centre);
}

}  // namespace

// A xorshift step: the starting state 1 becomes 270369, which is 33 for a range of 64. A non-zero
// state never turns into zero, while a zero one would stay zero for good. Range 0 answers 0 but
// still moves the state on.
uint32_t hwg_Random(uint32_t range) {
  uint32_t& x = hwg.own.random;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return range ? x % range : 0;
}

// The attempt is counted and the old lock forgotten before anything can fail, so a failed lock
// still shows in the statistics but leaves drawing enabled. On failure the caller's pitch is not
// written.
void* hwg_LockFrameBuffer(int32_t* pitch) {
  hwg.frame.current[HWG_LOCKS] += 1;
  hwg.settings.locked = 0;
  hwg.locked_back = nullptr;
  if (!hwg.bound.ready) return nullptr;
  const HwgEntries& gr = hwg.bound.gr;
  gr.grLfbConstantAlpha(0xFF);
  GrLfbInfo info{};
  info.size = sizeof(info);
  if (!gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, write_mode(), GR_ORIGIN_UPPER_LEFT, 0, &info))
    return nullptr;
  if (pitch) *pitch = static_cast<int32_t>(info.stride_in_bytes);
  hwg.settings.locked = 1;
  hwg.locked_back = info.lfb_ptr;
  hwg.locked_stride = static_cast<int32_t>(info.stride_in_bytes);
  return info.lfb_ptr;
}

// The flag is cleared even when the runtime is not ready, so drawing cannot stay refused.
int32_t hwg_UnlockFrameBuffer() {
  if (hwg.bound.ready) hwg.bound.gr.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
  hwg.settings.locked = 0;
  hwg.locked_back = nullptr;
  return 0;
}

// Neither counts the lock nor sets the locked flag, so sprites and the heat haze are not refused
// while the front buffer is held.
void* hwg_LockFrontBuffer(int32_t* pitch) {
  hwg.locked_front = nullptr;
  if (!hwg.bound.ready) return nullptr;
  const HwgEntries& gr = hwg.bound.gr;
  GrLfbInfo info{};
  info.size = sizeof(info);
  if (!gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER, write_mode(), GR_ORIGIN_UPPER_LEFT, 0, &info))
    return nullptr;
  if (pitch) *pitch = static_cast<int32_t>(info.stride_in_bytes);
  gr.grLfbConstantAlpha(0xFF);
  hwg.locked_front = info.lfb_ptr;
  return info.lfb_ptr;
}

void hwg_UnlockFrontBuffer() {
  if (hwg.bound.ready) hwg.bound.gr.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER);
  hwg.locked_front = nullptr;
}

// The lock test comes first, so even a null or empty list answers 1 during a lock. Only the fields
// before core are needed, so a stride shorter than the whole record is accepted.
int32_t hwg_DrawSprites(const void* records, int32_t count, int32_t stride) {
  if (hwg.settings.locked) return 1;
  if (!hwg.bound.ready || !records || count <= 0 || stride < static_cast<int32_t>(offsetof(_HW3D_SPRITE, core)))
    return 0;
  _HW3D_TEXTURE* disc = &hwg.own.sprite;
  own_record(disc, const_cast<uint8_t*>(kDisc), 3, 0x10000);
  hwg_LoadOwn(disc, 0);
  HwgBlock* block = hwg_Resident(disc);
  if (!block) return 0;
  hwg_UseSource(0, block);
  HwgRenderState& w = hwg.cache.wanted;
  w.alpha_combine = 32, w.colour_combine = 256, w.fog = 0, w.depth_test = 0, w.depth_writes = 0;
  const HwgEntries& gr = hwg.bound.gr;
  const auto* bytes = static_cast<const uint8_t*>(records);
  static const int32_t kQuad[2][3] = {{0, 1, 2}, {0, 2, 3}};
  static const float kS[4] = {0, 255, 255, 0}, kT[4] = {0, 0, 255, 255};
  for (int32_t i = 0; i < count; ++i) {
    _HW3D_SPRITE s{};
    // Copying avoids any alignment demand on the records, and stopping at core avoids reading past
    // a short one.
    std::memcpy(&s, bytes + static_cast<size_t>(i) * stride, offsetof(_HW3D_SPRITE, core));
    // Positions are in 1/128 pixel, cut to sixteenths: 40960 >> 3 is 5120, and times 0.0625 that
    // is pixel 320. A size of 2048 gives h = 8, a square 16 pixels wide.
    float x = static_cast<float>(s.screen_x >> 3) * 0.0625f, y = static_cast<float>(s.screen_y >> 3) * 0.0625f;
    float h = static_cast<float>(s.size >> 4) * 0.0625f;
    // The added quarter keeps depth 0 finite: 16384 / 0.25 is 65536.
    float oow = 16384.0f / (static_cast<float>(s.depth) + 0.25f);
    GrVertex v[4];
    const float xs[4] = {x - h, x + h, x + h, x - h}, ys[4] = {y - h, y - h, y + h, y + h};
    for (int32_t k = 0; k < 4; ++k) {
      set_vertex(&v[k], xs[k], ys[k], oow, s.alpha);
      v[k].r = s.red, v[k].g = s.green, v[k].b = s.blue;
      set_st(&v[k], kS[k], kT[k]);
    }
    // Records may mix the two blends, so the state is flushed for each one before its triangles.
    w.blend = (s.flags & 1) ? 3 : 2;
    hwg_Flush();
    fan(gr, v, kQuad, 2);
  }
  return 0;
}

void hwg_HeatBlit() {
  if (!hwg.bound.ready) return;
  if (hwg.settings.locked) return hwg_SetError("Attempted heat blit during LFB Lock");
  const HwgEntries& gr = hwg.bound.gr;
  HwgOwnTextures& own = hwg.own;
  // The grab covers columns 192 to 447 and rows 112 to 367; 512 is the bytes in a row of 256
  // texels.
  gr.grLfbReadRegion(GR_BUFFER_BACKBUFFER, 320 - 128, 240 - 128, 256, 256, 512, own.heat_texels);
  own_record(&own.heat, own.heat_texels, 8, 0x800000);
  // The record looks the same on every call but its texels are new, so the resident copy must go
  // before the load.
  hwg_UnloadTexture(&own.heat);
  hwg_LoadOwn(&own.heat, 0);
  HwgBlock* block = hwg_Resident(&own.heat);
  if (!block) return;
  hwg_UseSource(0, block);
  GrVertex v[6];
  const float xs[3] = {200, 320, 440}, ss[3] = {8, 128, 248};
  // Screen x less 192 is s and y less 112 is t, so without jitter the picture would land back on
  // itself.
  for (int32_t k = 0; k < 3; ++k) {
    set_vertex(&v[k], xs[k], 120, 1, 64);
    set_st(&v[k], ss[k], 8);
    set_vertex(&v[3 + k], xs[k], 130, 1, k == 0 ? 64.0f : 144.0f);
  }
  HwgRenderState& w = hwg.cache.wanted;
  w.blend = 2, w.alpha_combine = 32, w.colour_combine = 256, w.fog = 0, w.depth_test = 0, w.depth_writes = 0;
  hwg_Flush();
  static const int32_t kBand[4][3] = {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}};
  float a = 18;
  // Twenty-four bands of 10 rows run from y 120 to 360. Each is drawn twice, the second time with
  // the lower middle vertex jittered anew and blended over the first.
  for (int32_t band = 0; band < 24; ++band) {
    set_st(&v[3], 8 + jitter(4, 2, 0.25f), a);
    set_st(&v[4], 128 + jitter(16, 8, 0.2f), a + jitter(8, 4, 0.2f));
    set_st(&v[5], 248 + jitter(4, 2, 0.25f), a);
    fan(gr, v, kBand, 4);
    set_st(&v[4], 128 + jitter(16, 8, 0.2f), a + jitter(8, 4, 0.2f));
    fan(gr, v, kBand, 4);
    for (int32_t k = 0; k < 3; ++k) {
      // The lower edge, with its last jitter, becomes the next band's upper edge, so the texture
      // coordinates meet there.
      v[k] = v[3 + k];
      v[3 + k].y += 10;
    }
    a += 10;
  }
}

void hwg_BuildNoise() {
  HwgOwnTextures& own = hwg.own;
  for (uint8_t& n : own.still) n = static_cast<uint8_t>(hwg_Random(64));
  for (uint8_t& n : own.seeds) n = static_cast<uint8_t>(hwg_Random(64));
  own_record(&own.still_noise, own.still, 5, 0x10000);
  own_record(&own.animated_noise, own.animated, 5, 0x10000);
  own_record(&own.sprite, const_cast<uint8_t*>(kDisc), 3, 0x10000);
  own_record(&own.heat, own.heat_texels, 8, 0x800000);
  // The heaps were reset: none of the plug-in's own textures is in the board now.
  for (_HW3D_TEXTURE* t : {&own.sprite, &own.still_noise, &own.animated_noise, &own.heat}) t->cache = nullptr;
  // Comes last: it reads the seeds and unloads through the record, whose cache link must be
  // cleared by then.
  hwg_AnimateNoise();
}

// Each texel follows a triangle wave whose phase is its seed. Odd seeds step every 2 frames up to
// 48, even ones every 4 frames up to 32: at frame 10, seed 5 gives kRamp[7] * 6 = 42 and seed 6
// gives kRamp[4] * 4 = 16.
void hwg_AnimateNoise() {
  static const uint8_t kRamp[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
  HwgOwnTextures& own = hwg.own;
  uint32_t n = hwg.frame.counter;
  for (int32_t i = 0; i < 32 * 32; ++i) {
    uint32_t s = own.seeds[i];
    own.animated[i] = static_cast<uint8_t>((s & 1) ? kRamp[((n + s) >> 1) & 15] * 6 : kRamp[((n + s) >> 2) & 15] * 4);
  }
  // Drops the resident copy, so that the next use loads the new texels.
  hwg_UnloadTexture(&own.animated_noise);
}
