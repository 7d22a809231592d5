// The aircraft's manual controls: the stick, the pitch shaping and the rudder into the actuator targets.
#include <cmath>

#include "flight/model/ap.h"
#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/plane.h"
#include "shell/fmat.h"
#include "shell/input_packet.h"

// Turns stick and rudder input into aircraft motion by two paths. In wing-borne flight,
// control_setpoints() ends an autopilot mode once the input leaves the dead zone tested here, and
// fm_ManualControls writes actuator targets that actuators() follows from the next step on. In
// thrust-borne mode fm_ThrustBorneStep moves and turns the frame directly and keeps its velocity
// in fm_State between steps.
bool fm_StickMoved(const _INPUT_PACKET* input) {
  const _INPUT_PACKET& in = *input;
  return std::fabs(in.stick_x) > 0.2f || std::fabs(in.rudder) > 0.2f || std::fabs(in.stick_y) > 0.3f;
}

void fm_ManualControls(const _INPUT_PACKET* input) {
  _PLANE* p = Plane.instance;
  if (!p) return;
  ap_TerrainLookAhead();
  const _INPUT_PACKET& in = *input;
  float authority = p->control_authority;
  p->aileron.target = (in.input_flags & INPUT_ROLL_AXIS) ? in.stick_x * authority : 0.0f;
  const _FM_CURVE& shaping = p->params.elevator_shaping;
  // The curve shapes the raw stick first, then the authority, which falls as blackout_amount
  // rises, scales the result. The rudder below is not scaled by it.
  p->elevator.target = (in.input_flags & INPUT_PITCH_AXIS)
                           ? util_CurveLookup(in.stick_y, shaping.points, shaping.count, nullptr) * authority
                           : 0.0f;
  p->rudder.target = (in.input_flags & INPUT_RUDDER_AXIS) ? in.rudder : 0.0f;
  if (p->mode_flags & (FM_NO_INPUT | FM_SPINNING | FM_PILOTLESS)) {
    p->aileron.target *= 0.5f;
    p->elevator.target *= 0.5f;
    p->rudder.target *= 0.5f;
  }
}

int32_t fm_FastMove;

void fm_ThrustBorneStep(const _INPUT_PACKET* input) {
  _PLANE* p = Plane.instance;
  if (!p) return;
  const _INPUT_PACKET& in = *input;
  _FVEC& v = fm_State.thrust_velocity;  // right, up, forward of the heading frame
  // Leaving here skips the damping too, so the velocity and the turn rates wait unchanged for the
  // next step without ALT.
  if (in.input_flags & INPUT_ALT) return;
  float f = fm_FastMove ? 1.0f : 0.5f;
  if ((in.input_flags & INPUT_CTRL) && (in.input_flags & INPUT_PITCH_AXIS)) {
    v.y -= in.stick_y * 5.0f * f;
  } else if (p->mode_flags & FM_PILOT_CONTROLS) {
    if (in.input_flags & INPUT_PITCH_AXIS) v.z -= in.stick_y * 10.0f * f;
    if (in.input_flags & INPUT_ROLL_AXIS) v.x += in.stick_x * 10.0f * f;
  } else {
    p->pitch_rate += 0.2f * in.stick_y;
    p->yaw_rate -= 0.2f * in.stick_x;
  }
  _FANGLES a = fmat_ToAngles(&p->frame.orientation);
  // A roll of 350 becomes -10 and adds 0.3 to roll_rate, so the correction takes the short way
  // round.
  float roll = a.roll >= 180.0f ? a.roll - 360.0f : a.roll;
  p->roll_rate += -0.03f * roll;
  _FMAT heading;
  // With yaw alone in this frame, the moves stay level or vertical however the aircraft is pitched
  // or banked.
  fmat_FromAngles(&heading, a.yaw, 0, 0);
  fvec_AddAlongRight(&p->frame.position, &heading, v.x);
  fvec_AddAlongUp(&p->frame.position, &heading, v.y);
  fvec_AddAlongForward(&p->frame.position, &heading, v.z);
  fmat_RotateAboutUp(&p->frame.orientation, p->yaw_rate);
  fmat_RotateAboutRightNeg(&p->frame.orientation, p->pitch_rate);
  fmat_RotateAboutForward(&p->frame.orientation, p->roll_rate);
  p->yaw_rate *= 0.96f;
  p->pitch_rate *= 0.96f;
  p->roll_rate *= 0.96f;
  // Full pitch stick at factor 0.5 adds 5 a step, so with this decay the forward move levels off
  // at 25 a step.
  fvec_Scale(&v, 0.8f);
}
