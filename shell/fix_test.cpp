// Tests of the fixed-point maths: tables, sines, arctangent, lengths, rotations and axes to angles.
#include "shell/fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the tables and functions to integers worked out by hand and to floating-point trigonometry
// within stated tolerances. The table tests come first because sines, arctangents and rotations
// all build on those entries. Tests that rotate vectors replace the global current rotation, and
// each loads its own before using it, so they do not depend on the order in which they run. The
// later tests close the loop by turning vectors or axes one way and recovering the start.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

TEST(FixTables, SineTableHoldsPeaksAndTruncatedSines) {
  EXPECT_EQ(_SINE_TABLE[0], 0);
  EXPECT_EQ(_SINE_TABLE[128], 65535);
  EXPECT_EQ(_SINE_TABLE[256], 0);
  EXPECT_EQ(_SINE_TABLE[384], -65535);
  EXPECT_EQ(_SINE_TABLE[640], 65535);
  for (int i = 0; i < 512; i++) {
    long double exact = 65536.0L * std::sin(2.0L * kPi * i / 512.0L);
    long double truncated = std::trunc(exact);
    // One unit of slack is needed at the peaks, where the exact value is 65536 and the table holds
    // 65535.
    EXPECT_LE(std::fabs(static_cast<long double>(_SINE_TABLE[i]) - truncated), 1.0L) << "entry " << i;
    EXPECT_LE(std::abs(_SINE_TABLE[i]), 65535) << "entry " << i;
  }
  // The repeated half turn lets a cosine be read at index + 128 without wrapping the index.
  for (int i = 512; i < 768; i++) EXPECT_EQ(_SINE_TABLE[i], _SINE_TABLE[i - 512]) << "entry " << i;
}

TEST(FixTables, ArctangentTableIsFlooredAndEndsAt3FFD) {
  for (int i = 0; i < 4096; i++) {
    long double turn = std::atan(static_cast<long double>(i) / 4096.0L) * 0x20000 / (2.0L * kPi);
    EXPECT_EQ(_ATAN_TABLE[i], static_cast<uint16_t>(std::floor(turn))) << "entry " << i;
  }
  EXPECT_EQ(_ATAN_TABLE[4095], 0x3FFD);
  // An exact eighth of a turn would be 0x4000. The last entry repeats its neighbour instead, which
  // is why the loop above stops at 4095.
  EXPECT_EQ(_ATAN_TABLE[4096], 0x3FFD);
}

TEST(FixSin, PeaksMaskingAndInterpolation) {
  EXPECT_EQ(fix_Sin(0x800000), 65535);
  EXPECT_EQ(fix_Sin(0x1800000), -65535);
  EXPECT_EQ(fix_Sin(0x2000000), fix_Sin(0));
  EXPECT_EQ(fix_Sin(0), 0);
  // Bits above the low 25 are whole turns: 0x7E123456 masks to 0x123456.
  EXPECT_EQ(fix_Sin(0x7E123456), fix_Sin(0x7E123456 & 0x1FFFFFF));
  // Halfway through the first step: 0 + floor(804 / 2).
  EXPECT_EQ(fix_Sin(0x8000), 402);
  // Interpolation on a falling stretch floors toward minus infinity.
  int32_t t = _SINE_TABLE[300], u = _SINE_TABLE[301];
  // 0x4000 is a quarter of a step. Here u is below t, so truncating instead of flooring could be
  // one too high.
  EXPECT_EQ(fix_Sin((300 << 16) | 0x4000), t + static_cast<int32_t>(std::floor((u - t) / 4.0)));
}

TEST(FixSin, SetHoldsSinesAndCosinesInOrder) {
  _SINCOS_SET s;
  // The added 0x6000000 is three full turns, which must drop out; the second set below leaves them
  // off and still has to match.
  fix_SinCosSet(0x800000, 0x400000 | 0x6000000, 0x1800000, &s);
  EXPECT_EQ(s.sin_yaw, 65535);
  EXPECT_EQ(s.cos_yaw, 0);
  EXPECT_EQ(s.sin_pitch, fix_Sin(0x400000));
  EXPECT_EQ(s.cos_pitch, fix_Sin(0x400000 + 0x800000));
  EXPECT_EQ(s.sin_roll, -65535);
  EXPECT_EQ(s.cos_roll, 0);
  _SINCOS_SET c;
  fix_SinCosSetC(&c, 0x800000, 0x400000, 0x1800000);
  // Six 32-bit integers leave no padding, so the bytes can be compared directly.
  EXPECT_EQ(0, std::memcmp(&s, &c, sizeof s));
}

