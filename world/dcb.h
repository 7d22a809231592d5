// The world object record: the fields that model drawing and the part animations use so far.
#pragma once
#include <cstdint>

struct DCB;
using DCB_ANIMATION = void (*)(DCB* object);

// Kind flag 0x01: gear up or rotor turning. Flag 0x01: engine on.
constexpr uint8_t DCB_KIND_GEAR_UP = 0x01;
constexpr uint32_t DCB_FLAG_ENGINE = 0x01;

struct DCB {
  uint8_t animation_frame;     // frame byte for animated materials and parts
  uint8_t kind_flags;
  uint32_t flags;
  DCB_ANIMATION animation;     // the part-animation routine, or null
  uint32_t spin;               // spin phase; 0x400000 is a full turn
};
