// The client tick over the loopback: send turns, replica timing and absence, records and events, exit requests.
#include "session/client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "graphics/terrain.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "sound/snd_emit.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/terrain_blocks.h"

namespace {

// One object entry of MSG_OBJECTDATA.
struct Obj {
  uint32_t id;
  int16_t x, y, z;  // absolute, in 16-ft units
  int16_t yaw = 0;
  int16_t speed = 0;
  uint8_t kinds = 0;  // bit 0: an aircraft
  uint8_t net = 0;
  uint8_t alive = 1;
  uint8_t sides = DCB_ENEMY;
};

TestBytes& player_info(TestBytes& p, uint32_t frame, uint32_t round) {
  return p.u16(MSG_PLAYERINFO).u16(16).u32(frame).u8(0).u8(0).u16(0).u32(round);
}

TestBytes& object_data(TestBytes& p, const std::vector<Obj>& objects) {
  p.u16(MSG_OBJECTDATA).u16(static_cast<uint32_t>(18 + 28 * objects.size())).u16(static_cast<uint32_t>(objects.size()));
  p.v3(0, 0, 0);
  for (const Obj& o : objects) {
    p.u32(o.id).u16(static_cast<uint16_t>(o.x)).u16(static_cast<uint16_t>(o.y)).u16(static_cast<uint16_t>(o.z));
    p.u16(static_cast<uint16_t>(o.yaw)).u16(0).u16(0).u16(static_cast<uint16_t>(o.speed));
    p.u8(0).u8(3).u8(0).u8(o.net).u8(o.kinds).u8(o.sides).u8(0).u8(0).u8(o.alive).u8(0);
  }
  return p;
}

// An event record {type, length, serial, body}.
TestBytes event(uint16_t type, uint32_t serial, const TestBytes& body) {
  TestBytes e;
  e.u16(type).u16(static_cast<uint32_t>(8 + body.b.size())).u32(serial);
  e.b.insert(e.b.end(), body.b.begin(), body.b.end());
  return e;
}

TestBytes& event_data(TestBytes& p, const std::vector<TestBytes>& events) {
  size_t size = 6;
  for (const TestBytes& e : events) size += e.b.size();
  p.u16(MSG_EVENTDATA).u16(static_cast<uint32_t>(size)).u16(static_cast<uint32_t>(events.size()));
  for (const TestBytes& e : events) p.b.insert(p.b.end(), e.b.begin(), e.b.end());
  return p;
}

TestBytes& static_data(TestBytes& p, uint16_t stamp) {
  p.u16(MSG_STATICDATA).u16(8 + 26).u16(stamp).u16(1);
  return p.v3(0x100000, 0x2000, 0x200000).u16(0).u16(0).u16(0).u16(5).u8(0).u8(DCB_ENEMY).u8(0).u8(0).u8(1).u8(2);
}

TestBytes& end_mark(TestBytes& p) { return p.u16(0xffff).u16(0); }

// The records of the client's reliable list of one type.
int32_t queued(uint16_t type) {
  int32_t n = 0;
  for (_DLL_NODE* node = Client.msg_list; node; node = node->next) {
    auto* msg = reinterpret_cast<_CLIENT_MSG*>(node);
    if ((msg->record[0] | msg->record[1] << 8) == type) ++n;
  }
  return n;
}

int32_t g_restarts = 0;
void count_restart() { ++g_restarts; }
DCB* no_object(uint32_t) { return nullptr; }
void nothing() {}
void seat_nobody(const _NET_JOIN_ARGS*) {}
int32_t zero() { return 0; }
const _GAME_HALVES kHalves = {nothing,       zero,    nothing, nothing, seat_nobody, no_object,
                              count_restart, nothing, zero,    nothing, nothing};

// A connected client of a network game (pure client unless a test says otherwise), fed through the loopback.
class ClientTick : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    mark_ = mem_Alloc(0, 4, 0, "test client mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    gamemode_UseHalves(&kHalves);
    g_restarts = 0;
    session_IsServer = session_IsLocal = session_IsMission = 0;
    session_SetExitRequest(0);
    Client = {};
    Player = {};
    client_Init();
    ASSERT_TRUE(dcb_CreateClientWorld());
    Bridge.server_buffer = to_server_.data();
    Bridge.client_buffer = to_client_.data();
    client_State.connected = 1;
    client_State.update_rate = 16, client_State.send_mask = 15, client_State.send_shift = 4;
    Client.round = 0;
    Client.frame = 1;
  }
  void TearDown() override {
    client_ClearMessages();
    client_State = {};
    dcb_ClearWorlds();
    terrain_Reset();
    Bridge = {};
    Client = {};
    Player = {};
    session_IsServer = session_IsLocal = session_IsMission = 0;
    session_SetExitRequest(0);
    gamemode_UseHalves(nullptr);
    mem_ReleaseFrom(mark_);
  }
  // One tick, with the packet (if any) waiting in the loopback.
  int32_t tick(const TestBytes* packet = nullptr) {
    if (packet) net_LoopToClient(packet->b.data(), static_cast<uint32_t>(packet->b.size()));
    return client_Update();
  }
  int32_t tick_objects(const std::vector<Obj>& objects, uint32_t round = 0) {
    TestBytes p;
    player_info(p, ++server_frame_, round);
    object_data(p, objects);
    end_mark(p);
    return tick(&p);
  }
  void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) tick();
  }
  static _CLIENT_DCB* replica(uint32_t id) { return client_FindReplica(id); }

  std::vector<uint8_t> to_server_ = std::vector<uint8_t>(NET_PACKET_MAX);
  std::vector<uint8_t> to_client_ = std::vector<uint8_t>(NET_PACKET_MAX);
  uint32_t server_frame_ = 0;
  void* mark_ = nullptr;
};

