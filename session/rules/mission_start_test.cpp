// The game rules, the level's objects from synthetic mission records, the round restart, and the hits, kills
// and scores of player aircraft.
#include "session/rules/mission_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/trig.h"
#include "graphics/terrain.h"
#include "session/net.h"
#include "session/net/startup.h"
#include "session/rules.h"
#include "session/server/server_hits.h"
#include "session/server/server_local.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/orf_writer.h"
#include "world/dcb_hooks.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/orf.h"
#include "world/terrain_blocks.h"

namespace {

// Checks the rules table, the level rotation, the creation of level objects, the round restart and
// the scoring of hits. The fixture builds a mission in memory with orfw_Build, writes it to a test
// file, loads it through orf_Load and starts the level, after which the cases read the resulting
// global tables. Server, Level, rules_Current and the session flags are shared by the cases, so
// each must set its mode before loading and leave the globals cleared.
TEST(GameRules, TheMissionRulesAdmitOnePlayerAndGiveNoWeaponsOrGameCode) {
  session_IsMission = 1;
  settings_Current.blackouts = 1;
  Server_SelectRules();
  ASSERT_EQ(rules_Current, &rules_MissionTable);
  EXPECT_EQ(Server.player_limit, 1);
  _STARTUP_HEADER header;
  // The fill pattern shows which fields startup_info writes: harms must still read 0xEE
  // afterwards, while the weapon counts must have become 0.
  std::memset(&header, 0xEE, sizeof header);
  rules_Current->startup_info(&header, nullptr);
  EXPECT_EQ(header.sidewinders, 0);
  EXPECT_EQ(header.amraams, 0);
  EXPECT_EQ(header.jdams, 0);
  EXPECT_EQ(header.instructions, 0);
  EXPECT_EQ(header.gamecode, 0);
  EXPECT_EQ(header.blackouts, 1) << "the pilot's blackouts";
  EXPECT_EQ(header.harms, 0xEE) << "the rest is the builder's";
  // The slots the mission leaves null, which every caller skips.
  EXPECT_EQ(rules_Current->object_flags, nullptr);
  EXPECT_EQ(rules_Current->tick, nullptr);
  EXPECT_EQ(rules_Current->choose_slot, nullptr);
  EXPECT_EQ(rules_Current->score_changed, nullptr);
  EXPECT_EQ(rules_Current->player_crashed, nullptr);
  // Both start zeroed, so the exact comparisons below also show that no other bits were set.
  _PLAYER_SLOT slot{};
  _CLIENT_DCB aircraft{};
  rules_Current->aircraft_placed(&slot, &aircraft);
  EXPECT_EQ(slot.target_mask, DCB_ENEMY);
  EXPECT_EQ(slot.own_type, DCB_PLAYER | DCB_FRIENDLY);
  EXPECT_EQ(aircraft.side_flags, DCB_PLAYER | DCB_FRIENDLY);
  // This case has no fixture, so it puts the globals back itself.
  session_IsMission = 0;
  rules_Current = nullptr;
  Server = {};
}

TEST(GameRules, TheLevelRotation) {
  // Region 8 at time 4 is the end of both ranges, so one step is expected to wrap both to 0. File
  // numbers are the region plus 1: region 0 gives 01.
  level_SetRegion(8);
  level_SetTimeOfDay(4);
  rules_NextLevel("AKDM%02d.ORF", "AKDM%02d.REF", 0);
  EXPECT_EQ(level_Region, 0);
  EXPECT_EQ(level_TimeOfDay, 0);
  EXPECT_STREQ(level_MissionFile, "AKDM01.ORF");
  EXPECT_STREQ(level_RefFile, "AKDM01.REF");
  // In the middle of the range only the time moves, from 1 to 2, and the region stays 3, giving
  // file 04.
  level_SetRegion(3);
  level_SetTimeOfDay(1);
  rules_NextLevel("AKCTF%02d.ORF", "AKCTF%02d.REF", 0);
  EXPECT_EQ(level_TimeOfDay, 2);
  EXPECT_STREQ(level_MissionFile, "AKCTF04.ORF");
  // With a last argument of 2 the region must stay put while the time of day may take any value
  // from 0 to 4; twenty calls give a stray value a chance to show.
  for (int32_t i = 0; i < 20; ++i) {
    rules_NextLevel("AKDM%02d.ORF", "AKDM%02d.REF", 2);
    EXPECT_EQ(level_Region, 3);
    EXPECT_STREQ(level_MissionFile, "AKDM04.ORF");
    EXPECT_GE(level_TimeOfDay, 0);
    EXPECT_LE(level_TimeOfDay, 4);
  }
  level_ResetGlobals();
}

// A server with the mission's objects made from records written by the mission writer.
class LevelObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    // Taken before the level's allocations, so that TearDown can release everything from this
    // point on in one call.
    mark_ = mem_Alloc(0, 4, 0, "level objects test mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    session_IsServer = session_IsLocal = 1;
    Server_Open();
    Server.frame = 1;
    ASSERT_TRUE(dcb_CreateServerWorld());
    for (int32_t i = 0; i < 8; ++i) {
      models_[i] = {};
      models_[i].size = 0x10000;
      Level.model_slots[i] = &models_[i];
    }
    // The wreck model that a destroyed static is expected to switch to.
    Level.effect_models[LEVEL_FX_HUSK1] = {&husk_, 40};
    // With a first slot of 0, a record's model index is also its model slot, which count_active
    // relies on.
    Level.first_mission_slot = 0;
  }
  void TearDown() override {
    orf_Free();
    Server = {};
    rules_Current = nullptr;
    dcb_ClearWorlds();
    mem_ReleaseFrom(mark_);
    session_IsServer = session_IsLocal = session_IsMission = 0;
    // Destroyed flags set by one case would otherwise still be there when the next mission case
    // starts, since a mission start does not clear them.
    std::memset(Level.world_state, 0, sizeof Level.world_state);
  }
  // Set session_IsMission and the world state before calling this: the rule selection and the
  // creation pass both read them. A failed assertion here leaves only this helper, not the calling
  // test.
  void load(const ORFW_MISSION& m) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(orfw_Build(m, &bytes, &error)) << error;
    testkit_WriteFile("t.orf", bytes);
    ASSERT_EQ(orf_Load("t.orf", 0), 0);
    Server_SelectRules();
    session_StartLevel();
  }
  static ORFW_OBJECT record(uint8_t side, uint8_t create_kind, uint8_t category, uint16_t model = 0) {
    ORFW_OBJECT o;
    o.x = 0x1000000;
    o.z = 0x1000000;
    o.side_flags = side;
    o.create_kind = create_kind;
    o.category = category;
    o.model_index = model;
    return o;
  }
  // The mission of the cases: a start slot, statics of several strengths, a wreck, a destroyed unit, an aircraft
  // of the player's own flight group, a neutral typed record and a start slot past the tables.
  ORFW_MISSION mission() {
    ORFW_MISSION m;
    m.model_names = {"a.pak"};
    // One set of three way-points; the start record refers to it as set 0, and the restart case
    // expects the count of 3.
    m.waypoint_lists = {{{{1}}, {{2}}, {{3}}}};
    ORFW_OBJECT start = record(0x02, 1, 0);
    start.group = 67;
    start.waypoint_set = 0;
    start.x = 0x2000000;
    start.heading = 0x40;
    // Side 0x05 matches no single type, but create kind 0 makes a static whatever the side is.
    ORFW_OBJECT strong = record(0x05, 0, 2, 1);
    strong.strength = 3;
    ORFW_OBJECT wreck = record(0x05, 0, 2, 2);
    // Paired with the world-state byte at LEVEL_DESTROYED_STATE + 5; it is a wreck only in cases
    // that set that byte.
    wreck.static_index = 5;
    ORFW_OBJECT wingman = record(0x08, 1, 0, 3);
    wingman.group = 67;
    // Create kind 1 with side 0x10 fits none of the creation branches, so nothing is made, yet the
    // record still uses up index 4.
    ORFW_OBJECT neutral = record(0x10, 1, 1, 4);
    ORFW_OBJECT odd_class = record(0x05, 0, 2, 5);
    // Past the ten strength classes, so the plain 128 hit points are expected.
    odd_class.strength = 12;
    ORFW_OBJECT far_slot = record(0x02, 1, 0);
    far_slot.start_slot = 20;
    ORFW_OBJECT bad_model = record(0x05, 0, 2, 900);
    ORFW_OBJECT gone = record(0x04, 1, 1, 6);
    gone.static_index = 7;
    // The order fixes the ids that the cases check: start is 0, wreck 2, odd_class 5 and gone 8.
    // Add new records at the end.
    m.objects = {start, strong, wreck, wingman, neutral, odd_class, far_slot, bad_model, gone};
    return m;
  }
  void* mark_ = nullptr;
  _PAK_HEADER models_[8];
  _PAK_HEADER husk_{};
  TestFolder folder_;
};

