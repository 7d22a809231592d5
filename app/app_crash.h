// Crash dumps of the processor context and the pools, and the crash handler of the run.
#pragma once
#include <cstdint>

#include "shell/app_fatal.h"

struct PLAT_CRASH_CONTEXT;

void app_SetDumpFileName(const char* name);
void app_SetDumpStackDepth(int32_t words);
void app_EnableCrashDump(int32_t flag);
void app_SetCrashHook(void (*routine)());
void app_RunCrashHook();

// Writes the dumps once per process, puts the display back into a window, stops the clock
// and runs the crash hook; answers 0 so that the fault goes on to end the process.
int32_t app_HandleCrash(const PLAT_CRASH_CONTEXT* information);
void app_DumpExceptionToFile(const PLAT_CRASH_CONTEXT* information, const char* name);
void app_CrashSaveSettings();
// Runs routine with the crash handler armed; answers its result.
int32_t app_RunUnderCrashHandler(int32_t (*routine)());
// True once the handler has run (tests); app_ResetCrashHandler forgets it.
bool app_CrashHandled();
void app_ResetCrashHandler();
