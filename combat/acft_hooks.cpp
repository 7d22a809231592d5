// The flight model's routines of the combat layer: the ordnance manager, the fuel, the stores and the hit counts.
#include "combat/acft.h"
#include "combat/goal.h"
#include "combat/ord.h"
#include "combat/stores.h"
#include "combat/weap_decoys.h"
#include "combat/weap_types.h"
#include "flight/model/fm.h"
#include "flight/model/player.h"

namespace {

void create_manager(int32_t gun_type) {
  if (ord_CreateManager()) ord_AddPanel(gun_type, -1, -1, -1);
}
int32_t has_manager() { return ord_Current ? 1 : 0; }
float fuel() { return ord_Current ? ord_Current->fuel : 0.0f; }
float fuel_capacity() { return ord_Current ? ord_Current->fuel_capacity : 0.0f; }
float stores_mass() { return ord_Current ? ord_Current->stores_mass : 0.0f; }
float store_imbalance() { return ord_Current ? ord_Current->imbalance : 0.0f; }

}  // namespace

void acft_InstallFlightHooks() {
  fm_Hooks = _FM_HOOKS{};
  fm_Hooks.create_manager = create_manager;
  fm_Hooks.add_panel = ord_AddPanel;
  fm_Hooks.load_loadout = ord_LoadPlayerLoadout;
  fm_Hooks.finish_loadout = ord_FinishLoadout;
  fm_Hooks.has_manager = has_manager;
  fm_Hooks.fuel = fuel;
  fm_Hooks.fuel_capacity = fuel_capacity;
  fm_Hooks.stores_mass = stores_mass;
  fm_Hooks.store_imbalance = store_imbalance;
  fm_Hooks.use_fuel = stores_UseFuel;
  fm_Hooks.reload_stores = stores_Reload;
  fm_Hooks.refuel = stores_Refuel;
  fm_Hooks.hit_count = weap_HitCount;
  player_Hooks = _PLAYER_HOOKS{};
  // A death in a mission fails it.
  player_Hooks.set_mission_result = goal_SetMissionResult;
  // A missile closing in goes to the decoy release.
  player_Hooks.threat_near = weap_AutoDecoys;
}
