// The player's aircraft object: set-up and respawn, the think and systems steps, ground contact and landings.
#include "flight/model/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/view/cam_flight.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/frame.h"
#include "graphics/terrain.h"
#include "shell/app_profile.h"
#include "shell/bytes.h"
#include "shell/clock.h"
#include "shell/input_packet.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "sound/snd_emit.h"
#include "world/dcb.h"
#include "world/fx.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/pak.h"
#include "world/terrain_blocks.h"

_PLAYER_GLOBALS Player;
_PLAYER_HOOKS player_Hooks;

namespace {

// The aircraft the session created last; cleared when the server opens, shuts down or loads a level.
DCB* g_last_aircraft = nullptr;

_PLAYER_DCB* player() { return static_cast<_PLAYER_DCB*>(Player.object); }

int32_t model_height(const DCB* o) { return o->model ? static_cast<int32_t>(o->model->base_height) : 0; }

// An angle reduced to 25 bits and read signed (-0x1000000 .. 0xffffff).
int32_t signed25(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 7) >> 7; }

// Roll outside -7.03 .. +19.69 degrees.
bool bad_roll(const DCB* o) {
  uint32_t r = static_cast<uint32_t>(o->attitude.roll) & FIX_ANGLE_MASK;
  return r > 0x1c0000 && r < 0x1f60000;
}
// Pitch outside -2.81 .. +33.75 degrees.
bool bad_pitch(const DCB* o) {
  uint32_t p = static_cast<uint32_t>(o->attitude.pitch) & FIX_ANGLE_MASK;
  return p > 0x300000 && p < 0x1fc0000;
}

bool friendly_base_near(const DCB* o) {
  const _LEVEL_KIND_LIST& table = Level.object_table;
  for (int32_t i = 0; i < table.count; ++i) {
    const DCB* f = table.items[i];
    if (f && (f->side_flags & DCB_FRIENDLY) && objq_Distance(o, f) < 0x1900000u) return true;
  }
  return false;
}

bool crash_checks_on() { return !(app_OptionFlags & APP_OPT_NOCRASH); }

// The touchdown checks; true when the landing is good.
bool touchdown_good(const _PLAYER_DCB* o) {
  if (!crash_checks_on()) return true;
  const _PLANE* p = Plane.instance;
  if (terrain_IsWater(&o->position)) return false;
  if (bad_roll(o)) return false;
  if (!p || !(p->mode_flags & FM_GEAR_DOWN)) return false;
  if (bad_pitch(o)) return false;
  if (o->speed > 0x10400) return false;
  return friendly_base_near(o);
}

bool rolling_good(const _PLAYER_DCB* o) {
  if (!crash_checks_on()) return true;
  return !bad_roll(o) && o->speed <= 0xec86 && !terrain_IsWater(&o->position);
}

// The object collision check; true when it hit something (whose hit points are then 0).
bool collided(_PLAYER_DCB* o, bool on_ground) {
  // Without the level's object grid there is nothing to meet.
  if (!terrain_BlockObjects) return false;
  _OBJQ_RESULT near = objq_NearestInCell(o, 0xf0000);
  DCB* hit = nullptr;
  if (near.object && near.object->hit_points > 0 && near.distance < dcb_ModelSize(near.object) * 3 / 4)
    hit = near.object;
  if (!hit) {
    _OBJQ_RESULT other = objq_NearestFiltered(o, 0x0e, 3, 0xf0000);
    if (other.object && other.object->hit_points > 0 && other.distance < dcb_ModelSize(other.object) * 3 / 4)
      hit = other.object;
  }
  if (!hit) return false;
  hit->hit_points = 0;
  if (on_ground) {
    player_CrashIntoGround();
  } else {
    fm_PlaySetEntry(0, 2, 0, 255);
    if (player_Hooks.queue_midair) player_Hooks.queue_midair();
  }
  return true;
}

void stopped_on_ground(_PLAYER_DCB* o) {
  _PLANE* p = Plane.instance;
  if (!p || (p->mode_flags & FM_AUTO_GEAR)) return;
  // The velocity is the last tick's move (the direction field holds the unit forward vector after the think).
  const _FIX_VECTOR& d = o->displacement;
  double v =
      std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z);
  if (o->speed >= 0x400 || v >= 0x600) return;
  p->mode_flags |= FM_AUTO_GEAR;
  player_ReloadStores();
  player_Refuel();
  plane_Repair();
}

