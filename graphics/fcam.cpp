// Conversions between world numbers and floats, and the float camera's placement helpers.
#include "graphics/fcam.h"

#include <cmath>

#include "graphics/disp.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "shell/util.h"

// Changed only by the console's stunt-camera command.
uint8_t fcam_StuntCameraOn = 0;
// Set at start-up by the debug overlays.
_FCAM_DEBUG_HOOKS fcam_DebugHooks;

namespace {

constexpr float kFeetPerMetre = 3.281f;
constexpr float kMetresPerFoot = 0.3048f;
// A full turn is 2^25 angle units.
constexpr double kDegreesPerAngle = 360.0 / 33554432.0;

// Scratch of the terrain queries: the converted query point.
_FIX_VECTOR query_point;

// The unsigned shift keeps positions from 0x80000000 up positive: 0x80000000 becomes 0x40000000,
// which / 2048 is 524288 feet, about 159795 m. A signed reading would put that half of the world
// below zero.
float position_to_metres(int32_t v) {
  int32_t half = static_cast<int32_t>(static_cast<uint32_t>(v) >> 1);
  return static_cast<float>(half) / 2048.0f / kFeetPerMetre;
}

// Rounds in half units and doubles as unsigned, so results past the top of the world wrap without
// signed overflow.
int32_t metres_to_position(float m) {
  float halves = m * kFeetPerMetre * 2048.0f;
  return static_cast<int32_t>(static_cast<uint32_t>(fcam_RoundToWorld(halves)) << 1);
}

// The terrain height in world units under a float point (x and z as positions).
int32_t terrain_under(const _FVEC* point) {
  // The query point is shared scratch, so two threads must not run terrain queries through here at
  // once.
  query_point.x = metres_to_position(point->x);
  query_point.y = 0;
  query_point.z = metres_to_position(point->z);
  return terrain_Height(&query_point);
}

}  // namespace

