// Mission start, round restart and level change: the level's objects from the mission's object records, the
// start slots, and the players' aircraft at them.
#include "session/rules/mission_start.h"

#include <cstring>
#include <initializer_list>

#include "combat/ai.h"
#include "combat/goal.h"
#include "combat/missions/goal.h"
#include "combat/trig.h"
#include "combat/weap_cm.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "session/rules.h"
#include "session/server.h"
#include "session/server/server_hits.h"
#include "shell/app_fatal.h"
#include "shell/bin.h"
#include "shell/bytes.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/orf.h"
#include "world/pak.h"

// Turns the loaded mission's object records into statics, units and start slots on the server,
// then stands the players' aircraft at those slots. A record's index ties the parts together: it
// selects the entry in objq_ObjectIdTable, becomes the object's id and is kept in the start-slot
// table. Level start and round restart follow the same order: old state is cleared, world state is
// settled, the creation pass runs, and the AI groups are linked last because linking needs the
// finished objects. A level change first drops what points into the old level's memory, then loads
// the next level.
_START_SLOTS level_StartSlots;

namespace {

// Hit points of a category-2 static by its strength class.
constexpr int16_t kStrength[10] = {128, 256, 512, 1024, 16384, 4096, 0, 2048, 8192, 24576};
// Also the value for units and for strength classes above 9.
constexpr int16_t kPlainStatic = 128;
constexpr int32_t kProductGroup = 67;
enum : uint8_t { kTypeStartSlot = 2, kTypeEnemy = 4, kTypeFriendly = 8, kTypeNeutral = 0x10 };

// Counts of the creation pass: cleared by each pass.
struct Creation {
  int32_t seen;
  // Indexed by a group masked to 7 bits, so 128 entries cover each possible value.
  int32_t ground_group[128];  // statics per ground group: numbers them
};
Creation g_creation;

// A world-state byte by campaign variable index; an index outside the table reads as clear.
bool variable_set(uint32_t index) { return index < LEVEL_WORLD_STATE && Level.world_state[index] != 0; }

// A zero condition byte means the object appears unconditionally. Otherwise a non-zero sense byte
// inverts the test, so the object appears while the variable is clear; a variable index past the
// table reads as clear and follows the same rule.
bool condition_met(const uint8_t* record) {
  if (!record[LOBJ_CONDITION]) return true;
  bool set = variable_set(bytes_U16(record + LOBJ_CONDITION_VARIABLE));
  return record[LOBJ_CONDITION_SENSE] ? !set : set;
}

bool destroyed_flag(const uint8_t* record) {
  // The index is compared before the offset is added: a 32-bit value such as 0xFFFFFFFF would
  // otherwise wrap round and land on an unrelated byte.
  uint32_t index = bytes_U32(record + LOBJ_STATIC_INDEX);
  return index < LEVEL_WORLD_STATE - LEVEL_DESTROYED_STATE && variable_set(LEVEL_DESTROYED_STATE + index);
}

// The model slot of the record, or -1 when its index is outside the level's slot table.
int32_t model_slot_of(const uint8_t* record) {
  // Model indices in a record count from the mission's first slot: with a first slot of 40, index
  // 3 means slot 43.
  int32_t slot = Level.first_mission_slot + bytes_U16(record + LOBJ_MODEL_INDEX);
  return slot >= 0 && slot < LEVEL_MODEL_SLOTS ? slot : -1;
}

// The static placed, or null when its model slot or the static pool fails.
DCB* place_static(const uint8_t* record, int32_t index, bool destroyed) {
  int32_t slot = model_slot_of(record);
  if (slot < 0) return nullptr;
  _OBJQ_ID_ENTRY& entry = objq_ObjectIdTable[index];
  // Written before the spawn, so the entry names the model even when no static can be made.
  entry.model = Level.model_slots[slot];
  // The heading byte is scaled up by 17 bits: 0x40 becomes 0x800000.
  DCB* o = dcb_SpawnStatic(bytes_S32(record + LOBJ_X), bytes_S32(record + LOBJ_Z), Level.model_slots[slot],
                           static_cast<uint8_t>(record[LOBJ_RENDER_FLAGS] >> 1), record[LOBJ_SIDE_FLAGS],
                           static_cast<_BINANGLE>(record[LOBJ_HEADING]) << 17, bytes_S32(record + LOBJ_ALTITUDE),
                           static_cast<uint16_t>(slot));
  if (!o) return nullptr;
  if (destroyed) dcb_ShowWreck(o);
  // Dropping the top bit keeps the group inside ground_group.
  uint8_t group = record[LOBJ_GROUP] & 127;
  entry.category = 1;
  o->category = 1;
  entry.label_index = group;
  o->label_index = group;
  // Numbers start at 1 within each group and follow record order.
  int32_t number = ++g_creation.ground_group[group];
  entry.number = static_cast<uint8_t>(number);
  o->label_number = static_cast<uint8_t>(number);
  o->list_bits = record[LOBJ_LIST_BITS];
  dcb_AddToTypeLists(o);
  // The hook runs before the id, kind flags and hit points are set, so it cannot read them here,
  // and values it stored there would be overwritten.
  if (rules_Current && rules_Current->level_object_made) rules_Current->level_object_made(o);
  o->id = static_cast<uint16_t>(index);
  o->kind_flags = 2;
  uint8_t category = record[LOBJ_CATEGORY];
  // Only category 2 uses the strength table: class 3 gives 1024, class 12 is past the table and
  // gives 128. Category 3 gets 0 and other categories get 128.
  int16_t hp = category == 2 ? (record[LOBJ_STRENGTH] < 10 ? kStrength[record[LOBJ_STRENGTH]] : kPlainStatic)
                             : (category == 3 ? 0 : kPlainStatic);
  o->hit_points = o->max_hit_points = hp;
  return o;
}

// The caller has already matched type to enemy or friendly exactly, so the side choice below needs
// to test only one of them. Without a valid model slot or a free unit the record makes nothing.
void create_unit(const uint8_t* record, int32_t index, uint8_t type) {
  int32_t slot = model_slot_of(record);
  if (slot < 0) return;
  _CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(dcb_Pool(&dcb_ServerWorld, DCB_POOL_UNITS)));
  if (!o) return;
  o->position = {bytes_S32(record + LOBJ_X), 0, bytes_S32(record + LOBJ_Z)};
  o->attitude = {static_cast<_BINANGLE>(record[LOBJ_HEADING]) << 17, 0, 0};
  o->model = Level.model_slots[slot];
  o->model_slot = static_cast<uint16_t>(slot);
  objq_ObjectIdTable[index].model = o->model;
  objq_ObjectIdTable[index].flags = type;
  dcb_PlaceOnGround(o, bytes_S32(record + LOBJ_ALTITUDE));
  o->draw = dcb_Draw;
  o->second_step = nullptr;
  o->age = 0;
  o->render_flags = 0;
  // These ids run opposite to the type bits: a friendly unit (type 8) gets 4 and an enemy one
  // (type 4) gets 8.
  o->side_id = type == kTypeFriendly ? 4 : 8;
  o->net_flags = 8;
  o->net_state = DCB_NET_REPLICA;
  o->side_flags = record[LOBJ_SIDE_FLAGS];
  if (record[LOBJ_ALSO_NEUTRAL] & 1) o->side_flags |= DCB_NEUTRAL;
  o->label_index = record[LOBJ_GROUP] & 127;
  o->id = static_cast<uint16_t>(index);
  o->hit_points = o->max_hit_points = kPlainStatic;
  o->kind_flags = record[LOBJ_CATEGORY] == 0 ? 2 : 2;
  // The unit's part; behaviour scripts come with the mission scripts, so a unit that takes one stands still.
  ai_CreateMissionObject(o);
  dcb_SetDirection(o);
  // A unit flagged DCB_NOAI stays off the active list but still joins the object queue below.
  if (!(o->side_flags & DCB_NOAI)) dcb_ListPush(&dcb_ServerWorld.active_head, o);
  objq_ListPushFront(o);
}

