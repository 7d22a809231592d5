// Visual effects: the spawners of every effect kind and their think and draw routines.
#include "world/fx.h"

#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "shell/rnd.h"
#include "world/level.h"

namespace {

// Streamer directions (16.16).
constexpr _FIX_VECTOR kStreamerDirections[10] = {{0x3333, 0x3333, 0x3333},
                                                 {-0x3333, 0x3333, -0x3333},
                                                 {0x3333, 0x3333, -0x3333},
                                                 {-0x3333, 0x3333, 0x3333},
                                                 {0, 0, 0x6666},
                                                 {0x6666, 0, 0},
                                                 {0, 0, -0x6666},
                                                 {-0x6666, 0, 0},
                                                 {-0x3333, 0x1999, 0x1999},
                                                 {0x1999, -0x1999, -0x3333}};

// The masks are runs of low bits, so the result covers 0 to the mask inclusive: rnd(15) + 5 gives
// 5 to 20.
int32_t rnd(uint32_t mask) { return static_cast<int32_t>(rnd_RotateNext() & mask); }

// The pool's element size decides whether the cast is allowed. In a shorter element the effect
// fields would lie beyond its end, so the answer is null, as it is for an object without a pool.
_COMMON_DCB* common(DCB* object) {
  if (!object || !object->pool || object->pool->element_size < static_cast<int32_t>(sizeof(_COMMON_DCB)))
    return nullptr;
  return static_cast<_COMMON_DCB*>(object);
}

// An element of the client's common (or special) pool set up as an effect of the level's
// effect model, with no motion and no second step.
_COMMON_DCB* take(const _FIX_VECTOR* position, int32_t effect, bool special = false) {
  const _LEVEL_MODEL_PAIR& pair = Level.effect_models[effect];
  DCB* object = special ? dcb_SpawnSpecialEffect(position, pair.slot) : dcb_SpawnEffect(position, pair.slot);
  _COMMON_DCB* o = common(object);
  if (!o) {
    // An element too short for an effect goes straight back (the effect pools hold long ones).
    if (object) dcb_Discard(object);
    return nullptr;
  }
  // Pool elements are reused, so the motion, timing and scale fields are reset here. The attitude
  // and render flags are not, and spawners that depend on them set them.
  o->model = pair.model;
  o->second_step = nullptr;
  o->speed = 0;
  o->age = 0;
  o->lifetime = 0;
  o->velocity = {0, 0, 0};
  o->frame_shift = 0;
  o->glare = 0;
  o->drift_x = o->drift_z = 0;
  o->growth = 0;
  o->deceleration = 0;
  o->countdown = 0;
  o->scale = 0x10000;
  return o;
}

// The animation plays once: lifetime = frames << shift.
void animate_once(_COMMON_DCB* o, int32_t shift) {
  o->frame_shift = shift;
  // With 16 frames and a shift of 3 the effect lasts 128 ticks, 8 for each frame.
  o->lifetime = fx_FrameCount(o->model) << shift;
  // Callers that want another think routine must assign it after this call, or it is overwritten.
  o->think = fx_ThinkAnimate;
}

// The common ending: the lifetime runs out and the object goes, with no replacement.
bool expired(_COMMON_DCB* o) {
  // A lifetime of 1 or less ends on this call. On true the object has been removed, so the caller
  // must return without touching it.
  if (--o->lifetime > 0) return false;
  dcb_Remove(o, nullptr);
  return true;
}

void move(_COMMON_DCB* o) {
  o->position.x = fix_WrapAdd(o->position.x, o->velocity.x);
  o->position.y = fix_WrapAdd(o->position.y, o->velocity.y);
  o->position.z = fix_WrapAdd(o->position.z, o->velocity.z);
}

// The offset on each axis runs from -half to mask - half: mask 0x1FFFF with half 0x10000 gives
// -0x10000 to 0xFFFF.
_FIX_VECTOR jittered(const _FIX_VECTOR& p, uint32_t mask, int32_t half) {
  _FIX_VECTOR out = p;
  out.x = fix_WrapAdd(out.x, rnd(mask) - half);
  out.y = fix_WrapAdd(out.y, rnd(mask) - half);
  out.z = fix_WrapAdd(out.z, rnd(mask) - half);
  return out;
}

_COMMON_DCB* glaring(const _FIX_VECTOR* position, int32_t effect, int32_t glare) {
  _COMMON_DCB* o = take(position, effect);
  if (!o) return nullptr;
  o->render_flags = DCB_RENDER_FACE_CAMERA;
  o->glare = glare;
  o->draw = fx_DrawGlare;
  animate_once(o, 3);
  return o;
}

_COMMON_DCB* flash(const _FIX_VECTOR* position) {
  _FIX_VECTOR at = jittered(*position, 0x1FFFF, 0x10000);
  _COMMON_DCB* o = glaring(&at, LEVEL_FX_EX2, 190);
  // Called a second time to replace the shift of 3 from glaring; the flash then lasts twice as
  // long.
  if (o) animate_once(o, 4);
  return o;
}

// A smoke puff left behind by a streamer, advanced by j ticks.
void trail_puff(const _COMMON_DCB* owner, uint32_t mask, int32_t half, uint32_t scale_mask, int32_t shift, int32_t j) {
  _FIX_VECTOR at = jittered(owner->position, mask, half);
  _COMMON_DCB* puff = take(&at, LEVEL_FX_FSMOKE);
  if (!puff) return;
  puff->render_flags = DCB_RENDER_FACE_CAMERA | DCB_RENDER_SCALED;
  // The mean of a random scale and the owner's. For an owner at 0x4000 and mask 0xFFFF it lies
  // between 0x2000 and 0x9FFF.
  puff->scale = (rnd(scale_mask) + owner->scale) >> 1;
  animate_once(puff, shift);
  puff->think = fx_ThinkGrowAnimate;
  puff->age += j;
  // The lifetime shrinks by as much as the age grows, so the puff starts late in its animation and
  // still ends on time. If j exceeds the lifetime, the first think removes it.
  puff->lifetime -= j;
}

_COMMON_DCB* streamer(const _FIX_VECTOR* position, int32_t i) {
  _COMMON_DCB* o = take(position, LEVEL_FX_EX6);
  if (!o) return nullptr;
  // A full turn is 0x2000000, so yaw varies by about 22.5 degrees to either side, and pitch and
  // roll by about 11.25.
  int32_t yaw = rnd(0x3FFFFF) - 0x200000, pitch = rnd(0x1FFFFF) - 0x100000, roll = rnd(0x1FFFFF) - 0x100000;
  _SINCOS_SET set;
  fix_SinCosSet(yaw, pitch, roll, &set);
  // The rotation is loaded into shared state that the rotate call below reads, so the two must
  // stay together.
  fix_LoadRotation(&set);
  _FIX_VECTOR direction;
  fix_RotateYawPitchRollC(&direction, &kStreamerDirections[i]);
  o->render_flags = DCB_RENDER_FACE_CAMERA | DCB_RENDER_SCALED;
  // The first four directions get the smaller streamers, 0x2000 to 0x3FFF; the others get 0x4000
  // to 0x5FFF.
  o->scale = rnd(0x1FFF) + (i < 4 ? 0x2000 : 0x4000);
  // k / 256 lies between 0.875 and just under 1, so the streamers spread at slightly different
  // speeds.
  int32_t k = rnd(31) + 0xE0;
  o->velocity = {direction.x * k >> 8, direction.y * k >> 8, direction.z * k >> 8};
  o->age = rnd(31) + 4;
  // The random starting age, 4 to 35, is taken off the lifetime, so streamers end at the same age
  // and not at the same moment. Frames stay within 0 to 7.
  o->lifetime = 128 - o->age;
  o->think = fx_ThinkStreamer;
  return o;
}

_COMMON_DCB* smoke_streamer(const _FIX_VECTOR* position) {
  _COMMON_DCB* o = take(position, LEVEL_FX_FSMOKE);
  if (!o) return nullptr;
  // Yaw covers the full turn and pitch a quarter turn up or down, so smoke leaves in all
  // directions.
  int32_t yaw = rnd(0x1FFFFFF), pitch = rnd(0xFFFFFF) - 0x800000;
  _SINCOS_SET set;
  fix_SinCosSet(yaw, pitch, 0, &set);
  fix_LoadRotation(&set);
  _FIX_VECTOR direction = {0, 0, 0x6666};
  // Pitch tilts the forward vector first, then yaw swings the tilted vector round the vertical.
  fix_RotatePitch(&direction, &direction);
  fix_RotateYaw(&direction, &direction);
  o->render_flags = DCB_RENDER_FACE_CAMERA | DCB_RENDER_SCALED;
  o->scale = rnd(0x1FFF) + 0x2000;
  int32_t k = rnd(31) + 0xA0;
  o->velocity = {direction.x * k >> 8, direction.y * k >> 8, direction.z * k >> 8};
  animate_once(o, 3);
  o->think = fx_ThinkSmokeStreamer;
  return o;
}

DCB* blast(const _FIX_VECTOR* position, bool kick, uint32_t smoke_mask) {
  // n is 2 to 9 and the loop runs down to 0, so 3 to 10 streamers are made. The index must stay
  // below 10, the number of streamer directions.
  int32_t n = rnd(7) + 2;
  for (int32_t i = n; i >= 0; --i) {
    _COMMON_DCB* s = streamer(position, i);
    // A failed take ends the loop, since further ones would most likely fail too.
    if (!s) break;
    // The kick makes the vertical speed positive and adds 0x200, so no streamer starts downwards.
    if (kick) s->velocity.y = (s->velocity.y < 0 ? -s->velocity.y : s->velocity.y) + 0x200;
  }
  int32_t m = rnd(smoke_mask) + 4;
  for (int32_t i = 0; i < m; ++i) {
    _COMMON_DCB* s = smoke_streamer(position);
    if (!s) break;
    if (kick) s->velocity.y = (s->velocity.y < 0 ? -s->velocity.y : s->velocity.y) + 0x200;
  }
  DCB* last = nullptr;
  // The result is that of the third flash, which is null if that one found no element.
  for (int32_t i = 0; i < 3; ++i) last = flash(position);
  return last;
}

DCB* splash(const _FIX_VECTOR* position, int32_t effect, bool special = false) {
  _FIX_VECTOR at = *position;
  // The splash sits on the surface, whatever height the caller passed.
  at.y = terrain_Height(&at);
  _COMMON_DCB* o = take(&at, effect, special);
  if (!o) return nullptr;
  o->attitude = {0, 0, 0};
  animate_once(o, 3);
  return o;
}

}  // namespace

