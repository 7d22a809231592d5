// Pilot ejection: the start, the seat's phase routines with their camera moves, the dropped seat and the splat.
#include "flight/model/eject.h"

#include <initializer_list>

#include "flight/model/eject_morph.h"
#include "flight/model/fm.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "graphics/hw3d.h"
#include "graphics/terrain.h"
#include "shell/fmat.h"
#include "shell/rnd.h"
#include "sound/snd_request.h"
#include "world/dcb.h"
#include "world/dcb_draw.h"
#include "world/fx.h"
#include "world/level.h"

// Set once the seat has been spawned, it makes eject_Start ignore further calls; no routine below
// clears it. From then on the seat's think pointer holds the current phase, and each phase routine
// installs the next.
int32_t eject_Flag = 0;

namespace {

constexpr int32_t kSeatAbove = 0x2000;       // the seat rests this far above the terrain
constexpr int32_t kThousandFeet = 0x3E8000;  // 1,000 ft
// There are 4,096 units to the foot. Above this height over the terrain the canopy stays shut.
constexpr int32_t kTenThousandFeet = 0x2710000;
constexpr int32_t kBounceRest = 0xC80;  // a dropped seat slower than this at a bounce comes to rest

// Looks the model up at each call, so a copy put in place by own_copy is used from then on.
_PAK_HEADER* model(int32_t role) { return Level.effect_models[LEVEL_FX_SEATS + role].model; }
int32_t slot(int32_t role) { return Level.effect_models[LEVEL_FX_SEATS + role].slot; }

// Checks the pool's element size before the cast, so the phase routines never touch fields that a
// smaller record lacks.
_COMMON_DCB* seat_of(DCB* object) {
  if (!object || !object->pool || object->pool->element_size < static_cast<int32_t>(sizeof(_COMMON_DCB)))
    return nullptr;
  return static_cast<_COMMON_DCB*>(object);
}

// Sign-extends a 25-bit angle: 0x1FFFFFF gives -1, and 0x1000000 gives -0x1000000.
int32_t s25(int32_t angle) {
  return static_cast<int32_t>(((static_cast<uint32_t>(angle) & FIX_ANGLE_MASK) ^ 0x1000000u)) - 0x1000000;
}
// Takes 64 bits so that a sum of angles cannot overflow before it is wrapped; -1 gives 0x1FFFFFF.
int32_t wrap25(int64_t angle) { return static_cast<int32_t>(static_cast<uint64_t>(angle) & FIX_ANGLE_MASK); }
// A negative value comes out one too small, -5 as 4, but the lowest integer does not overflow.
int32_t magnitude(int32_t v) { return v ^ (v >> 31); }

// Never passes the target: 10 towards 0 with a step of 0x100 gives 0.
int32_t toward(int32_t value, int32_t target, int32_t step) {
  if (value < target) return value + step < target ? value + step : target;
  if (value > target) return value - step > target ? value - step : target;
  return value;
}

// Turns a vector from the object's own axes into the world's. The rotation has to be loaded before
// the vector is turned.
_FIX_VECTOR turned(const _ATTITUDE& attitude, _FIX_VECTOR v) {
  _SINCOS_SET set;
  fix_SinCosSet(attitude.yaw, attitude.pitch, attitude.roll, &set);
  fix_LoadRotation(&set);
  fix_RotateRollPitchYawC(&v, &v);
  return v;
}

void move(_COMMON_DCB* s) {
  s->position = {fix_WrapAdd(s->position.x, s->displacement.x), fix_WrapAdd(s->position.y, s->displacement.y),
                 fix_WrapAdd(s->position.z, s->displacement.z)};
}

void gravity(_COMMON_DCB* s) {
  // The limit is tested before the step, so a fall from rest ends slightly beyond it, at -11316
  // after 138 ticks. A faster fall is left as it is.
  if (s->displacement.y > -0x2C00) s->displacement.y -= 0x52;
}

// The ground test of the canopy phases: at or below both the highest cell corner and the
// terrain, each plus the rest height, the seat is put on the terrain.
bool on_ground(_COMMON_DCB* s) {
  int32_t terrain = terrain_Height(&s->position);
  if (s->position.y > terrain_MaxCornerHeight(&s->position) + kSeatAbove || s->position.y > terrain + kSeatAbove)
    return false;
  s->position.y = terrain + kSeatAbove;
  return true;
}

// The rates stay in the object after the call, so later tumbling goes on with them until they are
// set again.
void tumble(_COMMON_DCB* s, _ATTITUDE rates) {
  s->rates = rates;
  dcb_Tumble(s);
}

// A damped swing of one angle with its rate.
void swing(int32_t* angle, int32_t* rate, int32_t shift, int32_t damping) {
  int64_t a = s25(*angle);
  // Pulls the angle back towards 0. With shift 12 and damping 5, an angle of 65536 at rest gives t
  // = -2048; the angle becomes 62976 and the rate, after losing 1/32, -1984. A larger shift
  // weakens the pull and a smaller damping value brakes harder.
  int32_t t = static_cast<int32_t>((-(a << 7)) >> shift);
  *rate += t;
  a += t >> 2;
  a += *rate;
  *rate += (-*rate) >> damping;
  *angle = wrap25(a);
}

void morph_between(int32_t out, int32_t a, int32_t b, int32_t weight) {
  eject_MorphModel(model(out), model(a), model(b), weight);
}
// Frames count from 1, and the pair is first and first + 1: 3 blends the third and fourth key
// shapes. The result overwrites the one shown canopy model.
void canopy_frames(int32_t first, int32_t weight) {
  morph_between(EJECT_MODEL_CANOPY, EJECT_MODEL_CANOPY_1 + first - 1, EJECT_MODEL_CANOPY_1 + first, weight);
}

// The canopy's breathing between two frames.
void breathe(_COMMON_DCB* s, int32_t first) {
  _DCB_MORPH& m = s->morph;
  // A step that would leave 0..0xFF only turns round and the blend waits one tick: with step 4 it
  // climbs to 252, stays there once and then falls.
  int32_t w = m.blend + m.step;
  if ((m.step > 0 && w > 0xFF) || (m.step <= 0 && w < 0))
    m.step = -m.step;
  else
    m.blend = w;
  canopy_frames(first, m.blend);
}

// Camera moves of the phases.
void look_turn(int32_t yaw, int32_t pitch) {
  view_Look.yaw = wrap25(int64_t{view_Look.yaw} + yaw);
  view_Look.pitch = wrap25(int64_t{view_Look.pitch} + pitch);
}
uint32_t look_pitch() { return static_cast<uint32_t>(view_Look.pitch) & FIX_ANGLE_MASK; }
// With 0x2000000 to a full turn, the band runs from 45 to 270 degrees; the phases use it to decide
// whether the camera still has to pitch.
bool pitch_outside_band() { return look_pitch() < 0x400000 || look_pitch() > 0x1800000; }

void camera_seat(_COMMON_DCB* s) {
  // The camera draws back slowly, then four times as fast, then slowly again, and stops at
  // 0x90000. From the starting 0x20000 the first stretch takes 384 ticks.
  int32_t& d = view_Look.distance;
  if (d < 0x38000)
    d += 0x100;
  else if (d < 0x60000)
    d += 0x400;
  else if (d < 0x90000)
    d += 0x100;
  int32_t pitch = 0;
  // The pitch first sinks to 0x20000, which sets the flag; after that it rises again while it is
  // outside the band. Between the distances 0x40000 and 0x60000 the sinking branch applies even
  // with the flag set.
  if (s->camera_pitch_flag == 0 || (d > 0x40000 && d < 0x60000)) {
    if (look_pitch() < 0x1000000 && look_pitch() > 0x20000)
      pitch = -0x4000;
    else
      s->camera_pitch_flag = 1;
  } else if (pitch_outside_band()) {
    pitch = 0x2000;
  }
  look_turn(-0x4000, pitch);
}

// Orbits at half the speed of camera_seat; a negative distance brings the camera closer.
void camera_slow(int32_t distance, int32_t pitch) {
  view_Look.distance += distance;
  look_turn(-0x2000, pitch);
}

void play_at(const DCB* s, uint16_t a, uint16_t b, uint16_t c) {
  _SOUND_REQUEST request{};
  dcb_SetSoundPositionOfObject(s, &request);
  request.keys[0] = a, request.keys[1] = b, request.keys[2] = c;
  request.flags = 0;
  snd_PlayTrigger(&request, &snd_GameBank);
}

void drop_seat(_COMMON_DCB* s) {
  _COMMON_DCB* d = seat_of(dcb_SpawnSpecialEffect(&s->position, slot(EJECT_MODEL_SEAT)));
  // With no free object the pilot simply goes on without a dropped seat, and dropped_seat stays
  // null.
  if (!d) return;
  // The offset and the push below are given in the pilot's own axes and turned by the attitude, so
  // the seat leaves correctly from any position.
  _FIX_VECTOR offset = turned(s->attitude, {0, -0x4400, -0x400});
  d->position = {fix_WrapAdd(s->position.x, offset.x), fix_WrapAdd(s->position.y, offset.y),
                 fix_WrapAdd(s->position.z, offset.z)};
  d->attitude = s->attitude;
  _FIX_VECTOR push = turned(s->attitude, {0, -0x2710, -0x1F40});
  d->displacement = {s->displacement.x + push.x, s->displacement.y + push.y, s->displacement.z + push.z};
  d->think = eject_ThinkDroppedSeat;
  d->second_step = nullptr;
  d->anim_frame = 0;
  d->render_flags = 0;
  d->age = 600;
  d->rates = {0, 0, 0};
  // A phase other than 0 marks the seat as moving; eject_ThinkDroppedSeat does nothing once it is
  // 0.
  d->morph = {32, 0, 0};
  s->dropped_seat = d;
}

// The shown pilot and canopy are morphed in place: each gets a copy of its own when the level
// loaded it as the same record as a key shape (a second load of a cached file).
void own_copy(int32_t shown, int32_t key) {
  _LEVEL_MODEL_PAIR& pair = Level.effect_models[LEVEL_FX_SEATS + shown];
  // Models that already differ need no copy, and a failed clone leaves the shared record in use.
  if (!pair.model || pair.model != model(key)) return;
  if (_PAK_HEADER* copy = pak_CloneModel(pair.model)) {
    pair.model = copy;
    // Objects are spawned by slot number, so the slot table must name the copy as well.
    if (pair.slot >= 0 && pair.slot < LEVEL_MODEL_SLOTS) Level.model_slots[pair.slot] = copy;
  }
}

bool canopy_opens(const _COMMON_DCB* s, int32_t terrain) {
  int32_t h = s->position.y - terrain;
  int32_t pitch = magnitude(s25(s->attitude.pitch)), roll = magnitude(s25(s->attitude.roll));
  // Low down the canopy opens at almost any attitude, under about 84 degrees of pitch and roll,
  // and without a minimum fall.
  if (h < kThousandFeet) return pitch < 0x780000 && roll < 0x780000;
  // Higher up it needs pitch and roll under 45 degrees, a fall faster than 0x3E8 a tick and at
  // most 10,000 ft of height. The sum is done in 64 bits so that it cannot overflow.
  return pitch < 0x400000 && roll < 0x400000 && s->displacement.y < -0x3E8 &&
         int64_t{s->position.y} <= int64_t{terrain} + kTenThousandFeet;
}

}  // namespace