void add_start_slot(const uint8_t* record, int32_t index) {
  uint8_t s = record[LOBJ_START_SLOT];
  // A start slot numbered past the tables, or whose way-point set the mission lacks, is skipped.
  if (s >= START_SLOTS) return;
  // Set 0 passes even when the mission has no sets; session_CreatePlayerAircraft then leaves the
  // way-points empty.
  if (record[LOBJ_WAYPOINT_SET] != 0 && record[LOBJ_WAYPOINT_SET] >= Level.mission.waypoint_list_count) return;
  // Counts accepted records, not distinct slots: two records with the same slot number count
  // twice, and the later one overwrites the earlier.
  ++level_StartSlots.count;
  level_StartSlots.position[s] = {bytes_S32(record + LOBJ_X), 0, bytes_S32(record + LOBJ_Z)};
  level_StartSlots.heading[s] = static_cast<int32_t>(record[LOBJ_HEADING]) << 17;
  level_StartSlots.record_index[s] = index;
  int32_t slot = model_slot_of(record);
  // A bad model index falls back to slot 0, so model_slot can still index Level.model_slots.
  level_StartSlots.model_slot[s] = static_cast<uint16_t>(slot < 0 ? 0 : slot);
  // The pointer refers to the record itself, so it must not be used once the mission is freed;
  // session_NextLevel clears the table for that reason.
  level_StartSlots.record[s] = record;
  _OBJQ_ID_ENTRY& entry = objq_ObjectIdTable[index];
  entry = {0, static_cast<uint8_t>(record[LOBJ_GROUP] & 127), static_cast<uint8_t>(s + 1), kTypeStartSlot,
           slot < 0 ? nullptr : Level.model_slots[slot]};
}

