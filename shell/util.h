// The engine's small runtime library: angles in degrees, float scalars, curve tables, airspeed, strings and bytes.
#pragma once
#include <cstdint>

// Angles in degrees.
float util_AcosDegrees(float x);
float util_Atan2Degrees(float y, float x);
bool util_IsNan(float x);
float util_CosDegrees(float angle);
// Into [0, 360); a value that is not a number, or one that needs more than 19,999 steps, gives 0.
float util_NormalizeDegrees(float angle);
// Into [-180, 180), with the same limits.
float util_NormalizeDegreesSigned(float angle);
// a' = a cos - b sin, b' = a sin + b cos.
void util_RotatePairDegrees(float* a, float* b, float angle);
void util_RotatePairDegreesNeg(float* a, float* b, float angle);
float util_Hypot2D(float a, float b);
float util_Hypot3D(float a, float b, float c);
float util_Distance2D(float x0, float y0, float x1, float y1);

// Float scalars.
float util_FloatMin(float a, float b);
float util_FloatMax(float a, float b);
// lower if value < lower, else upper if value >= upper, else value.
float util_FloatClamp(float value, float lower, float upper);
float util_Interpolate(float x, float x0, float x1, float y0, float y1);

// Curve tables: points sorted by increasing x, at least two.
struct _CURVE_POINT {
  float x;
  float y;
};
struct _CURVE_POINT_TAG {
  float x;
  float y;
  int32_t tag;
};
struct _CURVE_POINT_PAIR {
  float x;
  float y;
  float z;
};
struct _CURVE_POINT_PAIR_TAG {
  float x;
  float y;
  float z;
  int32_t tag;
};

// Each answers y; the other results go through the pointers (any of them may be null) in the order
// z, tag, position flag (-1 at or below the first point, +1 at or above the last, else 0).
float util_CurveLookup(float x, const _CURVE_POINT* table, int32_t count, int32_t* flag);
// Inside the table the tag of the upper bracketing point.
float util_CurveLookupTagged(float x, const _CURVE_POINT_TAG* table, int32_t count, int32_t* tag, int32_t* flag);
float util_CurveLookupPair(float x, const _CURVE_POINT_PAIR* table, int32_t count, float* z, int32_t* flag);
// Inside the table the tag of the lower bracketing point.
float util_CurveLookupPairTagged(float x, const _CURVE_POINT_PAIR_TAG* table, int32_t count, float* z, int32_t* tag,
                                 int32_t* flag);

// v (v - d) / (2 d): how far a value still travels while its rate falls by d a step.
float util_StoppingDistance(float v, float d);
// The air factor at an altitude in feet, from the five-point table (0 to 100,000 feet).
float util_AltitudeAirFactor(float feet);
// A speed scaled by the air at an altitude in 1/4096 foot, as 16.16.
int32_t util_AirspeedForAltitude(int32_t speed, int32_t altitude);

// Strings and bytes.
// True when equal; false when either is null.
bool util_StrEqual(const char* a, const char* b);
int32_t util_StrLen(const char* s);
void util_StrCopy(const char* source, char* destination);
void util_StrCat(const char* source, char* destination);

// Positions just past the terminator of the source and of the destination.
struct _UTIL_STR_END {
  const char* source;
  char* destination;
};
_UTIL_STR_END util_StrCopyRaw(const char* source, char* destination);
_UTIL_STR_END util_StrCatRaw(const char* source, char* destination);
// The length; the terminator's position through the pointer (may be null).
int32_t util_StrLenRaw(const char* s, const char** terminator);
// Copies count bytes; none when count is 0 or less.
void util_CopyBytes(const void* source, void* destination, int32_t count);
