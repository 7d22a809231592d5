// The flight model's class routines: init, the pylon models of mission mode, the canopy and weapon selection.
#include "flight/model/fm_class.h"

#include <cstring>

#include "flight/model/plane.h"
#include "shell/session_flags.h"

// Holds the flight model's module state and its nine pylon model pairs. fm_ClassInit clears the
// state and sets first_step, which the next fm_PhysicsStep with an aircraft consumes to record
// home_point.
_FM_STATE fm_State;
_LEVEL_MODEL_PAIR fm_PylonModels[FM_PYLON_PAKS];

void fm_ClassLoadModels() {
  if (!session_IsMission) return;
  static const char* const kNames[FM_PYLON_PAKS] = {"zeppar_x.pak", "zeppar_1.pak", "zeppar_2.pak",
                                                    "zeppar_3.pak", "zeppar_4.pak", "zeppar_5.pak",
                                                    "zeppar_6.pak", "zeppar_7.pak", "zeppar_8.pak"};
  _LEVEL_PAK_ENTRY list[FM_PYLON_PAKS + 1];
  for (int32_t i = 0; i < FM_PYLON_PAKS; ++i) list[i] = {kNames[i], &fm_PylonModels[i]};
  // No count is passed along, so this null entry marks the end of the list.
  list[FM_PYLON_PAKS] = {nullptr, nullptr};
  level_LoadPakList(list);
}

void fm_ClassInit() {
  std::memset(&fm_State, 0, sizeof fm_State);
  fm_State.first_step = 1;
  plane_LoadClassModels();
}

void fm_SetCanopy(int32_t open) {
  // Only the target changes here; actuators() moves the position toward it by canopy_rate each
  // step.
  if (Plane.instance) Plane.instance->canopy.target = open ? 1.0f : 0.0f;
}

void fm_WeaponSelected() {}
