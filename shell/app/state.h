// The state loop: screen records run one clock tick at a time, drawn after each batch.
#pragma once
#include "shell/screen_chain.h"

void state_RunChain(const _SCREEN_DESC* first);
void state_RunFixedTicks(const _SCREEN_DESC* record);
void state_RunFreeTicks(const _SCREEN_DESC* record);
