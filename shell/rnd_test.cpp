// Tests of the random generators' sequences from program start, each checked in a freshly started process.
#include "shell/rnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The generators are never reseeded, so each check runs in a new copy of this test program
// (re-executed, not forked) and reports its first mismatch on standard error.
void check_or_exit(bool ok, const char* what, long long got) {
  if (!ok) {
    std::fprintf(stderr, "mismatch: %s got %lld\n", what, got);
    std::exit(1);
  }
}

class RndFromStart : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void sixteen_bit_sequence() {
  const int32_t first[] = {1, 22322, 44691, 24356, 29157};
  for (int32_t want : first) {
    int32_t got = rnd_Next();
    check_or_exit(got == want, "rnd_Next", got);
  }
  // The period is 65,536: after that many draws the sequence starts again.
  for (int i = 5; i < 65536; i++) {
    int32_t got = rnd_Next();
    check_or_exit(got >= 0 && got <= 0xFFFF, "rnd_Next range", got);
  }
  check_or_exit(rnd_Next() == 1, "rnd_Next after one period", 0);
  check_or_exit(rnd_Next() == 22322, "rnd_Next after one period + 1", 0);
  std::exit(0);
}

void range_sequence() {
  check_or_exit(rnd_Range(5, 5) == 5, "rnd_Range(5, 5)", 0);
  check_or_exit(rnd_Range(7, 3) == 7, "rnd_Range(7, 3)", 0);
  int32_t die = rnd_Range(1, 6);
  check_or_exit(die == 2, "first rnd_Range(1, 6)", die);
  // Only the one real draw advanced the generator.
  int32_t next = rnd_Next();
  check_or_exit(next == 22322, "rnd_Next after the ranges", next);
  // The widest range does not overflow.
  int32_t wide = rnd_Range(INT32_MIN, INT32_MAX);
  check_or_exit(wide == INT32_MIN + 44691, "rnd_Range over all integers", wide);
  std::exit(0);
}

void rotate_sequences() {
  const uint32_t first[] = {0x2AAA98CBu, 0xFB879103u, 0xC07D86F9u};
  // The second generator has its own state: drawing from it first leaves the first one at its start.
  for (uint32_t want : first) {
    uint32_t got = rnd_RotateNextAlt();
    check_or_exit(got == want, "rnd_RotateNextAlt", got);
  }
  for (uint32_t want : first) {
    uint32_t got = rnd_RotateNext();
    check_or_exit(got == want, "rnd_RotateNext", got);
  }
  std::exit(0);
}

TEST_F(RndFromStart, SixteenBitGenerator) { EXPECT_EXIT(sixteen_bit_sequence(), ::testing::ExitedWithCode(0), ""); }

TEST_F(RndFromStart, RangeDoesNotAdvanceOnEmptyRanges) {
  EXPECT_EXIT(range_sequence(), ::testing::ExitedWithCode(0), "");
}

TEST_F(RndFromStart, RotateAddGenerators) { EXPECT_EXIT(rotate_sequences(), ::testing::ExitedWithCode(0), ""); }

}  // namespace