TEST_F(ClientTick, SendTurnsFollowTheSendMask) {
  session_IsLocal = 1;  // the packets land in the loopback, where they are counted
  for (int32_t mask : {15, 1}) {
    client_State.send_mask = mask;
    Client.frame = 1;
    std::vector<uint32_t> sent;
    for (int32_t i = 0; i < 40; ++i) {
      uint32_t frame = Client.frame;
      Bridge.server_full = 0;
      tick();
      if (Bridge.server_full) sent.push_back(frame);
    }
    if (mask == 15) {
      EXPECT_EQ(sent, (std::vector<uint32_t>{16, 32}));
    }
    if (mask == 1) {
      EXPECT_EQ(sent.size(), 20u);
      for (uint32_t f : sent) EXPECT_EQ(f % 2, 0u);
    }
  }
}

TEST_F(ClientTick, ReportsSixteenTicksApartMoveTheReplicaLinearly) {
  tick_objects({{7, 100, 10, 200, 0, 0, 1}});
  ASSERT_NE(replica(7), nullptr);
  EXPECT_EQ(replica(7)->position.x, 100 << 16);
  ticks(15);
  tick_objects({{7, 116, 10, 200, 0, 0, 1}});  // 16 ft units x 16 further, on time
  EXPECT_EQ(replica(7)->displacement.x, 0x10000);
  std::vector<int32_t> xs;
  for (int32_t i = 0; i < 15; ++i) {
    tick();
    xs.push_back(replica(7)->position.x);
  }
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 0x10000);
  EXPECT_EQ(replica(7)->position.x, 116 << 16);
  EXPECT_EQ(replica(7)->position.y, 10 << 16);
}

TEST_F(ClientTick, TheTimingFactorAndTheResynchronisation) {
  // ticks after the first report, and the displacement of a 16-unit move that follows.
  struct Case {
    int32_t later;
    int32_t displacement;
    bool resync;
  };
  const Case cases[] = {
      {16, 0x100000 / 16, false},                                             // d = 16
      {24, static_cast<int32_t>((0x100000LL * (0x10000 / 8)) >> 16), false},  // d = 8
      {8, static_cast<int32_t>((0x100000LL * (0x10000 / 24)) >> 16), false},  // d = 24
      {4, 0x100000 / 16, true},                                               // d = 28: late, 1/16
      {30, 0x100000 / 16, true},                                              // d = 2
  };
  for (const Case& c : cases) {
    client_State.ticks_since_sync = client_State.expected_update_tick = 0;
    tick_objects({{9, 0, 0, 0, 0, 0, 0}});
    ticks(c.later - 1);
    tick_objects({{9, 16, 0, 0, 0, 0, 0}});
    ASSERT_NE(replica(9), nullptr);
    EXPECT_EQ(replica(9)->displacement.x, c.displacement) << c.later;
    // A resynchronised client expects the next update one rate later.
    if (c.resync) {
      EXPECT_EQ(client_State.ticks_since_sync, 0) << c.later;
    }
    EXPECT_EQ(client_State.expected_update_tick - client_State.ticks_since_sync, c.resync ? 32 : 48 - c.later)
        << c.later;
    tick_objects({});  // the replica goes (no aircraft)
  }
}

