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

#include "platform/plat_win.h"

namespace {

using Clock = std::chrono::steady_clock;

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
uint32_t g_next_id = 1;

void run_event(std::shared_ptr<TimerEvent> ev) {
  auto period = std::chrono::milliseconds(ev->period_ms);
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> hold(ev->lock);
  for (;;) {
    if (ev->wake.wait_until(hold, next, [&] { return ev->stop; })) return;
    hold.unlock();
    ev->callback(ev->id, ev->user);
    hold.lock();
    next += period;
    // A thread held up for long (a suspended process) does not fire a burst.
    auto now = Clock::now();
    if (now - next > std::chrono::seconds(1)) next = now + period;
  }
}

// Stops every running event, so that an exit with the clock still running ends its threads
// in order instead of destroying them while they run.
void kill_all_events() {
  std::vector<uint32_t> ids;
  {
    std::lock_guard<std::mutex> hold(g_timers_lock);
    for (auto& entry : g_timers) ids.push_back(entry.first);
  }
  for (uint32_t id : ids) plat_TimeKillEvent(id);
}

}  // namespace

void plat_TimeGetDevCaps(uint32_t* min_period, uint32_t* max_period) {
  if (min_period) *min_period = 1;
  if (max_period) *max_period = 1000000;
}

uint32_t plat_TimeBeginPeriod(uint32_t) { return TIMERR_NOERROR; }
uint32_t plat_TimeEndPeriod(uint32_t) { return TIMERR_NOERROR; }

uint32_t plat_TimeSetEvent(uint32_t period_ms, PLAT_TIMER_CALLBACK callback, uintptr_t user) {
  if (!callback || period_ms == 0) return 0;
  static const bool cleanup_registered = std::atexit(kill_all_events) == 0;
  (void)cleanup_registered;
  auto ev = std::make_shared<TimerEvent>();
  ev->period_ms = period_ms;
  ev->callback = callback;
  ev->user = user;
  std::lock_guard<std::mutex> hold(g_timers_lock);
  ev->id = g_next_id++;
  if (g_next_id == 0) g_next_id = 1;
  ev->thread = std::thread(run_event, ev);
  g_timers[ev->id] = ev;
  return ev->id;
}

uint32_t plat_TimeKillEvent(uint32_t timer_id) {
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
  if (ev->thread.get_id() == std::this_thread::get_id())
    ev->thread.detach();
  else
    ev->thread.join();
  return TIMERR_NOERROR;
}

uint32_t plat_TimeGetTime() {
  static const Clock::time_point start = Clock::now();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void plat_Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
