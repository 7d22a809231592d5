// The aircraft's manual controls: the stick, the pitch shaping and the rudder into the actuator targets.
#include <cmath>

#include "shell/input_packet.h"
#include "world/flight/ap.h"
#include "world/flight/fm.h"
#include "world/flight/plane.h"

// Turns the global input packet into actuator targets for the player's aircraft, and reports
// whether the stick or rudder has left its dead zone, which is wider for pitch (0.3) than for roll
// and rudder (0.2).
bool fm_StickMoved() {
  const _INPUT_PACKET& in = InputPacket;
  return std::fabs(in.stick_x) > 0.2f || std::fabs(in.rudder) > 0.2f || std::fabs(in.stick_y) > 0.3f;
}

void fm_ManualControls() {
  _PLANE* p = Plane.instance;
  if (!p) return;
  ap_TerrainLookAhead();
  const _INPUT_PACKET& in = InputPacket;
  float authority = p->control_authority;
  // An axis whose flag is absent gives a centred target instead of keeping the last one. Roll and
  // pitch are scaled by the control authority; the rudder is not.
  p->aileron.target = (in.input_flags & INPUT_ROLL_AXIS) ? in.stick_x * authority : 0.0f;
  const _FM_CURVE& shaping = p->params.elevator_shaping;
  p->elevator.target = (in.input_flags & INPUT_PITCH_AXIS)
                           ? util_CurveLookup(in.stick_y, shaping.points, shaping.count, nullptr) * authority
                           : 0.0f;
  p->rudder.target = (in.input_flags & INPUT_RUDDER_AXIS) ? in.rudder : 0.0f;
  // Halved once, however many of these modes are set.
  if (p->mode_flags & (FM_NO_INPUT | FM_SPINNING | FM_PILOTLESS)) {
    p->aileron.target *= 0.5f;
    p->elevator.target *= 0.5f;
    p->rudder.target *= 0.5f;
  }
}
