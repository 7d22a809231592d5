// Stand-in: the loadout-entry builders and the ordnance manager's life, until the stores and ordnance manager module
// replaces them.
#include "combat/ord.h"

#include <cstdio>
#include <cstring>

#include "flight/model/plane.h"
#include "shell/emem.h"

void ord_FillDescPanel(_LOADOUT_PANEL_DESC* entry, int32_t type, int32_t count, int32_t initial, int32_t refire) {
  if (!entry) return;
  *entry = {type, count, initial, refire};
}

void ord_FillDescMount(_LOADOUT_MOUNT_DESC* entry, int32_t station, int32_t type, int32_t count, int32_t flag) {
  if (!entry) return;
  // Cleared first, so that an entry with an unknown type keeps just its station, with type -1 and
  // zero counts.
  std::memset(entry, 0, sizeof *entry);
  entry->part_index = station;
  if (type < 0 || type >= PLANE_WEAPON_TYPES) {
    entry->weapon_type = -1;
    return;
  }
  entry->weapon_type = type;
  entry->count = count;
  entry->count2 = count;
  entry->flag = flag;
}

void ord_FillDescRack(_LOADOUT_MOUNT_DESC* entry, int32_t station, const char* model_file, float weight) {
  if (!entry) return;
  std::memset(entry, 0, sizeof *entry);
  entry->part_index = station;
  // A name longer than the field is cut off and still terminated.
  std::snprintf(entry->pak_name, sizeof entry->pak_name, "%s", model_file ? model_file : "");
  // A rack is a model with weight but no weapon, hence type -1 with a count of 1.
  entry->weapon_type = -1;
  entry->count = 1;
  entry->count2 = 1;
  entry->mass = weight;
}

int32_t ord_DescAddPanel(_PLAYER_DESCRIPTION* d, int32_t type, int32_t count, int32_t initial, int32_t refire) {
  // A full list drops the entry, and the returned count is then the same as before the call.
  if (d->num_ordnance_panels < PLANE_DESC_PANELS)
    ord_FillDescPanel(&d->ordnance_panel_description[d->num_ordnance_panels++], type, count, initial, refire);
  return d->num_ordnance_panels;
}

int32_t ord_DescAddMountByPak(_PLAYER_DESCRIPTION* d, int32_t station, const char* model_file, float weight) {
  if (d->num_ordnance_mounts < PLANE_DESC_MOUNTS)
    ord_FillDescRack(&d->ordnance_mount_description[d->num_ordnance_mounts++], station, model_file, weight);
  return d->num_ordnance_mounts;
}

int32_t ord_DescAddMount(_PLAYER_DESCRIPTION* d, int32_t station, int32_t type, int32_t count, int32_t flag) {
  if (d->num_ordnance_mounts < PLANE_DESC_MOUNTS)
    ord_FillDescMount(&d->ordnance_mount_description[d->num_ordnance_mounts++], station, type, count, flag);
  return d->num_ordnance_mounts;
}

// Finds or adds the type's panel, then hangs the store on the station at the cursor or, when the
// list has run out, adds it to the panel's own count. With {61, 72, -1} two calls fill 61 and 72;
// a third with count 2 adds 2 to the panel and returns the cursor unmoved.
const int32_t* ord_DescAddMountAndPanel(_PLAYER_DESCRIPTION* d, const int32_t* positions, int32_t type, int32_t count,
                                        int32_t flag) {
  _LOADOUT_PANEL_DESC* panel = nullptr;
  for (int32_t i = 0; i < d->num_ordnance_panels; ++i)
    if (d->ordnance_panel_description[i].weapon_type == type) {
      panel = &d->ordnance_panel_description[i];
      break;
    }
  if (!panel) {
    // With every panel taken by other types the store is left out and the cursor stays where it
    // is.
    if (d->num_ordnance_panels >= PLANE_DESC_PANELS) return positions;
    // Starts at zero because the count is added below, and just for rounds that get no station.
    ord_DescAddPanel(d, type, 0, 0, -1);
    panel = &d->ordnance_panel_description[d->num_ordnance_panels - 1];
  }
  // A null list counts as one that has run out.
  if (positions && *positions != -1) {
    ord_DescAddMount(d, *positions, type, count, flag);
    return positions + 1;
  }
  panel->count += count;
  panel->initial_count += count;
  return positions;
}

_ORDNANCE_MANAGER* ord_Current = nullptr;

_ORDNANCE_MANAGER* ord_CreateManager() {
  // The old manager goes first, so at most one exists; if the allocation then fails, ord_Current
  // is left null.
  ord_DestroyManager();
  auto* m = static_cast<_ORDNANCE_MANAGER*>(emem_Alloc("_ORDNANCE_MANAGER", sizeof(_ORDNANCE_MANAGER)));
  if (!m) return nullptr;
  *m = _ORDNANCE_MANAGER{};
  ord_Current = m;
  return m;
}

void ord_DestroyManager() {
  if (!ord_Current) return;
  emem_Free(ord_Current);
  ord_Current = nullptr;
}

void ord_AddPanel(int32_t, int32_t, int32_t, int32_t) {}
void ord_LoadPlayerLoadout() {}

// Starts the flight with full tanks: stores_UseFuel lowers the fuel, and stores_Refuel brings it
// back to this capacity.
void ord_FinishLoadout(float fuel) {
  if (!ord_Current) return;
  ord_Current->fuel_capacity = fuel;
  ord_Current->fuel = fuel;
}
