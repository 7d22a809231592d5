// Periodic timer events: one thread per event, woken on a steady schedule.
#include "platform/plat_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/plat_win.h"

namespace {

using Clock = std::chrono::steady_clock;

// One event on the real clock, shared by the table and its own thread. Its lock guards stop, and
// wake ends the thread's sleep early. The other fields are filled in before the thread starts, so
// the thread reads them without the lock.
struct TimerEvent {
  uint32_t id = 0;
  uint32_t period_ms = 0;
  PLAT_TIMER_CALLBACK callback = nullptr;
  uintptr_t user = 0;
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

// Running events by id; guarded by g_timers_lock.
std::mutex g_timers_lock;
std::map<uint32_t, std::shared_ptr<TimerEvent>> g_timers;
// Real and virtual events draw from the same counter, so an id names one kind only. 0 is skipped
// on wrapping because plat_TimeSetEvent returns it for failure.
uint32_t g_next_id = 1;

// Adds the period to the last due time rather than to the present, so a slow callback causes no
// drift: with a period of 10 ms and a callback of 3 ms, calls still start at 10, 20 and 30. The
// pointer is taken by value so that the event outlives its removal from the table.
void run_event(std::shared_ptr<TimerEvent> ev) {
  auto period = std::chrono::milliseconds(ev->period_ms);
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> hold(ev->lock);
  for (;;) {
    if (ev->wake.wait_until(hold, next, [&] { return ev->stop; })) return;
    // The callback runs unlocked because it may kill its own event, which takes this lock.
    hold.unlock();
    ev->callback(ev->id, ev->user);
    hold.lock();
    next += period;
    // A thread held up for long (a suspended process) does not fire a burst.
    auto now = Clock::now();
    // A shorter delay is made up by calls in quick succession. Beyond one second the missed calls
    // are dropped and the schedule starts again from now.
    if (now - next > std::chrono::seconds(1)) next = now + period;
  }
}

// Stops every running event, so that an exit with the clock still running ends its threads
// in order instead of destroying them while they run.
void kill_all_events() {
  // The ids are copied first because plat_TimeKillEvent takes the same lock and erases from the
  // map.
  std::vector<uint32_t> ids;
  {
    std::lock_guard<std::mutex> hold(g_timers_lock);
    for (auto& entry : g_timers) ids.push_back(entry.first);
  }
  for (uint32_t id : ids) plat_TimeKillEvent(id);
}

// The virtual clock: its time, its events (due times in virtual milliseconds) and the hook; used
// on one thread only.
struct VirtualEvent {
  uint32_t id, period_ms;
  PLAT_TIMER_CALLBACK callback;
  uintptr_t user;
  uint64_t due;
};
struct VirtualClock {
  bool on = false;
  uint64_t now = 0;
  std::vector<VirtualEvent> events;
  PLAT_CLOCK_HOOK hook = nullptr;
  int32_t idle_peeks = 0;
  bool moving = false;  // an event's callback moving the clock again only queues the time
  uint64_t pending = 0;
};
VirtualClock g_virtual;

// Moves the virtual time to the target, stopping at each due event so that its callback sees its
// own due time. With periods of 10 and 15, a move from 0 to 30 fires at 10, 15, 20 and then twice
// at 30, the lower id first.
void virtual_move(uint64_t to) {
  if (g_virtual.moving) {
    // A request made during a callback is kept as a distance from the current time. The longest
    // one is kept, not their sum, and it is run after the outer move has reached its target.
    if (to > g_virtual.now + g_virtual.pending) g_virtual.pending = to - g_virtual.now;
    return;
  }
  g_virtual.moving = true;
  for (;;) {
    // The earliest due event at or before the target runs first.
    VirtualEvent* next = nullptr;
    for (VirtualEvent& e : g_virtual.events)
      if (e.due <= to && (!next || e.due < next->due || (e.due == next->due && e.id < next->id))) next = &e;
    uint64_t step_to = next ? next->due : to;
    if (step_to > g_virtual.now) {
      plat_internal_HandAudioElapse(g_virtual.now, step_to);
      g_virtual.now = step_to;
    }
    if (!next) break;
    // The next due time is set and the event copied before the call, since the callback may add or
    // kill events and leave the pointer dangling.
    next->due += next->period_ms;
    VirtualEvent fire = *next;
    fire.callback(fire.id, fire.user);
    // The callback may have switched the virtual clock off, which also emptied its events.
    if (!g_virtual.on) break;
  }
  g_virtual.moving = false;
  if (g_virtual.hook) g_virtual.hook(static_cast<uint32_t>(g_virtual.now));
  if (g_virtual.pending) {
    uint64_t more = g_virtual.pending;
    g_virtual.pending = 0;
    virtual_move(g_virtual.now + more);
  }
}

}  // namespace

// Stops the real events and starts from a blank virtual clock at time 0. The hook is cleared too,
// so it has to be set after this call.
void plat_ClockSelectVirtual(bool on) {
  kill_all_events();
  g_virtual = VirtualClock{};
  g_virtual.on = on;
}

bool plat_ClockIsVirtual() { return g_virtual.on; }

void plat_ClockSetVirtualHook(PLAT_CLOCK_HOOK hook) { g_virtual.hook = hook; }

void plat_ClockAdvance(uint32_t ms) {
  if (g_virtual.on) virtual_move(g_virtual.now + ms);
}

// Goes to the earliest due time, at least 1 ms ahead: at 100 with events due at 130 and 115 it
// moves to 115. Without events it moves 1 ms.
void plat_ClockAdvanceToNextEvent() {
  if (!g_virtual.on) return;
  g_virtual.idle_peeks = 0;
  uint64_t to = g_virtual.now + 1;
  bool any = false;
  for (const VirtualEvent& e : g_virtual.events)
    if (!any || e.due < to) {
      to = e.due > g_virtual.now ? e.due : g_virtual.now + 1;
      any = true;
    }
  virtual_move(to);
}

// Every 64th call moves the clock by 1 ms, so a loop that keeps peeking without waiting still sees
// time pass.
void plat_internal_ClockIdlePeek() {
  if (!g_virtual.on) return;
  if (++g_virtual.idle_peeks < 64) return;
  g_virtual.idle_peeks = 0;
  virtual_move(g_virtual.now + 1);
}

void plat_TimeGetDevCaps(uint32_t* min_period, uint32_t* max_period) {
  if (min_period) *min_period = 1;
  if (max_period) *max_period = 1000000;
}

uint32_t plat_TimeBeginPeriod(uint32_t) { return TIMERR_NOERROR; }
uint32_t plat_TimeEndPeriod(uint32_t) { return TIMERR_NOERROR; }

// Returns 0 for a missing callback or a zero period. The first call comes one full period after
// this, on the event's own thread, or on the virtual clock within whichever call moves the time.
uint32_t plat_TimeSetEvent(uint32_t period_ms, PLAT_TIMER_CALLBACK callback, uintptr_t user) {
  if (!callback || period_ms == 0) return 0;
  if (g_virtual.on) {
    uint32_t id = g_next_id++;
    if (g_next_id == 0) g_next_id = 1;
    g_virtual.events.push_back({id, period_ms, callback, user, g_virtual.now + period_ms});
    return id;
  }
  // Registered once, with the first real event. By then g_timers exists, so the handler runs at
  // exit before the map is destroyed.
  static const bool cleanup_registered = std::atexit(kill_all_events) == 0;
  (void)cleanup_registered;
  auto ev = std::make_shared<TimerEvent>();
  ev->period_ms = period_ms;
  ev->callback = callback;
  ev->user = user;
  std::lock_guard<std::mutex> hold(g_timers_lock);
  ev->id = g_next_id++;
  if (g_next_id == 0) g_next_id = 1;
  // Started while the table is locked, so a callback that kills its event at once waits until the
  // entry and its thread are in place.
  ev->thread = std::thread(run_event, ev);
  g_timers[ev->id] = ev;
  return ev->id;
}

// When called from outside the callback, it returns only after a running callback has finished, so
// the caller must not hold a lock that the callback needs. An unknown or already killed id gives
// MMSYSERR_INVALPARAM.
uint32_t plat_TimeKillEvent(uint32_t timer_id) {
  for (auto it = g_virtual.events.begin(); it != g_virtual.events.end(); ++it)
    if (it->id == timer_id) {
      g_virtual.events.erase(it);
      return TIMERR_NOERROR;
    }
  std::shared_ptr<TimerEvent> ev;
  {
    std::lock_guard<std::mutex> hold(g_timers_lock);
    auto it = g_timers.find(timer_id);
    if (it == g_timers.end()) return MMSYSERR_INVALPARAM;
    ev = it->second;
    g_timers.erase(it);
  }
  {
    std::lock_guard<std::mutex> hold(ev->lock);
    ev->stop = true;
  }
  ev->wake.notify_all();
  // A thread cannot join itself, so an event killed from its own callback is detached and ends
  // once the callback returns.
  if (ev->thread.get_id() == std::this_thread::get_id())
    ev->thread.detach();
  else
    ev->thread.join();
  return TIMERR_NOERROR;
}

// Real time counts from the first call, which returns about 0. The 32-bit value wraps after some
// 49.7 days, so compare times by unsigned difference.
uint32_t plat_TimeGetTime() {
  if (g_virtual.on) return static_cast<uint32_t>(g_virtual.now);
  static const Clock::time_point start = Clock::now();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// On the virtual clock this returns without waiting, after running the events that fall due in
// that time on the caller's thread.
void plat_Sleep(uint32_t milliseconds) {
  if (g_virtual.on) {
    virtual_move(g_virtual.now + milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
