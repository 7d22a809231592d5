// Fixed-point world maths: sines, rotations through the current rotation, arctangent, lengths and axes to angles.
#include "shell/fix.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Computes sines, angles, rotations and lengths on 16.16 integers and 25-bit binary angles, with
// tables in place of most trigonometry. Angles become a sine and cosine set, fix_LoadRotation
// copies that set into this global, and the rotate functions read it from here, so a set must be
// loaded before vectors are turned and it stays in force until the next load. The starting value
// is the identity. Lengths, products and fix_AxesToAngles do not touch this state.
_FIX_ROTATION fix_CurrentRotation = {{0, 0x10000, 0, 0x10000, 0, 0x10000}, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0};

namespace {

// Set once before any 3-D code runs; never changed.
constexpr double kOneOver65536 = 1.0 / 65536.0;

// A 64-bit product cut back to 32 bits after an arithmetic shift (rounding toward minus infinity).
int32_t mul_shift(int32_t a, int32_t b, int shift) {
  // The product is widened first because two 16.16 numbers overflow 32 bits when multiplied. The
  // shift floors: -1 times 1 shifted by 16 gives -1, not 0.
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> shift);
}

// Nearest integer, ties to even (the default rounding mode), wrapped to 32 bits.
int32_t round_to_int(double value) { return static_cast<int32_t>(static_cast<int64_t>(std::nearbyint(value))); }

// Widened before the absolute value, since the magnitude of INT32_MIN, 2^31, does not fit in 32
// bits.
int64_t magnitude(int32_t value) { return std::llabs(static_cast<int64_t>(value)); }

// The interpolated table value at step i with fraction f (entries i and i + 1).
int32_t table_sine(int32_t i, int32_t f) {
  int32_t low = _SINE_TABLE[i];
  int32_t high = _SINE_TABLE[i + 1];
  // With entries 0 and 804 and f = 0x8000 the result is 402. On a falling stretch the difference
  // is negative and the shift floors it.
  return low + static_cast<int32_t>((static_cast<int64_t>(high - low) * f) >> 16);
}

// The arctangent table entry of smaller / larger (smaller <= larger, larger > 0).
int32_t atan_entry(int64_t smaller, int64_t larger) { return _ATAN_TABLE[(smaller * 4096) / larger]; }

}  // namespace

void fix_VecWrapSub(const _FIX_VECTOR* a, const _FIX_VECTOR* b, _FIX_VECTOR* out) {
  out->x = fix_WrapSub(a->x, b->x);
  out->y = fix_WrapSub(a->y, b->y);
  out->z = fix_WrapSub(a->z, b->z);
}

int32_t fix_Sin(_BINANGLE angle) {
  // The mask also brings negative angles into the turn: -1 becomes 0x1FFFFFF. The upper 9 bits
  // then pick the table step and the lower 16 are the fraction.
  int32_t a = angle & FIX_ANGLE_MASK;
  return table_sine(a >> 16, a & 0xFFFF);
}

void fix_SinCosSet(_BINANGLE yaw, _BINANGLE pitch, _BINANGLE roll, _SINCOS_SET* out) {
  int32_t y = yaw & FIX_ANGLE_MASK;
  int32_t p = pitch & FIX_ANGLE_MASK;
  int32_t r = roll & FIX_ANGLE_MASK;
  out->sin_yaw = table_sine(y >> 16, y & 0xFFFF);
  // A quarter turn is 128 steps. The highest index read is 511 + 128 + 1 = 640, inside the 768
  // entries, so the sum needs no second mask.
  out->cos_yaw = table_sine((y >> 16) + 128, y & 0xFFFF);
  out->sin_pitch = table_sine(p >> 16, p & 0xFFFF);
  out->cos_pitch = table_sine((p >> 16) + 128, p & 0xFFFF);
  out->sin_roll = table_sine(r >> 16, r & 0xFFFF);
  out->cos_roll = table_sine((r >> 16) + 128, r & 0xFFFF);
}

void fix_SinCosSetC(_SINCOS_SET* out, _BINANGLE yaw, _BINANGLE pitch, _BINANGLE roll) {
  fix_SinCosSet(yaw, pitch, roll, out);
}

void fix_LoadRotation(const _SINCOS_SET* set) {
  _FIX_ROTATION& r = fix_CurrentRotation;
  // The integers and the doubles are replaced together so that they describe the same rotation;
  // the rotate functions here read only the doubles.
  r.set = *set;
  r.sin_yaw = set->sin_yaw * kOneOver65536;
  r.cos_yaw = set->cos_yaw * kOneOver65536;
  r.sin_pitch = set->sin_pitch * kOneOver65536;
  r.cos_pitch = set->cos_pitch * kOneOver65536;
  r.sin_roll = set->sin_roll * kOneOver65536;
  r.cos_roll = set->cos_roll * kOneOver65536;
}

