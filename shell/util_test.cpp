// Tests of the scalar routines: clamps, curve look-ups, the airspeed scaling, strings and bytes.
#include "shell/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the helpers against hand-worked values, mostly through small case tables whose failure
// messages print the input. Curve tests cover both ends, the inner points and the choice of tag;
// airspeed tests compare the single-precision result with the same formula in double precision.
// The string test builds on one buffer, so each step depends on the text left by the step before.
TEST(UtilScalar, MinMaxClampAndInterpolate) {
  EXPECT_EQ(util_FloatMin(2.0f, -1.0f), -1.0f);
  EXPECT_EQ(util_FloatMax(2.0f, -1.0f), 2.0f);
  struct Case {
    float value, expected;
  };
  // 6 is cut to the upper bound 5, -1 is raised to 0, and both bounds themselves come back
  // unchanged.
  const Case clamps[] = {{5.0f, 5.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {4.9f, 4.9f}, {6.0f, 5.0f}};
  for (const Case& c : clamps) EXPECT_EQ(util_FloatClamp(c.value, 0.0f, 5.0f), c.expected) << c.value;
  // 2.5 is a quarter of the way from 2 to 4, so the result is a quarter of the way from 10 to 30.
  EXPECT_FLOAT_EQ(util_Interpolate(2.5f, 2.0f, 4.0f, 10.0f, 30.0f), 15.0f);
  // 10 * (10 - 2) / (2 * 2) = 20.
  EXPECT_FLOAT_EQ(util_StoppingDistance(10.0f, 2.0f), 20.0f);
}

TEST(UtilCurve, PlainLookupEndsAndSegments) {
  // The two segments have different slopes, 1 and 2, so picking the wrong one shows in y.
  const _CURVE_POINT t[] = {{0, 10}, {10, 20}, {20, 40}};
  struct Case {
    float x, y;
    int32_t flag;
  };
  // The inner point 10 reports flag 0, while the end points 0 and 20 already report -1 and 1.
  // Negative zero must count as the first point.
  const Case cases[] = {{-5, 10, -1}, {0, 10, -1}, {-0.0f, 10, -1}, {5, 15, 0},
                        {10, 20, 0},  {15, 30, 0}, {20, 40, 1},     {25, 40, 1}};
  for (const Case& c : cases) {
    // 99 is no valid flag, so a look-up that failed to write it would be noticed.
    int32_t flag = 99;
    EXPECT_FLOAT_EQ(util_CurveLookup(c.x, t, 3, &flag), c.y) << c.x;
    EXPECT_EQ(flag, c.flag) << c.x;
  }
  // The flag pointer may be null.
  EXPECT_FLOAT_EQ(util_CurveLookup(5, t, 3, nullptr), 15);
}

TEST(UtilCurve, TaggedFormsTakeUpperOrLowerTags) {
  const _CURVE_POINT_TAG t[] = {{0, 10, 1}, {10, 20, 2}, {20, 40, 3}};
  const _CURVE_POINT_PAIR_TAG p[] = {{0, 10, 100, 1}, {10, 20, 200, 2}, {20, 40, 400, 3}};
  struct Case {
    float x, y, z;
    int32_t upper_tag, lower_tag, flag;
  };
  // Inside a segment the two tags differ: x = 5 lies between tags 1 and 2, so the single form
  // gives 2 and the pair form 1. At the ends both forms give the end point's tag.
  const Case cases[] = {{-1, 10, 100, 1, 1, -1},
                        {5, 15, 150, 2, 1, 0},
                        {15, 30, 300, 3, 2, 0},
                        {20, 40, 400, 3, 3, 1},
                        {30, 40, 400, 3, 3, 1}};
  for (const Case& c : cases) {
    int32_t tag = 0, flag = 0;
    // Both forms run on the same x; tag and flag are checked after each call because the second
    // overwrites them.
    EXPECT_FLOAT_EQ(util_CurveLookupTagged(c.x, t, 3, &tag, &flag), c.y) << c.x;
    EXPECT_EQ(tag, c.upper_tag) << c.x;
    EXPECT_EQ(flag, c.flag) << c.x;
    float z = 0;
    EXPECT_FLOAT_EQ(util_CurveLookupPairTagged(c.x, p, 3, &z, &tag, &flag), c.y) << c.x;
    EXPECT_FLOAT_EQ(z, c.z) << c.x;
    EXPECT_EQ(tag, c.lower_tag) << c.x;
    EXPECT_EQ(flag, c.flag) << c.x;
  }
  const _CURVE_POINT_PAIR q[] = {{0, 1, -1}, {2, 3, -5}};
  float z = 0;
  int32_t flag = 9;
  // x = 1 is the midpoint, so y is halfway from 1 to 3 and z halfway from -1 to -5.
  EXPECT_FLOAT_EQ(util_CurveLookupPair(1, q, 2, &z, &flag), 2);
  EXPECT_FLOAT_EQ(z, -3);
  EXPECT_EQ(flag, 0);
}

TEST(UtilAirspeed, AltitudeFactorTable) {
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(0.0f), 0.0015f);
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(-100.0f), 0.0015f);
  // 12,500 feet is the middle of the first segment, so the mean of its two factors is expected;
  // 62,500 below is the middle of the third.
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(12500.0f), (0.0015f + 0.002333f) / 2);
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(25000.0f), 0.002333f);
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(62500.0f), (0.003892f + 0.0065f) / 2);
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(100000.0f), 0.011375f);
  EXPECT_FLOAT_EQ(util_AltitudeAirFactor(250000.0f), 0.011375f);
}