// The start slot of a player number, or the lowest-numbered one the level has.
int32_t start_slot_for(int32_t number) {
  // With only slots 0 and 3 present, number 3 gets slot 3 and number 5 falls back to slot 0. The
  // result is -1 only when the level has no start slot.
  int32_t s = number & 127;
  if (s < START_SLOTS && level_StartSlots.record[s]) return s;
  for (int32_t i = 0; i < START_SLOTS; ++i)
    if (level_StartSlots.record[i]) return i;
  return -1;
}

void place_at_start(_CLIENT_DCB* o, int32_t s) {
  if (s < 0) return;
  o->position = level_StartSlots.position[s];
  o->attitude = {level_StartSlots.heading[s], 0, 0};
  // Motion left from the last round is cleared, so the aircraft starts at rest.
  o->displacement = {};
  o->rates = {};
  o->speed = 0;
  dcb_PlaceOnGround(o, -1);
  o->hit_points = o->max_hit_points = 1024;
}

// The level's kind lists and static count, emptied before the objects are made again.
void clear_object_lists() {
  Level.static_count = 0;
  for (_LEVEL_KIND_LIST* list : {&Level.sam_list, &Level.bomb_target_list, &Level.object_table, &Level.base_marker_list,
                                 &Level.wild_weasel_list, &Level.lased_target_list})
    list->count = 0;
}

// The AI's groups once every object exists: members linked, nearby units chained, counts saved, hook reset.
void link_groups() {
  ai_LinkGroupMembers();
  ai_ChainNearbyUnits();
  ai_SaveGroupCounts();
  ai_ResetHook();
}

}  // namespace

