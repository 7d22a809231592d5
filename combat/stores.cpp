// Stand-in: the player's stores as a count of identical rounds; the aircraft stores work replaces it.
#include "combat/stores.h"

#include "combat/ord.h"

_FIX_VECTOR stores_ReleaseOffset;
int32_t stores_ReleaseMountFlag = 0;

namespace {

// The rounds the stand-in was given, and where each leaves the aircraft.
struct StandInStores {
  int32_t count = 0;
  _FIX_VECTOR offset{};
  int32_t mount_flag = 0;
};
StandInStores g_stores;

}  // namespace

bool stores_ReleaseOne() {
  if (g_stores.count <= 0) return false;
  g_stores.count--;
  stores_ReleaseOffset = g_stores.offset;
  stores_ReleaseMountFlag = g_stores.mount_flag;
  return true;
}

void stores_StandInLoad(int32_t count, const _FIX_VECTOR* offset, int32_t mount_flag) {
  g_stores.count = count > 0 ? count : 0;
  g_stores.offset = offset ? *offset : _FIX_VECTOR{};
  g_stores.mount_flag = mount_flag;
}

void stores_UseFuel(float kg) {
  if (!ord_Current) return;
  ord_Current->fuel -= kg;
  if (ord_Current->fuel < 0) ord_Current->fuel = 0;
}

void stores_Reload() {}

void stores_Refuel() {
  if (ord_Current) ord_Current->fuel = ord_Current->fuel_capacity;
}
