// Crash dumps of the processor context and the pools, and the fatal message boxes.
#pragma once
#include <cstdint>

struct PLAT_CRASH_CONTEXT;

// A shared text that engine modules fill with their latest name or line; the dump prints it.
extern char app_String[256];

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

// Fatal boxes: each shows the cursor first and ends the program with -1.
[[noreturn]] void app_CantLoadBox(const char* caller, const char* item);
[[noreturn]] void app_CantAllocateBox(const char* caller, const char* item);
[[noreturn]] void app_FatalMessageBox(const char* text);
[[noreturn]] void app_SendOverflowBox(int32_t length);
// The texts of the two first boxes (tests).
void app_CantLoadText(const char* caller, const char* item, char* text, int32_t size);
void app_CantAllocateText(const char* caller, const char* item, char* text, int32_t size);
