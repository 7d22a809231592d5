// The text formatter: its conversions, escapes and the bounded destination.
#include "shell/print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the text formatter by exact output and by how far it writes into its destination. Each
// table row joins a label, a function that formats one example into a string, and the text
// expected from it. One test runs the whole table; the other calls the formatter directly on a
// pre-filled array, so that bytes it should leave alone can be seen.
struct Case {
  const char* name;
  // A lambda without captures converts to this plain function pointer, so rows with different
  // argument types share one table and format only when the test calls them.
  std::string (*run)();
  const char* expected;
};

// The argument types are deduced and passed on unchanged, so 2.5f reaches the formatter as a float
// and 3.125 as a double, which matters to rows whose digits depend on the precision.
template <typename... A>
std::string fmt(const char* format, const A&... args) {
  // A result past 127 characters would be cut here and compared short; the longest row gives 32.
  char out[128];
  print_Format(format, out, sizeof(out), args...);
  // Builds the string up to the NUL, before the local array goes away.
  return out;
}

// In "- 1.50", -0x18000 is -98304; adding 0xFFFF and shifting right by 16 rounds toward zero to
// -1. The 1 is padded to two places, the sign goes in front, and the fraction 0x8000 times 10
// yields the digits 5 and 0. Doubled backslashes in the formats reach the formatter as a backslash
// and a letter, so its own escapes are tested rather than the compiler's.
const Case kCases[] = {
    {"zero", [] { return fmt("%d", 0); }, "0"},
    {"width 3", [] { return fmt("%3d", 5); }, "  5"},
    {"zero fill", [] { return fmt("%03d", 5); }, "005"},
    {"sign before blank padding", [] { return fmt("%5d", -42); }, "-   42"},
    {"sign before zero padding", [] { return fmt("%05d", -42); }, "-00042"},
    {"plus flag", [] { return fmt("%+d", 7); }, "+7"},
    {"long decimal, most negative", [] { return fmt("%ld", INT32_MIN); }, "-2147483648"},
    {"hex", [] { return fmt("%x", 255); }, "FF"},
    {"hex width", [] { return fmt("%4X", 255); }, "  FF"},
    {"hex of a negative is unsigned", [] { return fmt("%x", -1); }, "FFFFFFFF"},
    {"pointer form", [] { return fmt("%p", 0x1234); }, "000001234"},
    {"char takes the low byte", [] { return fmt("%3c", 'A' + 256); }, "A"},
    {"text cut", [] { return fmt("%4s", "abcdef"); }, "abcd"},
    {"text padded", [] { return fmt("%4s|", "ab"); }, "ab  |"},
    {"text whole", [] { return fmt("%s", "abcdef"); }, "abcdef"},
    {"null text", [] { return fmt("[%s]", nullptr); }, "[]"},
    {"fixed -0.5", [] { return fmt("%fp", -0x8000); }, "-0.50"},
    {"fixed 1.5 through %2.2fp", [] { return fmt("%2.2fp", 0x18000); }, " 1.50"},
    {"fixed -1.5 through %2.2fp", [] { return fmt("%2.2fp", -0x18000); }, "- 1.50"},
    {"fixed 12.75 through %2.2fp", [] { return fmt("%2.2fp", 0xCC000); }, "12.75"},
    {"fixed fraction truncated", [] { return fmt("%.4fp", 0x10001); }, "1.0000"},
    {"fixed, long precision", [] { return fmt("%.8fp", 0x4000); }, "0.25000000"},
    {"float precision 3", [] { return fmt("%.3f", 2.5f); }, "2.500"},
    {"float 0.97", [] { return fmt("%f", 0.97f); }, "0.97"},
    {"float -0.25", [] { return fmt("%f", -0.25f); }, "-0.25"},
    {"float width", [] { return fmt("%4.1f", 3.75f); }, "   3.7"},
    {"double", [] { return fmt("%lf", 3.125); }, "3.12"},
    // The widths and precisions of the engine's readouts: the width counts the integer part
    // only, the sign stands in front of it, the digits are truncated, and a precision of 0
    // leaves the point and the fraction out.
    {"%3.0f of 0", [] { return fmt("%3.0f%%", 0.0f); }, "  0%"},
    {"%3.0f truncates", [] { return fmt("%3.0f", 99.99f); }, " 99"},
    {"%3.0f of a negative", [] { return fmt("%3.0f", -42.0f); }, "- 42"},
    {"%.0f", [] { return fmt("%.0f", 2.9f); }, "2"},
    {"%.f is precision 0", [] { return fmt("%.f|", 7.5f); }, "7|"},
    {"%2.2f", [] { return fmt("%2.2f", 0.333333f); }, " 0.33"},
    {"%3.3f truncates", [] { return fmt("%3.3f", 99.99f); }, " 99.989"},
    {"%4.3f", [] { return fmt("%4.3f", 0.1f); }, "   0.100"},
    {"%5.2f, integer part wider than the width", [] { return fmt("%5.2f", 1013.25f); }, " 1013.25"},
    {"%5.5f", [] { return fmt("%5.5f", 123.456f); }, "  123.45600"},
    {"%5.5f of a third", [] { return fmt("%5.5f", 0.333333f); }, "    0.33333"},
    {"%.3f of a negative", [] { return fmt("%.3f", -3.14159f); }, "-3.141"},
    {"%05.1f zero fill", [] { return fmt("%05.1f", 57.2958f); }, "00057.2"},
    {"%+.1f", [] { return fmt("%+.1f", 250.5f); }, "+250.5"},
    {"%.8f, digits of the float itself", [] { return fmt("%.8f", 0.005f); }, "0.00499999"},
    {"%.9lf", [] { return fmt("%.9lf", 0.1); }, "0.100000000"},
    {"%3.0lf", [] { return fmt("%3.0lf", 12.75); }, " 12"},
    {"%2.0fp leaves the point out too", [] { return fmt("%2.0fp", 0x18000); }, " 1"},
    {"integer reaches a float conversion", [] { return fmt("%f", 3); }, "3.00"},
    {"float reaches a decimal conversion", [] { return fmt("%d", 3.9f); }, "3"},
    {"mixed arguments in order", [] { return fmt("%s=%d (%2.2fp)", "alt", 120, 0x28000); }, "alt=120 ( 2.50)"},
    {"missing arguments", [] { return fmt("%d/%s/%f", 4); }, "4//0.00"},
    {"percent", [] { return fmt("100%%"); }, "100%"},
    {"unknown letter is text, takes nothing", [] { return fmt("%q%d", 5); }, "q5"},
    {"minus after percent is text", [] { return fmt("%-5d", 3); }, "-5d"},
    {"percent ending a conversion is text", [] { return fmt("%5%d", 3); }, "%d"},
    {"backslash ending a conversion is text", [] { return fmt("%2\\n", 3); }, "\\n"},
    {"newline escape", [] { return fmt("a\\nb"); }, "a\r\nb"},
    {"tab escape writes 8", [] { return fmt("a\\tb"); }, "a\bb"},
    {"return and backslash", [] { return fmt("\\r\\\\"); }, "\r\\"},
    {"unknown escape dropped", [] { return fmt("a\\qb"); }, "ab"},
    {"backslash at the end", [] { return fmt("ab\\"); }, "ab"},
    {"percent at the end", [] { return fmt("ab%"); }, "ab"},
    {"width above 32 is clamped", [] { return fmt("%40d", 1); }, "                               1"},
};

