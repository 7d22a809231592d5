// The clock words: the game clock every module reads as "now", the real-time clock, the compression.
#pragma once
#include <atomic>
#include <cstdint>

// The game clock: written only by the timer callback; every module reads it as "now".
extern std::atomic<uint32_t> app_TickCount;
// The real-time clock, 32.32 fixed point, 120 units a second whatever the compression.
extern std::atomic<uint64_t> app_RealTimeClock;
// The ticks added per timer event (1, 6 or 12), read by every layer and written only by its setter.
extern const std::atomic<int32_t>& frame_TimeCompression;
void app_SetTimeCompression(int32_t factor);
// The user value of the game clock's timer event; the sound refill timer carries the same.
constexpr uintptr_t APP_CLOCK_TIMER_USER = 0;
