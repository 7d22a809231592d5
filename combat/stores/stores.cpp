// The player's stores in flight, on the current ordnance manager: the ready check, the release and its station,
// the totals, fuel, refills and the store models put into the aircraft's parts while it is drawn.
#include "combat/stores/stores.h"

#include "combat/stores/ord.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "shell/clock.h"
#include "world/dcb.h"
#include "world/pak.h"
#include "world/pib.h"

// Works on the current ordnance manager, where panels hold one weapon type each and mounts hold
// the stores at the stations. Releases, refills and fuel burn change the counts and fuel of mounts
// and panels, then end in stores_RecountAll, which rebuilds the totals. The balance it leaves
// decides which mount stores_PickMount takes next, so the arms must be computed before a recount.
// For drawing, the store meshes are swapped into the aircraft's parts and put back afterwards.
_FIX_VECTOR stores_ReleaseOffset;
int32_t stores_ReleaseMountFlag = 0;

namespace {

// The layers above, as the wiring hands them over; kept for the whole run.
_STORES_HOOKS g_hooks;
// The result of the last ready check.
int32_t g_check_result = STORES_NO_WEAPON;

int32_t now() { return static_cast<int32_t>(app_TickCount.load()); }
bool unlimited() { return g_hooks.unlimited_ammo && g_hooks.unlimited_ammo(); }
// An empty mount keeps its weight field, so this test, not the weight, decides whether it loads
// the aircraft.
bool loaded(const _ORDNANCE_MOUNT* m) { return m->count > 0; }

// The aircraft's model: the player's object's, else the level's player aircraft.
const _PAK_HEADER* aircraft_model() {
  // A null result is allowed for: stores_StationPoint then answers the zero point.
  if (Player.object && Player.object->model) return Player.object->model;
  return level_PlayersPlane;
}

}  // namespace

// The table is copied, so the caller's may be a local; null empties both slots, which then read as
// off.
void stores_SetHooks(const _STORES_HOOKS* hooks) { g_hooks = hooks ? *hooks : _STORES_HOOKS{}; }

_ORDNANCE_PANEL* stores_FindPanel(int32_t type) { return ord_PanelByType(type); }

_ORDNANCE_PANEL* stores_PanelById(int32_t id) {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return nullptr;
  for (_ORDNANCE_PANEL* p = m->panels.head; p; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

// The flag tells a type without a panel from one that has merely run out, since both answer 0; it
// may be null.
int32_t stores_CountOf(int32_t type, bool* failed) {
  _ORDNANCE_PANEL* p = stores_FindPanel(type);
  if (failed) *failed = !p;
  return p ? p->count : 0;
}

// The interval is tested before the count, so an empty type still waiting reports STORES_NOT_YET.
// With a release at tick 100 and an interval of 4, tick 104 gives 0 and is refused, while 105
// gives 1 and passes. Unlimited ammunition lifts only the empty test.
bool stores_CheckReady(int32_t type) {
  _ORDNANCE_PANEL* p = stores_FindPanel(type);
  if (!p)
    g_check_result = STORES_NO_WEAPON;
  else if (now() - p->last_release - p->refire_interval <= 0)
    g_check_result = STORES_NOT_YET;
  else if (p->count == 0 && !unlimited())
    g_check_result = STORES_EMPTY;
  else
    g_check_result = STORES_READY;
  return g_check_result == STORES_READY;
}

int32_t stores_CheckResult() { return g_check_result; }

_ORDNANCE_MOUNT* stores_PickMount(_ORDNANCE_PANEL* panel) {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!panel || !m) return nullptr;
  // Two stores of 254 at arms -3.1 and 3.1 balance at 0, so the -3.1 one goes first; the balance
  // is then about 787 and the next pick is the largest arm.
  const bool smallest = m->balance < 0.0001f;
  _ORDNANCE_MOUNT* pick = nullptr;
  for (_ORDNANCE_MOUNT* mount = panel->mount_head; mount; mount = mount->panel_next) {
    if (!loaded(mount)) continue;
    // Strict comparisons keep the first mount in the panel's list when arms are equal.
    if (!pick || (smallest ? mount->arm < pick->arm : mount->arm > pick->arm)) pick = mount;
  }
  return pick;
}

void stores_StationPoint(const _PAK_HEADER* model, int32_t level, int32_t station, _FIX_VECTOR* out) {
  if (!out) return;
  *out = {0, 0, 0};
  if (!model || !dcb_GetLodModel(model, level)) return;
  // The part is looked up in a context of its own: a draw under way keeps its own.
  const _DCB_PART_CONTEXT saved = dcb_PartContext;
  dcb_SetPartContext(model, level);
  const _PAK_PART* part = dcb_GetModelPart(station);
  dcb_PartContext = saved;
  if (!part || !part->pivot) return;
  *out = {part->pivot->x >> 1, part->pivot->y >> 1, part->pivot->z >> 1};
}

// Readiness is not tested here; that is the job of stores_CheckReady.
bool stores_ReleaseOne(int32_t type) {
  _ORDNANCE_PANEL* p = stores_FindPanel(type);
  if (!p) return false;
  const bool keep = unlimited();
  // Mounts go before the internal store, which is used only when no mount of the panel is loaded.
  if (_ORDNANCE_MOUNT* mount = stores_PickMount(p)) {
    stores_ReleaseMountFlag = mount->flag;
    stores_StationPoint(aircraft_model(), 1, mount->station, &stores_ReleaseOffset);
    if (!keep) {
      mount->count--;
      p->count--;
    }
    p->last_release = now();
    mount->release_time = now();
    // A released tank takes its fuel with it.
    mount->fuel = 0;
  } else {
    // Both globals outlive the call, so they are cleared lest the previous round's station be read
    // for this one.
    stores_ReleaseMountFlag = 0;
    stores_ReleaseOffset = {0, 0, 0};
    if (!keep) {
      p->internal_count--;
      p->count--;
    }
    p->last_release = now();
  }
  // The recount rebuilds the panel's count from its mounts and internal rounds, and gives the next
  // pick a balance without this store.
  stores_RecountAll();
  return true;
}

void stores_RecountAll() {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  // Panels restart from their internal rounds before the mounts are added; without the reset each
  // recount would add the mounts again.
  for (_ORDNANCE_PANEL* p = m->panels.head; p; p = p->next) {
    p->count = p->internal_count;
    p->fuel_sum = p->mass_sum = 0;
  }
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next)
    if (mount->panel) mount->panel->count += mount->count;
  m->pods_fuel = 0;
  m->total_fuel = m->internal_fuel;
  m->mass = 0;
  m->balance = 0;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) {
    if (!loaded(mount)) continue;
    // The weight is added once per loaded mount, whatever its count.
    const float load = mount->weight + mount->fuel;
    m->total_fuel += mount->fuel;
    m->pods_fuel += mount->fuel;
    m->mass += load;
    m->balance += load * mount->arm;
    if (mount->panel) {
      mount->panel->fuel_sum += mount->fuel;
      mount->panel->mass_sum += load;
    }
  }
}

