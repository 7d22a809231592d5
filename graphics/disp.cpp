// The display manager. Modes arrive with the display module; until then the window
// keeps the client size it is given and the display is software.
#include "graphics/disp.h"

void disp_FitWindow(PLAT_HWND window, int32_t width, int32_t height) { plat_SetClientSize(window, width, height); }
bool disp_IsHardware() { return false; }
