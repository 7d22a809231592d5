// Floating-point vector routines: products, lengths, rotations into and out of a matrix, ray and plane.
#include "shell/fvec.h"

#include <cmath>
#include <cstdint>

#include "shell/evp.h"
#include "shell/util.h"

// Provides vector arithmetic on structures owned by the caller, from plain sums up to rotation,
// ray and plane hits and screen projection. A matrix holds three axes as rows, so dots with the
// rows lead into its axes and dots with the columns lead back; the two undo each other while the
// axes are unit length and perpendicular. The routines keep no state of their own, but the overlay
// projection reads the current viewport at each call.
const _FVEC fvec_WorldUp = {0.0f, 1.0f, 0.0f};

namespace {

// Rounded to six decimals: 180 degrees becomes 3.14154 radians, so full precision would slightly
// change the turned vectors.
constexpr float kDegreesToRadiansF = 0.017453f;

// Nearest integer, ties to even, held inside the 32-bit range.
int32_t round_to_int(float value) {
  // The tie rule is that of the default rounding mode, which nearbyint follows. The double is
  // needed because a float cannot hold 2147483647.
  double r = std::nearbyint(static_cast<double>(value));
  // Written as a negation so that NaN also ends here and never reaches the cast.
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// The sign bit separates -0, which compares equal to 0 but is still multiplied.
bool is_plus_zero(float value) { return value == 0.0f && !std::signbit(value); }

// The sum of the products of a vector and a row, skipping every product with a +0 factor.
float sparse_dot(const _FVEC* v, const _FVEC* row) {
  float sum = 0.0f;
  // The skip affects results: an infinite or NaN component against a +0 adds nothing, where the
  // product would make the sum NaN.
  if (!is_plus_zero(v->x) && !is_plus_zero(row->x)) sum += v->x * row->x;
  if (!is_plus_zero(v->y) && !is_plus_zero(row->y)) sum += v->y * row->y;
  if (!is_plus_zero(v->z) && !is_plus_zero(row->z)) sum += v->z * row->z;
  return sum;
}

// The axis is not normalised, so the distance counts in lengths of the axis; the ray routine
// relies on this.
void add_scaled(_FVEC* v, const _FVEC* axis, float distance) {
  v->x += axis->x * distance;
  v->y += axis->y * distance;
  v->z += axis->z * distance;
}

// Expects unit vectors: a dot inside [-1, 1] is used as it is, so shorter vectors must be
// normalised beforehand.
float dot_of_units(const _FVEC* a, const _FVEC* b) {
  float d = fvec_Dot(a, b);
  // Rounding can push the dot of two unit vectors just past 1. Copies are normalised, which leaves
  // the caller's vectors alone; (2, 0, 0) and (3, 0, 0) give 6, then 1.
  if (d < -1.0f || d > 1.0f) {
    _FVEC na = *a, nb = *b;
    fvec_Normalize(&na);
    fvec_Normalize(&nb);
    d = fvec_Dot(&na, &nb);
  }
  return d;
}

}  // namespace

void fvec_Copy(const _FVEC* source, _FVEC* destination) { *destination = *source; }

void fvec_Zero(_FVEC* v) { v->x = v->y = v->z = 0.0f; }

void fvec_Add(const _FVEC* source, _FVEC* destination) {
  destination->x += source->x;
  destination->y += source->y;
  destination->z += source->z;
}

void fvec_Sub(const _FVEC* source, _FVEC* destination) {
  destination->x -= source->x;
  destination->y -= source->y;
  destination->z -= source->z;
}

void fvec_Scale(_FVEC* v, float factor) {
  v->x *= factor;
  v->y *= factor;
  v->z *= factor;
}

float fvec_Dot(const _FVEC* a, const _FVEC* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void fvec_Cross(const _FVEC* a, const _FVEC* b, _FVEC* destination) {
  // Computed in full before it is stored, so the destination may be one of the inputs.
  _FVEC r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *destination = r;
}

float fvec_Length(const _FVEC* v) { return util_Hypot3D(v->x, v->y, v->z); }

float fvec_Distance(const _FVEC* a, const _FVEC* b) { return util_Hypot3D(b->x - a->x, b->y - a->y, b->z - a->z); }

void fvec_Normalize(_FVEC* v) {
  float length = fvec_Length(v);
  if (length == 0.0f) return;
  v->x /= length;
  v->y /= length;
  v->z /= length;
}

void fvec_SetLength(_FVEC* v, float length) {
  float current = fvec_Length(v);
  // A vector without length has no direction to scale; the negated test also catches a NaN length.
  if (length == 0.0f || !(current > 0.0f)) {
    fvec_Zero(v);
    return;
  }
  fvec_Scale(v, length / current);
}

float fvec_AngleBetween(const _FVEC* a, const _FVEC* b) { return util_AcosDegrees(dot_of_units(a, b)); }

bool fvec_NotParallel(const _FVEC* a, const _FVEC* b) {
  float d = dot_of_units(a, b);
  // The comparison is exact, so a dot that rounds to anything other than 1 or -1 counts as not
  // parallel.
  return !(d == -1.0f || d == 1.0f);
}

void fvec_AddAlongRight(_FVEC* v, const _FMAT* m, float distance) { add_scaled(v, &m->row[0], distance); }
void fvec_AddAlongUp(_FVEC* v, const _FMAT* m, float distance) { add_scaled(v, &m->row[1], distance); }
void fvec_AddAlongForward(_FVEC* v, const _FMAT* m, float distance) { add_scaled(v, &m->row[2], distance); }

void fvec_RotateToLocal(_FVEC* v, const _FMAT* m) {
  // All three dots need the original vector, so it is replaced after the last one.
  _FVEC r = {sparse_dot(v, &m->row[0]), sparse_dot(v, &m->row[1]), sparse_dot(v, &m->row[2])};
  *v = r;
}

void fvec_RotateToWorld(_FVEC* v, const _FMAT* m) {
  // Column j of the matrix is the world component j of the three axes.
  _FVEC cx = {m->row[0].x, m->row[1].x, m->row[2].x};
  _FVEC cy = {m->row[0].y, m->row[1].y, m->row[2].y};
  _FVEC cz = {m->row[0].z, m->row[1].z, m->row[2].z};
  _FVEC r = {sparse_dot(v, &cx), sparse_dot(v, &cy), sparse_dot(v, &cz)};
  *v = r;
}

void fvec_Zero2D(float* v) { v[0] = v[1] = 0.0f; }

void fvec_ClampLength2D(float* v, float maximum) {
  float length = util_Hypot2D(v[0], v[1]);
  if (maximum == 0.0f || !(length > 0.0f)) {
    fvec_Zero2D(v);
    return;
  }
  if (length <= maximum) return;
  float k = maximum / length;
  v[0] *= k;
  v[1] *= k;
}

bool fvec_RayPlaneHit(const _FVEC* start, const _FVEC* second, const _FVEC* normal, const _FVEC* plane_point,
                      _FVEC* out) {
  // The second argument is a point on the ray, not a direction; t below counts in steps from start
  // to it.
  _FVEC d = *second;
  fvec_Sub(start, &d);
  float den = fvec_Dot(normal, &d);
  // This dot grows with the lengths of the normal and the step, so the limit is not a fixed angle.
  if (den >= -0.00001f && den < 0.00001f) {
    fvec_Zero(out);
    return false;
  }
  _FVEC q = *plane_point;
  fvec_Sub(start, &q);
  float t = fvec_Dot(normal, &q) / den;
  _FVEC hit = *start;
  add_scaled(&hit, &d, t);
  *out = hit;
  // A plane at or just beyond the start is a miss, as is one behind it, though the point has been
  // written.
  return t > 0.0001f;
}

_FPAIR fvec_PlaneCoords(const _FVEC* point, const _FVEC* origin, const _FVEC* axis_a, const _FVEC* axis_b) {
  _FVEC rel = *point;
  fvec_Sub(origin, &rel);
  return {fvec_Dot(axis_a, &rel), fvec_Dot(axis_b, &rel)};
}

bool fvec_ProjectOverlay(const _FVEC* v, int32_t* out) {
  // Rejects NaN as well, and protects the divisions by z below.
  if (!(v->z > 0.0f)) return false;
  const _EVP& view = evp_Current;
  out[0] = round_to_int(view.centre_x + v->x * view.scale_x / v->z);
  out[1] = round_to_int(view.centre_y - v->y * view.scale_y / v->z);
  return true;
}

void fvec_TurnAboutBasisRight(_FVEC* v, const _FMAT* basis, float angle) {
  float a = fvec_Dot(v, &basis->row[0]);
  float b = fvec_Dot(v, &basis->row[1]);
  float c = fvec_Dot(v, &basis->row[2]);
  float radians = angle * kDegreesToRadiansF;
  float cs = std::cos(radians), sn = std::sin(radians);
  // The part along right stays fixed while up and forward mix. At 90 degrees a vector along
  // forward (b 0, c 1) ends along up, so positive angles raise it.
  float b2 = b * cs + c * sn;
  float c2 = c * cs - b * sn;
  _FVEC r = {0.0f, 0.0f, 0.0f};
  add_scaled(&r, &basis->row[0], a);
  add_scaled(&r, &basis->row[1], b2);
  add_scaled(&r, &basis->row[2], c2);
  *v = r;
}
