// The hardware renderer plug-in binding: the descriptor, its two flags and starting and
// stopping the plug-in's rendering.
#pragma once
#include <cstdint>

#include "graphics/hw3d_descriptor.h"
#include "platform/plat_window.h"

// The one descriptor of the program, filled by the plug-in when it is bound.
extern _HW3D_DESCRIPTOR hw3d_Descriptor;
// 1 when the plug-in was bound without error at start-up.
extern int32_t hw3d_Available;
// 1 while the plug-in's rendering is open.
extern int32_t hw3d_Active;

// Loads and binds the plug-in; name is the Windows-style library name ("HW_GLIDE.DLL"),
// found in the program directory as the shared library lib<name>.so. 0 on success, -2 no
// library, -3 no descriptor export, else the plug-in's negative answer. A failed binding
// unloads the library.
int32_t hw3d_LoadPlugin(void* instance, PLAT_HWND window, const char* library_name);
// The start-up binding: with software_only the plug-in is not loaded (status 0); otherwise
// "HW_GLIDE.DLL" is bound and the flags and the interleave flag are set. Answers the status.
int32_t hw3d_StartupBind(void* instance, PLAT_HWND window, bool software_only);
// Opens the plug-in's rendering: the open slot's answer (0 = success), -1 with no library.
int32_t hw3d_StartHardware();
// Closes the plug-in's rendering when a library is loaded; clears hw3d_Active.
void hw3d_StopHardware();

// The plug-in's control slot; 0 while none is bound.
int32_t hw3d_Control(int32_t code);
// The plug-in forgets every texture it holds (its heaps rebuilt), while one is bound: called before
// memory that holds texture records is released, so that no eviction later writes into it.
void hw3d_DropTextures();
// The plug-in's mode test: 0 when the mode fits on the board; -1 while none is bound.
int32_t hw3d_ModeFits(int32_t width, int32_t height, int32_t bits, int32_t depth_buffer);

// The binding status (0 when the plug-in was not tried) and the scan-line-interleave flag,
// for the options screen's 3-D information.
int32_t hw3d_BindStatus();
int32_t hw3d_ScanLineInterleave();
// The shared-library file name for a Windows-style library name: "HW_GLIDE.DLL" becomes
// "libhw_glide.so", folders kept. Answers false when it does not fit.
bool hw3d_LibraryFileName(const char* library_name, char* out, int32_t capacity);
// True while a plug-in library is loaded.
bool hw3d_LibraryLoaded();
// Unloads the library and clears the descriptor and flags (tests and the end of the run).
void hw3d_Unload();