void fix_LoadRotationC(const _SINCOS_SET* set) { fix_LoadRotation(set); }

void fix_RotateYaw(const _FIX_VECTOR* source, _FIX_VECTOR* destination) {
  const _FIX_ROTATION& r = fix_CurrentRotation;
  // Both inputs are read before anything is written, so source and destination may be the same
  // vector; the combined rotations depend on this.
  double x = source->x, z = source->z;
  destination->y = source->y;
  destination->x = round_to_int(x * r.cos_yaw + z * r.sin_yaw);
  destination->z = round_to_int(z * r.cos_yaw - x * r.sin_yaw);
}

void fix_RotateYawC(const _FIX_VECTOR* source, _FIX_VECTOR* destination) { fix_RotateYaw(source, destination); }

void fix_RotatePitch(const _FIX_VECTOR* source, _FIX_VECTOR* destination) {
  const _FIX_ROTATION& r = fix_CurrentRotation;
  double y = source->y, z = source->z;
  destination->x = source->x;
  destination->y = round_to_int(y * r.cos_pitch + z * r.sin_pitch);
  destination->z = round_to_int(z * r.cos_pitch - y * r.sin_pitch);
}

void fix_RotateRoll(const _FIX_VECTOR* source, _FIX_VECTOR* destination) {
  const _FIX_ROTATION& r = fix_CurrentRotation;
  double x = source->x, y = source->y;
  destination->z = source->z;
  // The signs are the reverse of those in yaw and pitch, so that a positive angle moves +x toward
  // +y.
  destination->x = round_to_int(x * r.cos_roll - y * r.sin_roll);
  destination->y = round_to_int(y * r.cos_roll + x * r.sin_roll);
}

void fix_RotateRollPitchYawC(_FIX_VECTOR* destination, const _FIX_VECTOR* source) {
  // Only the first step reads the source; the others work in place on its result. Rotations do not
  // commute, so the order is part of the meaning. The destination comes first here, unlike in the
  // single rotations.
  fix_RotateRoll(source, destination);
  fix_RotatePitch(destination, destination);
  fix_RotateYaw(destination, destination);
}

void fix_RotateYawPitchRollC(_FIX_VECTOR* destination, const _FIX_VECTOR* source) {
  // The angles are not negated here: this undoes the object-to-world turn only if the caller has
  // loaded the set of the negated angles.
  fix_RotateYaw(source, destination);
  fix_RotatePitch(destination, destination);
  fix_RotateRoll(destination, destination);
}

_BINANGLE fix_Atan2(int32_t a, int32_t b) {
  // Without this exit the first branch would divide by zero.
  if (a == 0 && b == 0) return 0;
  int64_t A = magnitude(a);
  int64_t B = magnitude(b);
  int32_t turn;  // in 1/0x20000 turn
  if (a <= 0 && b <= 0) {
    // Each branch divides the smaller magnitude by the larger, so the table index stays within 0
    // to 4096. For (-1, -1) this gives 0x8000 - 0x3FFD = 0x4003, and 0x400300 after the final
    // shift.
    turn = A < B ? atan_entry(A, B) : 0x8000 - atan_entry(B, A);
  } else if (a <= 0) {
    turn = A >= B ? 0x8000 + atan_entry(B, A) : 0x10000 - atan_entry(A, B);
  } else if (b >= 0) {
    turn = B >= A ? 0x10000 + atan_entry(A, B) : 0x18000 - atan_entry(B, A);
  } else if (B >= A) {
    // Just clockwise of +z: a table value of 0 is the angle 0, not a full turn.
    int32_t t = atan_entry(A, B);
    turn = t == 0 ? 0 : 0x20000 - t;
  } else {
    turn = 0x18000 + atan_entry(B, A);
  }
  // The shift by 8 turns units of 1/0x20000 turn into units of 1/0x2000000 turn.
  return (turn << 8) & FIX_ANGLE_MASK;
}

int32_t fix_VecLength(const _FIX_VECTOR* v) {
  double x = v->x * kOneOver65536;
  double y = v->y * kOneOver65536;
  double z = v->z * kOneOver65536;
  const double length = std::sqrt(x * x + y * y + z * z) * 65536.0;
  return length >= 2147483647.0 ? INT32_MAX : round_to_int(length);  // saturate like the fast length
}