void eject_ShowResult(int32_t hard) {
  // Only a hard landing sets the mission result; the overlay page changes in both cases.
  if (hard && player_Hooks.set_mission_result) player_Hooks.set_mission_result(2);
  frame_SelectOverlayPage(4);
}

void eject_Start(DCB* aircraft) {
  auto* a = static_cast<_PLAYER_DCB*>(dcb_Long(aircraft));
  // The size is checked before any player field is read, because the caller passes a plain DCB.
  if (!a || !a->pool || a->pool->element_size < static_cast<int32_t>(sizeof(_PLAYER_DCB))) return;
  if (a->on_ground || eject_Flag) return;
  _FIX_VECTOR at = a->position;
  if (_PLANE* p = Plane.instance) {
    // Works on a copy, so moving 8 metres forward finds the pilot's place without shifting the
    // aircraft. Without a flight model the object's own position serves.
    _FFRAME f = p->frame;
    fmat_FrameMoveForward(&f, 8.0f);
    fcam_MetresToPosition3(&f.position, &at);
  }
  // The copies must exist before the first morph below; otherwise it would write over its own key
  // shape.
  own_copy(EJECT_MODEL_PILOT, EJECT_MODEL_POSE_A);
  own_copy(EJECT_MODEL_CANOPY, EJECT_MODEL_CANOPY_1 + 1);
  // With the special pool full nothing of the ejection happens: the pilot keeps the aircraft.
  _COMMON_DCB* s = seat_of(dcb_SpawnSpecialEffect(&at, slot(EJECT_MODEL_PILOT)));
  // Apart from the model copies nothing has changed up to here, so a refused spawn can be tried
  // again.
  if (!s) return;

  const _SCREEN_VIEW& screen = disp_ScreenView;
  // Puts the projection centre a quarter of the clip height down, in 1/128 pixel: a height of 480
  // gives 15360, which is 120 pixels.
  view_SetProjectionCentreY((screen.clip_y1 - screen.clip_y0) * 128 / 4);
  frame_SelectOverlayPage(5);
  if ((a->side_flags & DCB_PLAYER) && player_Hooks.count_career_ejection) player_Hooks.count_career_ejection();
  eject_Flag = 1;
  Player.ejected = 1;
  frame_CameraKeys = 0;
  if (Plane.current_class.sound_sets[0]) fm_PlaySetEntry(0, 9, 0, 255);

  s->model = model(EJECT_MODEL_PILOT);
  s->draw = player_DrawAircraft;
  s->attitude = a->attitude;
  morph_between(EJECT_MODEL_PILOT, EJECT_MODEL_POSE_A, EJECT_MODEL_POSE_B, 0);
  s->morph = {0, -64, 4};
  // The kick of 4 ft a tick follows the aircraft's own up axis, so from inverted flight it drives
  // the pilot downwards. The aircraft's motion is added to it.
  _FIX_VECTOR up = turned(a->attitude, {0, 0x4000, 0});
  s->displacement = {a->displacement.x + up.x, a->displacement.y + up.y, a->displacement.z + up.z};
  s->think = eject_ThinkSeat;
  s->second_step = nullptr;
  s->anim_frame = 0;
  s->render_flags = 0;
  s->age = 600;
  s->spin_counter = 48;
  s->camera_pitch_flag = 0;
  s->swing_pitch = s->swing_roll = 0;
  s->dropped_seat = nullptr;

  // The abandoned aircraft gets its own think routine, and the mask below takes away both input
  // bits while keeping the others.
  a->think = player_ThinkDive;
  if (Plane.instance) Plane.instance->mode_flags &= ~(FM_PILOT_CONTROLS | FM_NO_INPUT);

  frame_LastSlot = nullptr;
  if (_VIEW_SLOT* view = view_Slots[VIEW_KIND_EJECTION]) {
    view->entry = 0;
    view->object = s;
    view_SetRequestedSlot(view);
    frame_SelectView();
  }
  // The distance of 0x20000 and the pitch of 0x6E0000 are where camera_seat begins its moves.
  view_Look = {0xE00000, 0x6E0000, 0, 0x20000};
  if (cam_Outside) cam_Outside->current.distance = 7.0f;
  // Spawns 2 to 33 pieces.
  fx_SpawnDebris(&a->position, 2 + static_cast<int32_t>(rnd_RotateNext() & 31));
}

