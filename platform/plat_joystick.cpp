// Joysticks over SDL (or the tests' scripted devices) in the shape of the multimedia service.
#include "platform/plat_joystick.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Scripted devices of the tests: installed by plat_JoyFakeInstall, cleared by plat_JoyFakeClear.
std::vector<PLAT_JOYFAKE> g_fakes;

// Open SDL joysticks by device index; opened on first use, kept for the run.
std::vector<SDL_Joystick*> g_open;
// Set only after SDL's joystick part has started, so a failed start is tried again on the next
// call.
bool g_started = false;

bool start() {
  if (g_started) return true;
  // Set before the subsystem starts; it lets SDL report joystick input while no window of the
  // program has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  g_started = true;
  return true;
}

SDL_Joystick* open_device(uint32_t id) {
  if (!start()) return nullptr;
  if (static_cast<int>(id) >= SDL_NumJoysticks()) return nullptr;
  // Entries below a newly used index stay null until asked for: opening device 2 first makes three
  // entries, two of them null.
  if (g_open.size() <= id) g_open.resize(id + 1, nullptr);
  // The reference is taken after the resize, which may move the entries.
  SDL_Joystick*& j = g_open[id];
  // A handle whose device was unplugged is closed here, and the index is opened afresh below.
  if (j && !SDL_JoystickGetAttached(j)) {
    SDL_JoystickClose(j);
    j = nullptr;
  }
  if (!j) j = SDL_JoystickOpen(static_cast<int>(id));
  return j;
}

// Shifts SDL's signed range to 0..65535: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
// 65535. An axis the device lacks reads as centred.
uint32_t axis_value(SDL_Joystick* j, int axis) {
  if (axis >= SDL_JoystickNumAxes(j)) return 0x8000;
  return static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(j, axis)) + 0x8000);
}

uint32_t hat_value(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POVCENTERED;
  }
}

}  // namespace

uint32_t plat_JoyGetNumDevs() {
  // Blank records below an installed number count too: installing only device 2 reports three
  // devices.
  if (!g_fakes.empty()) return static_cast<uint32_t>(g_fakes.size());
  if (!start()) return 0;
  int n = SDL_NumJoysticks();
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint32_t plat_JoyGetDevCaps(uint32_t id, PLAT_JOYCAPS* caps) {
  if (!caps) return MMSYSERR_INVALPARAM;
  if (!g_fakes.empty()) {
    if (id >= g_fakes.size()) return JOYERR_PARMS;
    // A scripted failure leaves the caller's record untouched.
    if (g_fakes[id].caps_result == JOYERR_NOERROR) *caps = g_fakes[id].caps;
    return g_fakes[id].caps_result;
  }
  SDL_Joystick* j = open_device(id);
  if (!j) return JOYERR_PARMS;
  std::memset(caps, 0, sizeof(*caps));
  int axes = SDL_JoystickNumAxes(j);
  caps->axes = axes > 0 ? static_cast<uint32_t>(axes) : 0;
  int buttons = SDL_JoystickNumButtons(j);
  caps->buttons = buttons > 0 ? static_cast<uint32_t>(buttons) : 0;
  // Axis indexes 2 to 5 are z, r, u and v, the same order in which plat_JoyGetPosEx reads them.
  // Four axes give HASZ and HASR, so 0x3.
  if (axes > 2) caps->caps |= JOYCAPS_HASZ;
  if (axes > 3) caps->caps |= JOYCAPS_HASR;
  if (axes > 4) caps->caps |= JOYCAPS_HASU;
  if (axes > 5) caps->caps |= JOYCAPS_HASV;
  if (SDL_JoystickNumHats(j) > 0) caps->caps |= JOYCAPS_HASPOV;
  const char* name = SDL_JoystickName(j);
  // A long name is cut to 63 characters and its ending null.
  std::snprintf(caps->name, sizeof(caps->name), "%s", name ? name : "");
  return JOYERR_NOERROR;
}

uint32_t plat_JoyGetPosEx(uint32_t id, PLAT_JOYINFOEX* info) {
  if (!info) return MMSYSERR_INVALPARAM;
  // Collects the whole position first, so that scripted and real devices share the copying by
  // flags at the end.
  PLAT_JOYINFOEX got{};
  if (!g_fakes.empty()) {
    if (id >= g_fakes.size()) return JOYERR_PARMS;
    if (g_fakes[id].position_result != JOYERR_NOERROR) return g_fakes[id].position_result;
    got = g_fakes[id].position;
  } else {
    // A handle already open is used as it is, without open_device. Once its device is detached,
    // polls answer JOYERR_UNPLUGGED until plat_JoyGetDevCaps reopens the index.
    if (!g_started || id >= g_open.size() || !g_open[id]) {
      if (!open_device(id)) return JOYERR_UNPLUGGED;
    }
    SDL_Joystick* j = g_open[id];
    // Refreshes SDL's joystick state, so the readings below do not depend on the event loop having
    // run.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(j)) return JOYERR_UNPLUGGED;
    got.x = axis_value(j, 0);
    got.y = axis_value(j, 1);
    got.z = axis_value(j, 2);
    got.r = axis_value(j, 3);
    got.u = axis_value(j, 4);
    got.v = axis_value(j, 5);
    int buttons = SDL_JoystickNumButtons(j);
    // The mask has 32 bits, so further buttons are left out. Button index 3 sets 0x8.
    for (int b = 0; b < buttons && b < 32; ++b) {
      if (SDL_JoystickGetButton(j, b)) got.buttons |= 1u << b;
    }
    // Only the first hat is reported.
    got.pov = SDL_JoystickNumHats(j) > 0 ? hat_value(SDL_JoystickGetHat(j, 0)) : JOY_POVCENTERED;
  }
  uint32_t f = info->flags;
  if (f & JOY_RETURNX) info->x = got.x;
  if (f & JOY_RETURNY) info->y = got.y;
  if (f & JOY_RETURNZ) info->z = got.z;
  if (f & JOY_RETURNR) info->r = got.r;
  if (f & JOY_RETURNU) info->u = got.u;
  if (f & JOY_RETURNV) info->v = got.v;
  if (f & JOY_RETURNBUTTONS) info->buttons = got.buttons;
  if (f & JOY_RETURNPOV) info->pov = got.pov;
  return JOYERR_NOERROR;
}

PLAT_JOYFAKE* plat_JoyFakeInstall(uint32_t id) {
  if (id > 15) return nullptr;
  g_fakes.reserve(16);  // records stay where they are while more are installed
  // Asking again for an installed number returns its record unchanged; growing the list also fills
  // any lower gaps with blank devices.
  if (g_fakes.size() <= id) {
    PLAT_JOYFAKE blank{};
    // In field order: no flags, x and y centred, z at 0, r, u and v centred, no buttons, hat
    // centred. Both results stay 0, which is JOYERR_NOERROR.
    blank.position = {0, 0x8000, 0x8000, 0, 0x8000, 0x8000, 0x8000, 0, JOY_POVCENTERED};
    g_fakes.resize(id + 1, blank);
  }
  return &g_fakes[id];
}

// Ends the life of all records, so pointers from plat_JoyFakeInstall must not be used afterwards;
// the system's devices answer again.
void plat_JoyFakeClear() { g_fakes.clear(); }