void wait_for_respawn_step(_PLAYER_DCB*) {
  if (InputPacketPrevious.input_event != 0x20) return;
  player_Respawn();
  if (player_Hooks.queue_reset) player_Hooks.queue_reset(0xff);
}

bool wait_for_respawn(DCB* object) {
  wait_for_respawn_step(static_cast<_PLAYER_DCB*>(object));
  return true;
}

// The smoke a pilotless aircraft trails: it rises 0x100 a tick while it grows.
void rising_puff(DCB* object) {
  object->position.y += 0x100;
  fx_ThinkGrowAnimate(object);
}

// The burning wreck of an earlier kill ends now, when it is still that wreck: an element of the client's common
// pool as it stands (an earlier flight's pool has gone) with the fire's id and routine.
void end_wreck() {
  uintptr_t at = reinterpret_cast<uintptr_t>(Player.wreck);
  Player.wreck = nullptr;
  const _DCB_POOL& pool = dcb_ClientWorld.pools[DCB_POOL_COMMON];
  uintptr_t first = reinterpret_cast<uintptr_t>(pool.elements);
  uintptr_t size = static_cast<uintptr_t>(pool.element_size);
  if (!at || !first || size == 0 || at < first || at >= first + static_cast<uintptr_t>(pool.count) * size ||
      (at - first) % size != 0)
    return;
  auto* fire = static_cast<_COMMON_DCB*>(reinterpret_cast<DCB*>(pool.elements + (at - first)));
  if (fire->client_id != Player.wreck_id || fire->think != fx_ThinkFire || (fire->release_mark & DCB_RELEASE_QUEUED))
    return;
  fire->lifetime = 1;
}

}  // namespace

void player_ForgetObjects() {
  Player.object = nullptr;
  std::fill(std::begin(Player.targets), std::end(Player.targets), nullptr);
  Player.target_count = 0;
  Player.wreck = nullptr;
  Player.wreck_id = 0;
  Player.announced_target = nullptr;
}

void player_ResetObject() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  o->state = 0;
  o->frames_on_ground = 0;
  o->gear_up = 0;
  o->padlock = 0;
  o->level = 0;
  o->level_step = 0;
  for (int32_t& s : o->shake) s = 0;
  o->speed = 0;
  o->displacement = {0, 0, 0};
  o->direction = {0, 0, 0};
  o->rates = {0, 0, 0};
  o->attitude.pitch = 0;
  o->attitude.roll = 0;
  o->target = nullptr;
  o->position.y = terrain_Height(&o->position) + model_height(o);
  o->waypoints.current = o->waypoints.array;
  o->waypoints.index = 0;
  o->draw = player_DrawAircraft;
  o->animate = dcb_AnimPlayerAircraft;
  o->on_ground = 1;
  o->hit_points = 0x400;
  o->think = player_Think;
  o->second_step = player_UpdateSystems;
  o->autopilot_mode = 0;
  o->radar = 1;
  o->state = 2;
  if (_PLANE* p = Plane.instance) {
    p->mode_flags &= ~FM_NO_INPUT;
    p->mode_flags |= FM_PILOT_CONTROLS;
  }
}

void player_SpawnAtStart() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  player_ResetObject();
  int32_t slot = o->start_slot < PLAYER_START_SLOTS ? o->start_slot : 0;
  o->attitude = {Player.start_headings[slot], 0, 0};
  o->position = Player.start_positions[slot];
  o->position.y = terrain_Height(&o->position) + model_height(o);
}

void player_Respawn() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  end_wreck();
  o->position = Player.respawn_position;
  player_ResetObject();
  o->attitude = {Player.respawn_heading, 0, 0};
  Player.in_flight = 0;
  Player.ticks = 0;
  Player.ejected = 0;
  Player.crashed = 0;
  Player.last_touchdown = 0;
  std::memset(&Player.failures, 0, sizeof Player.failures);
  plane_Reset();
  // Ready on the ground: the gear is down, so the gear-up byte is clear.
  o->gear_up = 0;
  // The engine emitter starts again with the next engine sound.
  o->sound_id = -1;
  if (_VIEW_SLOT* cockpit = view_Slots[VIEW_KIND_COCKPIT]) {
    view_SetRequestedSlot(cockpit);
    view_Look.distance = 0xa0000;
    frame_SelectView();
  }
  // The level's cameras start again behind the aircraft, and the exhaust plume starts empty.
  cam_ResetLevelCameras();
  fx_ResetPlume(&fx_Plume.emitter);
  Player.in_flight = 1;
}

