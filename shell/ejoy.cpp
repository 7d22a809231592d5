// Joystick devices: enumeration, polling, virtual buttons with dead zones, watchdogs.
#include "shell/ejoy.h"

#include <cstdio>
#include <cstring>

#include "platform/plat_joystick.h"
#include "shell/elist.h"
#include "shell/emem.h"

// Turns the state of an attached joystick into scaled axes and virtual buttons with press and
// release edges. ejoy_Init builds the device list and attaches the first device whose capabilities
// could be read. ejoy_Update then polls that device and passes its values to ejoy_ButtonDown and
// ejoy_ButtonUp, which record the edges in ejoy_State and call the watchdogs. ejoy_EndFrame must
// run after the edges have been read, or they last into the next tick. The attached pointer refers
// to a node of the device list, so freeing the list also detaches; the watchdog list is separate
// and survives a new enumeration.
_EJOY_STATE ejoy_State = {1, nullptr, -1, 0, 0, 0, 0, 0, 0,    {},   {},  {},   0,    0,    0, 0, 0,
                          0, 0,       0,  0, 0, 0, 0, 0, 4096, 4096, 256, 4096, 4096, 4096, 0, ""};

namespace {

constexpr char kNoError[] = "No error.";

// The device list: rebuilt by ejoy_EnumDevices, freed by ejoy_FreeDevices.
ELIST<_EJOY_INFO> g_devices;

// The watchdog list: lives from registration to removal.
ELIST<_EJOY_WATCHDOG> g_dogs;

// The text goes through "%s", so percent signs in it are not taken as format codes, and snprintf
// cuts and terminates it to fit the field.
void set_text(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text); }

// Codes without a case are reported by number, for example "joyGetDevCaps() returned 77."
void caps_error_text(char* field, size_t size, uint32_t code) {
  switch (code) {
    case MMSYSERR_NODRIVER: set_text(field, size, "joyGetDevCaps() returned MMSYSERR_NODRIVER."); break;
    case MMSYSERR_INVALPARAM: set_text(field, size, "joyGetDevCaps() returned MMSYSERR_INVALPARAM."); break;
    case JOYERR_PARMS: set_text(field, size, "joyGetDevCaps() returned JOYERR_PARMS."); break;
    case JOYERR_NOCANDO: set_text(field, size, "joyGetDevCaps() returned JOYERR_NOCANDO."); break;
    default: std::snprintf(field, size, "joyGetDevCaps() returned %ld.", static_cast<long>(code)); break;
  }
}

// Knows two codes more than caps_error_text: a bad device id and an unplugged stick.
void poll_error_text(char* field, size_t size, uint32_t code) {
  switch (code) {
    case MMSYSERR_BADDEVICEID: set_text(field, size, "joyGetPosEx() returned MMSYSERR_BADDEVICEID."); break;
    case MMSYSERR_NODRIVER: set_text(field, size, "joyGetPosEx() returned MMSYSERR_NODRIVER."); break;
    case MMSYSERR_INVALPARAM: set_text(field, size, "joyGetPosEx() returned MMSYSERR_INVALPARAM."); break;
    case JOYERR_PARMS: set_text(field, size, "joyGetPosEx() returned JOYERR_PARMS."); break;
    case JOYERR_NOCANDO: set_text(field, size, "joyGetPosEx() returned JOYERR_NOCANDO."); break;
    case JOYERR_UNPLUGGED: set_text(field, size, "joyGetPosEx() returned JOYERR_UNPLUGGED."); break;
    default: std::snprintf(field, size, "joyGetPosEx() returned %ld.", static_cast<long>(code)); break;
  }
}

void call_watchdogs(int32_t button, int32_t down) {
  for (_EJOY_WATCHDOG* node = g_dogs.head; node;) {
    // The next pointer is read before the call, so a routine may remove its own watchdog, which
    // frees the node.
    _EJOY_WATCHDOG* next = node->next;
    node->routine(button, down);
    node = next;
  }
}

