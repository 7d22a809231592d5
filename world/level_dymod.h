// Stand-in: the server's and the client's dynamic-model lists; the dynamic-model registry work replaces it.
#pragma once

// One dynamic model on a list (name, slot, references and memory marks in the registry's own record).
struct _DYMOD;

// The lists' heads, empty until models are registered.
extern _DYMOD* level_ServerDynamicModels;
extern _DYMOD* level_ClientDynamicModels;

// Frees every record of a list and empties it.
void level_FreeDynamicList(_DYMOD** list);
