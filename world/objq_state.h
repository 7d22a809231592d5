// The object queries' module state, shared by their two files.
#pragma once
#include <cstdint>

#include "world/objq.h"

// Cleared by objq_Reset (mission start and restart); every search overwrites it.
struct _OBJQ_STATE {
  uint32_t best_distance;
  DCB* best_object;
  uint32_t lower_bound;
  int32_t half_angle;  // the cone half-angle index in use; 0 = the forward cone's
  _FIX_VECTOR cone_axis;
};
extern _OBJQ_STATE objq_State;
