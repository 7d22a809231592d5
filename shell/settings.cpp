// The settings record. It arrives with the configuration module; until then the game
// name is the product's default.
#include "shell/settings.h"

const char* settings_GameName() { return "ZEPHR Game"; }