TEST_F(ClientTick, AnAbsentAircraftWaitsOneHundredPacketsABulletGoesAtOnce) {
  int32_t emitters = snd_EmitterCount();
  tick_objects({{1, 0, 0, 0, 0, 0, 1}, {3, 5, 0, 0, 0, 0, 0}});
  EXPECT_EQ(snd_EmitterCount(), emitters + 2);  // each new replica has its engine emitter
  ASSERT_NE(replica(1), nullptr);
  ASSERT_NE(replica(3), nullptr);
  tick_objects({});
  EXPECT_EQ(replica(3), nullptr);
  for (int32_t i = 1; i < 100; ++i) tick_objects({});
  ASSERT_NE(replica(1), nullptr);  // 100 packets without news
  EXPECT_EQ(replica(1)->position.x, 0);
  tick_objects({});
  EXPECT_EQ(replica(1), nullptr);
  EXPECT_EQ(client_ReplicaCount(), 0);
  EXPECT_EQ(dcb_CountFree(&dcb_ClientWorld.replicas), 200);
  EXPECT_EQ(snd_EmitterCount(), emitters);
}

// The registered list from its head, bounded: false when it runs longer than the replica pool (a cycle).
bool registered_list(std::vector<const DCB*>* out) {
  out->clear();
  for (const DCB* o = dcb_ClientWorld.registered_head; o; o = o->registered_next) {
    if (out->size() > 200) return false;
    out->push_back(o);
  }
  return true;
}

TEST_F(ClientTick, ReplicasWithAndWithoutTheNoAiBitLeaveTheRegisteredListWhenReleasedAndReused) {
  // Aircraft with and without the 0x80 side bit, a side byte that gains or loses the bit in the second packet,
  // and a ground object that is never listed; each round's ids are new, so the pool's elements are reused.
  struct Case {
    uint8_t first_sides, later_sides, kinds;
  };
  const Case cases[] = {
      {DCB_ENEMY, DCB_ENEMY, 1},
      {DCB_ENEMY | DCB_NOAI, DCB_ENEMY | DCB_NOAI, 1},
      {DCB_ENEMY, DCB_ENEMY | DCB_NOAI, 1},
      {DCB_ENEMY | DCB_NOAI, DCB_ENEMY, 1},
      {DCB_NOAI, DCB_NOAI, 4},
  };
  const int32_t n = static_cast<int32_t>(sizeof cases / sizeof cases[0]);
  std::vector<const DCB*> listed;
  for (int32_t round = 0; round < 6; ++round) {
    std::vector<Obj> first, later;
    for (int32_t i = 0; i < n; ++i) {
      uint32_t id = static_cast<uint32_t>(100 * round + i + 1);
      Obj o{id, static_cast<int16_t>(i), 0, 0};
      o.kinds = cases[i].kinds;
      o.sides = cases[i].first_sides;
      first.push_back(o);
      o.sides = cases[i].later_sides;
      later.push_back(o);
    }
    tick_objects(first);
    tick_objects(later);
    ASSERT_TRUE(registered_list(&listed)) << "round " << round;
    EXPECT_EQ(listed.size(), 4u) << "round " << round << ": the four aircraft";
    // Absent: the ground object goes at once, the aircraft after their hundred packets.
    for (int32_t k = 0; k <= 100; ++k) {
      tick_objects({});
      ASSERT_TRUE(registered_list(&listed)) << "round " << round << " packet " << k;
      for (const DCB* o : listed)
        ASSERT_EQ(client_FindReplica(o->serial), o) << "round " << round << ": a released replica is still listed";
    }
    EXPECT_EQ(client_ReplicaCount(), 0);
    EXPECT_TRUE(listed.empty()) << "round " << round;
    EXPECT_EQ(dcb_CountFree(&dcb_ClientWorld.replicas), 200);
  }
}

