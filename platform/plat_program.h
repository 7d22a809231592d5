// Programs of the program folder started with an argument vector and waited for without blocking.
#pragma once
#include <cstdint>

// The folder whose programs start (empty or null: the current directory at each start).
void plat_ProgramSetFolder(const char* folder);
// The disk path of the program a name stands for: a file of the program folder found
// regardless of letter case, failing that, for a name ending ".exe", the name without it in
// lower case ("UPDATE.EXE" is "update"). A name with a separator, a drive or "..", and a
// file that may not be run, give false.
bool plat_ProgramPath(const char* name, char* path, int32_t size);
// Starts the program by its absolute path with the arguments (argv[0] is given by the
// layer; arguments ends with a null), never through a shell or the search path. Its
// standard output goes to the named file (emptied first; null: this program's own).
// Answers the started program's handle (above 0), or 0 when it could not start.
int32_t plat_ProgramStart(const char* name, const char* const* arguments, const char* output);
// Whether the program has ended, without waiting: 0 while it runs, 1 when it has ended
// (its exit code, -1 after a signal, in exit_code), -1 for a handle that names none.
int32_t plat_ProgramPoll(int32_t handle, int32_t* exit_code);
// Asks a started program to end (the terminate signal), and kills it when it has not ended
// within wait_ms; answers once it has ended (its code then polls as usual), false for a handle
// that names none.
bool plat_ProgramStop(int32_t handle, int32_t wait_ms);
// Kills a started program at once (the kill signal, which it cannot catch) and answers once it has ended; false
// for a handle that names none.
bool plat_ProgramKill(int32_t handle);
