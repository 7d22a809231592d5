// Floating-point orientation matrices and frames: angles in degrees, turns about own axes, levelling, bearings.
#include "shell/fmat.h"

#include <cmath>

#include "shell/util.h"

namespace {

// Builds and turns orientation matrices whose rows are the right, up and forward axes, and carries
// points and directions between a frame and the world. A frame joins such a matrix with a
// position; the bearing, relative roll and frame conversions all go through fmat_PointToLocal or
// fmat_MatrixToLocal. Angles are in degrees, and yaw is taken out before pitch and pitch before
// roll, because each is measured in what the earlier turns leave. The conversions finish their
// result in a local copy before storing it, so the output may be one of the inputs.
constexpr float kDegreesToRadiansF = 0.017453f;

// Two rows p and q of a matrix become (p c + q s, q c - p s), taken before the change.
void turn_rows(_FVEC* p, _FVEC* q, float angle) {
  float radians = angle * kDegreesToRadiansF;
  float c = std::cos(radians), s = std::sin(radians);
  // At 90 degrees p takes the place of q and q becomes -p.
  _FVEC p2 = {p->x * c + q->x * s, p->y * c + q->y * s, p->z * c + q->z * s};
  _FVEC q2 = {q->x * c - p->x * s, q->y * c - p->y * s, q->z * c - p->z * s};
  *p = p2;
  *q = q2;
}

void level_by(_FMAT* m, float angle) {
  // Parallel vectors have a zero cross product, which gives no axis to turn about, so the matrix
  // is left as it is.
  if (!fvec_NotParallel(&m->row[1], &fvec_WorldUp)) return;
  _FMAT basis;
  basis.row[1] = m->row[1];
  // This axis is perpendicular to both up vectors, so turning about it tilts the matrix straight
  // toward world up.
  fvec_Cross(&fvec_WorldUp, &basis.row[1], &basis.row[0]);
  fvec_Cross(&basis.row[0], &basis.row[1], &basis.row[2]);
  // The cross product is only as long as the sine of the tilt, so the axes have to be brought to
  // unit length.
  for (_FVEC& axis : basis.row) fvec_Normalize(&axis);
  fmat_TurnAboutBasisRight(m, &basis, angle);
}

}  // namespace

void fmat_Identity(_FMAT* m) {
  m->row[0] = {1.0f, 0.0f, 0.0f};
  m->row[1] = {0.0f, 1.0f, 0.0f};
  m->row[2] = {0.0f, 0.0f, 1.0f};
}

void fmat_Copy(const _FMAT* source, _FMAT* destination) { *destination = *source; }

void fmat_FromAngles(_FMAT* m, float yaw, float pitch, float roll) {
  fmat_Identity(m);
  for (_FVEC& r : m->row) {
    // The turns go roll, pitch, yaw, with pitch and yaw negated; fmat_ToAngles takes them off in
    // the opposite order.
    util_RotatePairDegrees(&r.x, &r.y, roll);
    util_RotatePairDegrees(&r.y, &r.z, -pitch);
    util_RotatePairDegrees(&r.x, &r.z, -yaw);
  }
}

_FANGLES fmat_ToAngles(const _FMAT* m) {
  _FVEC u = m->row[1];
  _FVEC f = m->row[2];
  _FANGLES out;
  out.yaw = util_NormalizeDegrees(util_Atan2Degrees(f.x, f.z));
  // Both axes are turned back by the yaw, so that the pitch is read from the forward axis in its
  // own vertical plane.
  util_RotatePairDegrees(&u.x, &u.z, out.yaw);
  util_RotatePairDegrees(&f.x, &f.z, out.yaw);
  out.pitch = util_NormalizeDegrees(util_Atan2Degrees(f.y, f.z));
  util_RotatePairDegrees(&u.y, &u.z, out.pitch);
  out.roll = util_NormalizeDegrees(-util_Atan2Degrees(u.x, u.y));
  return out;
}

// In these six turns the named axis keeps its row and the other two rows mix.
void fmat_RotateAboutForward(_FMAT* m, float angle) { turn_rows(&m->row[0], &m->row[1], angle); }
void fmat_RotateAboutForwardNeg(_FMAT* m, float angle) { turn_rows(&m->row[0], &m->row[1], -angle); }
void fmat_RotateAboutUp(_FMAT* m, float angle) { turn_rows(&m->row[0], &m->row[2], angle); }
void fmat_RotateAboutUpNeg(_FMAT* m, float angle) { turn_rows(&m->row[0], &m->row[2], -angle); }
void fmat_RotateAboutRight(_FMAT* m, float angle) { turn_rows(&m->row[1], &m->row[2], angle); }
void fmat_RotateAboutRightNeg(_FMAT* m, float angle) { turn_rows(&m->row[1], &m->row[2], -angle); }

float fmat_AngleToUp(const _FMAT* m) { return fvec_AngleBetween(&fvec_WorldUp, &m->row[1]); }

void fmat_TurnAboutBasisRight(_FMAT* m, const _FMAT* basis, float angle) {
  // All three rows turn about the same outside axis, so their angles to each other are kept.
  for (_FVEC& r : m->row) fvec_TurnAboutBasisRight(&r, basis, angle);
}

void fmat_Level(_FMAT* m) { level_by(m, fmat_AngleToUp(m)); }

// A tilt of 40 degrees with a fraction of 0.5 is turned by 20 degrees.
void fmat_LevelPartly(_FMAT* m, float fraction) { level_by(m, fmat_AngleToUp(m) * fraction); }