void eject_ThinkSeat(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  camera_seat(s);
  // Rights the pilot by the shorter way round: from 90 degrees, 0x800000, a step of 0xDAC0 takes
  // 150 ticks.
  for (_BINANGLE* angle : {&s->attitude.pitch, &s->attitude.roll}) {
    int32_t v = s25(*angle);
    *angle = wrap25(toward(v, 0, 0xDAC0));
  }
  gravity(s);
  move(s);
  if (s->spin_counter > 0) {
    tumble(s, {0, 0x10000, 0});
    s->spin_counter--;
  }
  _DCB_MORPH& m = s->morph;
  // The blend runs beyond 0..0x100 at both ends and is clamped when passed on, which holds each
  // end pose for a while. It climbs to 0x154, comes back and stops at -0x20.
  int32_t w = m.blend + m.step;
  if (m.step > 0 && w > 0x154)
    m.step = -m.step;
  else if (m.step <= 0 && w < -0x20)
    m.step = 0;
  else
    m.blend = w;
  morph_between(EJECT_MODEL_PILOT, EJECT_MODEL_POSE_A, EJECT_MODEL_POSE_B,
                m.blend < 0 ? 0 : (m.blend > 0x100 ? 0x100 : m.blend));

  int32_t terrain = terrain_Height(&s->position);
  // Stricter than on_ground: the pilot must be below the highest corner itself, without the rest
  // height added. Reaching the ground before the canopy opens is the hard landing.
  if (terrain_MaxCornerHeight(&s->position) >= s->position.y && terrain + kSeatAbove >= s->position.y) {
    s->position.y = terrain + kSeatAbove;
    s->think = eject_ThinkSplat;
    s->draw = eject_DrawSplat;
    eject_ShowResult(1);
    return;
  }
  // The test is repeated each tick, so a pilot who is too high or too steep keeps falling until it
  // passes.
  if (!canopy_opens(s, terrain)) return;
  if (cam_Outside) cam_Outside->current.distance = 24.0f;
  s->model = model(EJECT_MODEL_CANOPY);
  s->think = eject_ThinkCanopyOpening;
  s->swing_pitch = s->swing_roll = 0;
  // The opening lasts 64 ticks at 8 a tick, 512 in all, which is two canopy pairs of 0x100 each.
  s->morph.phase = 64;
  s->morph.blend = 0;
  s->spin_counter = 64;
  canopy_frames(1, 0);
  play_at(s, 5, 10, 0);
  drop_seat(s);
}