// Fuel is left alone: a released tank needs stores_Refuel as well, in either order, to come back
// full.
void stores_ReloadAll() {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  for (_ORDNANCE_PANEL* p = m->panels.head; p; p = p->next) p->internal_count = p->initial_internal_count;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) {
    mount->count = mount->initial_count;
    mount->release_time = now();
  }
  stores_RecountAll();
}

void stores_Refuel() {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  m->internal_fuel = m->initial_internal_fuel;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) mount->fuel = mount->initial_fuel;
  stores_RecountAll();
}

bool stores_DrawFuel(float amount) {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return true;
  // Returns before the totals are looked at, so a tiny or negative draw answers false whatever
  // fuel is left.
  if (amount <= 0.0001f) return false;
  // The tanks are counted first because the share needs its divisor before any tank changes.
  int32_t tanks = 0;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next)
    if (loaded(mount) && mount->fuel != 0) tanks++;
  if (tanks > 0) {
    // The external tanks are emptied first, in equal shares.
    const float share = amount / static_cast<float>(tanks);
    for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) {
      if (!loaded(mount) || mount->fuel == 0) continue;
      mount->fuel -= share;
      // What a tank cannot supply of its share is dropped, not passed to another tank or the
      // internal fuel.
      if (mount->fuel < 0) mount->fuel = 0;
    }
  } else {
    m->internal_fuel -= amount;
    if (m->internal_fuel < 0) m->internal_fuel = 0;
  }
  stores_RecountAll();
  return m->total_fuel <= 0.001f;
}

// The balance keeps its old value until the next stores_RecountAll.
void stores_ComputeArms() {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  const _PAK_HEADER* model = aircraft_model();
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) {
    _FIX_VECTOR point;
    stores_StationPoint(model, 0, mount->station, &point);
    _FVEC metres;
    fcam_FixedToMetres3(&point, &metres);
    mount->arm = metres.x;
  }
}

void stores_MakeAllReady() {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  // One tick more than the interval: the ready check wants more than the interval to have passed.
  for (_ORDNANCE_PANEL* p = m->panels.head; p; p = p->next) p->last_release = now() - p->refire_interval - 1;
}

void stores_ShowMountedModels(int32_t level) {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m || !g_hooks.show_ordnances || !g_hooks.show_ordnances()) return;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) {
    _PAK_PART* part = dcb_GetModelPart(mount->station);
    if (!part) continue;
    // The part's own mesh is remembered before it is replaced. Each showing needs its restore
    // before the next, or the store's mesh would be saved as the part's own.
    mount->model_part = part;
    mount->saved_part_mesh = part->mesh;
    _PAK_MESH* store = mount->store_model ? dcb_GetLodModel(mount->store_model, level) : nullptr;
    // Without a store model the part's own mesh stands for the store and only its visibility
    // follows the count.
    if (!mount->store_model) {
      part->flags = loaded(mount) ? 0 : PAK_PART_HIDDEN;
    } else if (store && loaded(mount)) {
      part->mesh = store;
      part->flags = 0;
    } else {
      // Reached by an empty mount, and by a store model that lacks this level of detail.
      part->flags = PAK_PART_HIDDEN;
    }
  }
}

void stores_RestoreMountedModels() {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  for (_ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next) {
    // Mounts whose station had no part were never remembered; clearing the pointer below makes a
    // repeated restore do nothing.
    if (!mount->model_part) continue;
    mount->model_part->mesh = mount->saved_part_mesh;
    mount->model_part = nullptr;
    mount->saved_part_mesh = nullptr;
  }
}
