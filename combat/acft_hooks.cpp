// The flight model's routines of the combat layer: the ordnance manager, the fuel, the hit counts, the
// mission's result and the automatic decoys.
#include "combat/acft.h"
#include "combat/goal.h"
#include "combat/ord.h"
#include "combat/stores.h"
#include "combat/weap_decoys.h"
#include "combat/weap_types.h"

namespace {

void create_manager(int32_t gun_type) {
  if (ord_CreateManager()) ord_AddPanel(gun_type, -1, -1, -1);
}
int32_t has_manager() { return ord_Current ? 1 : 0; }
float fuel() { return ord_Current ? ord_Current->fuel : 0.0f; }
float fuel_capacity() { return ord_Current ? ord_Current->fuel_capacity : 0.0f; }
float stores_mass() { return ord_Current ? ord_Current->stores_mass : 0.0f; }
float store_imbalance() { return ord_Current ? ord_Current->imbalance : 0.0f; }
void count_career_ejection() { ++goal_CareerEjections; }

}  // namespace

_FM_HOOKS acft_FlightModelHooks() {
  _FM_HOOKS h{};
  h.create_manager = create_manager;
  h.add_panel = ord_AddPanel;
  h.load_loadout = ord_LoadPlayerLoadout;
  h.finish_loadout = ord_FinishLoadout;
  h.has_manager = has_manager;
  h.fuel = fuel;
  h.fuel_capacity = fuel_capacity;
  h.stores_mass = stores_mass;
  h.store_imbalance = store_imbalance;
  h.use_fuel = stores_UseFuel;
  h.reload_stores = stores_Reload;
  h.refuel = stores_Refuel;
  h.hit_count = weap_HitCount;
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