TEST(FixAtan2, AxesDiagonalsAndTheTurnBoundary) {
  struct Case {
    int32_t a, b;
    _BINANGLE expected;
  };
  const Case cases[] = {
      {0, 0, 0},
      {-1, 0, 0x800000},
      {0, 1, 0x1000000},
      {1, 0, 0x1800000},
      {0, -1, 0},
      {-1, -1, 0x400300},
      {1, -1, 0x1C00300},
      {1, -100000, 0},  // just clockwise of +z: 0, not a full turn
      {INT32_MIN, 0, 0x800000},
      {0, INT32_MIN, 0},
      {INT32_MAX, INT32_MIN, 0x1C00000 | 0x300},
  };
  // Equal magnitudes read the last table entry, 0x3FFD, so the diagonals miss the exact eighth
  // turn by 0x300. The rows with INT32_MIN need magnitudes wider than 32 bits.
  for (const Case& c : cases) EXPECT_EQ(fix_Atan2(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(FixAtan2, EveryOctantAgreesWithTheTrueAngle) {
  const double r = 1.0e6;
  for (int octant = 0; octant < 8; octant++) {
    // The angles keep clear of the octant borders, so each octant exercises its own branch of the
    // function.
    for (double within : {5.0, 22.5, 40.0}) {
      double degrees = octant * 45.0 + within;
      double t = degrees * M_PI / 180.0;
      // The inputs follow the convention a = -r sin t and b = -r cos t. A radius of a million
      // keeps the rounding to integers far smaller than a table step.
      int32_t a = static_cast<int32_t>(std::lround(-r * std::sin(t)));
      int32_t b = static_cast<int32_t>(std::lround(-r * std::cos(t)));
      double expected = degrees / 360.0 * 0x2000000;
      _BINANGLE got = fix_Atan2(a, b);
      EXPECT_GE(got, 0);
      EXPECT_LT(got, 0x2000000);
      // One table step and the floors cost at most about 0x3A0 near the diagonal.
      EXPECT_NEAR(got, expected, 0x400) << "at " << degrees << " degrees";
    }
  }
}

TEST(FixLength, ExactAndFastLengths) {
  struct Case {
    _FIX_VECTOR v;
    int32_t exact, fast;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 1},
      {{3, 4, 0}, 5, 4},
      {{1, 1, 0}, 1, 1},
      {{0x10000, 0, 0}, 0x10000, 0x10000},
      {{0, -0x30000, 0x40000}, 0x50000, 0x40000 + 0xF000},
      {{0, 0, -7}, 7, 7},
  };
  // For (3, 4, 0) the fast length is 4, because 5/16 of 3 is below one and is dropped; the exact
  // length is 5.
  for (const Case& c : cases) {
    EXPECT_EQ(fix_VecLength(&c.v), c.exact) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_EQ(fix_VecLengthFast(&c.v), c.fast) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
  // Never 0 for a non-zero vector, however small.
  const _FIX_VECTOR tiny[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {-1, -1, -1}};
  for (const _FIX_VECTOR& v : tiny) EXPECT_GT(fix_VecLengthFast(&v), 0);
  // Lengths beyond 32 bits saturate: never a negative length that would flip a normalised vector.
  const _FIX_VECTOR big[] = {{INT32_MIN, 0, 0}, {0x70000000, 0x70000000, 0}, {INT32_MAX, INT32_MIN, INT32_MIN}};
  // For two components of 0x70000000 the fast sum is 0x70000000 + 0x23000000 = 0x93000000, which
  // as a signed number would be negative.
  for (const _FIX_VECTOR& v : big) {
    EXPECT_EQ(fix_VecLengthFast(&v), INT32_MAX) << v.x << " " << v.y << " " << v.z;
    EXPECT_EQ(fix_VecLength(&v), INT32_MAX) << v.x << " " << v.y << " " << v.z;
  }
}

TEST(FixLength, NormalisationScalesToUnitAndKeepsZeroAtZero) {
  _FIX_VECTOR v = {3 << 16, 4 << 16, 0};
  fix_VecNormalize(&v);
  EXPECT_EQ(v.x, 39321);  // trunc(0.6 x 65536)
  EXPECT_EQ(v.y, 52428);
  EXPECT_EQ(v.z, 0);

  _FIX_VECTOR n = {-3 << 16, 0, 4 << 16};
  fix_VecNormalize(&n);
  EXPECT_EQ(n.x, -39321);  // truncation toward zero

  _FIX_VECTOR zero = {0, 0, 0};
  fix_VecNormalize(&zero);
  EXPECT_EQ(zero.x | zero.y | zero.z, 0);
  // The exact version meets length 0 and clears the vector; the fast one divides by 1. Both must
  // leave zero.
  fix_VecNormalizeFast(&zero);
  EXPECT_EQ(zero.x | zero.y | zero.z, 0);

  _FIX_VECTOR f = {100000, 100000, 0};
  // The fast length is 100000 + 31250 = 131250, short of the true 141421, so each component
  // becomes 49932 and the result is too long.
  fix_VecNormalizeFast(&f);
  EXPECT_LE(f.x, 0x10000);
  EXPECT_EQ(f.x, f.y);
  EXPECT_NEAR(std::hypot(f.x, f.y) / 65536.0, 1.077, 0.01);  // the worst case, about 7.7 per cent long
}

TEST(FixProducts, DotFloorsEachProduct) {
  _FIX_VECTOR u = {0x10000, 0x8000, -1};
  _FIX_VECTOR v = {0x8000, 0x10000, 1};
  // The third product is -1 / 65536, which floors to -1 instead of vanishing.
  EXPECT_EQ(fix_VecDot(&u, &v), 0x8000 + 0x8000 - 1);
}

TEST(FixProducts, TriangleNormalOfWrappedPositions) {
  // p0 - p1 = +z and p0 - p2 = +x, taken across the 2^32 wrap of world x.
  _FIX_VECTOR p0 = {static_cast<int32_t>(0x80000100u), 0x5000, 0x20000};
  _FIX_VECTOR p1 = {p0.x, 0x5000, 0x10000};
  // As signed numbers the two x values lie at opposite ends of the range, yet their wrapped
  // difference is 0x200, so the edge points along +x.
  _FIX_VECTOR p2 = {0x7FFFFF00, 0x5000, 0x20000};
  _FIX_VECTOR n;
  fix_TriangleNormal(&p0, &p1, &p2, &n);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0x10000);
  EXPECT_EQ(n.z, 0);
}

// Replaces the global rotation, which then serves the calls that follow until the next load.
void load(_BINANGLE yaw, _BINANGLE pitch, _BINANGLE roll) {
  _SINCOS_SET s;
  fix_SinCosSet(yaw, pitch, roll, &s);
  fix_LoadRotation(&s);
}

TEST(FixRotate, ListedAttitudes) {
  _FIX_VECTOR out;
  // Yaw 90 degrees turns +z into +x; the table's peak is 65535.
  load(0x800000, 0, 0);
  const _FIX_VECTOR forward = {0, 0, 0x10000};
  fix_RotateYaw(&forward, &out);
  EXPECT_EQ(out.x, 0xFFFF);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 0);
  // Through roll and pitch as well, whose cosines of 0 are also 65535/65536, one more unit goes.
  fix_RotateRollPitchYawC(&out, &forward);
  // Roll leaves z at 65536, pitch reduces it to 65535, and yaw carries it into x as 65534.
  EXPECT_EQ(out.x, 0xFFFE);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 0);

  // Positive roll lifts the +x wing.
  load(0, 0, 0x800000);
  const _FIX_VECTOR right = {0x10000, 0, 0};
  fix_RotateRoll(&right, &out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0xFFFF);
  EXPECT_EQ(out.z, 0);

  // Positive pitch raises the nose.
  load(0, 0x800000, 0);
  fix_RotatePitch(&forward, &out);
  EXPECT_EQ(out.y, 0xFFFF);
  EXPECT_EQ(out.z, 0);
  EXPECT_EQ(fix_CurrentRotation.set.sin_pitch, 65535);
  EXPECT_DOUBLE_EQ(fix_CurrentRotation.sin_pitch, 65535.0 / 65536.0);
}

