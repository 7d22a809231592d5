// One server tick with full pools (500 mission units and 700 common objects over the map) and sixteen seated
// players of a network game: the object selection and the writing of one player's packet.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/terrain.h"
#include "session/net.h"
#include "session/rules.h"
#include "session/rules/mission_start.h"
#include "session/server/server_local.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/terrain_blocks.h"

namespace {

// Returns false when the world cannot be created or a joined player has no slot; the caller then
// releases the memory. The world must exist before its pools are drained, and the players join
// last.
bool set_up() {
  testkit_InitPools();
  level_ResetGlobals();
  dcb_ClearWorlds();
  terrain_AllocBlockTables();
  session_IsServer = session_IsLocal = 1;
  session_IsMission = 0;
  settings_Current.dm_players = 16;
  Server_Open();
  Server_SelectRules();
  Server_SetModeValues(16, 15, 4);
  if (!dcb_CreateServerWorld()) return false;
  Server.frame = 1;
  level_StartSlots = {};
  // Static because level_StartSlots keeps the pointer after this function returns.
  static uint8_t record[76];
  level_StartSlots.record[0] = record;
  level_StartSlots.count = 1;
  uint32_t seed = 7;
  for (int32_t which : {DCB_POOL_UNITS, DCB_POOL_COMMON}) {
    _DCB_POOL* pool = dcb_Pool(&dcb_ServerWorld, which);
    // Takes ids until the lookup gives null, which is what fills the pool.
    while (_CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(pool))) {
      // The fixed start of 7 repeats the same layout on every call. The first step wraps to
      // 3429651764, which gives the wide spread and kind flag 2.
      seed = seed * 1103515245u + 12345u;
      // Over the map, a fifth of them within reach of the players near the map's middle.
      uint32_t spread = (seed >> 7) % 5 == 0 ? 0x3000000u : 0xFFFFFFFFu;
      // The sum wraps as unsigned before the cast. The narrow spread covers 0x80000000 to
      // 0x82FFFFFF, which takes in the players at 0x81000000.
      o->position = {static_cast<int32_t>(0x80000000u + (seed % spread)), 0x100000,
                     static_cast<int32_t>(0x80000000u + ((seed * 3u) % spread))};
      o->kind_flags = (seed >> 9) & 1 ? 1 : 2;
      o->hit_points = 100;
      dcb_ListPush(&dcb_ServerWorld.active_head, o);
    }
  }
  std::vector<uint8_t> description(1340, 0);
  for (uint32_t id = 1; id <= 16; ++id) {
    _NET_JOIN_ARGS join{id, description.data(), 1340};
    Server_OnPlayerJoined(&join);
    _PLAYER_SLOT* slot = Server_SlotOfSender(id);
    if (!slot) return false;
    // These fields are set by hand so that the ticks start with the player already seated, with
    // the view at the aircraft.
    slot->startup_due = 0;
    slot->entered = 1;
    slot->aircraft->position = {static_cast<int32_t>(0x81000000u), 0x100000, static_cast<int32_t>(0x81000000u)};
    slot->view_origin = slot->aircraft->position;
  }
  return true;
}

void BM_ServerTickFullPools(benchmark::State& state) {
  testkit_InitPools();
  // Both ways out hand this mark to mem_ReleaseFrom; a new early return needs the same call.
  void* mark = mem_Alloc(0, 4, 0, "server bench mark");
  if (!set_up()) {
    mem_ReleaseFrom(mark);
    state.SkipWithError("the server could not be set up");
    return;
  }
  for (auto _ : state) {
    Server_Tick();
    benchmark::DoNotOptimize(Server.send_size);
  }
  // Read before Server is reset below, which would clear it.
  state.counters["packet_bytes"] = static_cast<double>(Server.largest_packet);
  Server = {};
  dcb_ClearWorlds();
  mem_ReleaseFrom(mark);
}
BENCHMARK(BM_ServerTickFullPools);

}  // namespace