void fmat_MatrixToLocal(const _FMAT* a, const _FMAT* b, _FMAT* destination) {
  _FMAT r = *a;
  for (_FVEC& row : r.row) fvec_RotateToLocal(&row, b);
  *destination = r;
}

_FPAIR fmat_DirectionAngles(const _FVEC* direction, const _FMAT* m) {
  _FVEC l = *direction;
  fvec_RotateToLocal(&l, m);
  _FPAIR out;
  // Measured from negated components, so the sign runs opposite to that of fmat_PointBearing.
  out.a = util_NormalizeDegrees(util_Atan2Degrees(-l.x, l.z));
  // The yaw is measured from -x, so the direction is turned back by -a to bring it onto the y-z plane.
  util_RotatePairDegreesNeg(&l.x, &l.z, out.a);
  out.b = util_NormalizeDegrees(util_Atan2Degrees(-l.y, l.z));
  return out;
}

void fmat_FrameIdentity(_FFRAME* f) {
  fvec_Zero(&f->position);
  fmat_Identity(&f->orientation);
}

void fmat_FrameCopy(const _FFRAME* source, _FFRAME* destination) { *destination = *source; }

void fmat_FrameMoveForward(_FFRAME* f, float distance) {
  fvec_AddAlongForward(&f->position, &f->orientation, distance);
}
// The opposite moves pass a negative distance along the same axis; the orientation does not
// change.
void fmat_FrameMoveBack(_FFRAME* f, float distance) { fvec_AddAlongForward(&f->position, &f->orientation, -distance); }
void fmat_FrameMoveRight(_FFRAME* f, float distance) { fvec_AddAlongRight(&f->position, &f->orientation, distance); }
void fmat_FrameMoveLeft(_FFRAME* f, float distance) { fvec_AddAlongRight(&f->position, &f->orientation, -distance); }
void fmat_FrameMoveUp(_FFRAME* f, float distance) { fvec_AddAlongUp(&f->position, &f->orientation, distance); }
void fmat_FrameMoveDown(_FFRAME* f, float distance) { fvec_AddAlongUp(&f->position, &f->orientation, -distance); }

void fmat_PointToWorld(const _FVEC* local, const _FFRAME* f, _FVEC* destination) {
  _FVEC r = *local;
  // Rotation comes before the position: the offset is in world axes and must not be turned.
  // fmat_PointToLocal undoes the two steps in reverse.
  fvec_RotateToWorld(&r, &f->orientation);
  fvec_Add(&f->position, &r);
  *destination = r;
}

void fmat_DirToWorld(const _FVEC* local, const _FFRAME* f, _FVEC* destination) {
  _FVEC r = *local;
  // A direction has no place, so the position is left out.
  fvec_RotateToWorld(&r, &f->orientation);
  *destination = r;
}

void fmat_AddPosition(const _FVEC* point, const _FFRAME* f, _FVEC* destination) {
  _FVEC r = *point;
  fvec_Add(&f->position, &r);
  *destination = r;
}

void fmat_PointToLocal(const _FVEC* world, const _FFRAME* f, _FVEC* destination) {
  _FVEC r = *world;
  fvec_Sub(&f->position, &r);
  fvec_RotateToLocal(&r, &f->orientation);
  *destination = r;
}

void fmat_FrameToLocal(const _FFRAME* b, const _FFRAME* a, _FFRAME* destination) {
  _FFRAME r;
  // Gives b as seen from a, although b is the first argument.
  fmat_PointToLocal(&b->position, a, &r.position);
  fmat_MatrixToLocal(&b->orientation, &a->orientation, &r.orientation);
  *destination = r;
}

_FPAIR fmat_PointBearing(const _FFRAME* f, const _FVEC* point) {
  _FVEC l;
  fmat_PointToLocal(point, f, &l);
  float yaw = util_Atan2Degrees(l.x, l.z);
  // After this turn z holds the horizontal distance, which the pitch needs: for (3, 5, 4) that is
  // 5, so the pitch is 45 degrees.
  util_RotatePairDegrees(&l.x, &l.z, yaw);
  float pitch = util_Atan2Degrees(l.y, l.z);
  return {util_NormalizeDegreesSigned(yaw), util_NormalizeDegreesSigned(pitch)};
}

float fmat_RelativeRoll(const _FFRAME* a, const _FFRAME* b) {
  _FFRAME t;
  fmat_FrameToLocal(b, a, &t);
  // Looks at where the up axis of b points within a; two frames with the same orientation give 0.
  return util_NormalizeDegreesSigned(util_Atan2Degrees(t.orientation.row[1].x, t.orientation.row[1].y));
}

void fmat_FrameFacePoint(_FFRAME* f, const _FVEC* point) {
  _FFRAME copy;
  copy.position = f->position;
  // Starting from the identity discards the old orientation, roll included, and lets the offset to
  // the point be used without rotating it.
  fmat_Identity(&copy.orientation);
  _FVEC l = *point;
  fvec_Sub(&copy.position, &l);
  float yaw = util_Atan2Degrees(l.x, l.z);
  // The yaw has to come first: the right axis then stays horizontal, and the pitch about it adds
  // no roll.
  fmat_RotateAboutUpNeg(&copy.orientation, yaw);
  util_RotatePairDegrees(&l.x, &l.z, yaw);
  float pitch = util_Atan2Degrees(l.y, l.z);
  fmat_RotateAboutRightNeg(&copy.orientation, pitch);
  *f = copy;
}
