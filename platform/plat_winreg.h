// The user's windows seen across programs: every published top-level window with its
// process, title and class, and the few requests one program may make of another's window.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Publishes the window under its class name: answers its id (non-zero, unique for the user's
// session; the handle a program passes on), 0 when the registry cannot be reached. The title
// follows each plat_SetWindowText; destroying the window withdraws it.
uint32_t plat_WindowPublish(PLAT_HWND window, const char* class_name);
// The id the window was published under (0: none).
uint32_t plat_WindowPublishedId(PLAT_HWND window);

// The live windows in publication order (a dead program's are dropped): how many were
// written into ids (at most capacity).
int32_t plat_RegistryWindows(uint32_t* ids, int32_t capacity);
// The title into text (capacity bytes, terminated): its length, 0 for an unknown window.
int32_t plat_RegistryGetText(uint32_t id, char* text, int32_t capacity);
// True while the window's entry exists and its program lives.
bool plat_RegistryIsWindow(uint32_t id);
// Queues WM_CLOSE or WM_SIZE for the window in its owner's queue; any other message is
// refused. True when the owner took the request.
bool plat_RegistryPost(uint32_t id, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Shows the window minimised (SW_MINIMIZE) or restored (SW_RESTORE), by its owner's system
// command; other commands are refused.
bool plat_RegistryShow(uint32_t id, int32_t show_command);
