// Loadout descriptions: the fixed-size, pointer-free copy of an ordnance manager's panels and mounts inside a
// PlayerDescription, their entry fillers, the whole-loadout save and restore, and the builders of default loadouts.
#pragma once
#include <cstdint>

struct _PLAYER_DESCRIPTION;
struct _LOADOUT_PANEL_DESC;
struct _LOADOUT_MOUNT_DESC;
struct _ORDNANCE_PANEL;
struct _ORDNANCE_MOUNT;

// Entry fillers; nothing for a missing entry. A -1 count, initial count or re-fire interval of a table type takes
// the type's default; a mount entry of a table type takes its model file, fuel and weight.
void ord_FillDescPanel(_LOADOUT_PANEL_DESC* entry, int32_t type, int32_t count, int32_t initial, int32_t refire);
void ord_DescFromPanel(_LOADOUT_PANEL_DESC* entry, const _ORDNANCE_PANEL* panel);
void ord_FillDescMount(_LOADOUT_MOUNT_DESC* entry, int32_t station, int32_t type, int32_t count, int32_t flag);
void ord_FillDescRack(_LOADOUT_MOUNT_DESC* entry, int32_t station, const char* model_file, float weight);
void ord_DescFromMount(_LOADOUT_MOUNT_DESC* entry, const _ORDNANCE_MOUNT* mount);

// The current manager into the local PlayerDescription: the first 8 panels and 24 mounts in list order.
void ord_SaveLoadout();
// The local PlayerDescription into the current manager: its panels, then its mounts (so that every weapon mount
// finds its panel). The description is outside input: counts are taken within 0..8 and 0..24 (a negative one
// restores nothing), panel types outside 0..38 and mount types outside -1..38 are skipped, and a model file name
// that does not end within its field or is not a plain file name gives a mount without a model. Each list stops
// at the first entry the manager refuses.
void ord_RestoreLoadout();

// Builders on a given description: each fills the next entry while fewer than 8 panels (24 mounts) are used and
// answers the number of entries.
int32_t ord_DescAddPanel(_PLAYER_DESCRIPTION* description, int32_t type, int32_t count, int32_t initial,
                         int32_t refire);
int32_t ord_DescAddMountByPak(_PLAYER_DESCRIPTION* description, int32_t station, const char* model_file, float weight);
int32_t ord_DescAddMount(_PLAYER_DESCRIPTION* description, int32_t station, int32_t type, int32_t count, int32_t flag);
// A store with its panel along a list of station codes ended by -1: the type's panel entry is found or added (none
// when 8 are used: nothing is added), then the store goes onto the station under the cursor, or, with no cursor or
// the list used up, into the panel's internal count. Answers the cursor, advanced when a station took the store.
const int32_t* ord_DescAddMountAndPanel(_PLAYER_DESCRIPTION* description, const int32_t* positions, int32_t type,
                                        int32_t count, int32_t flag);