// One axis with a low and a high virtual button; releases come before presses.
void axis_buttons(uint32_t raw, int32_t dead, int32_t low, int32_t high) {
  int32_t value = static_cast<int32_t>(raw);
  // With a dead zone of 4096 the low button needs a raw value below 28672 and the high one a value
  // above 36864; both limits themselves count as centred.
  if (value < 0x8000 - dead) {
    ejoy_ButtonUp(high);
    ejoy_ButtonDown(low);
  } else if (value > 0x8000 + dead) {
    ejoy_ButtonUp(low);
    ejoy_ButtonDown(high);
  } else {
    ejoy_ButtonUp(low);
    ejoy_ButtonUp(high);
  }
}

// Maps 0 to -1024, 0x8000 to 0 and 0xFFFF to 1023. The shift rounds down, so a raw value one below
// the centre already gives -1, while one above still gives 0.
int32_t scaled(uint32_t raw) { return (static_cast<int32_t>(raw) - 0x8000) >> 5; }

void pov_buttons(uint32_t pov) {
  static const int32_t kPov[4] = {EJOY_POV_FORWARD, EJOY_POV_BACK, EJOY_POV_LEFT, EJOY_POV_RIGHT};
  if (pov == JOY_POVCENTERED) {
    // The centred value must be caught before the range tests, which would take it for an angle
    // past 31500 and choose forward.
    for (int32_t b : kPov) ejoy_ButtonUp(b);
    return;
  }
  int32_t chosen;
  // Each direction covers 90 degrees around its axis, in hundredths of a degree. Forward spans the
  // wrap at 0 and so appears twice: up to 4500 and from 31501. A diagonal gives one direction
  // only: 4500 is forward, 4501 is right.
  if (pov <= 4500)
    chosen = EJOY_POV_FORWARD;
  else if (pov <= 13500)
    chosen = EJOY_POV_RIGHT;
  else if (pov <= 22500)
    chosen = EJOY_POV_BACK;
  else if (pov <= 31500)
    chosen = EJOY_POV_LEFT;
  else
    chosen = EJOY_POV_FORWARD;
  // The other three are released before the chosen one is pressed, so watchdogs do not see two hat
  // directions down at once.
  for (int32_t b : kPov) {
    if (b != chosen) ejoy_ButtonUp(b);
  }
  ejoy_ButtonDown(chosen);
}

}  // namespace

void ejoy_Init() {
  ejoy_State.attached = nullptr;
  ejoy_State.attached_id = -1;
  ejoy_State.is_attached = 0;
  ejoy_State.has_z = ejoy_State.has_r = ejoy_State.has_u = ejoy_State.has_v = ejoy_State.has_pov = 0;
  // Emptied first, so a text from an earlier run does not outlast a later success. It also stays
  // empty when devices exist but none could be read; the reason is then in each device's own
  // status.
  ejoy_State.status[0] = 0;
  ejoy_Reset();
  ejoy_EnumDevices();
  if (ejoy_State.status_count == 0) {
    std::snprintf(ejoy_State.status, sizeof(ejoy_State.status), "joyGetNumDevs() returned %ld.", 0L);
    return;
  }
  // The capability flags are copied into ejoy_State because ejoy_Update decides by these copies
  // which optional axes to handle.
  _EJOY_INFO* device = ejoy_FirstAttached();
  if (!device) return;
  ejoy_State.attached = device;
  ejoy_State.attached_id = device->id;
  ejoy_State.is_attached = 1;
  ejoy_State.has_z = device->has_z;
  ejoy_State.has_r = device->has_r;
  ejoy_State.has_u = device->has_u;
  ejoy_State.has_v = device->has_v;
  ejoy_State.has_pov = device->has_pov;
}

