// The dynamic-model registry of the server: model slots 192 to 254 shared with every client, counted by users.
#pragma once
#include <cstdint>

struct _DYMOD;

// No slot: the registry is full or memory ran out.
constexpr int32_t NETSLOT_NONE = 255;

// The slot of the model (one more reference when it is registered already), or 255. A new
// registration is announced to every player.
int32_t netslot_AddDynamicModel(const char* file_name);
// Drops one reference; the last one announces the removal and keeps the record (with its
// one reference) until the level's lists are freed. An unknown slot does nothing.
void netslot_ReleaseDynamicModel(int32_t slot);

// The announcement of a record, 0 added or 1 removed: the server's dynamic-model event by
// default; tests put their own in place (null restores the server's).
using NETSLOT_ANNOUNCE = void (*)(const _DYMOD* model, uint32_t removed);
void netslot_SetAnnounce(NETSLOT_ANNOUNCE routine);
