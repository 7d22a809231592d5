// Loadout descriptions: entries filled from the weapon table or from the manager's records, the description saved
// from and restored into the current manager, and the builders the aircraft types' loadout routines use.
#include "combat/stores/ord_desc.h"

#include <cstring>

#include "combat/stores/ord.h"
#include "combat/weapons/weap_types.h"
#include "flight/model/plane.h"

namespace {

// Translates between live panel and mount records and the fixed arrays in a player description. A
// filler overwrites one whole entry, from weapon-table data or from a record; the builders append
// entries through the fillers, and the save walks the current manager's lists through them. The
// restore runs the other way, panels before mounts, because a mount joins its panel only when it
// is created. Save and restore share the global PlayerDescription and the current manager, while
// the builders touch only the description passed in.
constexpr size_t kNameField = sizeof(_LOADOUT_MOUNT_DESC::pak_name);

// The whole field is zeroed first, so a shorter name leaves no bytes of an older one and the
// terminator is already in place. Longer names are cut to leave room for it.
void copy_name(char (&field)[kNameField], const char* name) {
  std::memset(field, 0, kNameField);
  if (!name) return;
  size_t n = std::strlen(name);
  if (n > kNameField - 1) n = kNameField - 1;
  std::memcpy(field, name, n);
}

// A model file name from a description: one that ends within its field and names a plain file (no folder, drive
// or parent), else none.
const char* plain_name(const char (&field)[kNameField]) {
  // The terminator check must come first: the string searches on the next line would run past a
  // field that has none.
  if (!std::memchr(field, 0, kNameField) || !field[0]) return nullptr;
  // Two dots are refused anywhere in the name, so "a..b.pak" is turned down as well as "../b.pak".
  if (std::strpbrk(field, "/\\:") || std::strstr(field, "..")) return nullptr;
  return field;
}

// The lower bound is 0, so a negative count gives a loop that never runs: -12 becomes 0, and 27
// with a high of 8 becomes 8.
int32_t clamp(int32_t value, int32_t high) { return value < 0 ? 0 : (value > high ? high : value); }

}  // namespace

void ord_FillDescPanel(_LOADOUT_PANEL_DESC* entry, int32_t type, int32_t count, int32_t initial, int32_t refire) {
  if (!entry) return;
  // A type outside the table keeps its -1 arguments and is still written to the entry.
  if (const _WEAPON_TYPE* t = weap_Type(type)) {
    if (count == -1) count = t->default_count;
    if (initial == -1) initial = t->default_initial_count;
    if (refire == -1) refire = t->refire_interval;
  }
  *entry = {type, count, initial, refire};
}

void ord_DescFromPanel(_LOADOUT_PANEL_DESC* entry, const _ORDNANCE_PANEL* panel) {
  if (!entry) return;
  // The type -1 written here is one that the restore skips.
  if (!panel) {
    *entry = {-1, 0, 0, 0};
    return;
  }
  *entry = {panel->weapon_type, panel->internal_count, panel->initial_internal_count, panel->refire_interval};
}

void ord_FillDescMount(_LOADOUT_MOUNT_DESC* entry, int32_t station, int32_t type, int32_t count, int32_t flag) {
  if (!entry) return;
  *entry = _LOADOUT_MOUNT_DESC{};
  entry->part_index = station;
  const _WEAPON_TYPE* t = weap_Type(type);
  // An unknown type keeps its station but has count 0, unlike a rack, whose count is 1.
  if (!t) {
    entry->weapon_type = -1;
    return;
  }
  copy_name(entry->pak_name, t->mount_model);
  entry->weapon_type = type;
  // Current and refill values start equal, so the store begins full.
  entry->count = entry->count2 = count;
  entry->fuel = entry->fuel2 = t->fuel;
  entry->mass = t->weight;
  entry->flag = flag;
}

void ord_FillDescRack(_LOADOUT_MOUNT_DESC* entry, int32_t station, const char* model_file, float weight) {
  if (!entry) return;
  *entry = _LOADOUT_MOUNT_DESC{};
  entry->part_index = station;
  copy_name(entry->pak_name, model_file);
  entry->weapon_type = -1;
  entry->count = entry->count2 = 1;
  entry->mass = weight;
}

void ord_DescFromMount(_LOADOUT_MOUNT_DESC* entry, const _ORDNANCE_MOUNT* mount) {
  if (!entry) return;
  *entry = _LOADOUT_MOUNT_DESC{};
  if (!mount) {
    entry->part_index = -1;
    entry->weapon_type = -1;
    return;
  }
  entry->part_index = mount->station;
  // The name comes from the cache node, so a mount whose model never loaded is saved with an empty
  // name and comes back without a model.
  copy_name(entry->pak_name, mount->pak ? mount->pak->name : nullptr);
  entry->weapon_type = mount->weapon_type;
  entry->count = mount->count;
  entry->count2 = mount->initial_count;
  entry->fuel = mount->fuel;
  entry->fuel2 = mount->initial_fuel;
  entry->mass = mount->weight;
  entry->flag = mount->flag;
}