int32_t fix_VecLengthFast(const _FIX_VECTOR* v) {
  int64_t ax = magnitude(v->x), ay = magnitude(v->y), az = magnitude(v->z);
  int64_t m, s;
  // The largest component counts in full and the other two at 5/16: (0, -0x30000, 0x40000) gives
  // 0x40000 + 0xF000.
  if (ax >= ay && ax >= az) {
    m = ax;
    s = ay + az;
  } else if (ay >= az) {
    m = ay;
    s = ax + az;
  } else {
    m = az;
    s = ax + ay;
  }
  // Long vectors saturate instead of wrapping to a negative length.
  int64_t length = m + ((s * 0x5000) >> 16);
  if (length > INT32_MAX) length = INT32_MAX;
  // At least 1, so that the fast normalisation can divide by it even for a zero vector.
  return length == 0 ? 1 : static_cast<int32_t>(length);
}

namespace {

void scale_to_unit(_FIX_VECTOR* v, int32_t length) {
  if (length == 0) {
    v->x = v->y = v->z = 0;
    return;
  }
  // The division truncates toward zero: 3 of a length of 5 becomes 39321, and -3 becomes -39321.
  v->x = static_cast<int32_t>((static_cast<int64_t>(v->x) * 65536) / length);
  v->y = static_cast<int32_t>((static_cast<int64_t>(v->y) * 65536) / length);
  v->z = static_cast<int32_t>((static_cast<int64_t>(v->z) * 65536) / length);
}

}  // namespace

void fix_VecNormalize(_FIX_VECTOR* v) { scale_to_unit(v, fix_VecLength(v)); }

void fix_VecNormalizeFast(_FIX_VECTOR* v) { scale_to_unit(v, fix_VecLengthFast(v)); }

int32_t fix_VecDot(const _FIX_VECTOR* u, const _FIX_VECTOR* v) {
  int32_t sum = fix_WrapAdd(mul_shift(u->x, v->x, 16), mul_shift(u->y, v->y, 16));
  return fix_WrapAdd(sum, mul_shift(u->z, v->z, 16));
}

void fix_TriangleNormal(const _FIX_VECTOR* p0, const _FIX_VECTOR* p1, const _FIX_VECTOR* p2, _FIX_VECTOR* out) {
  _FIX_VECTOR a, b;
  fix_VecWrapSub(p0, p1, &a);
  fix_VecWrapSub(p0, p2, &b);
  // Unit edges keep the products below in 16.16. The cross product is not normalised again, so its
  // length shrinks with the angle between the edges, and swapping p1 and p2 reverses it.
  fix_VecNormalizeFast(&a);
  fix_VecNormalizeFast(&b);
  out->x = fix_WrapSub(mul_shift(a.y, b.z, 16), mul_shift(a.z, b.y, 16));
  out->y = fix_WrapSub(mul_shift(a.z, b.x, 16), mul_shift(a.x, b.z, 16));
  out->z = fix_WrapSub(mul_shift(a.x, b.y, 16), mul_shift(a.y, b.x, 16));
}

void fix_AxesToAngles(_FIX_VECTOR* forward, _FIX_VECTOR* up, _ATTITUDE* out) {
  // fix_Atan2 expects negated sine and cosine parts, hence the negations. A forward axis that
  // points straight up or down gives yaw 0, and the remaining turn ends up in the roll.
  _BINANGLE yaw = fix_Atan2(fix_WrapNeg(forward->x), fix_WrapNeg(forward->z));
  int32_t s = fix_Sin(fix_WrapNeg(yaw));
  int32_t c = fix_Sin(fix_WrapAdd(fix_WrapNeg(yaw), FIX_QUARTER_TURN));
  // Kept because up->x is overwritten before up->z needs its old value.
  int32_t ux = up->x;
  up->x = fix_WrapAdd(mul_shift(ux, c, 16), mul_shift(up->z, s, 16));
  up->z = fix_WrapSub(mul_shift(up->z, c, 16), mul_shift(ux, s, 16));
  forward->z = fix_WrapSub(mul_shift(forward->z, c, 16), mul_shift(forward->x, s, 16));

  _BINANGLE pitch = fix_Atan2(fix_WrapNeg(forward->y), fix_WrapNeg(forward->z));
  // The pitch is not negated here because the subtraction below already turns the up axis back by
  // it.
  s = fix_Sin(pitch);
  c = fix_Sin(fix_WrapAdd(pitch, FIX_QUARTER_TURN));
  up->y = fix_WrapSub(mul_shift(up->y, c, 16), mul_shift(up->z, s, 16));

  _BINANGLE roll = fix_Atan2(up->x, fix_WrapNeg(up->y));
  out->yaw = yaw & FIX_ANGLE_MASK;
  out->pitch = pitch & FIX_ANGLE_MASK;
  out->roll = roll & FIX_ANGLE_MASK;
}
