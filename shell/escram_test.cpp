// The text scrambler: round trips, the letter-only sequence and the bounded work copy.
#include "shell/escram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests scramble a plain text, transform it back and compare, nearly always under this one
// phrase. The two helpers take their text by value and edit that copy in place, so a test can
// reuse its input. The remaining tests pin what stored texts depend on: which characters advance
// the generator, how the seed is summed and how long a stored text may be.
const char* const kPhrase = "test key phrase";

std::string transformed(std::string text, const char* phrase = kPhrase) {
  escram_TransformString(text.data(), phrase);
  return text;
}

std::string scrambled(std::string text, const char* phrase = kPhrase) {
  escram_ScrambleString(text.data(), phrase);
  return text;
}

TEST(Scrambler, RoundTrip) {
  const std::string plain = "Open Sesame, 42 times!";
  const std::string stored = scrambled(plain);
  EXPECT_NE(stored, plain);
  EXPECT_EQ(transformed(stored), plain);
  EXPECT_NE(transformed(stored, "another phrase"), plain);
  EXPECT_EQ(transformed(scrambled(plain, nullptr), nullptr), plain);

  // The buffer form goes by its count, so it runs on past the NUL that would stop the string form;
  // the NUL itself must come through unchanged.
  std::string buffer = stored;
  buffer.push_back('\0');
  buffer += scrambled("x");
  escram_TransformBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), kPhrase);
  EXPECT_EQ(buffer.substr(0, plain.size()), plain);
  EXPECT_EQ(buffer[plain.size()], '\0');

  EXPECT_EQ(escram_MatchTransformed("OPEN sesame, 42 TIMES!", stored.c_str(), kPhrase), 1);
  EXPECT_EQ(escram_MatchTransformed("open sesame", stored.c_str(), kPhrase), 0);
  EXPECT_EQ(escram_MatchTransformed(nullptr, stored.c_str(), kPhrase), 0);
}

TEST(Scrambler, OnlyLettersMoveTheSequence) {
  EXPECT_EQ(transformed("12 -- !?"), "12 -- !?");
  const std::string with_digits = transformed("ab1c 2d");
  const std::string letters = transformed("abcd");
  // The letters of "ab1c 2d" stand at 0, 1, 3 and 6; they must get the same shifts as in "abcd".
  EXPECT_EQ(std::string() + with_digits[0] + with_digits[1] + with_digits[3] + with_digits[6], letters);
  std::string upper = transformed("WORD");
  for (char& c : upper) c = static_cast<char>(c - 'A' + 'a');
  EXPECT_EQ(upper, transformed("word"));
}

TEST(Scrambler, SeedTakesPhraseBytesAsSigned) {
  const uint32_t empty = escram_SeedFromPhrase("");
  // Subtracting the seed of the empty phrase cancels the fixed addend, leaving squares, indexes
  // and length: 9409 + 0 + 9604 + 1 + 2 = 19016.
  EXPECT_EQ(escram_SeedFromPhrase("ab") - empty, 97u * 97u + 0u + 98u * 98u + 1u + 2u);
  // As a signed byte 0xff is -1 and its square 1; taken as unsigned it would add 65025.
  EXPECT_EQ(escram_SeedFromPhrase("\xff") - empty, 1u + 0u + 1u);
}

TEST(Scrambler, WorkCopyIsBounded) {
  // 511 letters and the terminator just fill the work buffer; one letter more is refused even
  // though the typed text is right.
  const std::string fits(ESCRAM_WORK_SIZE - 1, 'k');
  const std::string too_long(ESCRAM_WORK_SIZE, 'k');
  EXPECT_EQ(escram_MatchTransformed(transformed(fits).c_str(), fits.c_str(), kPhrase), 1);
  EXPECT_EQ(escram_MatchTransformed(transformed(too_long).c_str(), too_long.c_str(), kPhrase), 0);
}

}  // namespace
