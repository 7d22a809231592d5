// The engine's small runtime library: angles in degrees, float scalars, curve tables, airspeed, strings and bytes.
#include "shell/util.h"

#include <cmath>
#include <cstring>

namespace {

// Stateless helpers for angles, curve tables, airspeed scaling, strings and bytes. The curve
// look-ups share one path: curve_find picks the bracketing points and a position flag, then
// curve_value reads or interpolates one field from that spot, so y, z and tag come from the same
// place in the table. The airspeed scaling divides by the factor that util_AltitudeAirFactor
// interpolates. The string copying and joining forms end in util_StrCopyRaw, which trusts the
// caller for room in the destination.
constexpr float kDegreesToRadiansF = 0.017453f;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int32_t kNormalizeSteps = 19999;

// Brings the angle into [lower, lower + 360) in at most kNormalizeSteps steps; else 0.
float normalize_from(float angle, float lower) {
  // A NaN would fail both loop conditions below and come back unchanged, so it is turned into 0
  // first.
  if (std::isnan(angle)) return 0.0f;
  float upper = lower + 360.0f;
  int32_t steps = 0;
  while (angle < lower) {
    // Both loops draw on one step count. The limit also ends the loop for an infinite or huge
    // angle, where adding 360 no longer changes the value. Example with lower 0: -725, -365, -5,
    // 355 takes three steps.
    if (steps == kNormalizeSteps) return 0.0f;
    angle += 360.0f;
    steps++;
  }
  while (angle >= upper) {
    if (steps == kNormalizeSteps) return 0.0f;
    angle -= 360.0f;
    steps++;
  }
  return angle;
}

// Difference tests of a curve lookup: at or below the first point counts a -0 or +0 difference,
// at or above the last point a +0 one, as the sign of the difference says.
bool at_or_below(float x, float first) {
  float d = x - first;
  return std::signbit(d) || d == 0.0f;
}
// x equal to the last point gives +0, whose sign bit is clear, so the last point itself counts as
// above.
bool at_or_above(float x, float last) { return !std::signbit(x - last); }

// Where x falls in a curve table: at or below the first point (flag -1, both indices 0), at or
// above the last (flag +1, both count - 1), or inside the segment (lower, upper) of the first
// point upper with x <= its x (flag 0; the last segment when none is found).
struct CurveSpot {
  int32_t lower, upper, flag;
};
template <typename Point>
CurveSpot curve_find(float x, const Point* table, int32_t count) {
  // The ends are tested first, so the loop deals with an x strictly between them. An x on an inner
  // point belongs to the segment ending there: with points at 0, 10 and 20, x = 10 gives {0, 1,
  // 0}.
  if (at_or_below(x, table[0].x)) return {0, 0, -1};
  if (at_or_above(x, table[count - 1].x)) return {count - 1, count - 1, 1};
  for (int32_t i = 1; i < count; i++) {
    if (x <= table[i].x) return {i - 1, i, 0};
  }
  return {count - 2, count - 1, 0};
}

// One field of the curve at x: the end point's value outside the table, else interpolated.
template <typename Point>
float curve_value(float x, const Point* table, const CurveSpot& spot, float Point::*field) {
  const Point& a = table[spot.lower];
  const Point& b = table[spot.upper];
  // Outside the table lower and upper are the same point, and interpolating between them would
  // divide by zero.
  if (spot.flag) return a.*field;
  return util_Interpolate(x, a.x, b.x, a.*field, b.*field);
}

struct AltitudePoint {
  float feet;
  float factor;
};
// Rows must stay 25,000 feet apart, because util_AltitudeAirFactor multiplies by 0.00004, which is
// 1/25,000.
constexpr AltitudePoint kAltitudeFactors[5] = {
    {0.0f, 0.0015f}, {25000.0f, 0.002333f}, {50000.0f, 0.003892f}, {75000.0f, 0.0065f}, {100000.0f, 0.011375f}};

}  // namespace

float util_AcosDegrees(float x) {
  double v = x;
  // Rounding can push a computed cosine slightly past 1, where acos would answer NaN.
  if (v < -1.0) v = -1.0;
  if (v > 1.0) v = 1.0;
  return static_cast<float>(std::acos(v) * kRadiansToDegrees);
}

float util_Atan2Degrees(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kRadiansToDegrees);
}

bool util_IsNan(float x) { return std::isnan(x); }

// Uses the factor rounded to five digits, unlike the rotation below, so the two differ slightly
// for the same angle.
float util_CosDegrees(float angle) { return std::cos(angle * kDegreesToRadiansF); }

float util_NormalizeDegrees(float angle) { return normalize_from(angle, 0.0f); }

float util_NormalizeDegreesSigned(float angle) { return normalize_from(angle, -180.0f); }

void util_RotatePairDegrees(float* a, float* b, float angle) {
  double radians = angle * kDegreesToRadians;
  double c = std::cos(radians), s = std::sin(radians);
  // Both inputs are saved before either is overwritten, since the second result still needs the
  // old a. Turning (1, 0) by 90 degrees gives (0, 1), up to rounding.
  double a0 = *a, b0 = *b;
  *a = static_cast<float>(a0 * c - b0 * s);
  *b = static_cast<float>(a0 * s + b0 * c);
}

void util_RotatePairDegreesNeg(float* a, float* b, float angle) { util_RotatePairDegrees(a, b, -angle); }

