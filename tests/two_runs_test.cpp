// Two whole-program runs in one process: each starts as a new process would, so the second replays the first
// flight's recorded input to the same dump as the first, and both to the expected one.
#include <gtest/gtest.h>

#include <string>

#include "shell/testkit_dirs.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace {

class TwoRuns : public DemoCopy {
 protected:
  // One replay of the first flight's recorded input in a fresh copy; answers its dump.
  std::string replay() {
    WholeRun run;
    run.replay = run_ReadRecording(std::string(ZPH_SOURCE_DIR) + "/tests/first_flight_input.txt");
    if (run.replay.empty()) return {};
    run.give_up_tick = run.replay.back().first + 4000;
    int32_t code = run_Play(&run);
    EXPECT_FALSE(run.gave_up) << "the replay ends by the main menu's exit";
    EXPECT_EQ(code, 0);
    return run.text.str();
  }
};

TEST_F(TwoRuns, TheSecondRunOfAProcessReplaysTheFirstFlightAsTheFirstRunDoes) {
  const std::string first = replay();
  ASSERT_FALSE(first.empty());
  fresh_copy();
  const std::string second = replay();
  EXPECT_TRUE(second == first) << "- the first run, + the second:\n" << run_LineDiff(first, second);
  const std::string want = run_ReadFile(std::string(ZPH_SOURCE_DIR) + "/tests/first_flight_expected.txt");
  EXPECT_TRUE(first == want) << "- expected, + the first run:\n" << run_LineDiff(want, first);
}

}  // namespace