void player_Think(DCB* object) {
  auto* o = static_cast<_PLAYER_DCB*>(object);
  // The one read of this tick's input record: the flight step is handed it.
  const _INPUT_PACKET* input = &InputPacket;
  player_Systems(o);
  _ATTITUDE before = o->attitude;
  plane_Step(input);
  dcb_Tumble(o);
  dcb_SetDirection(o);
  Player.angle_deltas.yaw = signed25(o->attitude.yaw - before.yaw);
  Player.angle_deltas.pitch = signed25(o->attitude.pitch - before.pitch);
  Player.angle_deltas.roll = signed25(o->attitude.roll - before.roll);
  Player.previous_event = input->input_event;
  player_TargetUpkeep(o);
  player_WaypointCheck(o);
  player_ThreatCheck(o);
  if (settings_Current.shooting) player_AnnounceTarget(o);
}

namespace {

// Beyond this distance a target must be in sight; within it the radar holds it behind the terrain.
constexpr uint32_t kTargetSightRange = 0x4740000;
constexpr double kWaypointRadius = 0x4c0000;
constexpr uint32_t kDecoyRange = 0x2f80000;

// The nearest missile of a list that is after the aircraft, within the range.
void nearest_threat(_CLIENT_DCB* first, const DCB* aircraft, DCB** best, uint32_t* best_distance) {
  for (_CLIENT_DCB* m = first; m; m = m->active_next) {
    if (!(m->kind_flags & 0x08) || m->hit_points <= 0 || m->target != aircraft) continue;
    uint32_t d = objq_Distance(aircraft, m);
    if (d < *best_distance) {
      *best = m;
      *best_distance = d;
    }
  }
}

}  // namespace

void player_TargetUpkeep(_PLAYER_DCB* o) {
  DCB* t = o ? o->target : nullptr;
  if (!t) return;
  uint32_t d = objq_Distance(o, t);
  bool in_sight = d <= kTargetSightRange || !objq_LineOfSightObjects(o, t);
  if (t->hit_points > 0 && d <= OBJQ_CONE_RANGE && in_sight) return;
  objq_TargetListRemove(t);
  o->target = nullptr;
  objq_NextTarget(o);
}

