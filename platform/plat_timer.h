// Periodic timer events on a thread of their own, standing in for the multimedia timer.
#pragma once
#include <cstdint>

typedef void (*PLAT_TIMER_CALLBACK)(uint32_t timer_id, uintptr_t user);

// The range of periods the timer offers, in milliseconds.
void plat_TimeGetDevCaps(uint32_t* min_period, uint32_t* max_period);
// Sets and ends the finest period the program wants; answer TIMERR_NOERROR.
uint32_t plat_TimeBeginPeriod(uint32_t period);
uint32_t plat_TimeEndPeriod(uint32_t period);
// Starts a periodic event every period_ms milliseconds, on a steady schedule that
// does not drift with the callback's own run time. Answers the timer id, 0 on failure.
uint32_t plat_TimeSetEvent(uint32_t period_ms, PLAT_TIMER_CALLBACK callback, uintptr_t user);
// Stops the event and waits until its callback has returned; TIMERR_NOERROR or
// MMSYSERR_INVALPARAM for an unknown id.
uint32_t plat_TimeKillEvent(uint32_t timer_id);
// Milliseconds of a steady clock.
uint32_t plat_TimeGetTime();
void plat_Sleep(uint32_t milliseconds);

// Tests: a virtual clock in the system's place, so that a whole run repeats exactly. While it is
// selected, events run on the thread that moves the clock (the window thread): plat_TimeGetTime
// answers the virtual milliseconds, plat_Sleep moves the clock on by its time, a wait for messages
// moves it to the next event that is due, and a run of 64 message peeks that find nothing moves it
// on by one millisecond (so that a loop that only peeks still sees time pass). Moving the clock
// runs every event that falls due, in time order, plays the hand-driven sound device for the time
// passed (with its refill every 100 ms), then calls the hook. Selecting or leaving it stops every
// event and starts the clock at 0.
void plat_ClockSelectVirtual(bool on);
bool plat_ClockIsVirtual();
typedef void (*PLAT_CLOCK_HOOK)(uint32_t now_ms);
void plat_ClockSetVirtualHook(PLAT_CLOCK_HOOK hook);
// Moves the virtual clock on by ms; nothing while it is not selected.
void plat_ClockAdvance(uint32_t ms);
// Moves it to the next event that is due (by 1 ms when none runs).
void plat_ClockAdvanceToNextEvent();