TEST_F(ClientTick, AnglesTakeTheShortWayRound) {
  tick_objects({{5, 0, 0, 0, 0x1ff, 0, 1}});  // just below a full turn
  ticks(15);
  tick_objects({{5, 0, 0, 0, 0x001, 0, 1}});  // just above 0
  EXPECT_GT(replica(5)->rates.yaw, 0);
  ticks(15);
  EXPECT_EQ(replica(5)->attitude.yaw, 0x10000);
}

TEST_F(ClientTick, ANewReplicaStartsSixteenDisplacementsBehind) {
  tick_objects({{11, 0, 0, 1000, 0, 0x100, 1}});
  _CLIENT_DCB* r = replica(11);
  ASSERT_NE(r, nullptr);
  // Created and stepped once in the same tick: fifteen displacements are left.
  EXPECT_NE(r->displacement.z, 0);
  EXPECT_EQ(r->position.z, (1000 << 16) - 15 * r->displacement.z);
  ticks(15);
  EXPECT_EQ(r->position.z, 1000 << 16);
}

TEST_F(ClientTick, ExitRequestTwoRaisesTheOwnRoundAndRestartsOnlyAServerHere) {
  session_SetExitRequest(2);
  EXPECT_EQ(tick(), 0);
  EXPECT_EQ(Client.round, 1);
  EXPECT_EQ(session_ExitRequest, 0);
  EXPECT_EQ(g_restarts, 0);  // a pure client has no server round to restart
  // Object data of the old round no longer count.
  tick_objects({{4, 0, 0, 0, 0, 0, 1}}, 0);
  EXPECT_EQ(replica(4), nullptr);
  session_IsServer = 1;
  session_SetExitRequest(2);
  tick();
  EXPECT_EQ(g_restarts, 1);
  session_SetExitRequest(1);
  EXPECT_EQ(tick(), 1);
}

TEST_F(ClientTick, AnEventResentInConsecutiveBlocksRunsOnce) {
  TestBytes squadron;
  squadron.u16(3).u16(1).text("Hawks", 22);
  TestBytes other;
  other.u32(0).v3(0, 0, 0);
  auto block = [&](std::vector<TestBytes> events) {
    TestBytes p;
    player_info(p, ++server_frame_, 0);
    event_data(p, events);
    end_mark(p);
    tick(&p);
  };
  block({event(0x18, 5, squadron)});
  block({event(0x18, 5, squadron)});
  block({event(0x18, 5, squadron)});
  EXPECT_EQ(queued(MSG_RESPONSE), 1);
  block({event(0x30, 6, other)});  // an intervening block without it
  block({event(0x18, 5, squadron)});
  EXPECT_EQ(queued(MSG_RESPONSE), 2);
  EXPECT_EQ(Client.confirm_count, 5);  // every copy is confirmed
}

TEST_F(ClientTick, ANewServerRoundGatesTheSamePacketsObjectAndStaticData) {
  TestBytes p;
  player_info(p, 1, 1);
  object_data(p, {{2, 0, 0, 0, 0, 0, 1}});
  static_data(p, 3);
  end_mark(p);
  tick(&p);
  EXPECT_EQ(replica(2), nullptr);
  EXPECT_EQ(client_State.statics_created, 0);
  Client.round = 1;  // a client already in that round takes them
  TestBytes q;
  player_info(q, 2, 1);
  object_data(q, {{2, 0, 0, 0, 0, 0, 1}});
  static_data(q, 3);
  end_mark(q);
  tick(&q);
  EXPECT_NE(replica(2), nullptr);
  EXPECT_EQ(client_State.statics_created, 1);
}

TEST_F(ClientTick, ARepeatedStaticStampSpawnsNothingButIsConfirmed) {
  for (int32_t i = 0; i < 2; ++i) {
    Client.static_pending = 0;
    TestBytes p;
    player_info(p, ++server_frame_, 0);
    static_data(p, 3);
    end_mark(p);
    tick(&p);
    EXPECT_EQ(client_State.statics_created, 1);
    EXPECT_EQ(Client.static_pending, 1);
    EXPECT_EQ(Client.static_stamp, 3);
  }
}

TEST_F(ClientTick, ARepeatedOrRefusedStartupQueuesNoConfirmation) {
  client_State.startup_accepted = 1;
  Client.startup_id = 7;
  TestBytes repeat;
  repeat.u16(MSG_STARTUPDATA).u16(76).u32(9).zeros(38).u32(7).zeros(26);
  end_mark(repeat);
  tick(&repeat);
  TestBytes hostile = repeat;
  hostile.b[46] = 8;    // a new id
  hostile.b[10] = 200;  // but more model names than the level holds
  tick(&hostile);
  EXPECT_EQ(queued(MSG_STARTUPCONFIRM), 0);
  EXPECT_EQ(Client.startup_id, 7u);
  EXPECT_EQ(session_ExitRequest, 0);
}