TEST(FixRotate, RoundsTiesToEvenAndWorksInPlace) {
  // Not the sines of a real angle: two values of exactly one half produce results that end in .5.
  _SINCOS_SET half = {0x8000, 0x8000, 0, 0x10000, 0, 0x10000};
  fix_LoadRotation(&half);
  _FIX_VECTOR v = {1, 7, 0};
  fix_RotateYaw(&v, &v);  // x' = 0.5, z' = -0.5: both round to 0
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.z, 0);
  EXPECT_EQ(v.y, 7);
  _FIX_VECTOR w = {3, 0, 0};
  // This also shows that the old x is used: reading it again after the write would give z' = -0.5
  // x 2 = -1.
  fix_RotateYawC(&w, &w);  // x' = 1.5 -> 2, z' = -1.5 -> -2
  EXPECT_EQ(w.x, 2);
  EXPECT_EQ(w.z, -2);
}

TEST(FixRotate, WorldToObjectUndoesObjectToWorld) {
  const _ATTITUDE attitudes[] = {{0x123456, 0x0789AB, 0x1ABCDE}, {0x1F00000, 0x1C00000, 0x0400000}};
  for (const _ATTITUDE& a : attitudes) {
    const _FIX_VECTOR p = {1000000, -250000, 40000};
    _FIX_VECTOR world, back;
    load(a.yaw, a.pitch, a.roll);
    fix_RotateRollPitchYawC(&world, &p);
    // The way back needs the negated angles as well as the reversed order of turns.
    load(fix_WrapNeg(a.yaw), fix_WrapNeg(a.pitch), fix_WrapNeg(a.roll));
    fix_RotateYawPitchRollC(&back, &world);
    // The table sines are truncated and each turn rounds, so the point returns only nearly; 200 is
    // 0.02 per cent of the largest component.
    EXPECT_NEAR(back.x, p.x, 200);
    EXPECT_NEAR(back.y, p.y, 200);
    EXPECT_NEAR(back.z, p.z, 200);
  }
}