// Finds a unit by its model slot, which works because the mission gives each non-start record a
// model index of its own.
int32_t count_active(uint16_t model_slot) {
  int32_t n = 0;
  for (_CLIENT_DCB* o = dcb_ServerWorld.active_head; o; o = o->active_next) n += o->model_slot == model_slot;
  return n;
}

TEST_F(LevelObjects, TheMissionsRecordsMakeItsObjects) {
  session_IsMission = 1;
  // Set before the load, because the creation pass reads the flags once; they mark the wreck and
  // the unit named gone.
  Level.world_state[LEVEL_DESTROYED_STATE + 5] = 1;
  Level.world_state[LEVEL_DESTROYED_STATE + 7] = 1;
  load(mission());
  EXPECT_EQ(level_StartSlots.count, 1) << "the start slot numbered 20 is skipped";
  EXPECT_EQ(level_StartSlots.position[0].x, 0x2000000);
  EXPECT_EQ(level_StartSlots.heading[0], 0x40 << 17);
  EXPECT_EQ(objq_ObjectIdTable[0].flags, 2);
  ASSERT_EQ(Level.static_count, 3) << "strong, wreck, odd class; the bad model index is skipped";
  EXPECT_EQ(Level.static_list[0]->hit_points, 1024) << "strength class 3";
  EXPECT_EQ(Level.static_list[1]->model, &husk_) << "destroyed earlier: its wreck";
  EXPECT_EQ(Level.static_list[2]->hit_points, 128) << "a class above 9";
  EXPECT_EQ(Level.static_list[2]->id, 5) << "the neutral typed record took index 4";
  EXPECT_EQ(count_active(3), 1) << "a mission makes its aircraft of group 67";
  EXPECT_EQ(count_active(6), 0) << "a destroyed unit is absent";
  // Both the wreck (index 2) and the missing unit (index 8) post an event; records are handled in
  // order, so the last one names 8.
  EXPECT_EQ(trig_LastEvent().type, 0);
  EXPECT_EQ(trig_LastEvent().id, 8);
  EXPECT_EQ(trig_LastEvent().code, 0x0B);
  EXPECT_EQ(trig_LastEvent().parameter, 0);
}

