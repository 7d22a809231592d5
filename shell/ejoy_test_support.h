// Test support: a scripted joystick whose capabilities and position reads succeed.
#pragma once
#include <cstdint>

#include "platform/plat_joystick.h"

// Installs the scripted stick of device 0 with the given capability bits.
inline PLAT_JOYFAKE* testkit_Stick(uint32_t caps) {
  PLAT_JOYFAKE* f = plat_JoyFakeInstall(0);
  f->caps.caps = caps;
  f->caps_result = JOYERR_NOERROR;
  f->position_result = JOYERR_NOERROR;
  return f;
}
