// The state loop's batches, draws and chain rules under a hand-driven game clock.
#include "app/state.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/wnd.h"
#include "app/wnd_test_support.h"

namespace {

// What the test records did: cleared by each test's fixture.
struct Trace {
  int updates = 0;
  int draws = 0;
  int batches_before_first_draw = 0;
  int exits = 0;
  int inits = 0;
  int lag = 0;      // ticks to put on the clock when the record starts
  int advance = 0;  // ticks the draw adds to the clock
  int stop_after_draws = 1;
  std::vector<int> updates_at_draw;  // the update count at each draw
};
Trace t;

class StateLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    t = Trace{};
    test_MainWindow();
    test_Pump();
    wnd_ResetState();
    app_TickCount = 1000;
    app_SetTimeCompression(1);
    state_SingleFrame = 0;
  }
  void TearDown() override {
    app_SetTimeCompression(1);
    state_SingleFrame = 0;
  }
};

// The lag arrives once the record's tick loop runs, the way the timer would add it.
void add_ticks(intptr_t ticks) { app_TickCount += static_cast<uint32_t>(ticks); }
void lag_init() {
  t.inits++;
  if (t.lag) plat_PostRoutine(app_State.main_window, add_ticks, t.lag);
}
int32_t counting_update() {
  t.updates++;
  return t.draws >= t.stop_after_draws ? 1 : 0;
}
void counting_draw() {
  if (t.draws == 0) t.batches_before_first_draw = t.updates;
  t.draws++;
  app_TickCount += static_cast<uint32_t>(t.advance);
}
void counting_exit() { t.exits++; }

const _SCREEN_DESC kCounting = {lag_init, counting_update, counting_draw, counting_exit, 0};

TEST_F(StateLoop, CatchUpLimitScalesWithTimeCompression) {
  struct Case {
    int compression;
    int expected_first_batch;
  } cases[] = {{1, 21}, {6, 121}, {12, 241}};
  for (const Case& c : cases) {
    SetUp();
    app_SetTimeCompression(c.compression);
    t.lag = 1000;
    t.advance = 1;
    state_RunChain(&kCounting);
    EXPECT_EQ(t.batches_before_first_draw, c.expected_first_batch) << "compression " << c.compression;
    // The second batch holds the one update that says done; it is never drawn.
    EXPECT_EQ(t.draws, 1);
    EXPECT_EQ(t.updates, c.expected_first_batch + 1);
    EXPECT_EQ(t.exits, 1);
  }
}

TEST_F(StateLoop, SingleFrameRunsOneUpdatePerDraw) {
  state_SingleFrame = 1;
  t.lag = 50;
  t.advance = 1;
  t.stop_after_draws = 5;
  state_RunChain(&kCounting);
  // Each batch drops the lag after its one update, so the clock is never caught up on.
  EXPECT_EQ(t.batches_before_first_draw, 1);
  EXPECT_EQ(t.draws, 5);
  EXPECT_EQ(t.updates, 6);
}

// Every draw follows updates of its own. The clock's ticks come in through the message pump
// after each draw, as the timer's would, so the loop also passes rounds in which it is not
// behind the clock; such a round must not draw again.
void posting_draw() {
  t.updates_at_draw.push_back(t.updates);
  t.draws++;
  plat_PostRoutine(app_State.main_window, add_ticks, t.advance);
}

TEST_F(StateLoop, EveryDrawFollowsUpdatesOfItsOwn) {
  for (int advance : {1, 3}) {
    SetUp();
    t.lag = 1;
    t.advance = advance;
    t.stop_after_draws = 10;
    const _SCREEN_DESC record = {lag_init, counting_update, posting_draw, counting_exit, 0};
    state_RunChain(&record);
    ASSERT_EQ(t.draws, 10) << "advance " << advance;
    // One update for the first tick, then one batch of the posted ticks before each draw.
    for (int i = 0; i < t.draws; ++i) EXPECT_EQ(t.updates_at_draw[i], 1 + i * advance) << "draw " << i;
    EXPECT_EQ(t.updates, 1 + 10 * advance);
  }
}