TEST(UtilAirspeed, ScaledSpeedAtAltitude) {
  // 10 units in 16.16.
  const int32_t speed = 10 << 16;
  // The same formula in double precision, without the int32_t limits; the speeds used here stay
  // below them.
  auto expected = [](double speed_units, double k) { return std::nearbyint(speed_units * 0.0000152587 / k * 65536.0); };
  // Single-precision arithmetic: agreement to a few parts in ten million.
  EXPECT_NEAR(util_AirspeedForAltitude(speed, 0), expected(speed, 0.0015), expected(speed, 0.0015) * 3e-7);
  // Altitudes below zero take the sea-level factor, so the two results match exactly.
  EXPECT_EQ(util_AirspeedForAltitude(speed, -4096 * 1000), util_AirspeedForAltitude(speed, 0));
  // Altitude steps in one foot. Even 200,000 feet, or 819,200,000 steps, fits in int32_t.
  const int32_t feet = 4096;
  const double at_12500 = expected(speed, (0.0015 + 0.002333) / 2);
  EXPECT_NEAR(util_AirspeedForAltitude(speed, 12500 * feet), at_12500, at_12500 * 3e-7);
  // 200,000 feet is beyond the table, so the last factor applies.
  const double at_top = expected(speed, 0.011375);
  EXPECT_NEAR(util_AirspeedForAltitude(speed, 200000 * feet), at_top, at_top * 3e-7);
  EXPECT_EQ(util_AirspeedForAltitude(0, 12500 * feet), 0);
  // Dividing the two results cancels the speed and leaves the inverse ratio of the factors, about
  // 0.643.
  double ratio =
      static_cast<double>(util_AirspeedForAltitude(speed, 25000 * feet)) / util_AirspeedForAltitude(speed, 0);
  EXPECT_NEAR(ratio, 0.0015 / 0.002333, 1e-3);
}

TEST(UtilStrings, EqualityLengthsAndCopies) {
  EXPECT_TRUE(util_StrEqual("", ""));
  EXPECT_FALSE(util_StrEqual(nullptr, ""));
  EXPECT_FALSE(util_StrEqual("", nullptr));
  // A prefix must not pass as equal, whichever side is the shorter.
  EXPECT_FALSE(util_StrEqual("AB", "ABC"));
  EXPECT_FALSE(util_StrEqual("ABC", "AB"));
  EXPECT_TRUE(util_StrEqual("ABC", "ABC"));
  EXPECT_EQ(util_StrLen("hello"), 5);

  char buffer[32];
  // Filled with a non-zero byte so that a missing terminator would show in the string comparisons.
  std::memset(buffer, 'x', sizeof buffer);
  const char* source = "ABC";
  _UTIL_STR_END end = util_StrCopyRaw(source, buffer);
  EXPECT_STREQ(buffer, "ABC");
  // Three characters and the terminator: both ends lie 4 past the start.
  EXPECT_EQ(end.source, source + 4);
  EXPECT_EQ(end.destination, buffer + 4);
  // A caller goes on writing at the terminator's position.
  end.destination[-1] = '!';
  // The old terminator has just been overwritten by '!', so a new one is needed right after it.
  end.destination[0] = 0;
  EXPECT_STREQ(buffer, "ABC!");

  util_StrCat("de", buffer);
  EXPECT_STREQ(buffer, "ABC!de");
  end = util_StrCatRaw("f", buffer);
  EXPECT_STREQ(buffer, "ABC!def");
  // "ABC!def" has 7 characters, so the position past its terminator is 8.
  EXPECT_EQ(end.destination, buffer + 8);
  util_StrCopy("z", buffer);
  EXPECT_STREQ(buffer, "z");

  const char* terminator = nullptr;
  EXPECT_EQ(util_StrLenRaw("four", &terminator), 4);
  EXPECT_EQ(*terminator, 0);
}

TEST(UtilBytes, CopiesCountBytesAndNothingForZeroOrLess) {
  const char source[4] = {1, 2, 3, 4};
  char destination[4] = {9, 9, 9, 9};
  util_CopyBytes(source, destination, 0);
  util_CopyBytes(source, destination, -5);
  // Neither the zero nor the negative count may have touched a byte.
  for (char c : destination) EXPECT_EQ(c, 9);
  util_CopyBytes(source, destination, 3);
  EXPECT_EQ(destination[0], 1);
  EXPECT_EQ(destination[2], 3);
  // With a count of 3 the fourth byte keeps its old value.
  EXPECT_EQ(destination[3], 9);
}

}  // namespace
