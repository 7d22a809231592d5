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
