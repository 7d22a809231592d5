// The sight ray over the terrain, and the position tweak of a frozen simulation.
#include <cstdint>

#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/fcam_plane.h"
#include "graphics/fcam.h"
#include "graphics/terrain.h"
#include "shell/fmat.h"
#include "shell/input_packet.h"

namespace {

// Marches a ray from the sight frame in fixed-point steps until the terrain reaches it, and lets
// the stick nudge a frozen aircraft. The ray depends on the class slot filling in the enable flag
// on each call. The tweak copies the object's frame into the instance, changes it there and copies
// it back.
constexpr int32_t kSightSteps = 800;
constexpr float kSightStepMetres = 10.0f;

// Adding as unsigned makes a coordinate wrap at the end of its range, where signed overflow would
// be undefined.
int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Both bits of an axis set means the axis has no command this tick.
bool commanded(uint32_t flags, uint32_t axis) { return (flags & axis) != axis; }

}  // namespace

int32_t plane_SightRay() {
  Plane.sight_ray_enabled = 0;
  plane_EnableSightRay();
  // Cleared before the early return, so a disabled ray leaves no earlier hit flagged.
  Plane.sight_hit_flag = 0;
  if (!Plane.sight_ray_enabled) return 0;
  _FIX_VECTOR point, step;
  fcam_MetresToPosition3(&Plane.sight_frame.position, &point);
  const _FVEC& forward = Plane.sight_frame.orientation.row[2];
  _FVEC stride = {forward.x * kSightStepMetres, forward.y * kSightStepMetres, forward.z * kSightStepMetres};
  fcam_MetresToFixed3(&stride, &step);
  for (int32_t i = 0; i < kSightSteps; ++i) {
    // The point advances before it is tested, so the first test lies 10 m out and the last 8,000
    // m.
    point = {wrap_add(point.x, step.x), wrap_add(point.y, step.y), wrap_add(point.z, step.z)};
    // The exact height is asked for only when the corner maximum is not below the point.
    if (terrain_MaxCornerHeight(&point) < point.y) continue;
    int32_t ground = terrain_Height(&point);
    if (ground < point.y) continue;
    // Only the height is corrected; x and z stay at the step that reached the ground.
    point.y = ground;
    Plane.sight_hit = point;
    Plane.sight_hit_flag = 1;
    return 1;
  }
  return 0;
}

int32_t plane_SightRayCall() { return plane_SightRay(); }

void plane_TweakPosition(const _INPUT_PACKET* input) {
  _PLANE* p = Plane.instance;
  DCB* object = Player.object;
  if (!p || !object) return;
  fcam_ObjectToPlane(object, p);
  const uint32_t flags = input->input_flags;
  const float sx = input->stick_x, sy = input->stick_y;
  // Bit 0x2 wins over 0x4, and 0x4 over 0x1, when several are set.
  if (flags & 0x2) {
    // Held still.
  } else if (flags & 0x4) {
    if (commanded(flags, INPUT_ROLL_AXIS)) fmat_RotateAboutForward(&p->frame.orientation, sx);
    if (commanded(flags, INPUT_PITCH_AXIS)) fmat_FrameMoveDown(&p->frame, sy);
  } else if (flags & 0x1) {
    if (commanded(flags, INPUT_ROLL_AXIS)) fmat_FrameMoveRight(&p->frame, sx);
    if (commanded(flags, INPUT_PITCH_AXIS)) fmat_FrameMoveBack(&p->frame, sy);
  } else {
    if (commanded(flags, INPUT_ROLL_AXIS)) fmat_RotateAboutUp(&p->frame.orientation, sx);
    if (commanded(flags, INPUT_PITCH_AXIS)) fmat_RotateAboutRightNeg(&p->frame.orientation, sy);
  }
  fcam_PlaneToObject(p, object);
}