void eject_ThinkCanopyOpening(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  camera_slow(0x10, pitch_outside_band() ? 0x400 : 0);
  // From 64, the canopy turns one way for 48 ticks and then slightly faster the other way for 16.
  if (s->spin_counter > 16) {
    tumble(s, {0, 0x1D000, 0});
    s->spin_counter--;
  } else if (s->spin_counter > 0) {
    tumble(s, {0, -0x22000, 0});
    s->spin_counter--;
  } else {
    swing(&s->attitude.pitch, &s->swing_pitch, 12, 5);
    swing(&s->attitude.roll, &s->swing_roll, 12, 5);
  }
  s->displacement.y = toward(s->displacement.y, -0x42AA, 200);
  int32_t ax = magnitude(s->displacement.x), az = magnitude(s->displacement.z);
  // Estimates the horizontal speed without a square root, as the larger part plus a quarter of the
  // smaller: 3000 and 1000 give 3250.
  int32_t m = (ax > az ? ax : az) + (ax > az ? az : ax) / 4;
  if (m > 2000) {
    s->displacement.x = toward(s->displacement.x, 0, 0x100);
    s->displacement.z = toward(s->displacement.z, 0, 0x100);
  }
  move(s);
  // The answer is not used: touching down here only holds the canopy at ground level, and landing
  // is dealt with once the descent phase runs.
  on_ground(s);
  _DCB_MORPH& mo = s->morph;
  // Blends below 0x100 show frames 1 and 2, higher ones frames 2 and 3: 504, the last, gives frame
  // 2 with weight 248.
  if (mo.blend < 0x100)
    canopy_frames(1, mo.blend);
  else
    canopy_frames(2, mo.blend & 0xFF);
  mo.blend += 8;
  if (--mo.phase > 0) return;
  s->think = eject_ThinkDescent;
  mo.blend = 0;
  mo.step = 4;
}

