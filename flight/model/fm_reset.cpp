// The class reset that prepares the aircraft instance for a flight, and the class's sound-set entries.
#include <cstring>

#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "shell/app_profile.h"
#include "shell/fmat.h"
#include "shell/session_flags.h"
#include "sound/snd_bank.h"
#include "sound/snd_request.h"
#include "world/dcb.h"

// Prepares the aircraft instance for a flight and plays sounds from the class's sound sets.
// fm_PlaySetEntry ignores set numbers outside 0 to 2 and uses the set's number as the first of
// three lookup keys. fm_ClassReset depends on its order: the class parameters are copied first,
// the actuators and what follows them are wiped, the non-zero starting values are written, and
// then the hooks build the stores before fm_Repair ends the reset.
void fm_PlaySetEntry(int32_t set, uint16_t a, uint16_t b, int32_t volume) {
  if (set < 0 || set > 2) return;
  _SOUND_REQUEST request{};
  request.volume = volume;
  request.channel = -1;
  request.keys[0] = static_cast<uint16_t>(Plane.current_class.sound_sets[set]);
  request.keys[1] = a;
  request.keys[2] = b;
  snd_PlayTrigger(&request, &snd_GameBank);
}

void fm_ClassReset() {
  _PLANE* p = Plane.instance;
  if (!p) return;
  p->mode_flags = FM_RESET_FLAGS;
  if (app_OptionFlags & APP_OPT_INCEPTOR) p->mode_flags |= FM_THRUST_BORNE;
  fmat_FrameIdentity(&p->frame);
  p->velocity = {0, 0, 0};
  // The instance gets its own copy of the parameters. Without a class or its parameters the
  // earlier copy stays in use.
  const _FM_PARAMS* params = p->plane_class && p->plane_class->params ? p->plane_class->params : nullptr;
  if (params) p->params = *params;

  // The class decides which cockpit view each view key shows.
  view_AssignSlots();

  // Everything from the actuators to the end of the record starts from zero.
  auto* from = reinterpret_cast<uint8_t*>(&p->canopy);
  // This relies on the field order of _PLANE: params must lie before canopy, since the drag
  // products below read it after the wipe. Any field behind canopy that must not start at zero has
  // to be set after this line.
  std::memset(from, 0, sizeof(_PLANE) - static_cast<size_t>(from - reinterpret_cast<uint8_t*>(p)));
  p->canopy = {0, 1};  // open, closing
  p->air_brake = {1, 1};
  p->flaps = {1, 1};
  p->drag_front = p->params.front_area * p->params.front_drag;
  p->drag_side = p->params.side_area * p->params.side_drag;
  p->drag_top = p->params.top_area * p->params.top_drag;
  for (_FM_ENGINE& e : p->engines) {
    e.intake_target = e.intake = 1;
    e.flame_status = FM_FLAME_OK;
  }
  p->front_fraction = 1;
  p->top_fraction = 1;
  p->mass = 1;
  p->g = 1;
  p->control_authority = 1;
  fm_StressReadout = 0;

  // The ordnance manager with the gun, then the loadout.
  if (fm_Hooks.create_manager) fm_Hooks.create_manager(Plane.current_class.gun_weapon_type);
  // This option replaces the loadout with twelve panels, types 19 to 27 and 36 to 38, all with the
  // same arguments.
  if (session_IsMission && (app_OptionFlags & APP_OPT_MEGALOADOUT)) {
    if (fm_Hooks.add_panel) {
      for (int32_t type = 19; type <= 27; ++type) fm_Hooks.add_panel(type, 5, 5, 40);
      for (int32_t type = 36; type <= 38; ++type) fm_Hooks.add_panel(type, 5, 5, 40);
    }
  } else if (fm_Hooks.load_loadout) {
    fm_Hooks.load_loadout();
  }
  if (fm_Hooks.finish_loadout) fm_Hooks.finish_loadout(p->params.internal_fuel);

  fm_State.chute_object = nullptr;
  fm_State.jettison_sequence = 0;
  if (fm_Hooks.display_mode_set) fm_Hooks.display_mode_set(0, 0);
  if (fm_Hooks.reload_stores) fm_Hooks.reload_stores();
  if (fm_Hooks.refuel) fm_Hooks.refuel();
  fm_Repair();
}