TEST_F(LevelObjects, ANetworkGameSkipsTheAircraftOfTheOwnFlightGroup) {
  session_IsMission = 0;
  load(mission());
  // The wingman is a category 0 record of group 67 without the player bit, which is created only
  // in a mission.
  EXPECT_EQ(count_active(3), 0);
  EXPECT_EQ(count_active(6), 1) << "not destroyed in this game";
}

TEST_F(LevelObjects, ARestartKeepsEachSeatedAircraftAndPutsItBackAtItsStart) {
  session_IsMission = 1;
  load(mission());
  std::vector<uint8_t> description(1340, 0);
  _NET_JOIN_ARGS join{0, description.data(), 1340};
  Server_OnPlayerJoined(&join);
  _PLAYER_SLOT* slot = &Server.slots[0];
  ASSERT_EQ(slot->in_use, 1);
  DCB* aircraft = slot->aircraft;
  EXPECT_EQ(aircraft->position.x, 0x2000000);
  EXPECT_EQ(dcb_Long(aircraft)->waypoints.count, 3) << "its start slot's way-point set";
  // The position and score are changed first, so the checks after the restart cannot pass merely
  // because nothing happened.
  aircraft->position.x += 0x500000;
  slot->score = 4;
  uint32_t round = Server.round;
  session_RestartRound();
  EXPECT_EQ(slot->aircraft, aircraft);
  EXPECT_EQ(slot->in_use, 1);
  EXPECT_EQ(aircraft->position.x, 0x2000000);
  EXPECT_EQ(slot->score, 0);
  EXPECT_EQ(Server.round, round + 1);
  // Still 3 and not 6: the static count is emptied before the records are run again.
  EXPECT_EQ(Level.static_count, 3);
  // The restart empties the active list, so finding the aircraft by serial shows that it was
  // linked in again.
  EXPECT_EQ(Server_FindObjectById(aircraft->serial), aircraft);
}

