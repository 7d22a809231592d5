// The client's per-flight set-up, its round and player restart, its level clean-up and its pool reset.
#include "session/rules/client_round.h"

#include <cstring>
#include <initializer_list>

#include "cockpit/overlay/mission_pages.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/pit.h"
#include "combat/ai.h"
#include "combat/goal.h"
#include "combat/missions/goal.h"
#include "combat/stores/ord.h"
#include "combat/weap_cm.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/cam_flight.h"
#include "flight/view/frame_render.h"
#include "flight/view/sky_sun.h"
#include "flight/view/view.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/sky.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "shell/bin.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/pak.h"

namespace {

void clear_target_cycling() {
  objq_TargetList = {};
  std::memset(Player.targets, 0, sizeof Player.targets);
  Player.target_count = 0;
}

// The key help's first line (the one scroll index of the in-flight pages).
void clear_page_scroll() { ovl_KeyHelpTop = 0; }

void clear_object_lists() {
  Level.static_count = 0;
  for (_LEVEL_KIND_LIST* list : {&Level.sam_list, &Level.bomb_target_list, &Level.object_table, &Level.base_marker_list,
                                 &Level.wild_weasel_list, &Level.lased_target_list})
    list->count = 0;
}

}  // namespace

void session_ClientFlightSetup() {
  msg_Init();
  clear_target_cycling();
  view_ResetCamera();
  frame_HookCockpitReset();
  sky_InitStarfield();
  // The sun's set-up also lights the objects from its direction.
  sky_InitSun();
  view_PlayerObject = Player.object;
  weap_ResetCountermeasures();
  clear_page_scroll();
}

void session_ClientResetPools() {
  for (int32_t which : {DCB_POOL_COMMON, DCB_POOL_SPECIAL})
    if (_DCB_POOL* pool = dcb_Pool(&dcb_ClientWorld, which)) dcb_ResetPool(pool);
  // Each replica lets go of its emitter, targets and views before its pool starts again.
  while (dcb_ClientWorld.replica_head) client_RemoveReplica(dcb_ClientWorld.replica_head, nullptr);
  dcb_ResetPool(&dcb_ClientWorld.replicas);
  if (!session_IsLocal) {
    level_ClearTerrainTables();
    if (_DCB_POOL* pool = dcb_Pool(&dcb_ClientWorld, DCB_POOL_STATIC)) dcb_ResetPool(pool);
  }
  dcb_ClientWorld.active_head = nullptr;
  dcb_ClientWorld.registered_head = nullptr;
  if (DCB* player = Player.object) {
    player->registered_prev = OBJQ_UNLINKED;
    player->registered_next = nullptr;
    if (_CLIENT_DCB* o = dcb_Long(player)) o->active_next = o->active_prev = nullptr;
  }
}

void session_ClientRestart() {
  msg_Reset();
  ovl_RepeaterClear();
  session_ClientResetPools();
  client_RespawnReset();
  client_BeginReplicaPass();
  clear_target_cycling();
  view_ResetCamera();
  frame_HookCockpitReset();
  if (!session_IsLocal) {
    goal_ClearMissionState();
    clear_object_lists();
  }
  goal_MissionStats = {};
  ai_ClearMissionCounters();
  clear_page_scroll();
  // The page that asked for the restart (the statistics) goes with it: the player flies again.
  ovl_ClosePages();
  player_Respawn();
  gamemode_LocalPlayerEnters();
}

void session_ClientLevelCleanup() {
  if (!session_IsLocal) {
    level_ClosePaletteRefs();
  } else if (level_ClientMark && level_ClientEndMark) {
    // In host mode the server's palette references stay; those the client's models made go with their memory.
    for (PALREF* p = pal_PalrefList.head; p;) {
      PALREF* next = p->next;
      if (mem_InRange(p, level_ClientMark, level_ClientEndMark)) pal_FreePalref(p);
      p = next;
    }
  }
  level_FreeDynamicList(&level_ClientDynamicModels);
  // The pictures the client's models entered go with their memory.
  if (session_IsLocal) pak_ForgetMaterialsIn(level_ClientMark, level_ClientEndMark);
  // The store models of the aircraft's loadout go with their pool ranges.
  ord_ReleaseModelMemory();
  // What lives in the client level's memory is let go of before the memory goes.
  plane_ReleaseInstance();
  cam_FreeStandardCameras();
  level_FreeCursorArt();
  level_FreeSoundBank();
  level_PlayersPlane = nullptr;
  pit_CockpitModel = nullptr;
  pit_GlassModel = nullptr;
  if (!session_IsLocal) {
    level_FreeFonts();
    if (bin_GameStrings) bin_Free(bin_GameStrings);
    bin_SetGameStrings(nullptr);
  }
  // Nothing points into the level's memory once it goes: the views and the player's objects are let go of.
  view_ForgetObjects();
  player_ForgetObjects();
  // The star field lies after the level's end mark: it goes on its own.
  if (sky_Stars) mem_Free(sky_Stars);
  sky_Stars = nullptr;
  hw3d_DropTextures();
  if (level_ClientMark && level_ClientEndMark) mem_ReleaseRange(level_ClientMark, level_ClientEndMark);
  level_ClientMark = level_ClientEndMark = nullptr;
  level_FreeClientPartInfo();
  if (!session_IsLocal) {
    goal_ClearMissionState();
    clear_object_lists();
  }
  client_ResetForNewLevel();
}
