// The flight model's routines of the play layer: the ordnance manager, the fuel, the hit counts and the notices.
#include "cockpit/input/actions.h"
#include "cockpit/input/ctrl.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/panels/pit_views.h"
#include "combat/acft.h"
#include "combat/goal.h"
#include "combat/ord.h"
#include "combat/stores.h"
#include "combat/weap_decoys.h"
#include "combat/weap_types.h"
#include "flight/model/fm.h"
#include "flight/model/player.h"
#include "session/client.h"

namespace {

void create_manager(int32_t gun_type) {
  if (ord_CreateManager()) ord_AddPanel(gun_type, -1, -1, -1);
}
int32_t has_manager() { return ord_Current ? 1 : 0; }
float fuel() { return ord_Current ? ord_Current->fuel : 0.0f; }
float fuel_capacity() { return ord_Current ? ord_Current->fuel_capacity : 0.0f; }
float stores_mass() { return ord_Current ? ord_Current->stores_mass : 0.0f; }
float store_imbalance() { return ord_Current ? ord_Current->imbalance : 0.0f; }
int32_t flight_overlay() { return ctrl_Toggles.flight_overlay; }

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
  fm_Hooks.queue_self_destruct = client_QueueSelfDestruct;
  fm_Hooks.queue_player_trigger = client_QueuePlayerTrigger;
  player_Hooks = _PLAYER_HOOKS{};
  player_Hooks.queue_wing_command = client_QueueWingCommand;
  player_Hooks.queue_midair = client_QueueMidair;
  player_Hooks.queue_crash = client_QueuePlayerCrash;
  player_Hooks.queue_reset = client_QueuePlayerReset;
  // A death in a mission fails it and opens the statistics page.
  player_Hooks.set_mission_result = goal_SetMissionResult;
  player_Hooks.select_overlay_page = ovl_SelectPage;
  // The automatic target goes to the cockpit, a missile closing in to the decoy release.
  player_Hooks.target_changed = ctrl_TargetChanged;
  player_Hooks.threat_near = weap_AutoDecoys;
  player_Hooks.flight_overlay = flight_overlay;
  // A click on a cockpit hot spot selects its view.
  fm_StepHooks.view_menu_open = Avion_ViewMenuOpen;
}