// Clears the arrays directly instead of going through ejoy_ButtonUp, so neither released edges nor
// watchdog calls result. The dead zones, the enabled flag and the attachment stay as they are.
void ejoy_Reset() {
  std::memset(ejoy_State.down, 0, sizeof(ejoy_State.down));
  std::memset(ejoy_State.pressed, 0, sizeof(ejoy_State.pressed));
  std::memset(ejoy_State.released, 0, sizeof(ejoy_State.released));
  ejoy_State.x = ejoy_State.y = ejoy_State.r = ejoy_State.u = ejoy_State.v = 0;
  ejoy_State.fx = ejoy_State.fy = ejoy_State.fr = ejoy_State.fu = ejoy_State.fv = 0.0f;
  ejoy_State.throttle = 0;
  ejoy_State.fthrottle = 0.0f;
  ejoy_State.throttle_percent = 0;
}

// Drops only the edges; down keeps its state, so a held button does not count as pressed again in
// the next tick.
void ejoy_EndFrame() {
  std::memset(ejoy_State.pressed, 0, sizeof(ejoy_State.pressed));
  std::memset(ejoy_State.released, 0, sizeof(ejoy_State.released));
}

void ejoy_ButtonDown(int32_t b) {
  // A button that is already down is ignored, which is what turns repeated polls of a held button
  // into a single press and a single watchdog call.
  if (b < 0 || b >= EJOY_BUTTONS || ejoy_State.down[b]) return;
  ejoy_State.down[b] = 1;
  ejoy_State.pressed[b] = 1;
  // Called after the arrays are updated, so a routine that looks at ejoy_State sees the new state.
  call_watchdogs(b, 1);
}

void ejoy_ButtonUp(int32_t b) {
  // The mirror of ejoy_ButtonDown: only a button that is down can be released, so ejoy_Update may
  // call this on each poll.
  if (b < 0 || b >= EJOY_BUTTONS || !ejoy_State.down[b]) return;
  ejoy_State.released[b] = 1;
  ejoy_State.down[b] = 0;
  call_watchdogs(b, 0);
}

// The returned node is the handle for ejoy_RemoveWatchdog; null means no routine was given or the
// allocation failed.
_EJOY_WATCHDOG* ejoy_AddWatchdog(EJOY_WATCHDOG_ROUTINE routine) {
  if (!routine) return nullptr;
  auto* node = static_cast<_EJOY_WATCHDOG*>(emem_Alloc("_EJOY_WATCHDOG", sizeof(_EJOY_WATCHDOG)));
  if (!node) return nullptr;
  node->routine = routine;
  elist_Append(g_dogs, node);
  return node;
}

void ejoy_RemoveWatchdog(_EJOY_WATCHDOG* node) {
  if (!node) return;
  elist_Unlink(g_dogs, node);
  emem_Free(node);
}

// Pointers obtained from ejoy_FirstDevice or ejoy_FirstAttached are dead after this call.
void ejoy_FreeDevices() {
  if (ejoy_State.attached) {
    // The attached device goes with the list: nothing stays attached to freed memory.
    ejoy_State.attached = nullptr;
    ejoy_State.attached_id = -1;
    ejoy_State.is_attached = 0;
  }
  for (_EJOY_INFO* d = g_devices.head; d;) {
    _EJOY_INFO* next = d->next;
    emem_Free(d);
    d = next;
  }
  // The nodes were freed without unlinking, so the list head, tail and count are reset together
  // here.
  g_devices = ELIST<_EJOY_INFO>{};
}

