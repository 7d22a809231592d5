// The loading window, the start-up dialogs, the splash picture and the loading task's display hooks.
#pragma once
#include <cstdint>

// The two start-up dialogs: 1 when ended with OK (or closed by a message), 0 when
// cancelled or when the dialog could not be shown. OK stores the check box in APP.INI's key.
int32_t app_ShowNot16BitDialog();
int32_t app_ShowBad3dDialog();

// Paints "INIT.BMP" of the program directory into the main window: 1 painted, 0 no picture.
int32_t app_PaintSplash();

// Shows percent (0-100) in the loading window, opening it first; any other value closes
// it. Answers 0, or -1 when the window could not be made or a quit message was met.
int32_t app_SetLoadingProgress(int32_t percent);
int32_t app_OpenLoadingWindow();
void app_CloseLoadingWindow();
void app_SetLoadingCaption(const char* text);
// Keeps the loading window under the main window after the main window moved.
void app_MoveLoadingWindow();
// Read-outs for tests: the window is open; the last percentage shown (-1 none); how many
// times the bar was painted.
bool app_LoadingWindowOpen();
int32_t app_LoadingLastPercent();
int32_t app_LoadingPaintCount();

// The loading task's display hooks.
void app_LoadLogos();
void app_FreeLogos();
void app_DrawLogos();
void app_DrawNetMessageList();
void app_RestoreScreenView();
// The lines of the received-message list built by the last app_DrawNetMessageList.
int32_t app_NetMessageLineCount();
const char* app_NetMessageLine(int32_t index);
// The overlay colours of the received-message list: its boxes and its text.
void app_SetNetMessageColours(uint32_t background, uint32_t text);
// True while a logo picture is loaded.
bool app_LogosLoaded();
