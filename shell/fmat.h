// Floating-point orientation matrices and frames: angles in degrees, turns about own axes, levelling, bearings.
#pragma once
#include "shell/fvec.h"

// Yaw, pitch and roll in degrees.
struct _FANGLES {
  float yaw;
  float pitch;
  float roll;
};

void fmat_Identity(_FMAT* m);
void fmat_Copy(const _FMAT* source, _FMAT* destination);
void fmat_FromAngles(_FMAT* m, float yaw, float pitch, float roll);
// Each angle in [0, 360).
_FANGLES fmat_ToAngles(const _FMAT* m);
void fmat_RotateAboutForward(_FMAT* m, float angle);
void fmat_RotateAboutForwardNeg(_FMAT* m, float angle);
// Heading decreases by the angle.
void fmat_RotateAboutUp(_FMAT* m, float angle);
void fmat_RotateAboutUpNeg(_FMAT* m, float angle);
// The nose drops by the angle.
void fmat_RotateAboutRight(_FMAT* m, float angle);
void fmat_RotateAboutRightNeg(_FMAT* m, float angle);
float fmat_AngleToUp(const _FMAT* m);
void fmat_TurnAboutBasisRight(_FMAT* m, const _FMAT* basis, float angle);
void fmat_Level(_FMAT* m);
void fmat_LevelPartly(_FMAT* m, float fraction);
// Each row of A expressed in B's axes.
void fmat_MatrixToLocal(const _FMAT* a, const _FMAT* b, _FMAT* destination);
// Yaw (from -x and z) and pitch (from -y and z) of a direction in the matrix's axes, each in [0, 360).
_FPAIR fmat_DirectionAngles(const _FVEC* direction, const _FMAT* m);

void fmat_FrameIdentity(_FFRAME* f);
void fmat_FrameCopy(const _FFRAME* source, _FFRAME* destination);
void fmat_FrameMoveForward(_FFRAME* f, float distance);
void fmat_FrameMoveBack(_FFRAME* f, float distance);
void fmat_FrameMoveRight(_FFRAME* f, float distance);
void fmat_FrameMoveLeft(_FFRAME* f, float distance);
void fmat_FrameMoveUp(_FFRAME* f, float distance);
void fmat_FrameMoveDown(_FFRAME* f, float distance);
void fmat_PointToWorld(const _FVEC* local, const _FFRAME* f, _FVEC* destination);
void fmat_DirToWorld(const _FVEC* local, const _FFRAME* f, _FVEC* destination);
void fmat_AddPosition(const _FVEC* point, const _FFRAME* f, _FVEC* destination);
void fmat_PointToLocal(const _FVEC* world, const _FFRAME* f, _FVEC* destination);
// Frame B expressed in frame A.
void fmat_FrameToLocal(const _FFRAME* b, const _FFRAME* a, _FFRAME* destination);
// Yaw (a) and pitch (b) of a world point seen from the frame, each in [-180, 180).
_FPAIR fmat_PointBearing(const _FFRAME* f, const _FVEC* point);
// Roll of B's up axis in A's axes, in [-180, 180).
float fmat_RelativeRoll(const _FFRAME* a, const _FFRAME* b);
// The orientation replaced by one without roll that faces the point.
void fmat_FrameFacePoint(_FFRAME* f, const _FVEC* point);