TEST(FixAxesToAngles, ListedOrientations) {
  _ATTITUDE out;
  // Locals that are not const, because the function works in the vectors it is given.
  _FIX_VECTOR f = {0, 0, 0x10000}, u = {0, 0x10000, 0};
  fix_AxesToAngles(&f, &u, &out);
  EXPECT_EQ(out.yaw, 0);
  EXPECT_EQ(out.pitch, 0);
  EXPECT_EQ(out.roll, 0);

  _FIX_VECTOR f2 = {0x10000, 0, 0}, u2 = {0, 0x10000, 0};
  fix_AxesToAngles(&f2, &u2, &out);
  EXPECT_EQ(out.yaw, 0x800000);
  EXPECT_EQ(out.pitch, 0);
  EXPECT_EQ(out.roll, 0);
  EXPECT_EQ(f2.z, 65535);  // the turned-back forward axis is left in the caller's vector
  EXPECT_EQ(u2.y, 65535);
}

TEST(FixAxesToAngles, RecoversTheAttitudeOfRotatedAxes) {
  const _ATTITUDE attitudes[] = {
      {0x0300000, 0x0100000, 0x0200000}, {0x1A00000, 0x1F00000, 0x1500000}, {0x0C00000, 0x0000000, 0x0555555}};
  // The pitches stay within a quarter turn of level. Beyond that the same axes are described by
  // another yaw and roll, and the angles would not come back as they went in.
  for (const _ATTITUDE& a : attitudes) {
    load(a.yaw, a.pitch, a.roll);
    const _FIX_VECTOR z = {0, 0, 0x10000}, y = {0, 0x10000, 0};
    _FIX_VECTOR f, u;
    fix_RotateRollPitchYawC(&f, &z);
    fix_RotateRollPitchYawC(&u, &y);
    _ATTITUDE out;
    fix_AxesToAngles(&f, &u, &out);
    auto near = [](_BINANGLE got, _BINANGLE want) {
      // The shifts drop the bits above 25 and extend the sign, so a difference of 0x1FFFFFF counts
      // as -1 and angles on both sides of 0 compare as close.
      int32_t d = ((got - want) << 7) >> 7;  // signed difference within a turn
      // 0x4000 is 1/2048 turn, about 0.18 degrees.
      return std::abs(d) < 0x4000;
    };
    EXPECT_TRUE(near(out.yaw, a.yaw)) << std::hex << out.yaw << " for " << a.yaw;
    EXPECT_TRUE(near(out.pitch, a.pitch)) << std::hex << out.pitch << " for " << a.pitch;
    EXPECT_TRUE(near(out.roll, a.roll)) << std::hex << out.roll << " for " << a.roll;
  }
}

TEST(FixWrap, DifferencesWrapAt32Bits) {
  EXPECT_EQ(fix_WrapSub(static_cast<int32_t>(0x00000010u), static_cast<int32_t>(0xFFFFFFF0u)), 0x20);
  EXPECT_EQ(fix_WrapAdd(INT32_MAX, 1), INT32_MIN);
  // 2^31 has no positive 32-bit counterpart, so the smallest number is its own negative.
  EXPECT_EQ(fix_WrapNeg(INT32_MIN), INT32_MIN);
}

}  // namespace
