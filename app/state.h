// The state loop: screen records run one clock tick at a time, drawn after each batch.
#pragma once
#include "shell/screen_chain.h"

void state_RunChain(const _SCREEN_DESC* first);
// Called with each record as the chain enters it, before its init (null: nobody watches).
extern void (*state_EnterWatch)(const _SCREEN_DESC* record);
void state_RunFixedTicks(const _SCREEN_DESC* record);
void state_RunFreeTicks(const _SCREEN_DESC* record);