TEST_F(LevelObjects, HostileObjectSectionsWriteNothingPastATable) {
  session_IsMission = 1;
  ORFW_MISSION base = mission();
  uint32_t seed = 99;
  for (int32_t i = 0; i < 300; ++i) {
    ORFW_MISSION m = base;
    for (ORFW_OBJECT& o : m.objects) {
      // A fixed seed makes the sequence the same on each run, so a failing round can be repeated.
      seed = seed * 1103515245u + 12345u;
      o.strength = static_cast<uint8_t>(seed >> 24);
      o.group = static_cast<uint8_t>(seed >> 16);
      o.waypoint_set = static_cast<uint8_t>(seed >> 8);
      // Gives 0 to 23, so numbers 16 to 23 fall past the 16 start slots.
      o.start_slot = static_cast<uint8_t>(seed % 24);
      o.model_index = static_cast<uint16_t>(seed >> 12);
      o.static_index = seed;
      o.condition = static_cast<uint8_t>(seed & 1);
      o.condition_variable = static_cast<uint16_t>(seed >> 3);
      // Picks exactly one of the five lowest bits, 0x01 to 0x10.
      o.side_flags = static_cast<uint8_t>(1u << ((seed >> 5) % 5));
      o.create_kind = static_cast<uint8_t>(seed >> 29 & 1);
    }
    // The altered start records may all be skipped, and a pass without a start slot ends in the
    // error box.
    m.objects.push_back(record(0x02, 1, 0));  // one start slot always
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(orfw_Build(m, &bytes, nullptr));
    testkit_WriteFile("t.orf", bytes);
    ASSERT_EQ(orf_Load("t.orf", 0), 0);
    // The creation pass clears the id table and start slots itself, but not the pools, static
    // count or terrain tables. Without these resets, 300 rounds would pile up objects.
    session_ResetObjectPools();
    Level.static_count = 0;
    level_ClearTerrainTables();
    session_CreateLevelObjects();
    EXPECT_GE(level_StartSlots.count, 1);
    EXPECT_LE(Level.static_count, LEVEL_STATICS_MAX);
    orf_Free();
  }
}

// One hit on a player aircraft: the victim's hit points, the attacker, the damage and the game.
struct HitCase {
  const char* what;
  int32_t mission;
  int16_t hit_points;
  int32_t damage;
  int32_t attacker;  // -1 none, 0 the victim itself, 1 another player, 2 a unit
  // Two teams of -1 do not count as the same team: the plain hit uses -1 for both and still does
  // damage.
  int32_t victim_team, attacker_team;
  // Non-zero shields the aircraft: with 40, a hit of 5000 leaves 1024 hit points.
  int32_t protection;
  int16_t hit_points_after;
  int32_t events;  // events queued
  int32_t attacker_score;
};