float util_Hypot2D(float a, float b) {
  float sum = a * a + b * b;
  // The comparison is also false for a NaN sum, so a NaN component gives length 0.
  return sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

float util_Hypot3D(float a, float b, float c) {
  float sum = a * a + b * b + c * c;
  return sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

float util_Distance2D(float x0, float y0, float x1, float y1) { return util_Hypot2D(x1 - x0, y1 - y0); }

// When either argument is NaN the comparison fails and b is returned; util_FloatMax does the same.
float util_FloatMin(float a, float b) { return a < b ? a : b; }

float util_FloatMax(float a, float b) { return a > b ? a : b; }

float util_FloatClamp(float value, float lower, float upper) {
  if (value < lower) return lower;
  if (value >= upper) return upper;
  return value;
}

float util_Interpolate(float x, float x0, float x1, float y0, float y1) {
  // Nothing is clamped: x outside x0..x1 extrapolates, and x0 must differ from x1. For x = 2.5
  // between 2 and 4, with y from 10 to 30: 10 + 20 * 0.5 / 2 = 15.
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

float util_CurveLookup(float x, const _CURVE_POINT* table, int32_t count, int32_t* flag) {
  CurveSpot spot = curve_find(x, table, count);
  if (flag) *flag = spot.flag;
  return curve_value(x, table, spot, &_CURVE_POINT::y);
}

float util_CurveLookupTagged(float x, const _CURVE_POINT_TAG* table, int32_t count, int32_t* tag, int32_t* flag) {
  CurveSpot spot = curve_find(x, table, count);
  // At either end upper equals lower, so the tag is the end point's own.
  if (tag) *tag = table[spot.upper].tag;
  if (flag) *flag = spot.flag;
  return curve_value(x, table, spot, &_CURVE_POINT_TAG::y);
}

float util_CurveLookupPair(float x, const _CURVE_POINT_PAIR* table, int32_t count, float* z, int32_t* flag) {
  CurveSpot spot = curve_find(x, table, count);
  if (z) *z = curve_value(x, table, spot, &_CURVE_POINT_PAIR::z);
  if (flag) *flag = spot.flag;
  return curve_value(x, table, spot, &_CURVE_POINT_PAIR::y);
}

float util_CurveLookupPairTagged(float x, const _CURVE_POINT_PAIR_TAG* table, int32_t count, float* z, int32_t* tag,
                                 int32_t* flag) {
  CurveSpot spot = curve_find(x, table, count);
  if (z) *z = curve_value(x, table, spot, &_CURVE_POINT_PAIR_TAG::z);
  if (tag) *tag = table[spot.lower].tag;
  if (flag) *flag = spot.flag;
  return curve_value(x, table, spot, &_CURVE_POINT_PAIR_TAG::y);
}

// d must not be zero. For v = 10 and d = 2 this is 10 * 8 * 0.5 / 2 = 20, the sum 8 + 6 + 4 + 2.
float util_StoppingDistance(float v, float d) { return v * (v - d) * 0.5f / d; }

float util_AltitudeAirFactor(float feet) {
  // Written as a negated test so that NaN takes the first row along with zero and negative
  // altitudes.
  if (!(feet > 0.0f)) return kAltitudeFactors[0].factor;
  if (feet >= kAltitudeFactors[4].feet) return kAltitudeFactors[4].factor;
  // i stops at 3 at the latest, which keeps row i + 1 inside the table. An altitude of exactly
  // 25,000 starts the second segment.
  int32_t i = 0;
  while (i < 3 && feet >= kAltitudeFactors[i + 1].feet) i++;
  const AltitudePoint& low = kAltitudeFactors[i];
  const AltitudePoint& high = kAltitudeFactors[i + 1];
  // At 12,500 feet the fraction is 0.5, giving 0.0019165, halfway between the first two factors.
  float k = low.factor + (high.factor - low.factor) * ((feet - low.feet) * 0.00004f);
  return k == 0.0f ? 0.00001f : k;
}

int32_t util_AirspeedForAltitude(int32_t speed, int32_t altitude) {
  // Multiplies by about 1/65536 to turn 16.16 into plain units; the next line does the same with
  // 1/4096 for feet.
  float v = static_cast<float>(speed) * 0.0000152587f;
  float feet = static_cast<float>(altitude) * 0.0002441406f;
  float k = util_AltitudeAirFactor(feet);
  double scaled = std::nearbyint(static_cast<double>(v / k * 65536.0f));
  // The limits come before the cast because converting an out-of-range double to int32_t is
  // undefined. The negated test also catches NaN. At sea level, speeds above about 49 units reach
  // the upper limit.
  if (!(scaled > -2147483648.0)) return INT32_MIN;
  if (scaled > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(scaled);
}

bool util_StrEqual(const char* a, const char* b) {
  if (!a || !b) return false;
  // Stops at the first difference or at the end of a; the strings are equal only if both have
  // ended there, so "AB" and "ABC" differ.
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == 0 && *b == 0;
}

int32_t util_StrLen(const char* s) { return static_cast<int32_t>(std::strlen(s)); }

void util_StrCopy(const char* source, char* destination) { util_StrCopyRaw(source, destination); }

void util_StrCat(const char* source, char* destination) { util_StrCatRaw(source, destination); }

_UTIL_STR_END util_StrCopyRaw(const char* source, char* destination) {
  // The terminator is copied before the test ends the loop, which leaves both pointers one past
  // it.
  while ((*destination++ = *source++) != 0) {
  }
  return {source, destination};
}

_UTIL_STR_END util_StrCatRaw(const char* source, char* destination) {
  return util_StrCopyRaw(source, destination + std::strlen(destination));
}

int32_t util_StrLenRaw(const char* s, const char** terminator) {
  size_t n = std::strlen(s);
  if (terminator) *terminator = s + n;
  return static_cast<int32_t>(n);
}

void util_CopyBytes(const void* source, void* destination, int32_t count) {
  // A negative count would become a huge size_t in the call below.
  if (count <= 0) return;
  // memmove lets the two ranges overlap.
  std::memmove(destination, source, static_cast<size_t>(count));
}
