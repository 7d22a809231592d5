// The exhaust particle plume: emission in rings and a core, ageing through the colour table, and the hand-over of
// the particle records to the plug-in's sprite operation.
#include <initializer_list>

#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/rnd.h"
#include "shell/winput.h"
#include "world/fx.h"

namespace {

// Keeps one fixed store of particles in the aircraft's own axes and turns it into sprites.
// fx_UpdatePlume adjusts the intensity, emits, then ages; ageing must follow emission because it
// is what gives a fresh particle its colour. fx_DrawPlume fills in the view and screen fields of
// the same records and passes the whole array on. fx_ResetPlume empties the store but leaves the
// colours and the intensity alone.
constexpr uint8_t kVirtualKeyShift = 0x10;
constexpr uint8_t kVirtualKeyD = 'D';

// Black through red and orange to yellow and white, by colour phase >> 8.
struct PlumeColours {
  // Each channel is a ramp that starts later than the one before it and is clamped to a byte:
  // entry 20 is 240, 32, 0 and the last, 63, is 255, 255, 230.
  PlumeColours() {
    for (int32_t i = 0; i < FX_PLUME_COLOURS; ++i) {
      int32_t r = i * 12, g = (i - 16) * 8, b = (i - 40) * 10;
      fx_Plume.colours[i][0] = static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
      fx_Plume.colours[i][1] = static_cast<uint8_t>(g < 0 ? 0 : (g > 255 ? 255 : g));
      fx_Plume.colours[i][2] = static_cast<uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
    }
  }
};

uint32_t rnd(uint32_t mask) { return rnd_RotateNext() & mask; }

void add(const _HW3D_SPRITE& particle) {
  _FX_PLUME& p = fx_Plume;
  // A full store silently drops the new particle, so the core, which emit adds last, is lost
  // before any ring particle of that call.
  if (p.count < p.capacity && p.count < FX_PLUME_CAPACITY) p.particles[p.count++] = particle;
}

_HW3D_SPRITE particle(_FIX_VECTOR at, int32_t size, int32_t brightness, int32_t life, int32_t phase, int32_t step,
                      bool core) {
  _HW3D_SPRITE s{};
  s.x = at.x, s.y = at.y, s.z = at.z;
  s.sprite_size = size;
  s.alpha = static_cast<uint8_t>(brightness);
  s.life = life;
  s.vx = 0, s.vy = 0, s.vz = -0x1400 - static_cast<int32_t>(rnd(0x3F));
  s.phase = phase;
  s.phase_step = step;
  s.flags = 1;
  s.core = core ? 1 : 0;
  return s;
}

// The colour-table entry of a phase, within the table.
const uint8_t* colour_of(int32_t phase) {
  // The phase can be negative here, since age tests it before stepping it: 50 with a step of -80
  // becomes -30, which shifts to -1 and takes entry 0.
  int32_t i = phase >> 8;
  return fx_Plume.colours[i < 0 ? 0 : (i >= FX_PLUME_COLOURS ? FX_PLUME_COLOURS - 1 : i)];
}

void emit() {
  const int32_t intensity = fx_PlumeIntensity;
  const _FIX_VECTOR& e0 = fx_Plume.emitter;
  // Particles drift back by about 0x1400 an update, so four rings 0x500 apart fill the gap up to
  // the next call's first ring.
  for (int32_t offset : {0, 0x500, 0xA00, 0xF00}) {
    for (int32_t k = 0; k < 10; ++k) {
      int32_t e = static_cast<int32_t>(rnd(0x7F)) + 0x80;
      int64_t sine = _SINE_TABLE[51 * k], cosine = _SINE_TABLE[51 * k + 128];
      _FIX_VECTOR at = {e0.x + static_cast<int32_t>(e * sine * 24 >> 16),
                        e0.y + static_cast<int32_t>(e * cosine * 24 >> 16),
                        e0.z - offset - static_cast<int32_t>(rnd(0x3FF))};
      // With e from 0x80 to 0xFF and the intensity from 0 to 0x1200 this gives 8 to 20. As age
      // takes at least 1 from alpha each update, alpha runs out long before life does.
      int32_t brightness = ((intensity >> 9) - (e >> 5) + 15) & 0xFF;
      int32_t phase = intensity + (_SINE_TABLE[128 + (e >> 1)] >> 4);
      add(particle(at, 0x2800, brightness, 1000, phase, -80, false));
    }
  }
  add(particle(e0, 0x4000, ((intensity >> 9) + 8) & 0xFF, 500, intensity + 0x1C00, -48, true));
}

void age() {
  _FX_PLUME& p = fx_Plume;
  for (int32_t i = 0; i < p.count;) {
    _HW3D_SPRITE& s = p.particles[i];
    if (--s.life <= 0 || s.alpha == 0 || s.phase <= 0) {
      // The last particle fills the gap and i stays put, so the moved one is still aged in this
      // pass; the order of particles is not kept.
      s = p.particles[--p.count];
      continue;
    }
    s.x += s.vx, s.y += s.vy, s.z += s.vz;
    s.phase += s.phase_step;
    const uint8_t* c = colour_of(s.phase);
    s.red = c[0], s.green = c[1], s.blue = c[2];
    int32_t loss = 1 + (s.core && s.phase < 0x1000 ? 1 : 0);
    s.alpha = static_cast<uint8_t>(s.alpha > loss ? s.alpha - loss : 0);
    ++i;
  }
}

}  // namespace