int32_t fcam_RoundToWorld(double value) {
  // NaN and infinity have no integer value, and converting them would be undefined.
  if (!std::isfinite(value)) return 0;
  // Beyond the 64-bit range only the value modulo 2^32 matters, and fmod is exact.
  if (std::fabs(value) >= 9.0e18) value = std::fmod(value, 4294967296.0);
  // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and -1.5 gives -2.
  int64_t whole = static_cast<int64_t>(std::nearbyint(value));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

void fcam_FixedToFloat3(const _FIX_VECTOR* in, _FVEC* out) {
  *out = {in->x / 4096.0f, in->y / 4096.0f, in->z / 4096.0f};
}

void fcam_FloatToFixed3(const _FVEC* in, _FIX_VECTOR* out) {
  *out = {fcam_RoundToWorld(in->x * 4096.0f), fcam_RoundToWorld(in->y * 4096.0f), fcam_RoundToWorld(in->z * 4096.0f)};
}

// Components are signed here, so 0xFFFFFFFF is just below zero; a world position needs
// fcam_PositionToMetres3 instead.
void fcam_FixedToMetres3(const _FIX_VECTOR* in, _FVEC* out) {
  *out = {in->x / 4096.0f / kFeetPerMetre, in->y / 4096.0f / kFeetPerMetre, in->z / 4096.0f / kFeetPerMetre};
}

void fcam_MetresToFixed3(const _FVEC* in, _FIX_VECTOR* out) {
  *out = {fcam_RoundToWorld(in->x * kFeetPerMetre * 4096.0f), fcam_RoundToWorld(in->y * kFeetPerMetre * 4096.0f),
          fcam_RoundToWorld(in->z * kFeetPerMetre * 4096.0f)};
}

void fcam_PositionToMetres3(const _FIX_VECTOR* in, _FVEC* out) {
  *out = {position_to_metres(in->x), position_to_metres(in->y), position_to_metres(in->z)};
}

void fcam_MetresToPosition3(const _FVEC* in, _FIX_VECTOR* out) {
  *out = {metres_to_position(in->x), metres_to_position(in->y), metres_to_position(in->z)};
}

void fcam_AnglesToDegrees3(const _ATTITUDE* in, _FANGLES* out) {
  // For example 0x1000000 / 65536 = 256, and 256 x 360 / 512 = 180 degrees.
  auto degrees = [](int32_t a) { return static_cast<float>(a) / 65536.0f * 360.0f / 512.0f; };
  *out = {degrees(in->yaw), degrees(in->pitch), degrees(in->roll)};
}

void fcam_DegreesToAngles3(const _FANGLES* in, _ATTITUDE* out) {
  auto angle = [](float d) { return fcam_RoundToWorld(d * 512.0f / 360.0f * 65536.0f); };
  *out = {angle(in->yaw), angle(in->pitch), angle(in->roll)};
}

double fcam_AngleToDegrees(float angle) { return angle * kDegreesPerAngle; }

void fcam_ObjectToFloatFrame(const _FIX_VECTOR* position, const _ATTITUDE* attitude, _FFRAME* frame) {
  fcam_PositionToMetres3(position, &frame->position);
  _FANGLES d;
  fcam_AnglesToDegrees3(attitude, &d);
  fmat_FromAngles(&frame->orientation, d.yaw, d.pitch, d.roll);
}

void fcam_FloatFrameToObject(const _FFRAME* frame, _FIX_VECTOR* position, _ATTITUDE* attitude) {
  fcam_MetresToPosition3(&frame->position, position);
  _FANGLES d = fmat_ToAngles(&frame->orientation);
  // A yaw a hair under 360 degrees may round up to the full turn, 0x2000000, rather than to 0.
  fcam_DegreesToAngles3(&d, attitude);
}

void fcam_SetCameraFromFrame(const _FFRAME* frame) {
  fcam_MetresToPosition3(&frame->position, &view_CameraPosition);
  _FANGLES d = fmat_ToAngles(&frame->orientation);
  fcam_DegreesToAngles3(&d, &view_CameraAngles);
  // Must come last: the matrices are built from the camera angles stored just above.
  view_RebuildCameraMatrix();
}

float fcam_HeightAboveTerrain(const _FVEC* point) {
  // Integer division drops the fraction of a foot, so ground at 10.9 feet counts as 10 and the
  // height comes out up to a foot too large.
  int32_t feet = terrain_under(point) / 4096;
  return point->y - static_cast<float>(feet) * kMetresPerFoot;
}

void fcam_RaiseAboveTerrain(_FVEC* point, float c) {
  float h = static_cast<float>(terrain_under(point)) / 4096.0f / kFeetPerMetre + c;
  // The negated test also catches a y that is NaN and replaces it with h.
  if (!(point->y - h > 0.0f)) point->y = h;
}

void fcam_KeepAboveTerrain(_FVEC* point, float c) {
  const float offsets[5][2] = {{0, 0}, {0, c}, {0, -c}, {-c, 0}, {c, 0}};  // x, z
  // Each probe starts from the y already raised by the earlier ones, so lifts do not pile up. With
  // c = 10 and the point 5 m up, the first probe adds 5; a probe over ground 8 m higher then
  // measures 2 and adds 8, ending 10 m above that ground.
  for (const auto& o : offsets) {
    _FVEC probe = {point->x + o[0], point->y, point->z + o[1]};
    float deficit = c - fcam_HeightAboveTerrain(&probe);
    // Shortfalls under a millimetre are ignored, so float rounding does not keep nudging a point
    // that is already clear.
    if (!(deficit - 0.001f < 0.0f)) point->y += deficit;
  }
}

void fcam_KeepMinDistance(_FVEC* p, const _FVEC* q, float d) {
  float dist = fvec_Distance(p, q);
  if (dist - d > 0.0f) return;
  _FVEC v = *p;
  fvec_Sub(q, &v);
  // When p lies on q there is no direction to stretch, and p stays at q rather than d away.
  fvec_SetLength(&v, d);
  fvec_Add(q, &v);
  *p = v;
}

int32_t fcam_ScreenDistanceFromCentre(const _FIX_VECTOR* position) {
  int32_t x = 0, y = 0;
  if (!fcam_DebugHooks.project_point || !fcam_DebugHooks.project_point(position, &x, &y)) return -1;
  // Measured from the middle of the whole view, not from centre_x and centre_y, which the screen
  // shake moves.
  float dx = static_cast<float>(x - (disp_ScreenView.width >> 1));
  float dy = static_cast<float>(y - (disp_ScreenView.height >> 1));
  return static_cast<int32_t>(std::lround(util_Hypot2D(dx, dy)));
}
