// The player's settings record.
#pragma once

// The game name of the settings (the hosted game's name).
const char* settings_GameName();
