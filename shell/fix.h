// Fixed-point world maths: vectors, binary angles, the sine and arctangent tables and rotations.
#pragma once
#include <cstdint>

// A binary angle: the low 25 bits count, 0x2000000 is a full turn.
using _BINANGLE = int32_t;

constexpr int32_t FIX_ANGLE_MASK = 0x1FFFFFF;
constexpr int32_t FIX_QUARTER_TURN = 0x800000;

// Positions in 1/4096 foot (x and z wrap at 2^32), directions and normals in 16.16.
struct _FIX_VECTOR {
  int32_t x;
  int32_t y;  // up
  int32_t z;
};

// Yaw 0 faces +z and grows toward +x; positive pitch raises the nose; positive roll lifts the +x wing.
struct _ATTITUDE {
  _BINANGLE yaw;
  _BINANGLE pitch;
  _BINANGLE roll;
};

// The six 16.16 sines and cosines of an attitude; stands in for a rotation matrix.
struct _SINCOS_SET {
  int32_t sin_yaw;
  int32_t cos_yaw;
  int32_t sin_pitch;
  int32_t cos_pitch;
  int32_t sin_roll;
  int32_t cos_roll;
};

// The current rotation: the last loaded set as integers and as doubles (each integer / 65536).
struct _FIX_ROTATION {
  _SINCOS_SET set;
  double sin_yaw;
  double cos_yaw;
  double sin_pitch;
  double cos_pitch;
  double sin_roll;
  double cos_roll;
};
extern _FIX_ROTATION fix_CurrentRotation;

// A projected screen point in 1/128 pixel.
struct _FIX_SCREEN_POINT {
  int32_t x;
  int32_t y;
};

// 768 entries, one and a half turns at 512 entries a turn; index with (angle >> 16) & 0x1FF, +128 for the cosine.
extern const int32_t _SINE_TABLE[768];
// 4097 entries of the arctangent in 1/0x20000 turn.
extern const uint16_t _ATAN_TABLE[4097];

// Wrapping 32-bit arithmetic on world numbers (x and z wrap at 2^32).
inline int32_t fix_WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t fix_WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t fix_WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// The wrapping difference a - b of two world positions, component by component.
void fix_VecWrapSub(const _FIX_VECTOR* a, const _FIX_VECTOR* b, _FIX_VECTOR* out);

int32_t fix_Sin(_BINANGLE angle);
void fix_SinCosSet(_BINANGLE yaw, _BINANGLE pitch, _BINANGLE roll, _SINCOS_SET* out);
void fix_SinCosSetC(_SINCOS_SET* out, _BINANGLE yaw, _BINANGLE pitch, _BINANGLE roll);
void fix_LoadRotation(const _SINCOS_SET* set);
void fix_LoadRotationC(const _SINCOS_SET* set);

void fix_RotateYaw(const _FIX_VECTOR* source, _FIX_VECTOR* destination);
void fix_RotateYawC(const _FIX_VECTOR* source, _FIX_VECTOR* destination);
void fix_RotatePitch(const _FIX_VECTOR* source, _FIX_VECTOR* destination);
void fix_RotateRoll(const _FIX_VECTOR* source, _FIX_VECTOR* destination);
// Object to world: roll, then pitch, then yaw.
void fix_RotateRollPitchYawC(_FIX_VECTOR* destination, const _FIX_VECTOR* source);
// World to object (with a set of the negated angles): yaw, then pitch, then roll.
void fix_RotateYawPitchRollC(_FIX_VECTOR* destination, const _FIX_VECTOR* source);

// The binary angle t with a = -r sin t and b = -r cos t; 0 for (0, 0).
_BINANGLE fix_Atan2(int32_t a, int32_t b);

int32_t fix_VecLength(const _FIX_VECTOR* v);
// m + 5/16 of the other two components; never 0.
int32_t fix_VecLengthFast(const _FIX_VECTOR* v);
// A vector whose rounded length is 0 becomes (0, 0, 0).
void fix_VecNormalize(_FIX_VECTOR* v);
void fix_VecNormalizeFast(_FIX_VECTOR* v);
int32_t fix_VecDot(const _FIX_VECTOR* u, const _FIX_VECTOR* v);
void fix_TriangleNormal(const _FIX_VECTOR* p0, const _FIX_VECTOR* p1, const _FIX_VECTOR* p2, _FIX_VECTOR* out);

// Yaw, pitch and roll of the orientation with forward F and up U (both 16.16; both are changed).
void fix_AxesToAngles(_FIX_VECTOR* forward, _FIX_VECTOR* up, _ATTITUDE* out);
