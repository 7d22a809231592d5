// The main window and the game clock's timer.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"
#include "shell/app_state.h"
#include "shell/clock.h"

// The real-time step per timer event (32.32), set by app_StartTimer.
uint64_t app_RealTimeStep();

int32_t app_RegisterMainClass();
int32_t app_CreateGameWindow();
// The show mode given to the program at start (SW_SHOWDEFAULT unless set).
void app_SetShowMode(int32_t show_mode);

void app_StartTimer(int32_t ignored);
void app_StopTimer();
void app_TimerTick(uint32_t timer_id, uintptr_t user);
bool app_TimerRunning();
void app_WindowDestroyed();
void app_PostExternalEvent(int32_t code);
// The last external-event code stored by the window thread.
int32_t app_LastExternalEvent();
