// The flight model's class routines that selection and the cockpit call: init, the class models, the canopy.
#pragma once
#include <cstdint>

#include "flight/model/level_load.h"
#include "shell/fvec.h"

// The flight model's module state, cleared by the class's init slot.
struct _FM_STATE {
  int32_t first_step;  // the next physics step is the first after init
  _FVEC home_point;
  void* chute_object;
  int32_t jettison_sequence;
  _FVEC thrust_velocity;  // the thrust-borne debug flight's velocity in its heading frame
};
extern _FM_STATE fm_State;

// The pylon paks that mission mode loads, in load order, and the pairs they fill.
constexpr int32_t FM_PYLON_PAKS = 9;
extern _LEVEL_MODEL_PAIR fm_PylonModels[FM_PYLON_PAKS];

void fm_ClassLoadModels();
void fm_ClassInit();
void fm_SetCanopy(int32_t open);
void fm_WeaponSelected();