TEST_F(ClientTick, RecordsBoundedByTheirSizeAndTables) {
  // Object data whose count exceeds its size; scores beyond 8 pairs; a squadron outside the
  // table; a dynamic model outside 192-254; a text without its end.
  TestBytes p;
  player_info(p, 1, 0);
  p.u16(MSG_OBJECTDATA).u16(18 + 28).u16(50).v3(0, 0, 0);
  p.u32(21).zeros(22).u8(1).u8(0);
  TestBytes scores;
  scores.u32(200);
  for (int32_t i = 0; i < 10; ++i) scores.u16(i).u16(100 - i);
  TestBytes squadron;
  squadron.u16(500).u16(1).text("Far", 22);
  TestBytes dynamic;
  dynamic.u32(0).u32(255).text("vrx.pak", 32);
  TestBytes text;
  text.u16(0);
  for (int32_t i = 0; i < 20; ++i) text.u8('a');
  // An event shorter than its header ends the block: the good squadron event after it does not run.
  TestBytes cut;
  cut.u16(0x18).u16(4).u32(5);
  TestBytes good;
  good.u16(3).u16(1).text("Near", 22);
  event_data(p, {event(0x0b, 1, scores), event(0x18, 2, squadron), event(0x20, 3, dynamic), event(9, 4, text), cut,
                 event(0x18, 6, good)});
  end_mark(p);
  tick(&p);
  EXPECT_EQ(client_ReplicaCount(), 1);
  EXPECT_EQ(client_State.ranking_count, 8);
  EXPECT_EQ(client_State.ranking[7][1], 93);
  EXPECT_EQ(queued(MSG_RESPONSE), 0);
  EXPECT_EQ(level_ClientDynamicModels.count, 0);
  EXPECT_EQ(Client.confirm_count, 4);
}

TEST_F(ClientTick, APacketCutShortKeepsItsReplicas) {
  tick_objects({{1, 0, 0, 0, 0, 0, 0}});
  TestBytes p;
  player_info(p, ++server_frame_, 0);
  object_data(p, {{1, 1, 0, 0, 0, 0, 0}});
  p.u16(MSG_OBJECTDATA).u16(2);  // a record below 4 bytes ends the walk
  tick(&p);
  EXPECT_NE(replica(1), nullptr);
  EXPECT_EQ(client_ReplicaCount(), 1);
}

TEST_F(ClientTick, NoPoolAllocationPerTickOnceConnected) {
  tick_objects({{1, 0, 0, 0, 0, 0, 1}});
  uint32_t before = mem_CurrentPool()->next_id;
  for (int32_t i = 0; i < 64; ++i) tick_objects({{1, static_cast<int16_t>(i), 0, 0, 0, 0, 1}});
  EXPECT_EQ(mem_CurrentPool()->next_id, before);
}

TEST(ClientInit, AMissingBlockEndsTheModeAtTheFirstUpdateAndTheShutdownFreesWhatExists) {
  testkit_InitPools();
  void* mark = mem_Alloc(0, 4, 0, "test client mark");
  session_IsServer = session_IsLocal = session_IsMission = 0;
  // Room for the anchor and a few small blocks, not for the 16 KB send buffer.
  std::vector<void*> fillers;
  while (void* b = mem_Alloc(1024, 4, 0, "filler")) fillers.push_back(b);
  for (size_t i = 0; i < 4 && i < fillers.size(); ++i) mem_Free(fillers[i]);
  static const _SCREEN_DESC back = {nullptr, nullptr, nullptr, nullptr, 0};
  state_SetReturnTo(&back);
  state_SetNext(nullptr);
  client_Init();
  EXPECT_EQ(session_ExitRequest, 1);
  EXPECT_EQ(client_Update(), 1);
  client_Draw();
  client_Shutdown();
  EXPECT_EQ(state_Chain.next, &back);
  session_SetExitRequest(0);
  state_ClearChain();
  Client = {};
  mem_ReleaseFrom(mark);
}

}  // namespace
