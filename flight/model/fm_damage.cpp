// The aircraft damage model: the 19 systems that fail one by one, random damage from hits, and the repair.
#include <cstring>

#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "shell/rnd.h"
#include "world/dcb.h"

// Keeps one failed flag per system in Player.failures. player_RandomDamage draws system numbers
// and hands them to player_FailSystem, which sets the flag and applies the immediate effects.
// Lasting effects come from the physics step, which asks fm_Failed again on each run, and
// fm_Repair clears the flags.
bool fm_Failed(int32_t n) { return n >= 0 && n < FM_SYSTEMS && Player.failures.failed[n] != 0; }

void player_FailSystem(int32_t n) {
  if (n < 0 || n >= FM_SYSTEMS) return;
  // A system outside the class's mask returns with newly_failed untouched, so a caller that reads
  // the flag must clear it first, as player_RandomDamage does.
  if (!(Plane.current_class.damage_mask & (1u << n))) return;
  _PLAYER_FAILURES& f = Player.failures;
  f.newly_failed = f.failed[n] == 0 ? 1 : 0;
  if (f.failed[n]) return;
  f.failed[n] = 1;
  _PLANE* p = Plane.instance;
  auto* o = static_cast<_PLAYER_DCB*>(Player.object);
  switch (n) {
    case FM_SYS_RADAR:
      if (o) o->radar = 0;
      break;
    case FM_SYS_RUDDER: {
      // The rudder takes the air brakes with it; the flag answers for the rudder alone.
      int32_t newly = f.newly_failed;
      player_FailSystem(FM_SYS_AIR_BRAKES);
      f.newly_failed = newly;
      break;
    }
    case FM_SYS_AILERONS: f.aileron_bias = static_cast<int32_t>(rnd_Next()) - 0x7fff; break;
    case FM_SYS_AIR_BRAKES:
      if (p) {
        p->air_brake.target = 0.3f;
        p->mode_flags &= ~(FM_WHEEL_BRAKES | FM_PARKING_BRAKE);
      }
      break;
    case FM_SYS_RELEASE:
      if (p) p->mode_flags &= ~FM_RELEASE_READY;
      if (o) o->release_ready = 0;
      break;
    case FM_SYS_INFRARED:
      if (p) p->mode_flags &= ~FM_IR_ON;
      break;
    case FM_SYS_GEAR:
      if (p) p->mode_flags &= ~FM_AUTO_GEAR;
      break;
    default: break;
  }
}

void player_FailSystemC(int32_t n) { player_FailSystem(n); }

void player_RandomDamage(int32_t weapon_type) {
  Player.failures.newly_failed = 0;
  int32_t count = 0;
  if (weapon_type >= 0 && weapon_type < PLANE_WEAPON_TYPES && fm_Hooks.hit_count)
    count = fm_Hooks.hit_count(weapon_type);
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    // The draw covers 0 to 31 and player_FailSystem ignores numbers from FM_SYSTEMS up, so a hit
    // can pass without effect.
    player_FailSystem(static_cast<int32_t>(rnd_RotateNext() & 0x1f));
    // A later draw that repeats a failed system sets newly_failed back to 0, so any remembers the
    // earlier success.
    if (Player.failures.newly_failed) any = true;
  }
  Player.failures.newly_failed = any ? 1 : 0;
  if (any && Plane.current_class.sound_sets[1]) fm_PlaySetEntry(1, 0x0b, 0x13, 255);
}

// The flame status and the failed flags must be cleared together: a damaged flame has no timer to
// end it, and an engine flag left set would make engines() damage it again.
void fm_Repair() {
  if (_PLANE* p = Plane.instance)
    for (_FM_ENGINE& e : p->engines) e.flame_status = FM_FLAME_OK;
  std::memset(Player.failures.failed, 0, sizeof Player.failures.failed);
  Player.failures.aileron_bias = 0;
  Player.failures.target_word = 0;
  if (fm_Hooks.cockpit_repaired) fm_Hooks.cockpit_repaired();
}