void eject_ThinkDescent(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  uint32_t p = look_pitch();
  camera_slow(-0x100, p > 0x20000 && p < 0x1000000 ? -0x800 : 0);
  // Compared with the opening phase, the pull is halved and the damping doubled, so the swing is
  // slower and dies out sooner.
  swing(&s->attitude.pitch, &s->swing_pitch, 13, 4);
  swing(&s->attitude.roll, &s->swing_roll, 13, 4);
  // The fall settles at 0x42AA a tick, changing by at most 200, whether it was faster or slower
  // before.
  s->displacement.y = toward(s->displacement.y, -0x42AA, 200);
  s->displacement.x = toward(s->displacement.x, 0, 0x80);
  s->displacement.z = toward(s->displacement.z, 0, 0x80);
  move(s);
  breathe(s, 3);
  // The first ground contact ends the descent and counts as a soft landing.
  if (!on_ground(s)) return;
  s->model = model(EJECT_MODEL_CANOPY);
  s->think = eject_ThinkCanopyCollapse;
  // Sixteen ticks at 0x10 cover one pair, from frame 4 to 5; the last blend shown is 0xF0.
  s->morph.phase = 16;
  s->morph.blend = 0;
  canopy_frames(4, 0);
  eject_ShowResult(0);
}

void eject_ThinkCanopyCollapse(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  camera_slow(0x40, 0x100);
  canopy_frames(4, s->morph.blend);
  s->morph.blend += 0x10;
  if (--s->morph.phase > 0) return;
  s->model = model(EJECT_MODEL_CANOPY);
  s->think = eject_ThinkCanopyFold;
  // Forty-eight ticks at 0x10 make 0x300, enough for the three pairs of the fold.
  s->morph.phase = 48;
  s->morph.blend = 0;
}

