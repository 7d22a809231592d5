// The program's entry and run.
#pragma once
#include <cstdint>

// The entry routine: the command line as one text and the show mode; answers the exit code.
int32_t WinMain(void* instance, void* previous, const char* command_line, int32_t show_mode);
int32_t app_Run();
