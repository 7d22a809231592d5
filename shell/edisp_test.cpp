// The dispatch queue: order of jobs, capacity, stop and the callback slots.
#include "shell/edisp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the dispatch queue with a job that adds its letter to a shared string and, when its value
// is not zero, stops the queue with that value as the exit code. The string then shows which jobs
// ran and in what order. The fixture clears it and frees the queue around each test, while the
// callback counters are reset by the tests that use them.
std::string ran;

void job(intptr_t user, intptr_t value) {
  ran += static_cast<char>(user);
  if (value) edisp_Stop(static_cast<int32_t>(value));
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ran.clear();
    // edisp_Init refuses to replace a queue, so one left over must go first.
    edisp_Free();
  }
  void TearDown() override { edisp_Free(); }
};

TEST_F(Dispatch, LastQueuedRunsFirst) {
  ASSERT_EQ(edisp_Init(100), 0);
  ASSERT_EQ(edisp_Queue(job, 'A', 7), 0);
  ASSERT_EQ(edisp_Queue(job, 'B', 0), 0);
  EXPECT_EQ(edisp_Run(), 7);
  // B has the value 0 and lets the queue go on; A then stops it with 7.
  EXPECT_EQ(ran, "BA");
}

TEST_F(Dispatch, SecondInitIsRefusedAndKeepsTheArray) {
  ASSERT_EQ(edisp_Init(4), 0);
  const _DISPATCH_FUNCTION* nodes = edisp_Nodes();
  EXPECT_EQ(edisp_Init(8), -1);
  EXPECT_EQ(edisp_Nodes(), nodes);
}

int overflow_calls = 0;
// Adds both arguments, so one call with 2 and 3 gives 5, and a second call would show as 10.
void on_overflow(intptr_t a, intptr_t b) { overflow_calls += static_cast<int>(a + b); }

TEST_F(Dispatch, FullQueueRefusesAndCallsOverflow) {
  overflow_calls = 0;
  ASSERT_EQ(edisp_Init(0), 0);  // a count of 0 becomes 1
  edisp_SetCallback(EDISP_OVERFLOW, on_overflow, 2, 3);
  EXPECT_EQ(edisp_Queue(job, 'A', 0), 0);
  EXPECT_EQ(edisp_Queue(job, 'B', 0), -1);
  EXPECT_EQ(overflow_calls, 5);
  EXPECT_EQ(edisp_RecycleAll(), 1);
  EXPECT_EQ(edisp_Queue(job, 'C', 4), 0);  // the recycled node is free again
  EXPECT_EQ(edisp_Run(), 4);
  EXPECT_EQ(ran, "C");
}

int idle_calls = 0;
void on_idle(intptr_t, intptr_t) {
  // No job is queued in this test, so this callback is what ends edisp_Run.
  if (++idle_calls == 3) edisp_Stop(9);
}

TEST_F(Dispatch, IdleCallbackRunsWhileNothingIsPending) {
  idle_calls = 0;
  ASSERT_EQ(edisp_Init(2), 0);
  edisp_SetCallback(EDISP_IDLE, on_idle, 0, 0);
  EXPECT_EQ(edisp_Run(), 9);
  EXPECT_EQ(idle_calls, 3);
  edisp_ClearCallback(EDISP_IDLE);
}

TEST_F(Dispatch, NullRoutineIsSkipped) {
  ASSERT_EQ(edisp_Init(3), 0);
  ASSERT_EQ(edisp_Queue(job, 'Z', 1), 0);
  ASSERT_EQ(edisp_Queue(nullptr, 0, 0), 0);
  // The null job was queued last and is taken first; the run goes on to Z, which stops it.
  EXPECT_EQ(edisp_Run(), 1);
  EXPECT_EQ(ran, "Z");
}

}  // namespace
