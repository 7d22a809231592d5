// The game-rules tables: their choice when a server starts and the mission table.
#include "session/rules.h"

#include <cstring>

#include "combat/ai.h"
#include "combat/trig.h"
#include "session/net/startup.h"
#include "session/server.h"
#include "shell/clock.h"
#include "shell/print.h"
#include "shell/rnd.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "world/dcb.h"
#include "world/level.h"

// Server_SelectRules points this at one of the three tables held here and sets the player limit
// and kill mode to match. Only the mission table gets hooks; the two network tables stay all null,
// so their games run with every slot skipped.
const _GAME_RULES* rules_Current = nullptr;
_GAME_RULES rules_MissionTable;

namespace {

// The network games' tables; their rules arrive with the deathmatch and capture-the-flag games, until then
// they stay empty and every slot is skipped.
_GAME_RULES g_deathmatch;
_GAME_RULES g_capture_flag;

void mission_object_destroyed(DCB*) {}

// The slot's masks are set even when aircraft is null; only the side flags need the object.
void mission_aircraft_placed(_PLAYER_SLOT* slot, DCB* aircraft) {
  slot->target_mask = DCB_ENEMY;
  slot->own_type = DCB_PLAYER | DCB_FRIENDLY;
  if (aircraft) aircraft->side_flags = DCB_PLAYER | DCB_FRIENDLY;
}

// The receiver is ignored: every client gets the same side byte for a static.
void mission_static_flags(DCB* object, uint8_t* entry, DCB*) { entry[21] = object->side_flags; }

void mission_startup_info(_STARTUP_HEADER* header, _PLAYER_SLOT*) {
  header->instructions = 0;
  header->sidewinders = header->amraams = header->jdams = 0;
  header->gamecode = 0;
  header->blackouts = static_cast<uint8_t>(settings_Current.blackouts);
}

// Posts the event before the wingman hook runs; a null slot passes on a null aircraft.
void mission_player_enters(_PLAYER_SLOT* slot) {
  _MISSION_EVENT event = {6, 0, 4, 0, 0, 0};
  trig_PostEvent(&event);
  Server_PlayerEventHooks(4, slot ? slot->aircraft : nullptr);
}

}  // namespace

// The mask keeps the count between 0 and 127: a tick count of 300 gives 44 turns.
void session_StirRandom() {
  uint32_t turns = app_TickCount.load() & 0x7F;
  for (uint32_t i = 0; i < turns; ++i) rnd_RotateNext();
}

void session_InstallMissionRules() {
  // Zeroing first leaves each slot not assigned below null, which callers skip.
  rules_MissionTable = {};
  rules_MissionTable.object_destroyed = mission_object_destroyed;
  rules_MissionTable.aircraft_placed = mission_aircraft_placed;
  rules_MissionTable.static_flags = mission_static_flags;
  rules_MissionTable.startup_info = mission_startup_info;
  rules_MissionTable.player_enters = mission_player_enters;
  Server.player_limit = 1;
  Server.kill_mode = 0;
}

void Server_SelectRules() {
  session_StirRandom();
  // Mission mode is tested first, so it wins even if the capture-the-flag flag is also set.
  if (session_IsMission) {
    rules_Current = &rules_MissionTable;
    session_InstallMissionRules();
  } else if (!session_IsCaptureFlag) {
    g_deathmatch = {};
    rules_Current = &g_deathmatch;
    Server.player_limit = settings_Current.dm_players;
    Server.kill_mode = 0;
  } else {
    g_capture_flag = {};
    rules_Current = &g_capture_flag;
    Server.player_limit = settings_Current.ctf_players;
    Server.kill_mode = 0;
  }
}

// Runs the AI hooks alone and posts no event; other codes do nothing.
void Server_PlayerEventHooks(uint16_t code, DCB* aircraft) {
  if (code == 4) ai_LinkPlayerWingman(aircraft);
  if (code == 5) ai_StartWingmanScript(aircraft);
}

void rules_NextLevel(const char* mission_format, const char* ref_format, int32_t order) {
  if (order == 0) {
    level_SetTimeOfDay(level_TimeOfDay + 1);
    // Times run 0 to 4 and regions 0 to 8, so time 4 in region 8 wraps to time 0 in region 0.
    if (level_TimeOfDay > 4) {
      level_SetTimeOfDay(0);
      level_SetRegion(level_Region + 1);
      if (level_Region > 8) level_SetRegion(0);
    }
  } else if (order == 1) {
    level_SetRegion(rnd_Range(0, 8));
    level_SetTimeOfDay(rnd_Range(0, 4));
  } else {
    level_SetTimeOfDay(rnd_Range(0, 4));
  }
  // Taken after the region is settled; region 8 puts 9 into both file names.
  int32_t n = level_Region + 1;
  print_Format(ref_format, level_RefFile, sizeof level_RefFile, n);
  print_Format(mission_format, level_MissionFile, sizeof level_MissionFile, n);
}