void session_CreateLevelObjects() {
  std::memset(objq_ObjectIdTable, 0, sizeof objq_ObjectIdTable);
  g_creation = {};
  DCB* kept[START_SLOTS];
  // The aircraft pointers are carried across the clearing, because a round restart keeps the
  // seated players' aircraft. Callers that want them gone clear them first, as session_StartLevel
  // does.
  std::memcpy(kept, level_StartSlots.object, sizeof kept);
  level_StartSlots = {};
  std::memcpy(level_StartSlots.object, kept, sizeof kept);
  // 0 is a valid record index, so an empty slot needs -1.
  for (int32_t& r : level_StartSlots.record_index) r = -1;
  int32_t count = Level.mission.object_count;
  // Records past the object table are skipped.
  if (count > OBJQ_IDS) count = OBJQ_IDS;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* record = orf_ObjectRecord(i);
    if (!record) break;
    ++g_creation.seen;
    // The whole side byte is compared below, not single bits: a record with combined bits such as
    // 0x05 makes an object only when its create kind is 0.
    uint8_t type = record[LOBJ_SIDE_FLAGS];
    if (!session_IsMission && record[LOBJ_CATEGORY] == 0 && !(type & DCB_PLAYER) && record[LOBJ_GROUP] == kProductGroup)
      continue;
    // Tested before the destroyed flag, so an object whose condition fails posts no event either.
    if (!condition_met(record)) continue;
    bool destroyed = destroyed_flag(record);
    if (destroyed) {
      // The event carries the record index, by which triggers can tell which object was already
      // destroyed.
      _MISSION_EVENT event = {0, static_cast<uint16_t>(i), 0x0B, 0, 0, 0};
      trig_PostEvent(&event);
    }
    if (record[LOBJ_CREATE_KIND] == 0) {
      place_static(record, i, destroyed);
    } else if (type == kTypeStartSlot) {
      add_start_slot(record, i);
    } else if (type == kTypeEnemy || type == kTypeFriendly) {
      // Set even for a destroyed unit, which is then not created; a destroyed static is still
      // placed, as a wreck.
      objq_ObjectIdTable[i].flags = type;
      if (record[LOBJ_CATEGORY] == 2) {
        if (DCB* o = place_static(record, i, destroyed)) ai_CreateMissionObject(o);
      } else if (!destroyed)
        create_unit(record, i, type);
    }
  }
  if (level_StartSlots.count == 0) app_CantLoadBox("session_CreateLevelObjects", "NO PLAYERS IN THIS ORF FILE!");
}

void session_StartLevel() {
  session_StirRandom();
  objq_Reset();
  // Outside a mission no earlier destruction or condition variable may carry over. This must come
  // before the creation pass, which reads these bytes.
  if (!session_IsMission) std::memset(Level.world_state, 0, sizeof Level.world_state);
  ai_ResetState();
  trig_ResetMission();
  // The creation pass preserves these pointers, so a first start has to drop them itself.
  std::memset(level_StartSlots.object, 0, sizeof level_StartSlots.object);
  session_CreateLevelObjects();
  link_groups();
  weap_ResetCountermeasures();
}

void session_ResetObjectPools() {
  // The player pool is left out so that seated aircraft survive. Emptying the active list below
  // still unlinks them, and session_RegisterAircraft puts them back.
  for (int32_t which : {DCB_POOL_UNITS, DCB_POOL_COMMON, DCB_POOL_STATIC})
    if (_DCB_POOL* pool = dcb_Pool(&dcb_ServerWorld, which)) dcb_ResetPool(pool);
  dcb_ServerWorld.active_head = nullptr;
  dcb_ServerWorld.registered_head = nullptr;
}

void session_RestartRound() {
  level_ClearTerrainTables();
  goal_ClearMissionState();
  ai_ClearMissionCounters();
  clear_object_lists();
  session_StirRandom();
  objq_Reset();
  if (session_IsMission)
    level_LoadWorldState();
  else
    std::memset(Level.world_state, 0, sizeof Level.world_state);
  goal_ResetGoals();
  session_ResetObjectPools();
  weap_ResetCountermeasures();
  ai_ResetState();
  trig_ResetMission();
  session_CreateLevelObjects();
  // Comes after the creation pass because returning an aircraft to its start reads the rebuilt
  // start slots.
  Server_RegisterPlayers();
  link_groups();
  ++Server.round;
}

