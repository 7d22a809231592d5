// Floating-point vectors of the flight model and the cameras (metres; y up, +z forward, +x right).
#pragma once
#include <cstdint>

struct _FVEC {
  float x;
  float y;
  float z;
};

// Rows: the right, up and forward axes in world coordinates.
struct _FMAT {
  _FVEC row[3];
};

// A position followed by an orientation.
struct _FFRAME {
  _FVEC position;
  _FMAT orientation;
};

// Two results of one query, in the order named by the routine.
struct _FPAIR {
  float a;
  float b;
};

extern const _FVEC fvec_WorldUp;

void fvec_Copy(const _FVEC* source, _FVEC* destination);
void fvec_Zero(_FVEC* v);
void fvec_Add(const _FVEC* source, _FVEC* destination);
void fvec_Sub(const _FVEC* source, _FVEC* destination);
void fvec_Scale(_FVEC* v, float factor);
float fvec_Dot(const _FVEC* a, const _FVEC* b);
void fvec_Cross(const _FVEC* a, const _FVEC* b, _FVEC* destination);
float fvec_Length(const _FVEC* v);
float fvec_Distance(const _FVEC* a, const _FVEC* b);
// A vector of length 0 is left unchanged.
void fvec_Normalize(_FVEC* v);
// The zero vector when the length asked is 0 or the vector has none.
void fvec_SetLength(_FVEC* v, float length);
float fvec_AngleBetween(const _FVEC* a, const _FVEC* b);
// False when exactly parallel or opposite.
bool fvec_NotParallel(const _FVEC* a, const _FVEC* b);
void fvec_AddAlongRight(_FVEC* v, const _FMAT* m, float distance);
void fvec_AddAlongUp(_FVEC* v, const _FMAT* m, float distance);
void fvec_AddAlongForward(_FVEC* v, const _FMAT* m, float distance);
// World direction into the matrix's axes, in place.
void fvec_RotateToLocal(_FVEC* v, const _FMAT* m);
// Direction in the matrix's axes to world, in place.
void fvec_RotateToWorld(_FVEC* v, const _FMAT* m);
// Two-float vectors (v[0], v[1]).
void fvec_Zero2D(float* v);
void fvec_ClampLength2D(float* v, float maximum);
// True on a hit in front of the ray start; a parallel ray writes (0, 0, 0).
bool fvec_RayPlaneHit(const _FVEC* start, const _FVEC* second, const _FVEC* normal, const _FVEC* plane_point,
                      _FVEC* out);
// A . (point - origin) and B . (point - origin).
_FPAIR fvec_PlaneCoords(const _FVEC* point, const _FVEC* origin, const _FVEC* axis_a, const _FVEC* axis_b);
// Writes the overlay screen position (two integers) through the current viewport's centre and
// scales when z is above 0; answers whether it wrote.
bool fvec_ProjectOverlay(const _FVEC* v, int32_t* out);
// The vector turned about the basis's right axis by the angle in degrees.
void fvec_TurnAboutBasisRight(_FVEC* v, const _FMAT* basis, float angle);
