// The engine's text formatter: one pass over the format, writing into a bounded destination.
#include "shell/print.h"

#include <cmath>

namespace {

// Widths and precisions beyond this are clamped: a number is built in a small buffer.
constexpr int32_t kMaxNumberWidth = 32;
// The width and precision accumulators read at most this much.
constexpr int32_t kMaxField = 255;

// The state of one conversion; reset before every literal character and after every conversion.
struct Conversion {
  int32_t width = 0;
  int32_t precision = 0;
  char fill = ' ';
  char positive_sign = ' ';
  char negative_sign = '-';
  bool negative = false;
  bool precision_seen = false;
  bool long_flag = false;
  bool width_started = false;
};

// The destination of one call; set by print_FormatArgs.
struct Output {
  char* destination = nullptr;
  size_t size = 0;
  size_t length = 0;
  void put(char c) {
    if (length + 1 < size) destination[length++] = c;
  }
  void finish() {
    if (size > 0) destination[length] = '\0';
  }
};

// The arguments of one call, taken in order.
struct Arguments {
  const PRINT_ARG* list = nullptr;
  int32_t count = 0;
  int32_t next = 0;
  const PRINT_ARG* take() { return next < count ? &list[next++] : nullptr; }
  int32_t integer() {
    const PRINT_ARG* a = take();
    if (!a) return 0;
    switch (a->kind) {
      case PRINT_ARG::INTEGER: return a->integer;
      case PRINT_ARG::SINGLE: return static_cast<int32_t>(a->single);
      case PRINT_ARG::DOUBLE: return static_cast<int32_t>(a->dbl);
      case PRINT_ARG::TEXT: return 0;
    }
    return 0;
  }
  double real() {
    const PRINT_ARG* a = take();
    if (!a) return 0.0;
    switch (a->kind) {
      case PRINT_ARG::INTEGER: return a->integer;
      case PRINT_ARG::SINGLE: return a->single;
      case PRINT_ARG::DOUBLE: return a->dbl;
      case PRINT_ARG::TEXT: return 0.0;
    }
    return 0.0;
  }
  const char* text() {
    const PRINT_ARG* a = take();
    return a && a->kind == PRINT_ARG::TEXT && a->text ? a->text : "";
  }
};

Conversion g_conv;
Output g_out;

// Digits from the lowest up, fill to the width, then the sign, written in reverse: the sign
// stands in front of the padding and does not count toward the width.
void print_Number(uint64_t magnitude, uint32_t base, int32_t width, bool with_sign) {
  static const char kDigits[] = "0123456789ABCDEF";
  char buffer[kMaxNumberWidth + 24];
  int32_t n = 0;
  do {
    buffer[n++] = kDigits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (width > kMaxNumberWidth) width = kMaxNumberWidth;
  while (n < width) buffer[n++] = g_conv.fill;
  if (with_sign) {
    if (g_conv.negative)
      buffer[n++] = g_conv.negative_sign;
    else if (g_conv.positive_sign != ' ')
      buffer[n++] = g_conv.positive_sign;
  }
  while (n > 0) g_out.put(buffer[--n]);
}

void print_SignedNumber(int32_t value, int32_t width) {
  uint64_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    g_conv.negative = true;
    magnitude = static_cast<uint32_t>(0u - static_cast<uint32_t>(value));
  }
  print_Number(magnitude, 10, width, true);
}

int32_t default_width(int32_t fallback) { return g_conv.width > 0 ? g_conv.width : fallback; }
// The fraction's digits: the precision, 2 when none is given; a precision given as 0 ("%3.0f")
// asks for none, and then the point is left out too.
int32_t fraction_digits() {
  const int32_t p = g_conv.precision > 0 || g_conv.precision_seen ? g_conv.precision : 2;
  return p > kMaxNumberWidth ? kMaxNumberWidth : p;
}

void write_fixed(int32_t value) {
  const int64_t v = value;
  const int64_t integer = (v < 0 ? v + 0xFFFF : v) >> 16;
  g_conv.negative = value < 0;
  print_Number(static_cast<uint64_t>(integer < 0 ? -integer : integer), 10, default_width(1), true);
  if (fraction_digits() > 0) g_out.put('.');
  uint32_t fraction = static_cast<uint32_t>(v < 0 ? -v : v) & 0xFFFF;
  for (int32_t i = fraction_digits(); i > 0; i--) {
    fraction *= 10;
    g_out.put(static_cast<char>('0' + (fraction >> 16)));
    fraction &= 0xFFFF;
  }
}

// f and lf: the integer part toward zero, a point, then the first fraction digits, truncated.
// T is the argument's own precision, so a float is worked as a float.
template <typename T>
void write_real(T value) {
  if (std::isnan(value)) value = 0;
  g_conv.negative = value < 0;
  T magnitude = std::fabs(value);
  const T limit = static_cast<T>(1.8e19);
  if (magnitude > limit) magnitude = limit;
  const T integer = std::trunc(magnitude);
  print_Number(static_cast<uint64_t>(integer), 10, default_width(1), true);
  if (fraction_digits() > 0) g_out.put('.');
  T fraction = magnitude - integer;
  for (int32_t i = fraction_digits(); i > 0; i--) {
    fraction *= 10;
    int32_t digit = static_cast<int32_t>(fraction);
    if (digit > 9) digit = 9;
    g_out.put(static_cast<char>('0' + digit));
    fraction -= static_cast<T>(digit);
  }
}

void write_text(const char* text) {
  if (g_conv.width <= 0) {
    while (*text) g_out.put(*text++);
    return;
  }
  for (int32_t i = 0; i < g_conv.width; i++) g_out.put(*text ? *text++ : ' ');
}

// Reads one conversion after the percent sign; answers the format position after it. A
// character that belongs to no conversion ends it without output and is copied as text.
const char* convert(const char* f, Arguments& args) {
  for (;;) {
    const char c = *f;
    if (c >= '0' && c <= '9') {
      int32_t& field = g_conv.precision_seen ? g_conv.precision : g_conv.width;
      if (!g_conv.precision_seen && !g_conv.width_started && c == '0') g_conv.fill = '0';
      if (!g_conv.precision_seen) g_conv.width_started = true;
      field = field * 10 + (c - '0');
      if (field > kMaxField) field = kMaxField;
      f++;
      continue;
    }
    switch (c) {
      case '+':
        g_conv.positive_sign = '+';
        f++;
        continue;
      case '.':
        g_conv.precision_seen = true;
        f++;
        continue;
      case 'l':
        g_conv.long_flag = true;
        f++;
        continue;
      case 'd': print_SignedNumber(args.integer(), default_width(1)); return f + 1;
      case 'x':
      case 'X': print_Number(static_cast<uint32_t>(args.integer()), 16, default_width(1), true); return f + 1;
      case 'p':
        g_out.put('0');
        g_conv.fill = '0';
        print_Number(static_cast<uint32_t>(args.integer()), 16, default_width(8), true);
        return f + 1;
      case 'c': g_out.put(static_cast<char>(args.integer() & 0xFF)); return f + 1;
      case 's': write_text(args.text()); return f + 1;
      case 'f':
        if (f[1] == 'p') {
          write_fixed(args.integer());
          return f + 2;
        }
        if (g_conv.long_flag)
          write_real<double>(args.real());
        else
          write_real<float>(static_cast<float>(args.real()));
        return f + 1;
      case '\0': return f;
      default:
        // Not part of a conversion: written as it stands, even a percent sign or a backslash.
        g_out.put(c);
        return f + 1;
    }
  }
}

}  // namespace

void print_FormatArgs(const char* format, char* destination, size_t size, const PRINT_ARG* arguments, int32_t count) {
  if (!destination || size == 0) return;
  g_out = Output{destination, size, 0};
  Arguments args{arguments, count < 0 ? 0 : count, 0};
  const char* f = format ? format : "";
  for (;;) {
    g_conv = Conversion{};
    const char c = *f;
    if (c == '\0') break;
    if (c == '%' && f[1] == '%') {
      g_out.put('%');
      f += 2;
    } else if (c == '%') {
      f = convert(f + 1, args);
    } else if (c == '\\') {
      switch (f[1]) {
        case 'n':
          g_out.put(13);
          g_out.put(10);
          break;
        case 't': g_out.put(8); break;
        case 'r': g_out.put(13); break;
        case '\\': g_out.put('\\'); break;
        case '\0': f--; break;
        default: break;
      }
      f += 2;
    } else {
      g_out.put(c);
      f++;
    }
  }
  g_out.finish();
}
