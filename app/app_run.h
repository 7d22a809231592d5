// The program's entry, its run, the start-up checks, the loading task and the orderly shutdown.
#pragma once
#include <cstdint>

// The three directories the program reads from.
struct _APP_DIRECTORIES {
  char program[512];       // the current directory at start
  char cd_root[512];       // from the CD drive file, else the program directory
  char install[512];       // from the registry, else the program directory
  int32_t registry_found;  // 1 when the registry gave the install directory
  int32_t cd_found;        // 1 when the CD drive file gave the CD root
};
extern _APP_DIRECTORIES app_Directories;

// The named-block tag of a game's blocks, taken at start.
extern int32_t app_GameTag;

// The entry routine: the command line as one text and the show mode; answers the exit code.
int32_t WinMain(void* instance, void* previous, const char* command_line, int32_t show_mode);
// Checks, window, clock and the dispatch loop with the loading task; answers the exit code.
int32_t app_Run();
// Fills the hook records through which lower layers call the program and the play layer
// (app_Run does it first; tests that drive those calls do it themselves).
void app_InstallHooks();
// The part of it that gives the built-in aircraft classes their cockpits: the ZEPHR class's cockpit art, HUD and
// input bindings (tests that load or copy the class without the whole start-up do it themselves).
void app_InstallAircraftCockpits();
// Its part for the flight model, the flight step and the player's aircraft (fm_Hooks, fm_StepHooks,
// player_Hooks), for tests that fly an aircraft without the rest of the program.
void app_WireFlightModel();
// The dispatch job that opens the loading window and runs app_InitAndRun.
void app_LoadingTask(intptr_t ignored, intptr_t ignored2);
// The initialisation sequence, the state loop with the main menu and the closing steps.
void app_InitAndRun();

// Runs only this product: fills the profile, or ends the program after a box.
void app_CheckProductId();
void app_SetTitle();
void app_SelectProductClass();
// Program, CD and install directories; ends the program when the current directory
// cannot be read.
void app_FindDirectories();
// 1 go on, 0 quit: a desktop below 16 bits per pixel asks first (unless APP.INI skips it).
int32_t app_CheckDisplayDepth();
int32_t app_CheckDisplayDepthAt(int32_t bits_per_pixel);
// The version text, with " (#n)" when other instances run; app_VersionText reads it.
void app_BuildVersionString();
const char* app_VersionText();
// How many other instances of the program run now.
int32_t app_CountInstanceWindow();
// The sizes of MEMMGR, TEMPMEM and SYSMEM into app_State (doubled by the word FAT).
void app_SetPoolSizes();
void app_ProbeCpu(int32_t* cpu_class, int32_t* fpu, int32_t* mmx);

// The archives in search order: the update archive, the product archive, the common archive.
void app_MountArchives();
void app_MountArchive(const char* path);

void app_SetShutdownHook(void (*routine)());
// The shutdown hook: sound, display mode, network, cursor, and the state loop's abort.
void app_ShutdownServices();

// Makes the run end with a failure code (-1) once the dispatch loop has returned.
void app_SetFailureExit();
// The code the current run will end with when nothing else decides it (tests).
int32_t app_PendingExitCode();
void app_ClearFailureExit();