void player_WaypointCheck(_PLAYER_DCB* o) {
  const uint8_t* w = o ? o->waypoints.current : nullptr;
  if (!w || o->waypoints.count == 0) return;
  _FIX_VECTOR at = {bytes_S32(w), bytes_S32(w + 4), bytes_S32(w + 8)}, d;
  fix_VecWrapSub(&at, &o->position, &d);
  if (std::hypot(static_cast<double>(d.x), static_cast<double>(d.z)) >= kWaypointRadius) return;
  // The player flies path 0: the notice names the cursor.
  if (fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(2, o->waypoints.index);
  objq_NextWaypoint(o);
}

void player_ThreatCheck(_PLAYER_DCB* o) {
  if (!o || !player_Hooks.threat_near) return;
  DCB* threat = nullptr;
  uint32_t distance = kDecoyRange;
  nearest_threat(dcb_ClientWorld.replica_head, o, &threat, &distance);
  nearest_threat(dcb_ClientWorld.active_head, o, &threat, &distance);
  if (threat) player_Hooks.threat_near(threat);
}

void player_AnnounceTarget(_PLAYER_DCB* o) {
  if (!o || o->target == Player.announced_target) return;
  Player.announced_target = o->target;
  if (player_Hooks.target_changed) player_Hooks.target_changed(o->target);
}

bool player_UpdateSystems(DCB* object) {
  player_Systems(static_cast<_PLAYER_DCB*>(object));
  return true;
}

void player_Systems(_PLAYER_DCB* o) {
  if (!o || o != Player.object) return;
  player_FireWeapons();
  _PLANE* p = Plane.instance;
  int32_t h = model_height(o);
  int32_t corner = terrain_MaxCornerHeight(&o->position);
  int32_t ground = terrain_Height(&o->position);
  bool contact = corner + h >= o->position.y && ground + h >= o->position.y;
  Player.ticks++;
  if (contact) {
    if (o->state == 1) {
      if (!touchdown_good(o)) {
        player_CrashIntoGround();
        return;
      }
      if (Player.last_touchdown == 0 || Player.ticks - Player.last_touchdown >= 200) {
        Player.last_touchdown = Player.ticks;
        fm_PlaySetEntry(0, 4, 0, 255);
        if (fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(3, 0);
        if (o->side_flags & DCB_PLAYER) Player.landings++;
      }
    } else {
      if (!rolling_good(o)) {
        player_CrashIntoGround();
        return;
      }
      if (collided(o, true)) return;
    }
    if (o->frames_on_ground < 200) o->frames_on_ground++;
    o->position.y = ground + h;
    o->attitude.roll = signed25(o->attitude.roll);
    o->attitude.roll -= o->attitude.roll / 4;
    if (o->direction.y < 0) o->direction.y = 0;
    if (o->displacement.y < 0) o->displacement.y = 0;
    o->on_ground = 1;
    o->state = 2;
    stopped_on_ground(o);
  } else {
    if (!collided(o, false)) {
      o->on_ground = 0;
      if (o->frames_on_ground > 0) {
        if (--o->frames_on_ground == 0 && fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(5, 0);
      }
    }
    o->state = 1;
    if (o->wingman && !Player.wingman_airborne && player_Hooks.wingman_takeoff) {
      Player.wingman_airborne = 1;
      player_Hooks.wingman_takeoff(o->wingman);
    }
  }
  if (p) {
    if (o->on_ground)
      p->mode_flags |= FM_ON_GROUND;
    else
      p->mode_flags &= ~FM_ON_GROUND;
  }
}

void player_ReloadStores() {
  if (fm_Hooks.reload_stores) fm_Hooks.reload_stores();
  if (_PLAYER_DCB* o = player()) o->ammunition[0] = o->ammunition[1] = 100;
}

void player_Refuel() {
  if (fm_Hooks.refuel) fm_Hooks.refuel();
}

void player_FireWeapons() {
  // Weapons are released only with a working release system; the weapon types decide the rest.
  if (fm_Failed(FM_SYS_RELEASE)) return;
}

void player_ToggleRadar() {
  _PLAYER_DCB* o = player();
  if (!o || fm_Failed(FM_SYS_RADAR)) return;
  if (Plane.instance) Plane.instance->mode_flags &= ~FM_IR_ON;
  o->radar = o->radar ? 0 : 1;
  if (fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(0, o->radar ? 6 : 7);
}

// Deaths.

namespace {

void death_camera() {
  if (Player.ejected) return;
  if (_VIEW_SLOT* follow = view_Slots[VIEW_KIND_FOLLOW]) {
    view_SetRequestedSlot(follow);
    frame_SelectView();
  }
  view_Look.distance = 0x680000;
  view_Look.pitch = 0x200000;
}

void mission_death() {
  if (fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(0x0b, 0);
  // After an ejection the pilot's landing decides the mission and opens the statistics page;
  // the empty aircraft's end opens nothing, or the page would come up during the descent.
  if (!Player.ejected && player_Hooks.set_mission_result) player_Hooks.set_mission_result(2);
  if (!Player.ejected) frame_SelectOverlayPage(4);
  if (_PLAYER_DCB* o = player()) o->second_step = nullptr;
  if (Plane.instance) Plane.instance->mode_flags &= ~(FM_PILOT_CONTROLS | FM_NO_INPUT);
  Player.in_flight = 0;
}

}  // namespace

void player_Explode() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  o->hit_points = 0;
  fm_PlaySetEntry(0, 1, 0, 255);
  fx_SpawnBlast(&o->position);
  // The wreck burns briefly in free flight; in a mission it burns on to the mission's end.
  if (auto* fire = static_cast<_COMMON_DCB*>(fx_SpawnFire(&o->position))) {
    fire->lifetime = session_IsMission && !Player.ejected ? 120000 : 200;
    Player.wreck = fire;
    Player.wreck_id = fire->client_id;
  }
  player_Destroyed();
}

void player_Destroyed() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  death_camera();
  o->think = nullptr;
  if (Plane.instance) {
    Plane.instance->mode_flags &= ~FM_PILOT_CONTROLS;
    Plane.instance->mode_flags |= FM_NO_INPUT;
  }
  o->second_step = wait_for_respawn;
  o->draw = nullptr;
  o->hit_points = 0;
  Player.crashed = 1;
  if (session_IsMission) mission_death();
}

void player_CrashIntoGround() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  if (!Player.ejected && (o->side_flags & DCB_PLAYER)) Player.crashes++;
  if (session_IsMission && fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(0x0b, 0);
  if (player_Hooks.queue_crash) player_Hooks.queue_crash();
  if (terrain_IsWater(&o->position)) {
    fx_SpawnSplashLarge(o);
    fm_PlaySetEntry(0, 1, 0x12, 255);
  } else {
    fx_SpawnBlast(&o->position);
  }
  if (o->emitter > 0) snd_RemoveEmitter(static_cast<uint32_t>(o->emitter));
  o->emitter = 0;
  death_camera();
  o->think = nullptr;
  o->second_step = session_IsMission ? nullptr : wait_for_respawn;
  o->draw = nullptr;
  o->hit_points = 0;
  Player.in_flight = 0;
  Player.crashed = 1;
  if (Plane.instance) Plane.instance->mode_flags &= ~(FM_PILOT_CONTROLS | FM_NO_INPUT);
  if (session_IsMission) mission_death();
}

namespace {

// After the mission ended or the player quit: the view orbits the wreck; the respawn key leaves the flight.
void after_death(DCB*) {
  view_Look.yaw = static_cast<_BINANGLE>((static_cast<uint32_t>(view_Look.yaw) + 0x6000u) & FIX_ANGLE_MASK);
  view_Look.pitch = 0x140000;
  if (InputPacketPrevious.input_event == 0x20) session_SetExitRequest(1);
}

void crash_common() {
  if (Plane.instance) Plane.instance->mode_flags &= ~(FM_PILOT_CONTROLS | FM_NO_INPUT);
  if (_PLAYER_DCB* o = player()) o->think = after_death;
}

}  // namespace

void player_Crash() {
  crash_common();
  player_HaltHostiles();
  frame_SetTimeCompression(1);
}

void player_CrashQuiet() { crash_common(); }

void player_HaltHostiles() {
  for (_CLIENT_DCB* o = dcb_ServerWorld.active_head; o; o = o->active_next) {
    bool missile = o->kind_flags & 0x08;
    bool enemy = (o->side_flags & DCB_ENEMY) && !(o->side_flags & DCB_PLAYER);
    if (missile || enemy) o->think = nullptr;
  }
}

void player_ThinkSpinIn(DCB* object) {
  auto* o = static_cast<_PLAYER_DCB*>(object);
  o->rates.roll = -0xc0000;
  player_Think(object);
  if (--Player.spin_in_frames <= 0) {
    o->think = player_Think;
    if (Plane.instance) Plane.instance->mode_flags |= FM_PILOT_CONTROLS;
    if (player_Hooks.queue_reset) player_Hooks.queue_reset(0xff);
  }
}

void player_ThinkDive(DCB* object) {
  auto* o = static_cast<_PLAYER_DCB*>(object);
  if (Plane.instance) Plane.instance->mode_flags |= FM_PILOTLESS;
  // The nose turns toward the vertical, at most 0x6590 a tick.
  int32_t pitch = signed25(o->attitude.pitch);
  int32_t down = -FIX_QUARTER_TURN;
  if (pitch > down) pitch = pitch - 0x6590 < down ? down : pitch - 0x6590;
  o->attitude.pitch = pitch;
  o->rates.roll = -0x80000;
  player_Think(object);
  if (auto* puff = static_cast<_COMMON_DCB*>(fx_SpawnSmokePuff(o))) {
    puff->lifetime = 0x50;
    puff->think = rising_puff;
  }
  if (!session_IsMission && InputPacketPrevious.input_event == 0x20) player_Respawn();
}

void player_CommandWingman(int32_t n) {
  // The order comes from the network: only 0..9 are orders.
  if (n < 0 || n > 9) return;
  _PLAYER_DCB* o = player();
  if (!o || !o->wingman) return;
  const _CLIENT_DCB* w = dcb_Long(o->wingman);
  if (!w || !w->think) return;
  if (player_Hooks.wingman_order) player_Hooks.wingman_order(o->wingman, n);
  static const uint16_t kRadio[10] = {0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1b, 0x1a, 0x49, 0x1c};
  fm_PlaySetEntry(2, 0x0b, kRadio[n], 255);
}

void player_SetLastAircraft(DCB* aircraft) { g_last_aircraft = aircraft; }
DCB* player_LastAircraft() { return g_last_aircraft; }
