// The per-tick input record that the frame input step fills and the aircraft and cameras read, with last tick's copy.
#pragma once
#include <cstdint>

// input_flags bits.
enum : uint32_t {
  INPUT_ALT = 0x1,
  INPUT_CTRL = 0x2,
  INPUT_SHIFT = 0x4,
  INPUT_STICK_UP = 0x8,
  INPUT_STICK_DOWN = 0x10,
  INPUT_PITCH_AXIS = 0x18,  // both bits: no pitch command
  INPUT_STICK_LEFT = 0x20,
  INPUT_STICK_RIGHT = 0x40,
  INPUT_ROLL_AXIS = 0x60,  // both bits: no roll command
  INPUT_FIRE_CANNON = 0x800,
  INPUT_FIRE_WEAPON = 0x1000,
  INPUT_GEAR = 0x2000,
  INPUT_FLAPS = 0x4000,
  INPUT_BRAKE = 0x8000,
  INPUT_INCEPTOR = 0x10000,
  INPUT_THROTTLE = 0x20000,
  INPUT_THROTTLE_LEFT = 0x40000,
  INPUT_THROTTLE_RIGHT = 0x80000,
  INPUT_RUDDER_AXIS = 0x100000,
  INPUT_VENT = 0x200000,
  INPUT_QUICK_VIEWS = 0x3c00000,
};
// The flags of a cleared record: both stick-pitch bits, both stick-roll bits and the rudder bit.
constexpr uint32_t INPUT_CLEAR_FLAGS = INPUT_RUDDER_AXIS | INPUT_PITCH_AXIS | INPUT_ROLL_AXIS;

struct _INPUT_PACKET {
  uint32_t input_flags;
  int32_t input_event;  // command code of this tick, 0 none
  float stick_x;        // roll -1..1
  float stick_y;        // pitch -1..1 (positive: stick back)
  float rudder;
  float throttle;  // 1.0 military power, 1.85 full afterburner
  float throttle_left;
  float throttle_right;
  uint32_t mouse_buttons;
  int32_t cursor_hotspot;  // -1 none
  float look_x;
  float look_y;
};
// This tick's record and last tick's copy; zero at start.
extern _INPUT_PACKET InputPacket;
extern _INPUT_PACKET InputPacketPrevious;
// Both records empty, as a new process has them: a start in a process that ran the game before takes
// nothing of the last flight's input.
void input_ResetPackets();
