// Stand-in: the loadout-entry builders and the ordnance manager's life (fuel only), until the stores and ordnance
// manager module replaces them.
#pragma once
#include <cstdint>

struct _PLAYER_DESCRIPTION;
struct _LOADOUT_PANEL_DESC;
struct _LOADOUT_MOUNT_DESC;

// Entry fillers (nothing for a missing entry). Without the weapon table a -1 count, initial count or
// re-fire interval stays -1, and a mount entry has no model file, fuel or weight.
void ord_FillDescPanel(_LOADOUT_PANEL_DESC* entry, int32_t type, int32_t count, int32_t initial, int32_t refire);
void ord_FillDescMount(_LOADOUT_MOUNT_DESC* entry, int32_t station, int32_t type, int32_t count, int32_t flag);
void ord_FillDescRack(_LOADOUT_MOUNT_DESC* entry, int32_t station, const char* model_file, float weight);
// Builders: each fills the next entry while fewer than 8 panels (24 mounts) are used; answers the number of entries.
int32_t ord_DescAddPanel(_PLAYER_DESCRIPTION* description, int32_t type, int32_t count, int32_t initial,
                         int32_t refire);
int32_t ord_DescAddMountByPak(_PLAYER_DESCRIPTION* description, int32_t station, const char* model_file, float weight);
int32_t ord_DescAddMount(_PLAYER_DESCRIPTION* description, int32_t station, int32_t type, int32_t count, int32_t flag);
// A store with its panel along a list of station codes ended by -1; answers the cursor.
const int32_t* ord_DescAddMountAndPanel(_PLAYER_DESCRIPTION* description, const int32_t* positions, int32_t type,
                                        int32_t count, int32_t flag);

// The current ordnance manager ("_ORDNANCE_MANAGER"): the stand-in keeps only the fuel. It carries no stores (mass
// and imbalance 0); panels, loadouts and reloads change nothing.
struct _ORDNANCE_MANAGER {
  float fuel_capacity;  // kg
  float fuel;           // kg remaining
  float stores_mass;    // kg
  float imbalance;
};
extern _ORDNANCE_MANAGER* ord_Current;
// Creates the manager, destroying a previous one; null when the block cannot be had.
_ORDNANCE_MANAGER* ord_CreateManager();
void ord_DestroyManager();
void ord_AddPanel(int32_t type, int32_t count, int32_t initial, int32_t refire);
void ord_LoadPlayerLoadout();
// Finishes the loadout, with capacity and fuel the given amount.
void ord_FinishLoadout(float fuel);