// Reads the first material of the first part in the first level of detail. A gap anywhere on that
// path counts as one frame, so lifetimes computed from it are never 0.
int32_t fx_FrameCount(const _PAK_HEADER* model) {
  if (!model || !model->lods || model->lod_count == 0) return 1;
  const _PAK_PART_LIST* list = model->lods[0].parts;
  if (!list || list->part_count == 0 || !list->parts[0].mesh) return 1;
  const _PAK_MESH* mesh = list->parts[0].mesh;
  if (mesh->material_count <= 0 || mesh->materials[0].frames == 0) return 1;
  return mesh->materials[0].frames;
}

void fx_ThinkAnimate(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o || expired(o)) return;
  // The frame is taken from the age before it is advanced, so the first tick shows frame 0 for a
  // new effect.
  o->anim_frame = static_cast<uint8_t>(o->age >> o->frame_shift);
  o->age++;
}

void fx_ThinkGrowAnimate(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o) return;
  // Growth is 1/256 of the scale plus 0x300: 0x2000 becomes 0x2320 after one tick. It comes before
  // fx_ThinkAnimate, which may remove the object.
  o->scale += (o->scale >> 8) + 0x300;
  fx_ThinkAnimate(o);
}

void fx_ThinkDelayAnimate(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o) return;
  // The age serves as the delay here, and the lifetime is not touched until the animation takes
  // over. A delay of 0 or 1 ends on the first tick.
  if (--o->age <= 0) {
    // The animation starts from its first frame.
    o->age = 0;
    o->think = fx_ThinkAnimate;
  }
}