void ejoy_EnumDevices() {
  // Frees the old nodes first, which also detaches the stick; only ejoy_Init attaches one again.
  ejoy_FreeDevices();
  uint32_t count = plat_JoyGetNumDevs();
  ejoy_State.status_count = static_cast<int32_t>(count);
  // At most 16 devices are listed, while status_count keeps the number the service reported, so
  // the two can differ.
  for (uint32_t id = 0; id < count && id < 16; ++id) {
    auto* d = static_cast<_EJOY_INFO*>(emem_Alloc("_EJOY_INFO", sizeof(_EJOY_INFO)));
    if (!d) break;
    d->id = static_cast<int32_t>(id);
    set_text(d->status, sizeof(d->status), kNoError);
    d->status_line = -1;
    // Appended before the capabilities are read, so a device that fails stays in the list with its
    // error text and caps_read at 0.
    elist_Append(g_devices, d);
    PLAT_JOYCAPS caps{};
    uint32_t result = plat_JoyGetDevCaps(id, &caps);
    if (result == JOYERR_NOERROR) {
      d->caps_read = 1;
      d->has_z = (caps.caps & JOYCAPS_HASZ) ? 1 : 0;
      d->has_r = (caps.caps & JOYCAPS_HASR) ? 1 : 0;
      d->has_u = (caps.caps & JOYCAPS_HASU) ? 1 : 0;
      d->has_v = (caps.caps & JOYCAPS_HASV) ? 1 : 0;
      d->has_pov = (caps.caps & JOYCAPS_HASPOV) ? 1 : 0;
    } else {
      caps_error_text(d->status, sizeof(d->status), result);
    }
  }
}

void ejoy_PollDevice(_EJOY_INFO* d) {
  if (!d) return;
  // Cleared before the early returns, so a device that cannot be read shows zeros instead of its
  // last position.
  d->x = d->y = d->z = d->r = d->u = d->v = 0;
  d->pov = 0;
  d->buttons = 0;
  if (!d->caps_read) return;
  PLAT_JOYINFOEX info{};
  info.flags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV | JOY_RETURNPOV |
               JOY_RETURNBUTTONS | JOY_RETURNCENTERED;
  info.buttons = 0;
  // Centre values are set in advance for fields the service might leave unwritten.
  info.x = info.y = info.r = info.u = info.v = 0x8000;
  info.z = 0;
  info.pov = 0x10000;
  uint32_t result = plat_JoyGetPosEx(static_cast<uint32_t>(d->id), &info);
  if (result != JOYERR_NOERROR) {
    poll_error_text(d->status, sizeof(d->status), result);
    // One failed poll takes the device out of use: later polls return early above, until a new
    // enumeration builds a fresh node.
    d->caps_read = 0;
    return;
  }
  d->buttons = info.buttons & 0xFFFF;
  d->x = info.x;
  d->y = info.y;
  d->z = info.z;
  d->r = info.r;
  d->u = info.u;
  d->v = info.v;
  d->pov = info.pov;
}

void ejoy_PollAll() {
  for (_EJOY_INFO* d = g_devices.head; d; d = d->next) ejoy_PollDevice(d);
}

// Looks for the first usable device in list order, which is the order of ids; it does not read
// ejoy_State.attached.
_EJOY_INFO* ejoy_FirstAttached() {
  for (_EJOY_INFO* d = g_devices.head; d; d = d->next) {
    if (d->caps_read) return d;
  }
  return nullptr;
}

_EJOY_INFO* ejoy_FirstDevice() { return g_devices.head; }
int32_t ejoy_DeviceCount() { return g_devices.count; }

int32_t ejoy_PollEnabled = 1;

