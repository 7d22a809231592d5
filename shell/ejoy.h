// Joystick devices: the device list, the attached stick's 31 virtual buttons and scaled axes.
#pragma once
#include <cstdint>

// One device the joystick service reports (named block "_EJOY_INFO").
struct _EJOY_INFO {
  int32_t id;
  char status[80];    // "No error." or the text of the last failed service call
  int32_t caps_read;  // 1 while the device is usable; a failed poll clears it
  int32_t has_z, has_r, has_u, has_v, has_pov;
  uint32_t x, y, z, r, u, v;  // last poll, 0..65535, centre 0x8000
  uint32_t pov;               // hundredths of a degree clockwise from forward, 0xFFFF centred
  uint32_t buttons;           // bit n = button n + 1 down (buttons 1-16)
  _EJOY_INFO* previous;
  _EJOY_INFO* next;
  int32_t status_line;  // index of its line in the test window, -1 none
};

// Virtual buttons.
constexpr int32_t EJOY_BUTTONS = 31;
constexpr int32_t EJOY_X_LEFT = 0, EJOY_X_RIGHT = 1, EJOY_Y_LOW = 2, EJOY_Y_HIGH = 3, EJOY_THROTTLE = 4;
constexpr int32_t EJOY_R_LOW = 5, EJOY_R_HIGH = 6, EJOY_U_LOW = 7, EJOY_U_HIGH = 8, EJOY_V_LOW = 9, EJOY_V_HIGH = 10;
constexpr int32_t EJOY_POV_FORWARD = 11, EJOY_POV_BACK = 12, EJOY_POV_LEFT = 13, EJOY_POV_RIGHT = 14;
constexpr int32_t EJOY_BUTTON1 = 15;  // buttons 1-16 are 15-30

// The module state the input map reads.
struct _EJOY_STATE {
  int32_t enabled;       // 1; the settings' joystick option sets it
  _EJOY_INFO* attached;  // null when none
  int32_t attached_id;   // -1 when none
  int32_t is_attached;
  int32_t has_z, has_r, has_u, has_v, has_pov;
  int32_t down[EJOY_BUTTONS];
  int32_t pressed[EJOY_BUTTONS];                                  // this tick
  int32_t released[EJOY_BUTTONS];                                 // this tick
  int32_t x, y, r, u, v;                                          // (raw - 0x8000) >> 5: -1024 .. 1023
  float fx, fy, fr, fu, fv;                                       // the same / 1024
  int32_t throttle;                                               // 0x10000 - Z, the last accepted value
  float fthrottle;                                                // throttle / 65536
  int32_t throttle_percent;                                       // throttle / 65536 x 100, truncated
  int32_t dead_x, dead_y, dead_throttle, dead_r, dead_u, dead_v;  // raw units
  int32_t status_count;                                           // the service's device count at the last enumeration
  char status[80];                                                // why nothing is attached, or empty
};
extern _EJOY_STATE ejoy_State;
// The polling flag: ejoy_Update does nothing while it is 0 (the menus clear it, a flight sets it).
extern int32_t ejoy_PollEnabled;

typedef void (*EJOY_WATCHDOG_ROUTINE)(int32_t button, int32_t down);
struct _EJOY_WATCHDOG {
  _EJOY_WATCHDOG* previous;
  _EJOY_WATCHDOG* next;
  EJOY_WATCHDOG_ROUTINE routine;
};

void ejoy_Init();
void ejoy_Reset();
void ejoy_Update();
void ejoy_EndFrame();
void ejoy_ButtonDown(int32_t button);
void ejoy_ButtonUp(int32_t button);
_EJOY_WATCHDOG* ejoy_AddWatchdog(EJOY_WATCHDOG_ROUTINE routine);
void ejoy_RemoveWatchdog(_EJOY_WATCHDOG* node);

void ejoy_EnumDevices();
void ejoy_FreeDevices();
void ejoy_PollDevice(_EJOY_INFO* device);
void ejoy_PollAll();
_EJOY_INFO* ejoy_FirstAttached();
// The first device of the list (null when none), and the count.
_EJOY_INFO* ejoy_FirstDevice();
int32_t ejoy_DeviceCount();

// The device's status line, cut to size (always terminated); 256 characters hold it whole.
void ejoy_FormatStatus(const _EJOY_INFO* device, char* text, int32_t size);
