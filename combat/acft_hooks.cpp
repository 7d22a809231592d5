// The flight model's routines of the combat layer: the ordnance manager, the fuel, the hit counts, the
// mission's result and the automatic decoys.
#include "combat/acft.h"
#include "combat/goal.h"
#include "combat/stores/ord.h"
#include "combat/stores/ord_desc.h"
#include "combat/stores/stores.h"
#include "combat/weap_decoys.h"
#include "combat/weapons/weap_types.h"

namespace {

// The serial of the manager the aircraft's initialisation made last; kept for the whole run.
uint32_t g_flight_manager = 0;

// The aircraft's initialisation: a new manager with the gun panel of the class's gun type at its defaults. The store
// models of the flight's previous manager (a round restarted) go with their pool ranges first, so that every
// restart reuses the same memory; a manager made elsewhere (the loadout screen's) is left to its own pool.
void create_manager(int32_t gun_type) {
  if (g_flight_manager && ord_CurrentSerial() == g_flight_manager) ord_ReleaseModelMemory();
  if (ord_CreateManager()) ord_SetPanel(gun_type, -1, -1, -1);
  g_flight_manager = ord_CurrentSerial();
}
void add_panel(int32_t type, int32_t count, int32_t initial, int32_t refire) {
  ord_SetPanel(type, count, initial, refire);
}
// After the loadout: the panels sorted, the mount flags 0, the class's internal fuel, the arms and the totals.
void finish_loadout(float fuel) {
  _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  ord_SortPanels();
  ord_SetMountFlags(0);
  m->internal_fuel = m->initial_internal_fuel = fuel;
  stores_ComputeArms();
  stores_RecountAll();
}
int32_t has_manager() { return ord_Current() ? 1 : 0; }
float fuel() { return ord_Current() ? ord_Current()->total_fuel : 0.0f; }
float fuel_capacity() { return ord_Current() ? ord_Current()->initial_internal_fuel : 0.0f; }
// The stores' own weight: the fuel of the pods is in the fuel remaining, which the flight model adds beside it.
float stores_mass() { return ord_Current() ? ord_Current()->mass - ord_Current()->pods_fuel : 0.0f; }
float store_imbalance() { return ord_Current() ? ord_Current()->balance : 0.0f; }
void use_fuel(float kg) { stores_DrawFuel(kg); }
void count_career_ejection() { ++goal_CareerEjections; }

}  // namespace

_FM_HOOKS acft_FlightModelHooks() {
  _FM_HOOKS h{};
  h.create_manager = create_manager;
  h.add_panel = add_panel;
  h.load_loadout = ord_RestoreLoadout;
  h.finish_loadout = finish_loadout;
  h.has_manager = has_manager;
  h.fuel = fuel;
  h.fuel_capacity = fuel_capacity;
  h.stores_mass = stores_mass;
  h.store_imbalance = store_imbalance;
  h.use_fuel = use_fuel;
  h.reload_stores = stores_ReloadAll;
  h.refuel = stores_Refuel;
  h.hit_count = weap_HitCount;
  h.show_stores = stores_ShowMountedModels;
  h.restore_stores = stores_RestoreMountedModels;
  return h;
}

_PLAYER_HOOKS acft_PlayerHooks() {
  _PLAYER_HOOKS h{};
  // A death in a mission, or a hard landing after an ejection, fails it.
  h.set_mission_result = goal_SetMissionResult;
  // A missile closing in releases the decoys.
  h.threat_near = weap_AutoDecoys;
  h.count_career_ejection = count_career_ejection;
  return h;
}
