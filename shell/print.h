// The engine's text formatter: fixed-point and float conversions, exact-width texts, two-character escapes.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// One argument of print_Format, tagged with its kind: a 32-bit integer (d, ld, x, X, p, c,
// fp), a text (s), a single-precision float (f) or a double (lf). Only these kinds convert
// in, so a pointer or a record cannot be passed by mistake.
struct PRINT_ARG {
  enum Kind : int32_t { INTEGER, TEXT, SINGLE, DOUBLE };
  Kind kind;
  union {
    int32_t integer;
    const char* text;
    float single;
    double dbl;
  };
  template <std::integral T>
  PRINT_ARG(T value) : kind(INTEGER), integer(static_cast<int32_t>(value)) {}
  template <typename T>
  requires std::is_enum_v<T> PRINT_ARG(T value) : kind(INTEGER), integer(static_cast<int32_t>(value)) {}
  PRINT_ARG(float value) : kind(SINGLE), single(value) {}
  PRINT_ARG(double value) : kind(DOUBLE), dbl(value) {}
  PRINT_ARG(const char* value) : kind(TEXT), text(value) {}
  PRINT_ARG(std::nullptr_t) : kind(TEXT), text(nullptr) {}
};

// Formats into destination, writing at most size - 1 characters and a terminating NUL (nothing
// at all for a size of 0). Each conversion takes the next argument, converted to the kind it
// reads; a missing argument reads as 0 or an empty text.
void print_FormatArgs(const char* format, char* destination, size_t size, const PRINT_ARG* arguments, int32_t count);

template <typename... Args>
void print_Format(const char* format, char* destination, size_t size, const Args&... arguments) {
  const PRINT_ARG list[] = {PRINT_ARG(arguments)..., PRINT_ARG(0)};
  print_FormatArgs(format, destination, size, list, static_cast<int32_t>(sizeof...(Args)));
}