void fx_ThinkFire(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o) return;
  o->anim_frame++;
  if (expired(o)) return;
  // The countdown starts at 0, so the first puff comes on the first tick and then one every 30. A
  // fire of 1200 ticks tries 40 times.
  if (--o->countdown > 0) return;
  // Set before the take, so a failed one also waits the full 30 ticks.
  o->countdown = 30;
  _COMMON_DCB* puff = take(&o->position, LEVEL_FX_FSMOKE);
  if (!puff) return;
  puff->render_flags = DCB_RENDER_FACE_CAMERA | DCB_RENDER_SCALED;
  puff->scale = 0xC000;
  puff->velocity = {0, 0x1000, 0};
  puff->drift_x = rnd(15) + 5;
  puff->drift_z = rnd(15) + 5;
  puff->growth = 0;
  puff->age = 0;
  puff->lifetime = 512;
  puff->think = fx_ThinkFireSmoke;
}

void fx_ThinkFireSmoke(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o || expired(o)) return;
  // The growth itself grows, 8, 16, 24 and so on, so the cloud swells faster with age.
  o->growth += 8;
  o->scale += o->growth;
  o->velocity.x += o->drift_x;
  o->velocity.z += o->drift_z;
  o->velocity.y += 6;
  move(o);
  o->age++;
  // 512 ticks at a shift of 7 spread the smoke over frames 0 to 3.
  o->anim_frame = static_cast<uint8_t>(o->age >> 7);
}

