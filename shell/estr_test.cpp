// The E-library's text routines.
#include "shell/estr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The first test checks the comparisons and in-place edits on short literals, including empty
// texts and a null pointer. The line reader is tested through Lines, which feeds each next pointer
// back in until the reader answers -1 and collects what it copied. Running it with a small buffer
// shows that cut lines continue where they stopped.
TEST(Estr, TestsAndEdits) {
  EXPECT_EQ(estr_Equal("abc", "abc"), 1);
  EXPECT_EQ(estr_Equal("abc", "ABC"), 0);
  EXPECT_EQ(estr_EqualNoCase("abc", "ABC"), 1);
  EXPECT_EQ(estr_EqualNoCase("abc", "abcd"), 0);
  EXPECT_EQ(estr_EqualNoCase(nullptr, "a"), 0);
  EXPECT_EQ(estr_StartsWithNoCase("Mission.orf", "MISSION"), 1);
  EXPECT_EQ(estr_StartsWithNoCase("Mis", "MISSION"), 0);
  EXPECT_EQ(estr_StartsWithNoCase("any", ""), 1);
  EXPECT_EQ(estr_EndsWithNoCase("flight.orf", ".ORF"), 1);
  // The text is shorter than the suffix, so it must fail without a look before the text's start.
  EXPECT_EQ(estr_EndsWithNoCase("ORF", ".ORF"), 0);
  EXPECT_EQ(estr_EndsWithNoCase("", ""), 1);
  EXPECT_EQ(estr_EndsWithNoCase("", ".ORF"), 0);

  char text[32] = "a.b.c";
  EXPECT_EQ(estr_FindLast(text, "."), text + 3);
  EXPECT_EQ(estr_FindLast(text, "x"), nullptr);
  estr_StripExtension(text);
  EXPECT_STREQ(text, "a.b");
  char upper[] = "Zephr 1a";
  estr_ToUpper(upper);
  EXPECT_STREQ(upper, "ZEPHR 1A");

  struct Trim {
    const char* in;
    const char* left;
    const char* right;
  };
  // The single blank tells the two trims apart: the left trim empties it, while the right trim
  // leaves texts below two characters as they are.
  const Trim trims[] = {{" ", "", " "}, {"ab  ", "ab  ", "ab"}, {"  ab", "ab", "  ab"}, {"", "", ""}};
  for (const Trim& t : trims) {
    char l[16], r[16];
    std::strcpy(l, t.in);
    std::strcpy(r, t.in);
    estr_TrimLeft(l);
    estr_TrimRight(r);
    EXPECT_STREQ(l, t.left) << '"' << t.in << '"';
    EXPECT_STREQ(r, t.right) << '"' << t.in << '"';
  }
}

// All lines of text read with a buffer of the given size.
std::vector<std::string> Lines(const char* text, int32_t size) {
  std::vector<std::string> lines;
  std::vector<char> buffer(static_cast<size_t>(size));
  const char* next = text;
  // The bound ends the test even if the reader stopped advancing and never answered -1.
  for (int guard = 0; guard < 100; ++guard) {
    const char* at = next;
    int32_t n = estr_ReadLine(at, &next, buffer.data(), size);
    if (n < 0) {
      // At the end next must stay on the terminator, so that asking again gives the same answer.
      EXPECT_EQ(next, at);
      break;
    }
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer.data()));
    lines.emplace_back(buffer.data());
  }
  return lines;
}

TEST(Estr, ReadLineKeepsEveryCharacterAndStopsAtTheEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("one\r\ntwo\nthree", 64), (V{"one", "two", "three"}));
  // A lone CR ends a line and two LFs in a row give an empty one, but the final LF adds no further
  // line after "end".
  EXPECT_EQ(Lines("one\rtwo\n\nend\n", 64), (V{"one", "two", "", "end"}));
  EXPECT_EQ(Lines("abcdefg\nhi", 4), (V{"abc", "def", "g", "hi"}));  // a cut line loses nothing
  // Three characters fill the buffer of 4, and the LF behind them is still consumed in the same
  // call; otherwise an empty line would follow "abc".
  EXPECT_EQ(Lines("abc\nd", 4), (V{"abc", "d"}));                    // a line that just fits
  EXPECT_EQ(Lines("", 4), V{});
}

}  // namespace
