// The drag chute of mission mode: its command, its think routine through the opening, billowing and falling shapes,
// and its place behind the aircraft.
#include <cmath>

#include "flight/model/eject_morph.h"
#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "shell/fmat.h"
#include "shell/session_flags.h"
#include "world/dcb.h"

namespace {

// The chute's own words in the common record.
using ChuteWords = _DCB_MORPH;
// Keeps one drag chute behind the aircraft, its state held in the record's morph words.
// fm_ChuteCommand creates it in phase 0 or releases the present one; fm_ChuteThink opens it in
// phases 1 and 2, billows it in 3 and lets it fall in 4. The think routine works on a copy of the
// words and stores it at the end. fm_State.chute_object names the attached chute, and
// fm_ChutePlace moves that one alone.
ChuteWords load(DCB* chute) { return static_cast<_COMMON_DCB*>(chute)->morph; }
void store(DCB* chute, const ChuteWords& w) { static_cast<_COMMON_DCB*>(chute)->morph = w; }

_PAK_HEADER* shape(int32_t n) { return n >= 0 && n < FM_PYLON_PAKS ? fm_PylonModels[n].model : nullptr; }

// The limit of 255 stops just short of shape b; the next segment, starting from b at weight 0,
// reaches it.
void morph(DCB* chute, int32_t a, int32_t b, int32_t blend) {
  if (blend < 0) blend = 0;
  if (blend > 255) blend = 255;
  eject_MorphModel(chute->model, shape(a), shape(b), blend);
}

// Clearing the pointer ends the placing, so the chute stays behind, and frees the command to make
// a new one. Phase 4 must be stored too, or the think routine would discard the chute at once.
void let_go(DCB* chute) {
  store(chute, ChuteWords{4, 0, 4});
  morph(chute, 6, 7, 0);
  if (fm_State.chute_object == chute) fm_State.chute_object = nullptr;
}

}  // namespace

void fm_ChuteCommand() {
  if (!session_IsMission) return;
  _PLANE* p = Plane.instance;
  DCB* aircraft = Player.object;
  if (!p || !aircraft) return;
  if (DCB* chute = static_cast<DCB*>(fm_State.chute_object)) {
    let_go(chute);
    return;
  }
  // A new chute needs the gear down and a height under 25 metres.
  if (p->height_above_ground >= 25.0f || (p->mode_flags & FM_GEAR_UP)) return;
  _DCB_POOL* pool = dcb_Pool(&dcb_ClientWorld, DCB_POOL_COMMON);
  // With the common pool full there is no chute.
  DCB* chute = pool ? dcb_TakeClientId(pool) : nullptr;
  // The size check comes before the record is used as a _COMMON_DCB, whose morph words must fit in
  // it.
  if (!chute || pool->element_size < static_cast<int32_t>(sizeof(_COMMON_DCB))) return;
  _CLIENT_DCB* c = static_cast<_CLIENT_DCB*>(chute);
  c->position = aircraft->position;
  c->direction = {0, 0, 0};
  c->displacement = {0, 0, 0};
  c->attitude = {0, 0, 0};
  c->think = fm_ChuteThink;
  c->second_step = nullptr;
  store(chute, ChuteWords{});
  // Set before the chute can think, since an unreleased chute that is not the current one discards
  // itself.
  fm_State.chute_object = chute;
  dcb_QueueActivate(chute);
}

void fm_ChuteThink(DCB* chute) {
  ChuteWords words = load(chute);
  ChuteWords* w = &words;
  if (w->phase != 4 && fm_State.chute_object != chute) {
    dcb_Discard(chute);
    return;
  }
  const _PLANE* p = Plane.instance;
  switch (w->phase) {
    case 0:
      w->phase = 1;
      w->blend = 0;
      w->step = 0x20;
      // Shape 0 is the model every morph writes into, so it is set before the first one.
      chute->model = shape(0);
      if (fm_PylonModels[0].model) chute->model_slot = static_cast<uint16_t>(fm_PylonModels[0].slot);
      morph(chute, 1, 2, 0);
      break;
    case 1:
    case 2:
      // Steps of 0x20 pass 255 on the eighth tick, so the two opening phases take 16 ticks.
      w->blend += w->step;
      if (w->blend > 255) {
        w->blend = 0;
        if (w->phase == 1) {
          w->phase = 2;
          w->step = 0x20;
          morph(chute, 2, 3, 0);
        } else {
          w->phase = 3;
          w->step = 0x10;
          morph(chute, 3, 4, 0);
        }
      } else {
        morph(chute, w->phase, w->phase + 1, w->blend);
      }
      break;
    case 3: {
      bool fails = !p || p->speed_kmh <= p->params.chute_collapse_speed || p->speed_kmh >= p->params.chute_tear_speed ||
                   p->height_above_ground >= 25.0f;
      if (fails) {
        // Returns without the final store, which would overwrite phase 4 with the old copy.
        let_go(chute);
        return;
      }
      // One billow runs through shapes 3, 4, 5 and back to 3 in 48 ticks of 0x10.
      w->blend += 0x10;
      while (w->blend > 0x300) w->blend -= 0x300;
      if (w->blend < 0x100)
        morph(chute, 3, 4, w->blend);
      else if (w->blend < 0x200)
        morph(chute, 4, 5, w->blend - 0x100);
      else
        morph(chute, 5, 3, w->blend - 0x200);
      break;
    }
    case 4:
      // The fall blends 6 to 7, then 7 to 8, over 128 ticks; the next tick discards the chute.
      w->blend += 4;
      if (w->blend > 0x200) {
        dcb_Discard(chute);
        return;
      }
      if (w->blend < 0x100)
        morph(chute, 6, 7, w->blend);
      else
        morph(chute, 7, 8, w->blend - 0x100);
      break;
    default: dcb_Discard(chute); return;
  }
  store(chute, words);
}

void fm_ChutePlace() {
  DCB* chute = static_cast<DCB*>(fm_State.chute_object);
  _PLANE* p = Plane.instance;
  if (!chute || !p) return;
  _FFRAME f = p->frame;
  // Works on a copy of the frame. Moving back before turning makes the yaw swing the chute about
  // its own place.
  fmat_FrameMoveBack(&f, 8.0f);
  // A wind_yaw of 0.4 turns it by 10, while 1.0 gives 25 and is held to 15.
  float turn = p->wind_yaw * 25.0f;
  if (turn < -15) turn = -15;
  if (turn > 15) turn = 15;
  fmat_RotateAboutUp(&f.orientation, turn);
  fcam_FloatFrameToObject(&f, &chute->position, &chute->attitude);
}