void fx_ThinkStreamer(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o || expired(o)) return;
  // From age 32 a puff is left every 8 ticks. It starts further into its animation as the streamer
  // ages: 4 to 35 ticks at age 32.
  if (o->age % 8 == 0 && o->age >= 32) trail_puff(o, 0xFFFF, 0x8000, 0xFFFF, 4, rnd(31) + (o->age >> 3));
  o->anim_frame = static_cast<uint8_t>(o->age >> 4);
  o->age++;
  move(o);
  // Horizontal speed loses about 1/128 per tick, while the vertical speed just falls by a constant
  // 0x52.
  o->velocity.x -= o->velocity.x >> 7;
  o->velocity.z -= o->velocity.z >> 7;
  o->velocity.y -= 0x52;
}

void fx_ThinkSmokeStreamer(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o || expired(o)) return;
  if (o->age % 4 == 0) trail_puff(o, 0x3FFF, 0x2000, 0xFFF, 3, rnd(15) + (o->age >> 4));
  // The lifetime was computed with a shift of 3 but the frame uses 4, so about the first half of
  // the animation is shown: 16 frames give 128 ticks and frames 0 to 7.
  o->anim_frame = static_cast<uint8_t>(o->age >> 4);
  o->age++;
  move(o);
  o->velocity.x -= o->velocity.x >> 8;
  o->velocity.y -= o->velocity.y >> 8;
  o->velocity.z -= o->velocity.z >> 8;
  o->velocity.y -= 0x52;
}

void fx_ThinkDebris(DCB* object) {
  _COMMON_DCB* o = common(object);
  if (!o) return;
  // For debris the age counts down from its starting value, unlike the other moving effects, and
  // the lifetime is not used.
  if (--o->age <= 0) {
    dcb_Remove(o, nullptr);
    return;
  }
  // Direction and speed are both 16.16, so the product needs 64 bits before the shift.
  o->position.x = fix_WrapAdd(o->position.x, static_cast<int32_t>(int64_t{o->direction.x} * o->speed >> 16));
  o->position.y = fix_WrapAdd(o->position.y, static_cast<int32_t>(int64_t{o->direction.y} * o->speed >> 16));
  o->position.z = fix_WrapAdd(o->position.z, static_cast<int32_t>(int64_t{o->direction.z} * o->speed >> 16));
  // After n ticks the speed has lost n x (n + 1). From 0x6000 it reaches 0 on tick 157, just
  // before the debris is removed on tick 160.
  o->deceleration += 2;
  o->speed -= o->deceleration;
  // Without the clamp a negative speed would carry the piece backwards.
  if (o->speed < 0) o->speed = 0;
  o->attitude.yaw = (o->attitude.yaw + 0x140000) & FIX_ANGLE_MASK;
  o->attitude.pitch = (o->attitude.pitch + 0x140000) & FIX_ANGLE_MASK;
  o->attitude.roll = (o->attitude.roll + 0x140000) & FIX_ANGLE_MASK;
}

void fx_DrawGlare(DCB* object) {
  const _COMMON_DCB* o = common(object);
  // The glare uses the view position, which must be current when the object is drawn. The object
  // itself is drawn even when it has no glare fields.
  if (o) sky_AddEffectGlareAt(&o->view, o->glare << 15);
  dcb_Draw(object);
}

DCB* fx_SpawnFire(const _FIX_VECTOR* position) {
  _COMMON_DCB* o = take(position, LEVEL_FX_FLAMES);
  if (!o) return nullptr;
  o->render_flags = 0;
  o->lifetime = 1200;
  o->countdown = 0;
  // The fire does not use animate_once: its life is fixed at 1200 ticks and its think routine
  // steps the frames and drops smoke.
  o->think = fx_ThinkFire;
  return o;
}

// Differs from fx_SpawnFire in the pool alone, so a change to one normally belongs in the other.
DCB* fx_SpawnFireSpecial(const _FIX_VECTOR* position) {
  _COMMON_DCB* o = take(position, LEVEL_FX_FLAMES, true);
  if (!o) return nullptr;
  o->render_flags = 0;
  o->lifetime = 1200;
  o->countdown = 0;
  o->think = fx_ThinkFire;
  return o;
}