void ejoy_Update() {
  if (!ejoy_PollEnabled) return;
  _EJOY_INFO* d = ejoy_State.attached;
  // The conditions are tested again below because this poll can clear caps_read. A stick that
  // fails is therefore reset in the same tick.
  if (ejoy_State.enabled && d && d->caps_read) ejoy_PollDevice(d);
  if (!ejoy_State.enabled || !d || !d->caps_read) {
    ejoy_Reset();
    return;
  }
  // Button n becomes virtual button 14 + n: button 1 is 15 (EJOY_BUTTON1) and button 16 is 30, the
  // last one.
  for (int32_t n = 1; n <= 16; ++n) {
    if (d->buttons & (1u << (n - 1)))
      ejoy_ButtonDown(14 + n);
    else
      ejoy_ButtonUp(14 + n);
  }
  ejoy_State.x = scaled(d->x);
  ejoy_State.fx = static_cast<float>(ejoy_State.x) / 1024.0f;
  axis_buttons(d->x, ejoy_State.dead_x, EJOY_X_LEFT, EJOY_X_RIGHT);
  ejoy_State.y = scaled(d->y);
  ejoy_State.fy = static_cast<float>(ejoy_State.y) / 1024.0f;
  axis_buttons(d->y, ejoy_State.dead_y, EJOY_Y_LOW, EJOY_Y_HIGH);
  if (ejoy_State.has_z) {
    // The axis is inverted: raw 0 gives 65536, or 100 percent, and raw 0xFFFF gives 1.
    int32_t value = 0x10000 - static_cast<int32_t>(d->z);
    int32_t change = value - ejoy_State.throttle;
    // The change is measured from the last accepted value, so slow movement adds up: at 100 units
    // per tick and a threshold of 256, the third tick is accepted with 300. The button stays down
    // while each poll brings such a change and is released by the first that does not.
    if (change > ejoy_State.dead_throttle || change < -ejoy_State.dead_throttle) {
      ejoy_State.throttle = value;
      ejoy_State.fthrottle = static_cast<float>(value) / 65536.0f;
      ejoy_State.throttle_percent = static_cast<int32_t>(static_cast<float>(value) / 65536.0f * 100.0f);
      ejoy_ButtonDown(EJOY_THROTTLE);
    } else {
      ejoy_ButtonUp(EJOY_THROTTLE);
    }
  }
  if (ejoy_State.has_r) {
    ejoy_State.r = scaled(d->r);
    ejoy_State.fr = static_cast<float>(ejoy_State.r) / 1024.0f;
    axis_buttons(d->r, ejoy_State.dead_r, EJOY_R_LOW, EJOY_R_HIGH);
  }
  if (ejoy_State.has_u) {
    ejoy_State.u = scaled(d->u);
    ejoy_State.fu = static_cast<float>(ejoy_State.u) / 1024.0f;
    axis_buttons(d->u, ejoy_State.dead_u, EJOY_U_LOW, EJOY_U_HIGH);
  }
  if (ejoy_State.has_v) {
    ejoy_State.v = scaled(d->v);
    ejoy_State.fv = static_cast<float>(ejoy_State.v) / 1024.0f;
    axis_buttons(d->v, ejoy_State.dead_v, EJOY_V_LOW, EJOY_V_HIGH);
  }
  if (ejoy_State.has_pov) pov_buttons(d->pov);
}

void ejoy_FormatStatus(const _EJOY_INFO* d, char* text, int32_t size) {
  if (!text || size <= 0) return;
  size_t cap = static_cast<size_t>(size);
  if (!d) {
    std::snprintf(text, cap, "ejoy_info pointer is NULL!");
    return;
  }
  // Z is shown as T because ejoy_Update uses that axis as the throttle.
  char caps[6] = {d->has_z ? 'T' : '.', d->has_r ? 'R' : '.',   d->has_u ? 'U' : '.',
                  d->has_v ? 'V' : '.', d->has_pov ? 'P' : '.', 0};
  static const char kButtonNames[] = "123456789ABCDEFG";
  char buttons[17];
  // One character per button in bit order, a dot when up: bit 0 shows as 1, bit 9 as A and bit 15
  // as G.
  for (int32_t i = 0; i < 16; ++i) buttons[i] = (d->buttons & (1u << i)) ? kButtonNames[i] : '.';
  buttons[16] = 0;
  std::snprintf(text, cap, "%ld : \"%s\"%s [%s] %s X=%ld, Y=%ld, T=%ld, R=%ld, POV=%ld, U=%ld, V=%ld. ",
                static_cast<long>(d->id), d->status, d->caps_read ? "Attached" : "Not Attached!", caps, buttons,
                static_cast<long>(d->x), static_cast<long>(d->y), static_cast<long>(d->z), static_cast<long>(d->r),
                static_cast<long>(d->pov), static_cast<long>(d->u), static_cast<long>(d->v));
}