void eject_ThinkCanopyFold(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  camera_slow(0x40, 0x100);
  int32_t w = s->morph.blend;
  // The high part of the blend picks the pair and the low byte is the weight: 0x120 gives frame 6
  // with 0x20.
  canopy_frames(w < 0x100 ? 5 : (w < 0x200 ? 6 : 7), w & 0xFF);
  s->morph.blend += 0x10;
  if (--s->morph.phase > 0) return;
  s->model = model(EJECT_MODEL_CANOPY);
  s->think = eject_ThinkChuteOnGround;
  s->morph.phase = 16;
  s->morph.blend = 0;
  // The descent leaves the step at 4 or -4, so the chute breathes on the ground at 6 or 2 a tick;
  // -2 turns round at the first call because the blend is 0.
  s->morph.step += 2;
}

void eject_ThinkChuteOnGround(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  camera_slow(view_Look.distance < 0x100000 ? 0x40 : 0x400, pitch_outside_band() ? 0x200 : 0);
  breathe(s, 8);
}

void eject_ThinkSplat(DCB* object) {
  // The body stays where it fell; only the camera still moves.
  if (!seat_of(object)) return;
  camera_slow(0x400, pitch_outside_band() ? 0x200 : 0);
}

void eject_DrawSplat(DCB* object) {
  _COMMON_DCB* s = seat_of(object);
  if (!s) return;
  int32_t altitude = s->position.y;
  _ATTITUDE attitude = s->attitude;
  // For the mark, the live object is laid flat on the terrain for a moment. Its height and
  // attitude must be put back before the body is drawn and before the next tick reads them.
  s->position.y = terrain_Height(&s->position);
  s->attitude = {0, 0, 0};
  s->model = model(EJECT_MODEL_SPLAT);
  if (hw3d_Active && hw3d_Descriptor.hw3d_SetDepthBias) hw3d_Descriptor.hw3d_SetDepthBias(-0x800);
  dcb_DrawShadow(s);
  s->attitude = attitude;
  s->position.y = altitude;
  // The model is switched twice at each drawing, so the object is left holding the body's pose.
  s->model = model(EJECT_MODEL_POSE_A);
  dcb_Draw(s);
}

void eject_ThinkDroppedSeat(DCB* object) {
  _COMMON_DCB* d = seat_of(object);
  if (!d || d->morph.phase == 0) return;  // at rest
  gravity(d);
  move(d);
  // Turns by the rates left in the object: none at first, random ones after each bounce.
  dcb_Tumble(d);
  int32_t falling = d->displacement.y;
  if (!on_ground(d)) return;
  // The speed is negative while falling, so it is negated to compare; below 3200 a tick the seat
  // stops for good.
  if (-falling < kBounceRest) {
    // Too slow to bounce again: the seat lies where it landed.
    d->displacement = {0, 0, 0};
    d->rates = {0, 0, 0};
    d->morph.phase = 0;
    return;
  }
  d->displacement.x >>= 2;
  d->displacement.z >>= 2;
  // A bounce keeps a quarter of the speed and turns it upwards: -12000 becomes 3000.
  d->displacement.y = -(d->displacement.y >> 2);
  // The signed shift gives each rate a random value from -0x80000 to 0x7FFFF, so the seat may spin
  // either way.
  d->rates = {static_cast<int32_t>(rnd_RotateNext()) >> 12, static_cast<int32_t>(rnd_RotateNext()) >> 12,
              static_cast<int32_t>(rnd_RotateNext()) >> 12};
}