DCB* fx_SpawnExplosion(const _FIX_VECTOR* position) { return glaring(position, LEVEL_FX_EX1, 190); }
DCB* fx_SpawnFlakBurst(const _FIX_VECTOR* position) { return glaring(position, LEVEL_FX_FLAK, 95); }

DCB* fx_SpawnSmokePuff(const DCB* object) {
  if (!object) return nullptr;
  _COMMON_DCB* o = take(&object->position, LEVEL_FX_FSMOKE);
  if (!o) return nullptr;
  o->render_flags = DCB_RENDER_FACE_CAMERA | DCB_RENDER_SCALED;
  o->scale = 0x2000;
  animate_once(o, 2);
  o->think = fx_ThinkGrowAnimate;
  return o;
}

// The kicked blast gets 4 to 11 smoke streamers; the one without a kick gets 4 to 19.
DCB* fx_SpawnBlast(const _FIX_VECTOR* position) { return blast(position, true, 7); }
DCB* fx_SpawnBlastSmall(const _FIX_VECTOR* position) { return blast(position, false, 15); }

DCB* fx_StartImpactScatter(const _FIX_VECTOR* centre) {
  DCB* last = nullptr;
  for (int32_t i = 0; i < 64; ++i) {
    _FIX_VECTOR offset = fx_RandomOffset(rnd(0x1FFFFF));
    _FIX_VECTOR at = {fix_WrapAdd(centre->x, offset.x), 0, fix_WrapAdd(centre->z, offset.z)};
    at.y = terrain_Height(&at);
    // Points on water get a splash and points on land an explosion. Both helpers answer null when
    // no element is left, which ends the scatter with fewer than 64.
    _COMMON_DCB* o = terrain_IsWater(&at) ? common(splash(&at, LEVEL_FX_SPLASH3)) : glaring(&at, LEVEL_FX_EX1, 0);
    if (!o) break;
    // glaring installed the glare routine, so the plain draw is put back.
    o->draw = dcb_Draw;
    o->glare = 0;
    // A random delay of 0 to 31 ticks staggers the impacts. The lifetime set by animate_once still
    // holds once the delay is over.
    o->age = rnd(31);
    o->think = fx_ThinkDelayAnimate;
    last = o;
  }
  return last;
}

DCB* fx_SpawnDebris(const _FIX_VECTOR* position, int32_t count) {
  DCB* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    _COMMON_DCB* o = take(position, LEVEL_FX_DEBRIS);
    if (!o) break;
    _FIX_VECTOR d = {rnd(0x1FFFFFF) - 0x1000000, rnd(0x1FFFFFF) - 0x1000000, rnd(0x1FFFFFF) - 0x1000000};
    // The attitude reuses the random vector, so it must be read before normalising changes it.
    o->attitude = {d.x & FIX_ANGLE_MASK, d.y & FIX_ANGLE_MASK, d.z & FIX_ANGLE_MASK};
    fix_VecNormalize(&d);
    o->direction = d;
    // Scales from 1.5 to just under 3.5. The low two bits then pick one of four frames.
    o->scale = rnd(0x1FFFF) + 0x18000;
    o->anim_frame = static_cast<uint8_t>(o->scale & 3);
    o->render_flags = DCB_RENDER_SCALED;
    o->speed = 0x6000;
    o->deceleration = 0;
    o->age = 160;
    o->think = fx_ThinkDebris;
    last = o;
  }
  return last;
}

DCB* fx_SpawnSplashLarge(const DCB* object) { return object ? splash(&object->position, LEVEL_FX_SPLASH1) : nullptr; }
DCB* fx_SpawnSplash(const _FIX_VECTOR* position) { return splash(position, LEVEL_FX_SPLASH3); }
DCB* fx_SpawnSplashSmall(const _FIX_VECTOR* position) { return splash(position, LEVEL_FX_SPLASH2); }
DCB* fx_SpawnSplashSmallSpecial(const _FIX_VECTOR* position) { return splash(position, LEVEL_FX_SPLASH2, true); }

// A point on a horizontal circle of the given radius. The cosine is taken as the sine a quarter
// turn ahead, and the height stays 0 for the caller to fill in.
_FIX_VECTOR fx_RandomOffset(int32_t distance) {
  int32_t yaw = rnd(0x1FFFFFF);
  int32_t s = fix_Sin(yaw), c = fix_Sin(yaw + FIX_QUARTER_TURN);
  return {static_cast<int32_t>(int64_t{s} * distance >> 16), 0, static_cast<int32_t>(int64_t{c} * distance >> 16)};
}