void session_NextLevel() {
  ++Server.round;
  // What lives in the server level's memory is let go of before that memory goes: the mission, the world's
  // pools, the game texts and fonts the level loaded; the models' cache forgets them after it.
  level_ClosePaletteRefs();
  orf_Free();
  dcb_ServerWorld = {};
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  if (level_ServerMark && level_ServerEndMark) mem_ReleaseRange(level_ServerMark, level_ServerEndMark);
  level_ServerMark = level_ServerEndMark = nullptr;
  level_FreeServerPartInfo();
  Server_LevelReleased();
  pak_FlushCache();
  // The table holds record and aircraft pointers into what was just released.
  level_StartSlots = {};
  Server.last_aircraft = nullptr;
  player_SetLastAircraft(nullptr);
  goal_ClearMissionState();
  ai_ClearMissionCounters();
  clear_object_lists();
  level_LoadServer();
  Server.level_start = level_ServerMark;
  Server.level_end = level_ServerEndMark;
  // Runs after the load, since new aircraft need the new level's start slots and pools.
  Server_ResetPlayers();
}

DCB* session_CreatePlayerAircraft(int32_t number) {
  _CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(dcb_Pool(&dcb_ServerWorld, DCB_POOL_PLAYERS)));
  if (!o) return nullptr;
  dcb_ListPush(&dcb_ServerWorld.active_head, o);
  int32_t s = start_slot_for(number);
  if (s >= 0) {
    o->model_slot = level_StartSlots.model_slot[s];
    o->model = Level.model_slots[o->model_slot];
    level_StartSlots.object[s] = o;
    // The aircraft takes over its start record's index as id, and with it that record's entry in
    // the id table.
    o->id = static_cast<uint16_t>(level_StartSlots.record_index[s]);
    o->label_index = objq_ObjectIdTable[level_StartSlots.record_index[s]].label_index;
  }
  // The start record's way-point set (set 0 of a mission without sets: none).
  o->waypoints = {};
  const uint8_t* record = s >= 0 ? level_StartSlots.record[s] : nullptr;
  int32_t set = record ? record[LOBJ_WAYPOINT_SET] : -1;
  if (set >= 0 && set < Level.mission.waypoint_list_count && Level.mission.waypoint_lists) {
    const _ORF_SHARE& share = Level.mission.waypoint_lists[set];
    o->waypoints.array = share.first;
    o->waypoints.current = share.first;
    o->waypoints.count = static_cast<uint8_t>(share.count > 255 ? 255 : share.count);
  }
  // Keeps the player number, not the slot found: number 5 that fell back to slot 0 stores 5, and
  // session_RegisterAircraft repeats the search with it.
  o->start_slot = static_cast<uint8_t>(number);
  o->render_flags = 0;
  o->think = nullptr;
  o->second_step = nullptr;
  o->animate = nullptr;
  o->draw = dcb_Draw;
  o->damage = Server_AircraftHit;
  o->side_flags |= DCB_PLAYER;
  o->kind_flags = 1;
  o->net_state = DCB_NET_REPLICA;
  objq_ListPushFront(o);
  place_at_start(o, s);
  Server.last_aircraft = o;
  player_SetLastAircraft(o);
  return o;
}

// Pushes the aircraft onto both lists without checking for it there, so the lists must have been
// emptied first, as session_RestartRound does.
void session_RegisterAircraft(DCB* aircraft) {
  _CLIENT_DCB* o = dcb_Long(aircraft);
  if (!o) return;
  dcb_ListPush(&dcb_ServerWorld.active_head, o);
  objq_ListPushFront(o);
  place_at_start(o, start_slot_for(o->start_slot));
}

// Uses the same two tests as the creation pass, so both agree on a record. A null record gives 0;
// the group 67 exclusion outside missions is not considered.
int32_t session_TestSpawnCondition(const uint8_t* record) {
  if (!record) return 0;
  if (!condition_met(record)) return 1;
  return destroyed_flag(record) ? 1 : 0;
}