TEST(PrintFormat, Cases) {
  // The string operand makes this compare contents, not pointers. A mismatch does not stop the
  // loop, and the label tells which row failed.
  for (const Case& c : kCases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(PrintFormat, StopsAtTheDestinationSize) {
  char out[16];
  std::memset(out, 'X', sizeof(out));
  // A size of 6 leaves room for five characters, which 12345 fills; the remaining conversions
  // still run, but their output is dropped.
  print_Format("%d-%s\\n%5d", out, 6, 12345, "abc", 7);
  EXPECT_STREQ(out, "12345");
  // Index 5 holds the NUL, so the untouched bytes begin at 6.
  for (size_t i = 6; i < sizeof(out); i++) EXPECT_EQ(out[i], 'X') << i;

  std::memset(out, 'X', sizeof(out));
  // The width is clamped to 32, giving 31 blanks and then the 1; only the first seven blanks fit
  // before the NUL at index 7.
  print_Format("%40d", out, 8, 1);
  EXPECT_STREQ(out, "       ");
  EXPECT_EQ(out[8], 'X');

  std::memset(out, 'X', sizeof(out));
  // With a size of 0 not even the NUL may be written, so the fill stays.
  print_Format("abc", out, 0);
  EXPECT_EQ(out[0], 'X');
  // A size of 1 has room for the NUL alone.
  print_Format("abc", out, 1);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[1], 'X');
}

}  // namespace
