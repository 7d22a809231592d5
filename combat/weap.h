// The hit record that every damage source fills before calling a victim's damage routine.
#pragma once
#include <cstdint>

struct DCB;

struct _HIT_RECORD {
  DCB* attacker;   // the launcher of the ordnance, or null
  int32_t damage;  // before scaling, at least 0
  uint8_t kind;
  int32_t scale;  // 16.16
  int32_t hit_value;
  uint32_t serial;
};
extern _HIT_RECORD weap_HitRecord;