// Emptied at each reset; the colours are set once.
_FX_PLUME fx_Plume = {{}, 0, FX_PLUME_CAPACITY, {}, {0, 0, 0}};
int32_t fx_PlumeIntensity = 0;
// Defined after fx_Plume, so the record's own initialiser cannot overwrite the table.
static const PlumeColours plume_colours;

void fx_ResetPlume(const _FIX_VECTOR* emitter) {
  fx_Plume.count = 0;
  fx_Plume.capacity = FX_PLUME_CAPACITY;
  fx_Plume.emitter = emitter ? *emitter : _FIX_VECTOR{0, 0, 0};
}

void fx_UpdatePlume() {
  if (winput_Keys.down[kVirtualKeyD & 0x7F]) {
    if (winput_Keys.down[kVirtualKeyShift & 0x7F]) {
      if (fx_PlumeIntensity > 0) fx_PlumeIntensity -= 0x80;
    } else if (fx_PlumeIntensity < FX_PLUME_INTENSITY_MAX) {
      fx_PlumeIntensity += 0x80;
    }
  }
  if (fx_PlumeIntensity < 0) fx_PlumeIntensity = 0;
  if (fx_PlumeIntensity > FX_PLUME_INTENSITY_MAX) fx_PlumeIntensity = FX_PLUME_INTENSITY_MAX;
  emit();
  age();
}

void fx_DrawPlume(const DCB* aircraft) {
  if (!aircraft || !hw3d_Active || !hw3d_Descriptor.hw3d_DrawSprites || fx_Plume.count == 0) return;
  _SINCOS_SET attitude;
  fix_SinCosSet(aircraft->attitude.yaw, aircraft->attitude.pitch, aircraft->attitude.roll, &attitude);
  // At least 1, so the division by view.z below never meets zero.
  const int32_t near = tri_NearPlane > 0 ? tri_NearPlane : 1;
  for (int32_t i = 0; i < fx_Plume.count; ++i) {
    _HW3D_SPRITE& s = fx_Plume.particles[i];
    _FIX_VECTOR p = {s.x, s.y, s.z}, world, view;
    fix_LoadRotation(&attitude);
    fix_RotateRollPitchYawC(&world, &p);
    world = {fix_WrapAdd(world.x, aircraft->position.x), fix_WrapAdd(world.y, aircraft->position.y),
             fix_WrapAdd(world.z, aircraft->position.z)};
    view_PointToViewSpace(&world, &view);
    s.view_x = view.x, s.view_y = view.y, s.depth = view.z;
    if (view.z < near) {
      // Behind the eye: nothing to show.
      s.size = 0;
      s.screen_x = s.screen_y = 0;
      continue;
    }
    tri_ProjectPoint(view.x, view.y, view.z, &s.screen_x, &s.screen_y);
    // Formed in 64 bits: with the core's size of 0x4000, 32 bits would overflow once the scale
    // reached 1024.
    s.size = static_cast<int32_t>(int64_t{s.sprite_size} * draw_CurrentView.scale * 128 / view.z);
  }
  hw3d_Descriptor.hw3d_DrawSprites(fx_Plume.particles, fx_Plume.count, static_cast<int32_t>(sizeof(_HW3D_SPRITE)));
}
