// Tests of the float library: degree normalisation, matrices from and to angles, levelling, frames and rays.
#include "shell/fmat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/evp.h"
#include "shell/util.h"

namespace {

// Checks the degree helpers, matrices, frames and vector routines against numbers worked out by
// hand, or by undoing one operation with its opposite. Directions are compared component by
// component and angles mostly on the circle. Several tests pass one object through a chain of
// calls, so the order of those calls is part of the expected numbers. The tests share no state
// except the global viewport, which the last one changes and puts back.
constexpr float kTol = 1e-4f;

// With a tolerance of 0 this demands equality, which the tests use where a value must not be
// touched at all.
void expect_vec(const _FVEC& v, float x, float y, float z, float tol = kTol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// Angles compared on the circle, so that 359.9999 matches 0.
void expect_angle(float got, float want, float tol = 1e-3f) {
  // Adding 540 keeps the fmod argument positive for differences above -540 and puts a match at
  // 180, away from the wrap. For 359.9999 against 0, 899.9999 leaves 179.9999, so the difference
  // is -0.0001.
  float d = std::fmod(got - want + 540.0f, 360.0f) - 180.0f;
  EXPECT_NEAR(d, 0.0f, tol) << "got " << got << " want " << want;
}

// The signed form covers [-180, 180), so both 180 and -180 give -180, while the unsigned form
// gives 180 for both.
TEST(UtilDegrees, NormaliseIntoOneTurnWithAStepLimit) {
  struct Case {
    float in, out, out_signed;
  };
  // An input beyond the step limit gives 0, not a remainder: 1.0e7 is 280 past a whole number of
  // turns, yet 0 is expected. The large finite inputs are whole numbers below 2^24, which a float
  // holds exactly, so the results can be compared with EXPECT_EQ.
  const Case cases[] = {
      {-90.0f, 270.0f, -90.0f},
      {360.0f, 0.0f, 0.0f},
      {720.0f, 0.0f, 0.0f},
      {180.0f, 180.0f, -180.0f},
      {-180.0f, 180.0f, -180.0f},
      {190.0f, 190.0f, -170.0f},
      {-190.0f, 170.0f, 170.0f},
      {1.0e7f, 0.0f, 0.0f},                    // would need more than 19,999 subtractions
      {360.0f * 19999.0f + 5.0f, 5.0f, 5.0f},  // exactly 19,999 steps
      {360.0f * 20000.0f + 5.0f, 0.0f, 0.0f},  // a 20,000th step is refused
      {-360.0f * 19999.0f + 5.0f, 5.0f, 5.0f},
      {std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(util_NormalizeDegrees(c.in), c.out) << c.in;
    EXPECT_EQ(util_NormalizeDegreesSigned(c.in), c.out_signed) << c.in;
  }
  EXPECT_TRUE(util_IsNan(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(util_IsNan(1.0f));
}

TEST(UtilDegrees, AnglesPairsAndLengths) {
  EXPECT_FLOAT_EQ(util_AcosDegrees(2.0f), 0.0f);  // clamped
  EXPECT_FLOAT_EQ(util_AcosDegrees(-1.5f), 180.0f);
  EXPECT_FLOAT_EQ(util_Atan2Degrees(1.0f, 0.0f), 90.0f);
  // The short degree factor 0.017453 leaves cos 60 a little above one half.
  EXPECT_FLOAT_EQ(util_CosDegrees(60.0f), std::cos(60.0f * 0.017453f));
  // The short factor makes the angle about 1.8e-5 radians too small, which raises the cosine to
  // about 0.500015. An exact conversion would fail this line.
  EXPECT_GT(util_CosDegrees(60.0f), 0.50001f);
  float a = 1.0f, b = 0.0f;
  util_RotatePairDegrees(&a, &b, 90.0f);
  EXPECT_NEAR(a, 0.0f, 1e-6f);
  EXPECT_NEAR(b, 1.0f, 1e-6f);
  // The opposite turn starts from the pair just produced, so getting (1, 0) back shows that the
  // two routines undo each other.
  util_RotatePairDegreesNeg(&a, &b, 90.0f);
  EXPECT_NEAR(a, 1.0f, 1e-6f);
  EXPECT_NEAR(b, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(util_Hypot2D(3.0f, 4.0f), 5.0f);
  EXPECT_FLOAT_EQ(util_Hypot3D(0.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(util_Distance2D(1.0f, 1.0f, 4.0f, 5.0f), 5.0f);
}

TEST(FmatAngles, ListedOrientations) {
  _FMAT m;
  // Yaw 90 swings forward from +z to +x, and the right axis follows from +x to -z.
  fmat_FromAngles(&m, 90.0f, 0.0f, 0.0f);
  expect_vec(m.row[2], 1, 0, 0);
  expect_vec(m.row[0], 0, 0, -1);
  _FANGLES a = fmat_ToAngles(&m);
  expect_angle(a.yaw, 90.0f);
  expect_angle(a.pitch, 0.0f);
  expect_angle(a.roll, 0.0f);

  // Positive roll lifts the right axis: at 90 it points straight up and the up axis lies along -x.
  fmat_FromAngles(&m, 0.0f, 0.0f, 90.0f);
  expect_vec(m.row[0], 0, 1, 0);
  expect_vec(m.row[1], -1, 0, 0);

  fmat_Identity(&m);
  a = fmat_ToAngles(&m);
  // Exact zeros are required here, since expect_angle would also accept 359.9999 for an
  // orientation that was never turned.
  EXPECT_EQ(a.yaw, 0.0f);
  EXPECT_EQ(a.pitch, 0.0f);
  EXPECT_EQ(a.roll, 0.0f);

  // A negative pitch comes back as its equivalent in [0, 360), so -10 reads as 350.
  fmat_FromAngles(&m, 0.0f, -10.0f, 0.0f);  // pitched down by 10 degrees
  EXPECT_LT(m.row[2].y, 0.0f);
  a = fmat_ToAngles(&m);
  EXPECT_NEAR(a.pitch, 350.0f, 1e-3f);
  expect_angle(a.yaw, 0.0f);
  expect_angle(a.roll, 0.0f);
}

TEST(FmatAngles, RoundTripOfGeneralAngles) {
  // Every pitch is within 90 degrees of level (330 counts as -30). Beyond that, a second set of
  // angles describes the same orientation and the round trip need not return the one put in.
  const _FANGLES cases[] = {{200.0f, 20.0f, 300.0f}, {45.0f, 330.0f, 10.0f}, {359.0f, 80.0f, 170.0f}};
  for (const _FANGLES& c : cases) {
    _FMAT m;
    fmat_FromAngles(&m, c.yaw, c.pitch, c.roll);
    _FANGLES a = fmat_ToAngles(&m);
    expect_angle(a.yaw, c.yaw, 2e-3f);
    expect_angle(a.pitch, c.pitch, 2e-3f);
    expect_angle(a.roll, c.roll, 2e-3f);
    // expect_angle takes -160 for 200, so the range of the yaw needs its own check.
    EXPECT_GE(a.yaw, 0.0f);
    EXPECT_LT(a.yaw, 360.0f);
  }
}

TEST(FmatRotate, TurnsAboutOwnAxes) {
  _FMAT m;
  fmat_Identity(&m);
  fmat_RotateAboutUp(&m, 10.0f);
  expect_angle(fmat_ToAngles(&m).yaw, 350.0f);  // heading decreases
  // The turn continues from heading 350: adding 30 gives 380, which reads as 20.
  fmat_RotateAboutUpNeg(&m, 30.0f);
  expect_angle(fmat_ToAngles(&m).yaw, 20.0f);

  fmat_Identity(&m);
  fmat_RotateAboutRight(&m, 10.0f);
  expect_angle(fmat_ToAngles(&m).pitch, 350.0f);  // the nose drops
  // From a pitch of 350, raising the nose by 20 passes through level and ends at 10.
  fmat_RotateAboutRightNeg(&m, 20.0f);
  expect_angle(fmat_ToAngles(&m).pitch, 10.0f);

  fmat_Identity(&m);
  fmat_RotateAboutForward(&m, 10.0f);
  expect_angle(fmat_ToAngles(&m).roll, 10.0f);  // the +x wing lifts
  // The roll goes from 10 to -15, read as 345.
  fmat_RotateAboutForwardNeg(&m, 25.0f);
  expect_angle(fmat_ToAngles(&m).roll, 345.0f);
}

TEST(FmatLevel, LevelsRollAndLeavesUpsideDownAlone) {
  // The second yaw takes the forward axis off world z, so levelling must work about the matrix's
  // own forward axis.
  for (float yaw : {0.0f, 40.0f}) {
    _FMAT m;
    fmat_FromAngles(&m, yaw, 0.0f, 30.0f);
    _FVEC forward = m.row[2];
    // With pitch 0 the whole tilt of the up axis comes from the roll, so the angle to world up
    // equals 30.
    EXPECT_NEAR(fmat_AngleToUp(&m), 30.0f, 1e-3f);
    fmat_Level(&m);
    expect_vec(m.row[1], 0, 1, 0, 1e-3f);
    expect_vec(m.row[2], forward.x, forward.y, forward.z, 1e-3f);
  }
  _FMAT half;
  fmat_FromAngles(&half, 0.0f, 0.0f, 30.0f);
  // The fraction is the share of the tilt removed: half of 30 leaves 15.
  fmat_LevelPartly(&half, 0.5f);
  expect_angle(fmat_ToAngles(&half).roll, 15.0f, 1e-2f);

  // Up is exactly opposite to world up, so no direction of turn is shorter than another. The
  // matrix must come back unchanged to the last bit.
  _FMAT upside = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  _FMAT before = upside;
  fmat_Level(&upside);
  for (int i = 0; i < 3; i++) expect_vec(upside.row[i], before.row[i].x, before.row[i].y, before.row[i].z, 0.0f);
}

TEST(FmatBearing, BearingsRollAndFacing) {
  _FFRAME f;
  fmat_FrameIdentity(&f);
  f.position = {10.0f, 0.0f, 10.0f};
  _FVEC behind = {10.0f, 0.0f, 0.0f};
  _FPAIR b = fmat_PointBearing(&f, &behind);
  // The point lies straight behind, at offset (0, 0, -10). The range is [-180, 180), so the result
  // is -180 and not 180.
  EXPECT_FLOAT_EQ(b.a, -180.0f);
  // The offset is (1, sqrt 2, 1). Its horizontal length is also sqrt 2, which makes both the yaw
  // and the pitch 45.
  _FVEC right_up = {11.0f, std::sqrt(2.0f), 11.0f};
  b = fmat_PointBearing(&f, &right_up);
  EXPECT_NEAR(b.a, 45.0f, 1e-3f);
  EXPECT_NEAR(b.b, 45.0f, 1e-3f);

  _FFRAME rolled;
  fmat_FrameIdentity(&rolled);
  fmat_FromAngles(&rolled.orientation, 0.0f, 0.0f, 30.0f);
  _FFRAME level;
  fmat_FrameIdentity(&level);
  EXPECT_NEAR(fmat_RelativeRoll(&level, &rolled), -30.0f, 1e-3f);  // B's up leans toward A's -x

  _FFRAME eye;
  fmat_FrameIdentity(&eye);
  eye.position = {1.0f, 2.0f, 3.0f};
  // The eye starts with yaw, pitch and roll all set, so the checks below also show that nothing of
  // the old orientation remains.
  fmat_FromAngles(&eye.orientation, 10.0f, 20.0f, 30.0f);
  _FVEC target = {11.0f, 12.0f, 3.0f};
  fmat_FrameFacePoint(&eye, &target);
  expect_vec(eye.position, 1, 2, 3, 0.0f);
  const float h = std::sqrt(0.5f);
  // The offset to the target is (10, 10, 0), whose unit vector has sqrt(0.5) in x and y.
  expect_vec(eye.orientation.row[2], h, h, 0, 1e-3f);
  EXPECT_NEAR(eye.orientation.row[0].y, 0.0f, 1e-3f);  // no roll
}

TEST(FmatDirectionAngles, YawAndPitchOfTheAirflow) {
  _FMAT m;
  fmat_Identity(&m);
  const float d = 3.14159265f / 180.0f;
  struct Case {
    float yaw, elevation, a, b;
  };
  // a is measured from -x and b from -y; a sideways direction has no pitch.
  const Case cases[] = {{0, 0, 0, 0}, {60, 0, 300, 0}, {0, 20, 0, 340}, {60, 20, 300, 340}, {-70, -10, 70, 10}};
  // For {60, 0} the direction is (0.866, 0, 0.5). Taking -x turns the yaw to -60, which reads as
  // 300. In {60, 20} the expected pitch stays 340, because the height is set against the
  // horizontal length 0.940 and not against z alone, 0.470.
  for (const Case& c : cases) {
    _FVEC v = {std::cos(c.elevation * d) * std::sin(c.yaw * d), std::sin(c.elevation * d),
               std::cos(c.elevation * d) * std::cos(c.yaw * d)};
    _FPAIR r = fmat_DirectionAngles(&v, &m);
    expect_angle(r.a, c.a);
    expect_angle(r.b, c.b);
  }
  // Taken in the matrix's axes: the same airflow seen from a frame yawed by 60 has no yaw.
  fmat_FromAngles(&m, 60.0f, 0.0f, 0.0f);
  _FVEC v = {std::sin(60 * d), 0.0f, std::cos(60 * d)};
  _FPAIR r = fmat_DirectionAngles(&v, &m);
  expect_angle(r.a, 0.0f);
  expect_angle(r.b, 0.0f);
}

TEST(FmatFrames, TransformsInvert) {
  _FFRAME f;
  f.position = {10.0f, -5.0f, 3.0f};
  fmat_FromAngles(&f.orientation, 30.0f, 20.0f, 10.0f);
  const _FVEC local = {1.0f, 2.0f, 3.0f};
  _FVEC world, back;
  fmat_PointToWorld(&local, &f, &world);
  // The way back must subtract the position before rotating, the reverse of the order on the way
  // out.
  fmat_PointToLocal(&world, &f, &back);
  expect_vec(back, local.x, local.y, local.z);

  fmat_DirToWorld(&local, &f, &world);
  // A direction is rotated but not shifted, so its length survives; adding the position would
  // change it.
  EXPECT_NEAR(fvec_Length(&world), fvec_Length(&local), kTol);
  fvec_RotateToLocal(&world, &f.orientation);
  expect_vec(world, local.x, local.y, local.z);

  _FVEC offset;
  fmat_AddPosition(&local, &f, &offset);
  // The orientation plays no part here: 1 + 10, 2 - 5 and 3 + 3, all exact in a float.
  expect_vec(offset, 11.0f, -3.0f, 6.0f, 0.0f);

  // A frame in its own terms is the identity at the origin.
  _FFRAME self;
  fmat_FrameToLocal(&f, &f, &self);
  expect_vec(self.position, 0, 0, 0);
  expect_vec(self.orientation.row[0], 1, 0, 0);
  expect_vec(self.orientation.row[1], 0, 1, 0);
  expect_vec(self.orientation.row[2], 0, 0, 1);

  // B expressed in A, taken back to the world through A, is B again.
  _FFRAME b;
  b.position = {-4.0f, 7.0f, 1.0f};
  fmat_FromAngles(&b.orientation, 200.0f, -15.0f, 80.0f);
  _FFRAME rel;
  fmat_FrameToLocal(&b, &f, &rel);
  _FVEC pos;
  fmat_PointToWorld(&rel.position, &f, &pos);
  expect_vec(pos, b.position.x, b.position.y, b.position.z);
  // The rows are directions, so they go back through the rotation alone, while the position above
  // also needed the offset.
  for (int i = 0; i < 3; i++) {
    _FVEC row;
    fmat_DirToWorld(&rel.orientation.row[i], &f, &row);
    expect_vec(row, b.orientation.row[i].x, b.orientation.row[i].y, b.orientation.row[i].z);
  }

  _FFRAME moved;
  fmat_FrameCopy(&f, &moved);
  // Forward and back cancel, as do up and down, and right 3 less left 1 leaves 2. The moves use
  // the frame's own axes, so the end point is local (2, 0, 0) taken to the world.
  fmat_FrameMoveForward(&moved, 2.0f);
  fmat_FrameMoveBack(&moved, 2.0f);
  fmat_FrameMoveRight(&moved, 3.0f);
  fmat_FrameMoveLeft(&moved, 1.0f);
  fmat_FrameMoveUp(&moved, 1.0f);
  fmat_FrameMoveDown(&moved, 1.0f);
  const _FVEC two_right = {2.0f, 0.0f, 0.0f};
  fmat_PointToWorld(&two_right, &f, &world);
  expect_vec(moved.position, world.x, world.y, world.z);
}

TEST(FvecLengths, ZeroVectorsAndClamping) {
  _FVEC zero = {0, 0, 0};
  fvec_Normalize(&zero);
  expect_vec(zero, 0, 0, 0, 0.0f);
  _FVEC v = {3, 4, 0};
  // The length is 5, so both components are doubled.
  fvec_SetLength(&v, 10.0f);
  expect_vec(v, 6, 8, 0);
  fvec_SetLength(&v, 0.0f);
  expect_vec(v, 0, 0, 0, 0.0f);
  fvec_SetLength(&zero, 5.0f);
  expect_vec(zero, 0, 0, 0, 0.0f);
  _FVEC n = {0, 0, -2};
  fvec_Normalize(&n);
  expect_vec(n, 0, 0, -1, 0.0f);

  float p[2] = {3, 4};
  fvec_ClampLength2D(p, 10.0f);
  EXPECT_FLOAT_EQ(p[0], 3.0f);
  // The limit 10 left the length of 5 alone; 2.5 halves it to (1.5, 2).
  fvec_ClampLength2D(p, 2.5f);
  EXPECT_FLOAT_EQ(p[0], 1.5f);
  EXPECT_FLOAT_EQ(p[1], 2.0f);
  fvec_ClampLength2D(p, 0.0f);
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_EQ(p[1], 0.0f);
}

TEST(FvecAngles, AngleBetweenAndParallel) {
  _FVEC x2 = {2, 0, 0}, y3 = {0, 3, 0}, x3 = {3, 0, 0}, down = {0, -1, 0}, up = {0, 1, 0};
  EXPECT_FLOAT_EQ(fvec_AngleBetween(&x2, &y3), 90.0f);
  EXPECT_FLOAT_EQ(fvec_AngleBetween(&x2, &x3), 0.0f);  // a dot above 1 is recomputed from unit copies
  // The dots are exactly 1 and -1, the two values that count as parallel.
  EXPECT_FALSE(fvec_NotParallel(&up, &up));
  EXPECT_FALSE(fvec_NotParallel(&up, &down));
  EXPECT_TRUE(fvec_NotParallel(&up, &x2));
  _FVEC c;
  fvec_Cross(&x2, &y3, &c);
  expect_vec(c, 0, 0, 6, 0.0f);
}

TEST(FvecRayPlane, HitsMissesAndTheParallelLimit) {
  const _FVEC normal = {0, 1, 0}, origin = {0, 0, 0};
  // The nines show that a parallel ray really overwrites the output with zeros.
  _FVEC out = {9, 9, 9};
  const _FVEC start = {0, 0, 0};
  const _FVEC flat = {1, 0, 0};
  EXPECT_FALSE(fvec_RayPlaneHit(&start, &flat, &normal, &origin, &out));
  expect_vec(out, 0, 0, 0, 0.0f);

  const _FVEC plane = {0, 1, 0};
  const _FVEC below_limit = {1, 0.000009f, 0};
  out = {9, 9, 9};
  EXPECT_FALSE(fvec_RayPlaneHit(&start, &below_limit, &normal, &plane, &out));
  expect_vec(out, 0, 0, 0, 0.0f);
  // The parallel band includes its lower end and excludes its upper one, so -0.00001 is refused
  // while +0.00001 is a hit.
  const _FVEC negative_limit = {1, -0.00001f, 0};
  EXPECT_FALSE(fvec_RayPlaneHit(&start, &negative_limit, &normal, &plane, &out));
  expect_vec(out, 0, 0, 0, 0.0f);
  const _FVEC at_limit = {1, 0.00001f, 0};
  EXPECT_TRUE(fvec_RayPlaneHit(&start, &at_limit, &normal, &plane, &out));
  // Here t is about 100000, so the hit is far out along x but still at height 1.
  EXPECT_NEAR(out.y, 1.0f, 1e-3f);

  // The step is (0, -1, 0) and the plane is 8 below the start, so t is 8. The 5s in the plane
  // point have no effect, as the normal has no x or z part.
  const _FVEC high = {0, 10, 0}, lower = {0, 9, 0}, two = {5, 2, 5};
  EXPECT_TRUE(fvec_RayPlaneHit(&high, &lower, &normal, &two, &out));
  expect_vec(out, 0, 2, 0);
  // The plane behind the start: a miss that still gives the point.
  const _FVEC twelve = {0, 12, 0};
  EXPECT_FALSE(fvec_RayPlaneHit(&high, &lower, &normal, &twelve, &out));
  expect_vec(out, 0, 12, 0);

  const _FVEC ax = {1, 0, 0}, az = {0, 0, 1}, pt = {4, 7, -2}, o = {1, 1, 1};
  // The offset is (3, 6, -3); its 6 along y belongs to neither axis and drops out.
  _FPAIR pc = fvec_PlaneCoords(&pt, &o, &ax, &az);
  EXPECT_FLOAT_EQ(pc.a, 3.0f);
  EXPECT_FLOAT_EQ(pc.b, -3.0f);
}

TEST(FvecOverlay, ProjectsOnlyInFront) {
  // The centre and scales come from the current viewport.
  const _EVP saved = evp_Current;
  evp_Current.centre_x = 160.0f;
  evp_Current.centre_y = 120.0f;
  evp_Current.scale_x = 256.0f;
  evp_Current.scale_y = 200.0f;
  // The -7 values show that a refused point leaves the output untouched.
  int32_t out[2] = {-7, -7};
  const _FVEC at_eye = {1, 1, 0}, behind = {1, 1, -3};
  EXPECT_FALSE(fvec_ProjectOverlay(&at_eye, out));
  EXPECT_FALSE(fvec_ProjectOverlay(&behind, out));
  EXPECT_EQ(out[0], -7);
  EXPECT_EQ(out[1], -7);
  const _FVEC p = {1, 1, 2};
  EXPECT_TRUE(fvec_ProjectOverlay(&p, out));
  // x is 160 + 1 * 256 / 2 and y is 120 - 1 * 200 / 2; the minus sign places points above the eye
  // higher on a screen whose rows count downward.
  EXPECT_EQ(out[0], 160 + 128);
  EXPECT_EQ(out[1], 120 - 100);
  // A viewport made current moves the projection with it.
  evp_Current.centre_x = 320.0f;
  evp_Current.scale_x = 100.0f;
  EXPECT_TRUE(fvec_ProjectOverlay(&p, out));
  EXPECT_EQ(out[0], 320 + 50);
  EXPECT_EQ(out[1], 120 - 100);
  // Ties round to even: 0.5 and 1.5 of a pixel.
  evp_Current.centre_x = 0.0f;
  // With scale_x still 100, the quotients are exactly 0.5 and 1.5, which round to 0 and 2.
  const _FVEC half = {1, 0, 200}, one_half = {3, 0, 200};
  fvec_ProjectOverlay(&half, out);
  EXPECT_EQ(out[0], 0);
  fvec_ProjectOverlay(&one_half, out);
  EXPECT_EQ(out[0], 2);
  // A failed EXPECT does not leave the test, so the global viewport is restored even then.
  evp_Current = saved;
}

}  // namespace