TEST_F(LevelObjects, HitsKillsAndScores) {
  // Damage is subtracted from 16-bit hit points, so the huge hit matters: 100 - 0x7FFFFFFF is
  // 0x80000065 in 32 bits, and its low 16 bits alone would read as 101, a live aircraft. The event
  // counts separate a credited player kill (5) from a kill by a unit or in a mission (4).
  const HitCase cases[] = {
      {"no hit points: nothing", 0, 0, 100, 1, -1, -1, 0, 0, 0, 0},
      {"a plain hit", 0, 1024, 100, 1, -1, -1, 0, 924, 2, 0},
      {"exactly 0 destroys, a player kill counts", 0, 100, 100, 1, -1, -1, 0, 0, 5, 1},
      {"a unit's kill scores nothing", 0, 100, 100, 2, -1, -1, 0, 0, 4, 0},
      {"same team: immune", 0, 1024, 100, 1, 3, 3, 0, 1024, 0, 0},
      {"protected", 0, 1024, 5000, 1, -1, -1, 40, 1024, 0, 0},
      {"a large hit cannot wrap to a live aircraft", 0, 100, 0x7FFFFFFF, 2, -1, -1, 0, 0, 4, 0},
      {"in a mission no kill is credited", 1, 100, 100, 1, -1, -1, 0, 0, 4, 0},
  };
  for (const HitCase& c : cases) {
    session_IsMission = c.mission;
    // Each row builds its own server inside the fixture's; releasing from this mark at the end of
    // the row drops only what the row allocated.
    void* mark = mem_Alloc(0, 4, 0, "hit case mark");
    Server_Open();
    Server.frame = 1;
    dcb_ClearWorlds();
    ASSERT_TRUE(dcb_CreateServerWorld());
    level_ClearTerrainTables();
    load(mission());
    // Set after load, because selecting the mission rules limits the game to one player and the
    // second join would then be refused.
    Server.player_limit = 16;
    std::vector<uint8_t> description(1340, 0);
    for (uint32_t id : {1u, 2u}) {
      _NET_JOIN_ARGS join{id, description.data(), 1340};
      Server_OnPlayerJoined(&join);
    }
    _PLAYER_SLOT* victim = Server_SlotOfSender(1);
    _PLAYER_SLOT* killer = Server_SlotOfSender(2);
    ASSERT_NE(victim, nullptr) << c.what;
    ASSERT_NE(killer, nullptr) << c.what;
    // Set after the joins, directly in the slots, so the row decides the teams.
    victim->team = c.victim_team;
    killer->team = c.attacker_team;
    _CLIENT_DCB* a = dcb_Long(victim->aircraft);
    a->hit_points = c.hit_points;
    a->protection = c.protection;
    // Taken straight from the pool as an attacker that belongs to no player slot.
    _CLIENT_DCB* unit = dcb_Long(dcb_TakeServerId(dcb_Pool(&dcb_ServerWorld, DCB_POOL_UNITS)));
    DCB* attacker = c.attacker == 0 ? a : c.attacker == 1 ? killer->aircraft : c.attacker == 2 ? unit : nullptr;
    // Server_AircraftHit receives only the victim; attacker and damage reach it through this
    // global, so it must be filled before the call.
    weap_HitRecord = {attacker, c.damage, 0, 0x10000, 7, 9};
    // Starting the level and seating the players may queue events of their own; emptying the list
    // leaves only those of the hit to count.
    while (_DLL_NODE* n = Server.event_list) {
      dllist_Unlink(&Server.event_list, n);
      dllist_Give(&Server.event_pool, n);
    }
    Server_AircraftHit(a);
    EXPECT_EQ(a->hit_points, c.hit_points_after) << c.what;
    EXPECT_EQ(dllist_CountNodes(Server.event_list), c.events) << c.what;
    EXPECT_EQ(killer->score, c.attacker_score) << c.what;
    EXPECT_EQ(victim->score, 0) << c.what;
    orf_Free();
    dcb_ClearWorlds();
    Server = {};
    mem_ReleaseFrom(mark);
  }
}

TEST_F(LevelObjects, ATeamKillAnnouncesWithoutAPointAndASelfDestructionScoresNothing) {
  load(mission());
  Server.player_limit = 16;
  std::vector<uint8_t> description(1340, 0);
  for (uint32_t id : {1u, 2u}) {
    _NET_JOIN_ARGS join{id, description.data(), 1340};
    Server_OnPlayerJoined(&join);
  }
  _PLAYER_SLOT* victim = Server_SlotOfSender(1);
  _PLAYER_SLOT* killer = Server_SlotOfSender(2);
  ASSERT_NE(killer, nullptr);
  victim->team = killer->team = 2;
  while (_DLL_NODE* n = Server.event_list) {
    dllist_Unlink(&Server.event_list, n);
    dllist_Give(&Server.event_pool, n);
  }
  // Called directly because a hit between team mates does no damage, so no kill could come from
  // Server_AircraftHit.
  Server_CreditKill(killer, victim);
  EXPECT_EQ(killer->score, 0);
  EXPECT_EQ(dllist_CountNodes(Server.event_list), 1) << "the score list (no text table: no text)";
  // Takes the hit points to 0 without changing either player's score.
  Server_SelfDestruct(victim->aircraft);
  EXPECT_EQ(victim->aircraft->hit_points, 0);
  EXPECT_EQ(victim->score, 0);
  EXPECT_EQ(killer->score, 0);
}

}  // namespace
