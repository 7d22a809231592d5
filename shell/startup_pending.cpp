// Least stand-ins for the settings calls of start-up, until the settings module arrives.
#include "shell/startup_pending.h"

int32_t settings_PageFlipping = 0;
int32_t settings_DirectSound = 1;
_SETTINGS settings_Current = {{'S', 'A', 'V', 'D'}, 652, 14, {}, 2, {}};

// The settings record keeps its defaults and nothing is written.
void settings_LoadAll() {}
void settings_Save() {}
