// Joysticks as the multimedia joystick service reports them: devices, capabilities, positions.
#pragma once
#include <cstdint>

#include "platform/plat_win.h"

// Results of the service calls.
constexpr uint32_t JOYERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_NODRIVER = 6;
constexpr uint32_t JOYERR_PARMS = 165;
constexpr uint32_t JOYERR_NOCANDO = 166;
constexpr uint32_t JOYERR_UNPLUGGED = 167;

// Capability bits.
constexpr uint32_t JOYCAPS_HASZ = 0x1;
constexpr uint32_t JOYCAPS_HASR = 0x2;
constexpr uint32_t JOYCAPS_HASU = 0x4;
constexpr uint32_t JOYCAPS_HASV = 0x8;
constexpr uint32_t JOYCAPS_HASPOV = 0x10;

// Which values a position request asks for.
constexpr uint32_t JOY_RETURNX = 0x1;
constexpr uint32_t JOY_RETURNY = 0x2;
constexpr uint32_t JOY_RETURNZ = 0x4;
constexpr uint32_t JOY_RETURNR = 0x8;
constexpr uint32_t JOY_RETURNU = 0x10;
constexpr uint32_t JOY_RETURNV = 0x20;
constexpr uint32_t JOY_RETURNPOV = 0x40;
constexpr uint32_t JOY_RETURNBUTTONS = 0x80;
constexpr uint32_t JOY_RETURNCENTERED = 0x400;
constexpr uint32_t JOY_POVCENTERED = 0xFFFF;

struct PLAT_JOYCAPS {
  uint32_t caps;     // JOYCAPS_ bits
  uint32_t axes;     // number of axes
  uint32_t buttons;  // number of buttons
  char name[64];
};

// A position: axes 0..65535 with the centre at 0x8000, the hat in hundredths of a
// degree clockwise from forward (JOY_POVCENTERED when centred), bit n = button n + 1.
struct PLAT_JOYINFOEX {
  uint32_t flags;  // JOY_RETURN bits asked for
  uint32_t x, y, z, r, u, v;
  uint32_t buttons;
  uint32_t pov;
};

// The number of devices the service reports.
uint32_t plat_JoyGetNumDevs();
// The device's capabilities; JOYERR_NOERROR or an error code.
uint32_t plat_JoyGetDevCaps(uint32_t id, PLAT_JOYCAPS* caps);
// The device's position; the values asked for are written, the others left as they
// were. JOYERR_NOERROR or an error code (JOYERR_UNPLUGGED for a device gone).
uint32_t plat_JoyGetPosEx(uint32_t id, PLAT_JOYINFOEX* info);

// Tests: scripted devices replace the system's while any is installed. A device is
// given its capabilities, the result of its capability request, and its position and
// the result of its position requests, which the test changes between polls.
struct PLAT_JOYFAKE {
  PLAT_JOYCAPS caps;
  uint32_t caps_result;
  PLAT_JOYINFOEX position;
  uint32_t position_result;
};
// Installs device number id (0 .. 15); answers its record, which the test may change
// and which stays in place until plat_JoyFakeClear.
PLAT_JOYFAKE* plat_JoyFakeInstall(uint32_t id);
// Removes every scripted device.
void plat_JoyFakeClear();