void ord_SaveLoadout() {
  _PLAYER_DESCRIPTION& d = PlayerDescription;
  // Zeroed before the manager is looked up, so that without one the description says empty instead
  // of keeping the previous loadout.
  d.num_ordnance_panels = d.num_ordnance_mounts = 0;
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  for (_ORDNANCE_PANEL* p = m->panels.head; p && d.num_ordnance_panels < PLANE_DESC_PANELS; p = p->next)
    ord_DescFromPanel(&d.ordnance_panel_description[d.num_ordnance_panels++], p);
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount && d.num_ordnance_mounts < PLANE_DESC_MOUNTS; mount = mount->next)
    ord_DescFromMount(&d.ordnance_mount_description[d.num_ordnance_mounts++], mount);
}

// This adds to whatever the manager already holds: a panel of the same type is updated, but mounts
// are appended. Call it on a newly made manager to get the saved loadout alone.
void ord_RestoreLoadout() {
  const _PLAYER_DESCRIPTION& d = PlayerDescription;
  const int32_t panels = clamp(d.num_ordnance_panels, PLANE_DESC_PANELS);
  for (int32_t i = 0; i < panels; ++i) {
    const _LOADOUT_PANEL_DESC& e = d.ordnance_panel_description[i];
    // ord_SetPanel itself accepts a type outside the table, so this check is what keeps one out.
    if (!weap_Type(e.weapon_type)) continue;
    if (!ord_SetPanel(e.weapon_type, e.count, e.initial_count, e.refire_interval)) break;
  }
  const int32_t mounts = clamp(d.num_ordnance_mounts, PLANE_DESC_MOUNTS);
  for (int32_t i = 0; i < mounts; ++i) {
    const _LOADOUT_MOUNT_DESC& e = d.ordnance_mount_description[i];
    // ord_CreateMount would turn an unknown type into -1; skipping it here keeps it from appearing
    // as an empty rack.
    if (e.weapon_type != -1 && !weap_Type(e.weapon_type)) continue;
    if (!ord_CreateMount(e.part_index, plain_name(e.pak_name), e.weapon_type, e.count, e.count2, e.fuel, e.fuel2,
                         e.mass, e.flag))
      break;
  }
}

int32_t ord_DescAddPanel(_PLAYER_DESCRIPTION* d, int32_t type, int32_t count, int32_t initial, int32_t refire) {
  if (d->num_ordnance_panels < PLANE_DESC_PANELS)
    ord_FillDescPanel(&d->ordnance_panel_description[d->num_ordnance_panels++], type, count, initial, refire);
  return d->num_ordnance_panels;
}

int32_t ord_DescAddMountByPak(_PLAYER_DESCRIPTION* d, int32_t station, const char* model_file, float weight) {
  if (d->num_ordnance_mounts < PLANE_DESC_MOUNTS)
    ord_FillDescRack(&d->ordnance_mount_description[d->num_ordnance_mounts++], station, model_file, weight);
  return d->num_ordnance_mounts;
}

// A type outside the table still uses up an entry, an empty one.
int32_t ord_DescAddMount(_PLAYER_DESCRIPTION* d, int32_t station, int32_t type, int32_t count, int32_t flag) {
  if (d->num_ordnance_mounts < PLANE_DESC_MOUNTS)
    ord_FillDescMount(&d->ordnance_mount_description[d->num_ordnance_mounts++], station, type, count, flag);
  return d->num_ordnance_mounts;
}

// Called once per store, with the returned cursor passed back in. For stations 72, 61, -1 and
// three calls of count 1, the first two stores become mounts and the third raises the panel's two
// counts to 1.
const int32_t* ord_DescAddMountAndPanel(_PLAYER_DESCRIPTION* d, const int32_t* positions, int32_t type, int32_t count,
                                        int32_t flag) {
  _LOADOUT_PANEL_DESC* panel = nullptr;
  for (int32_t i = 0; i < d->num_ordnance_panels; ++i)
    if (d->ordnance_panel_description[i].weapon_type == type) {
      panel = &d->ordnance_panel_description[i];
      break;
    }
  if (!panel) {
    // Giving up before the mount is added keeps a store from being placed without its panel.
    if (d->num_ordnance_panels >= PLANE_DESC_PANELS) return positions;
    // The counts start at 0 because rounds on stations belong to the mounts; the panel entry holds
    // only what is carried without one.
    ord_DescAddPanel(d, type, 0, 0, -1);
    panel = &d->ordnance_panel_description[d->num_ordnance_panels - 1];
  }
  if (positions && *positions != -1) {
    ord_DescAddMount(d, *positions, type, count, flag);
    return positions + 1;
  }
  panel->count += count;
  panel->initial_count += count;
  return positions;
}
