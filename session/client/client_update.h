// Stand-in: the client half's entry points; the client update and object loop work replaces it.
#pragma once
#include <cstdint>

void client_Init();
// One client tick: 0 goes on, non-zero ends the game mode.
int32_t client_Update();
void client_Draw();
// Selects the return-to record of the state chain as the next state.
void client_Shutdown();