// Only the last update of a batch decides whether the record ends.
int mid_batch_calls = 0;
int32_t mid_batch_update() {
  mid_batch_calls++;
  if (mid_batch_calls == 3) return 1;    // ignored: more of the batch follows
  return mid_batch_calls >= 11 ? 1 : 0;  // the second batch ends the record
}
void mid_batch_draw() {
  t.draws++;
  app_TickCount += 1;
}

TEST_F(StateLoop, NonZeroInsideABatchDoesNotEndIt) {
  mid_batch_calls = 0;
  _SCREEN_DESC record = {lag_init, mid_batch_update, mid_batch_draw, counting_exit, 0};
  t.lag = 10;
  state_RunChain(&record);
  EXPECT_EQ(mid_batch_calls, 11);
  EXPECT_EQ(t.draws, 1);
  EXPECT_EQ(t.exits, 1);
}

// A record done on its first tick is never drawn; its exit runs and the next starts.
int first_done_draws = 0;
int second_runs = 0;
const _SCREEN_DESC* second_record();
int32_t done_at_once() {
  state_SetNext(second_record());
  return 1;
}
void never_drawn() { first_done_draws++; }
int32_t second_update() {
  second_runs++;
  state_SetStop(second_runs >= 3 ? 1 : 0);
  return 1;
}
const _SCREEN_DESC kSecond = {lag_init, second_update, never_drawn, counting_exit, 0};
const _SCREEN_DESC* second_record() { return &kSecond; }

TEST_F(StateLoop, RecordDoneOnFirstTickIsNotDrawnAndChainGoesOn) {
  _SCREEN_DESC first = {lag_init, done_at_once, never_drawn, counting_exit, 0};
  first_done_draws = second_runs = 0;
  t.lag = 1;
  state_RunChain(&first);
  EXPECT_EQ(first_done_draws, 0);
  // The second record never sets the next word, so it runs again until it stops the loop.
  EXPECT_EQ(second_runs, 3);
  EXPECT_EQ(t.exits, 4);
  EXPECT_EQ(state_Chain.previous, &kSecond);
}

TEST_F(StateLoop, FirstRecordWithoutNextEndsTheLoop) {
  t.lag = 1;
  t.stop_after_draws = 0;
  state_RunChain(&kCounting);
  EXPECT_EQ(t.inits, 1);
  EXPECT_EQ(t.exits, 1);
  EXPECT_EQ(state_Chain.previous, &kCounting);
}

TEST_F(StateLoop, NullUpdateEndsTheRecordAtOnce) {
  _SCREEN_DESC record = {lag_init, nullptr, counting_draw, counting_exit, 0};
  t.lag = 5;
  state_RunChain(&record);
  EXPECT_EQ(t.draws, 0);
  EXPECT_EQ(t.exits, 1);
  state_RunChain(nullptr);  // a null chain returns at once
}

// The abort flag leaves the record without its exit routine and ends the chain.
int32_t aborting_update() {
  state_SetAbort(1);
  state_SetNext(&kCounting);
  return 0;
}

TEST_F(StateLoop, AbortSkipsExitAndEndsChain) {
  _SCREEN_DESC record = {lag_init, aborting_update, counting_draw, counting_exit, 0};
  t.lag = 3;
  state_RunChain(&record);
  EXPECT_EQ(t.exits, 0);
  EXPECT_EQ(t.inits, 1);
  EXPECT_EQ(state_Chain.next, nullptr);
  EXPECT_EQ(state_Chain.stop, 1);
}

int free_updates = 0;
int32_t free_update() {
  free_updates++;
  if (free_updates == 2) state_SetRedraw(1);
  return free_updates >= 4 ? 1 : 0;
}

TEST_F(StateLoop, FreeRunningDrawsOnlyOnRequest) {
  free_updates = 0;
  _SCREEN_DESC record = {nullptr, free_update, counting_draw, counting_exit, 1};
  state_RunChain(&record);
  EXPECT_EQ(free_updates, 4);
  EXPECT_EQ(t.draws, 1);
  EXPECT_EQ(t.exits, 1);
}

}  // namespace
