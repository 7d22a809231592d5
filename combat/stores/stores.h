// The player's stores in flight: readiness, taking a round and the station it leaves from, the totals of rounds,
// fuel, mass and balance, burning fuel, refilling, and the store models shown on the aircraft.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct _PAK_HEADER;
struct _ORDNANCE_PANEL;
struct _ORDNANCE_MOUNT;

// What the stores read in the layers above them; a null slot answers 0.
struct _STORES_HOOKS {
  int32_t (*show_ordnances)();  // non-zero while the store models are shown on the aircraft (TOGGLE_ORDNANCES)
  int32_t (*unlimited_ammo)();  // non-zero while releases take nothing and empty types stay ready
};
void stores_SetHooks(const _STORES_HOOKS* hooks);

// Results of stores_CheckReady.
enum : int32_t { STORES_READY = 0, STORES_NO_WEAPON = -1, STORES_EMPTY = -2, STORES_NOT_YET = -3 };

// The release point of the last round stores_ReleaseOne took (aircraft axes, 1/4096 ft), zero for a round from no
// mount, and the flag word of the mount it came from (0 for none); the launch senders copy both.
extern _FIX_VECTOR stores_ReleaseOffset;
extern int32_t stores_ReleaseMountFlag;

// The first panel of the type (null for -1 or without a manager) and the first panel with the id.
_ORDNANCE_PANEL* stores_FindPanel(int32_t type);
_ORDNANCE_PANEL* stores_PanelById(int32_t id);
// The rounds of the type on board; 0 and *failed = true when the aircraft has no panel of it.
int32_t stores_CountOf(int32_t type, bool* failed);
// Whether the type may be fired now; the result (STORES_*) is kept for stores_CheckResult.
bool stores_CheckReady(int32_t type);
int32_t stores_CheckResult();
// Takes one round of the type, from the mount that releases next or from the internal store; false only when the
// aircraft has no panel of the type.
bool stores_ReleaseOne(int32_t type);
// The panel's loaded mount with the smallest arm while the balance is below 0.0001, else with the largest.
_ORDNANCE_MOUNT* stores_PickMount(_ORDNANCE_PANEL* panel);
// The point of a station on a model's level of detail: its part's position halved, zero without such a part.
void stores_StationPoint(const _PAK_HEADER* model, int32_t level, int32_t station, _FIX_VECTOR* out);

// Counts, fuel, mass and balance of the current manager from its panels and mounts.
void stores_RecountAll();
// Internal and mount counts back to their initial values, every mount's release time now; recounts.
void stores_ReloadAll();
// Internal fuel and every mount's fuel back to their initial values; recounts.
void stores_Refuel();
// Burns fuel (kg) from the loaded tanks in equal shares, or from the internal tanks when none holds any; answers
// true when the aircraft is out of fuel (and without a manager).
bool stores_DrawFuel(float amount);
// Every mount's arm: its station's lateral position on the aircraft's nearest level, in metres.
void stores_ComputeArms();
// Every type ready at once (its last release one tick more than its interval ago).
void stores_MakeAllReady();
// While the store models are shown: puts each mount's store model (its given level of detail, that of the aircraft
// being drawn) into the aircraft's part of its station, within the part context of that draw. The restore puts
// every remembered part's model back, whatever the toggle.
void stores_ShowMountedModels(int32_t level);
void stores_RestoreMountedModels();
