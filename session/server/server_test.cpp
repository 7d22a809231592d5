// The server's slots, turns, events, records and client-record handling, on a server without a level file:
// the worlds, a start slot and the seated players are made by the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/terrain.h"
#include "session/net.h"
#include "session/net/gamemode.h"
#include "session/net/msgtypes.h"
#include "session/net/net_driver.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "session/rules.h"
#include "session/rules/mission_start.h"
#include "session/server/server_local.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/terrain_blocks.h"

namespace {

// A record walk of a server packet, with the test's own reading of the tables.
struct Rec {
  // The bytes include the 4-byte header, so offsets in the tests count from the start of the
  // record. An end mark has no bytes.
  uint16_t type, size;
  std::vector<uint8_t> bytes;
};
std::vector<Rec> records(const uint8_t* p, uint32_t n) {
  std::vector<Rec> out;
  uint32_t at = 0;
  while (at + 4 <= n) {
    uint16_t type = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
    uint16_t size = static_cast<uint16_t>(p[at + 2] | p[at + 3] << 8);
    if (type == 0xFFFF) {
      out.push_back({type, 4, {}});
      break;
    }
    // A size below 4 would not get past the header, and a size of 0 would keep the walk on the
    // same spot forever.
    if (size < 4 || at + size > n) break;
    out.push_back({type, size, std::vector<uint8_t>(p + at, p + at + size)});
    at += size;
  }
  return out;
}
// Reads little-endian. The top byte is widened to unsigned before the shift, as a value from 0x80
// up would not fit a signed int.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
// The result points into the given vector and is good only while that vector lives unchanged; null
// when the type is absent.
const Rec* find(const std::vector<Rec>& rs, uint16_t type) {
  for (const Rec& r : rs)
    if (r.type == type) return &r;
  return nullptr;
}
// Event types of a MSG_EVENTDATA, in order.
std::vector<uint16_t> event_types(const Rec* events) {
  std::vector<uint16_t> out;
  if (!events) return out;
  // The first event starts behind the 6 leading bytes, and each one carries its own size in its
  // second word.
  size_t at = 6;
  while (at + 4 <= events->bytes.size()) {
    out.push_back(u16(events->bytes, at));
    at += u16(events->bytes, at + 2);
  }
  return out;
}

// The client's MSG_PLAYERDATA as the packet tables give it.
TestBytes player_data(uint16_t number, uint32_t frame, int32_t x, int32_t y, int32_t z, uint32_t round = 0,
                      uint32_t target = 0, uint8_t weapon_mode = 0) {
  TestBytes t;
  // The size is the sum of what follows: 4 bytes of header, 12 of position, 8 of angles and
  // number, 6 single bytes, four 32-bit words, three 16-bit words and 12 zeros make 64.
  t.u16(MSG_PLAYERDATA).u16(64).v3(x, y, z).u16(0).u16(0).u16(0).u16(number);
  t.u8(1).u8(0).u8(0).u8(weapon_mode).u8(1).u8(0).u32(frame).u32(target).u32(0x10000).u32(round);
  t.u16(0).u16(0).u16(0).zeros(12);
  return t;
}
TestBytes& end_mark(TestBytes& t) { return t.u16(0xFFFF).u16(0); }
// Writes only the first 8 bytes of a record. The caller appends the body, and the size must count
// both: 20 for a crash with its 12-byte vector.
TestBytes& reliable(TestBytes& t, uint16_t type, uint16_t size, uint32_t serial) {
  return t.u16(type).u16(size).u32(serial);
}

// Builds a small running server before each test and takes it down afterwards. The tests drive it
// through seat, deliver and tick, and read the local player's packet from the bridge buffer.
class ServerSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    // An empty block that marks the heap position; TearDown releases from here.
    mark_ = mem_Alloc(0, 4, 0, "server test mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    session_IsServer = session_IsLocal = session_HasLocalPlayer = 1;
    session_IsMission = mission_;
    session_SetExitRequest(0);
    settings_Current.dm_players = 16;
    std::snprintf(settings_Current.callsign, sizeof settings_Current.callsign, "Host");
    Server_Open();
    Server_SelectRules();
    if (mission_)
      Server_SetModeValues(2, 1, 1);
    else
      Server_SetModeValues(16, 15, 4);
    ASSERT_TRUE(dcb_CreateServerWorld());
    // A fixed first frame, because the tests of the send turns expect exact frame numbers.
    Server.frame = 1;
    Bridge = {};
    client_buffer_.assign(NET_PACKET_MAX, 0);
    server_buffer_.assign(NET_PACKET_MAX, 0);
    // The bridge borrows the storage of these vectors, so they are members and TearDown clears the
    // bridge before they go.
    Bridge.client_buffer = client_buffer_.data();
    Bridge.server_buffer = server_buffer_.data();
    // One start slot at a known place.
    record_.assign(76, 0);
    level_StartSlots = {};
    for (int32_t i = 0; i < START_SLOTS; ++i) level_StartSlots.record_index[i] = -1;
    level_StartSlots.record[0] = record_.data();
    level_StartSlots.record_index[0] = 0;
    level_StartSlots.position[0] = {0x1000000, 0, 0x2000000};
    level_StartSlots.count = 1;
  }
  void TearDown() override {
    // The globals are cleared first, so that none of them still points into the memory released
    // below.
    Bridge = {};
    Server = {};
    rules_Current = nullptr;
    dcb_ClearWorlds();
    mem_ReleaseFrom(mark_);
    session_IsServer = session_IsLocal = session_HasLocalPlayer = session_IsMission = 0;
    std::memset(net_PlayerNames, 0, sizeof net_PlayerNames);
  }
  // Seats a player with that transport id (0 the local one); its slot, or null when refused.
  _PLAYER_SLOT* seat(uint32_t id, uint32_t size = PLANE_DESC_WIRE_SIZE) {
    // The size can be chosen, which lets a test offer join data that the server must refuse.
    std::vector<uint8_t> description(size, 0);
    std::memcpy(description.data(), "ZEPHR", 5);
    _NET_JOIN_ARGS join{id, description.data(), size};
    Server_OnPlayerJoined(&join);
    return Server_SlotOfSender(id);
  }
  // One tick; the local slot's packet, when it got one.
  std::vector<Rec> tick() {
    // Cleared before the tick, so that a full buffer afterwards can only be this tick's packet.
    Bridge.client_full = 0;
    Server_Tick();
    if (!Bridge.client_full) return {};
    return records(Bridge.client_buffer, Bridge.client_length);
  }
  // Only places the packet in the bridge; it is handled at the next Server_Tick, or when a test
  // parses the buffer itself.
  void deliver(const TestBytes& t) { net_LoopToServer(t.b.data(), static_cast<uint32_t>(t.b.size())); }
  // The local player answers its start-up message and sends its first player data.
  void enter_local(_PLAYER_SLOT* slot) {
    // Reports the aircraft where it already is, so entering does not set it in motion.
    const _FIX_VECTOR& p = slot->aircraft->position;
    TestBytes t = player_data(0, slot->last_sequence + 1, p.x, p.y, p.z);
    reliable(t, MSG_STARTUPCONFIRM, 12, 101).u32(slot->startup_id);
    end_mark(t);
    deliver(t);
    // Entering uses up one frame, which tests that count frames have to allow for.
    Server_Tick();
  }
  // Confirms every pending event of the slot, as its client would.
  void confirm_all(_PLAYER_SLOT* slot) {
    while (slot->event_list) Server_ConfirmEvent(slot, slot->event_list->serial);
  }

  // Read by SetUp to choose between mission and network rules.
  int32_t mission_ = 1;
  void* mark_ = nullptr;
  std::vector<uint8_t> client_buffer_, server_buffer_, record_;
};

class NetworkServer : public ServerSlots {
 protected:
  // The value is set in the constructor because SetUp, which reads it, runs after construction.
  NetworkServer() { mission_ = 0; }
};

TEST_F(ServerSlots, TheLocalPlayerGetsItsStartUpInItsParityThenEverySecondFrame) {
  _PLAYER_SLOT* slot = seat(0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->number, 0u);
  EXPECT_EQ(Server.player_count, 1);
  EXPECT_STREQ(net_PlayerNames[0].name, "Host");
  EXPECT_EQ(slot->aircraft->position.x, 0x1000000);
  std::vector<std::string> seen;
  for (int32_t i = 0; i < 6; ++i) {
    // Read before the tick, which moves the frame on.
    uint32_t frame = Server.frame;
    std::vector<Rec> rs = tick();
    seen.push_back(std::to_string(frame) + ":" + (rs.empty() ? "-" : std::to_string(rs[0].type)));
    // The tick inside enter_local is frame 3, which is why the expected list goes from frame 2
    // straight to frame 4.
    if (frame == 2) enter_local(slot), seen.push_back("enter");
  }
  // Frame 1 is odd: the even slot waits for frame 2. After the confirmation, normal packets every second frame.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:-", "2:4", "enter", "4:7", "5:-", "6:7", "7:-"}));
  EXPECT_EQ(slot->startup_due, 0u);
  EXPECT_EQ(slot->entered, 1u);
}

TEST_F(ServerSlots, SeatingRefusesAndChangesNothing) {
  EXPECT_EQ(seat(0, 1339), nullptr) << "joined data of another size";
  EXPECT_EQ(Server.player_count, 0);
  ASSERT_NE(seat(0), nullptr);
  // The slot is free; it is the mission rule that refuses the second player.
  EXPECT_EQ(seat(7), nullptr) << "a mission admits one player";
  EXPECT_EQ(Server.player_count, 1);
  _NET_JOIN_ARGS gone{9, nullptr, 0};  // a departure of nobody seated
  Server_OnPlayerLeft(&gone);
  EXPECT_EQ(Server.player_count, 1);
}

TEST_F(NetworkServer, SlotFiveIsServedInFramesFiveTwentyOneThirtySeven) {
  // Ids 1 to 16 fill slots 0 to 15 in order, so slot 5 belongs to id 6, the one that leaves at the
  // end.
  for (uint32_t id = 1; id <= 16; ++id) ASSERT_NE(seat(id), nullptr) << id;
  EXPECT_EQ(seat(17), nullptr) << "a seventeenth player";
  EXPECT_EQ(Server.player_count, 16);
  EXPECT_EQ(Server.peak_players, 16);
  // Only slot 5 is due a packet: the others are neither entered nor owed a start-up.
  for (int32_t i = 0; i < SERVER_SLOTS; ++i)
    if (i != 5) Server.slots[i].startup_due = 0;
  std::vector<uint32_t> frames;
  for (int32_t i = 0; i < 40; ++i) {
    // These players are not local and leave nothing in the bridge, so a moved size index is the
    // sign that a packet was sent.
    uint32_t frame = Server.frame, before = Server.size_index;
    Server_Tick();
    if (Server.size_index != before) frames.push_back(frame);
  }
  // Sixteen slots take turns, one per frame: 5, 5 + 16 = 21, 21 + 16 = 37. The next turn, 53, lies
  // beyond the 40 ticks.
  EXPECT_EQ(frames, (std::vector<uint32_t>{5, 21, 37}));
  _NET_JOIN_ARGS gone{6, nullptr, 0};
  Server_OnPlayerLeft(&gone);
  EXPECT_EQ(Server.player_count, 15);
  EXPECT_EQ(Server.slots[5].in_use, 0);
}

TEST_F(ServerSlots, AFullEventListStaysWithinOnePacketAndLosesNoResend) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  confirm_all(slot);
  std::string long_text(127, 'x');
  // 128 texts of 137 bytes would need more than one packet.
  for (int32_t round = 0; round < 2; ++round) {
    // Two rounds of 64, each followed by a distribution, put 128 events on the slot's list.
    for (int32_t i = 0; i < 64; ++i) Server_QueueTextC(long_text.c_str(), 0, 1, nullptr, -1);
    Server_DistributeEvents();
  }
  EXPECT_EQ(dllist_CountNodes(slot->event_list), 128);
  std::vector<size_t> counts;
  int32_t total = 0;
  for (int32_t i = 0; i < 8 && total < 128 * 16; ++i) {
    std::vector<Rec> rs = tick();
    // The slot is served every second frame, so about half of the ticks bring no packet.
    if (rs.empty()) continue;
    EXPECT_LE(Bridge.client_length, NET_PACKET_MAX);
    EXPECT_NE(find(rs, MSG_OBJECTDATA), nullptr);
    size_t n = event_types(find(rs, MSG_EVENTDATA)).size();
    counts.push_back(n);
    total += static_cast<int32_t>(n);
  }
  ASSERT_GE(counts.size(), 2u);
  EXPECT_LT(counts[0], 128u) << "the rest waits";
  EXPECT_GT(counts[0], 100u);
  // Every text still goes out 16 times: those that waited have lost nothing.
  // The events at the tail wait until those ahead have run out: 128 x 16 records in about 32 packets.
  for (int32_t i = 0; i < 100 && slot->event_list; ++i)
    if (std::vector<Rec> rs = tick(); !rs.empty())
      total += static_cast<int32_t>(event_types(find(rs, MSG_EVENTDATA)).size());
  // Had an event been charged for a packet it did not fit into, it would run out early and the
  // total would fall below 2048.
  EXPECT_EQ(total, 128 * 16);
}

TEST_F(ServerSlots, EventsGoOutAsOftenAsTheirResendAndToWhomTheyAreAddressed) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  confirm_all(slot);  // the entering events
  int32_t here[3] = {slot->aircraft->position.x, slot->aircraft->position.y, slot->aircraft->position.z};
  // The third argument is the number of times the event goes out, as the counts below show: 1 for
  // the bullet, 2 for the hit and 4 for the wreck.
  Server_QueueEventC(EVT_BULLET, 1, 1, 0, 0, nullptr, here);
  Server_QueueEventC(EVT_HIT, 2, 2, 0, 0, nullptr, here);
  Server_QueueTextC("sixteen", 0, 1, nullptr, -1);
  Server_QueueEventC(EVT_BLAST, 3, 4, EVT_ONLY_SENDER, 0, nullptr, here);        // only to a sender: none
  Server_QueueEventC(EVT_FLAK, 4, 4, EVT_ONLY_TEAM, 0, nullptr, here);           // team -1 never matches
  Server_QueueEventC(EVT_IMPACT, 5, 4, EVT_TO_RANGE, 0x1000, nullptr, nullptr);  // far from the aircraft
  Server_QueueEventC(EVT_WRECK, 6, 4, EVT_TO_RANGE, 0x1000, nullptr, here);      // at the aircraft
  std::vector<std::vector<uint16_t>> sent;
  // Forty ticks give about twenty packets, enough for the 16 sendings of the text.
  for (int32_t i = 0; i < 40; ++i)
    if (std::vector<Rec> rs = tick(); !rs.empty()) sent.push_back(event_types(find(rs, MSG_EVENTDATA)));
  // Indexed by event type, so it has to be larger than the highest type that can arrive.
  int32_t counts[0x21] = {};
  for (const auto& packet : sent)
    for (uint16_t t : packet) ++counts[t];
  EXPECT_EQ(counts[EVT_BULLET], 1);
  EXPECT_EQ(counts[EVT_HIT], 2);
  EXPECT_EQ(counts[EVT_TEXT], 16);
  EXPECT_EQ(counts[EVT_BLAST], 0);
  EXPECT_EQ(counts[EVT_FLAK], 0);
  EXPECT_EQ(counts[EVT_IMPACT], 0);
  EXPECT_EQ(counts[EVT_WRECK], 4);
  // Queuing order within the distribution: bullet, hit, text, wreck.
  EXPECT_EQ(sent[0], (std::vector<uint16_t>{EVT_BULLET, EVT_HIT, EVT_TEXT, EVT_WRECK}));
  // Two events of a later tick come ahead of the older ones still pending.
  Server_QueueEventC(EVT_DECOY, 7, 4, 0, 0, nullptr, here);
  Server_QueueEventC(EVT_FLAK, 8, 4, 0, 0, nullptr, here);
  Server_QueueTextC("older", 0, 1, nullptr, -1);
  // Of two successive ticks one brings a packet, so these events have been sent at least once but
  // still have sendings left when the newer ones are queued.
  tick();
  tick();
  Server_QueueEventC(EVT_SAMGONE, 9, 4, 0, 0, nullptr, here);
  Server_QueueEventC(EVT_IMPACT, 10, 4, 0, 0, nullptr, here);
  std::vector<Rec> rs = tick();
  // The first tick may fall on a frame in which the slot is not served.
  if (rs.empty()) rs = tick();
  std::vector<uint16_t> order = event_types(find(rs, MSG_EVENTDATA));
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], EVT_SAMGONE);
  EXPECT_EQ(order[1], EVT_IMPACT);
  EXPECT_EQ(order[2], EVT_DECOY) << "then the older events, still in their order";
}

TEST_F(ServerSlots, TenStaticsGoAsFourFourTwoEachUntilConfirmed) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  for (int32_t i = 0; i < 10; ++i)
    dcb_SpawnStatic(0x100000 * i, 0, nullptr, 0, DCB_ENEMY, 0, 0, static_cast<uint16_t>(i));
  // The list is a copy taken at this moment, so it has to be built again after the statics were
  // spawned.
  Server_BuildStaticList(slot);
  ASSERT_EQ(slot->statics_left, 10u);
  std::vector<uint16_t> batches;
  for (int32_t i = 0; i < 30 && slot->statics_left; ++i) {
    std::vector<Rec> rs = tick();
    const Rec* s = find(rs, MSG_STATICDATA);
    if (!s) continue;
    // The count is the fourth word of the record, after type, size and stamp.
    batches.push_back(u16(s->bytes, 6));
    uint16_t stamp = u16(s->bytes, 4);
    // Every batch is sent twice, then confirmed; an old stamp first changes nothing.
    if (batches.size() % 2 == 0) {
      Server_CurrentSlot = slot;
      // The stamp before the current one must leave the batch in place; otherwise the next line
      // would remove a second batch and the sequence below would break.
      Server_OnStaticConfirm(slot, static_cast<uint16_t>(stamp - 1));
      Server_OnStaticConfirm(slot, stamp);
      Server_CurrentSlot = nullptr;
    }
  }
  // Ten entries go 4 and 4 with 10 left, 4 and 4 with 6 left, then 2 and 2, as each batch is
  // confirmed only after its second sending.
  EXPECT_EQ(batches, (std::vector<uint16_t>{4, 4, 4, 4, 2, 2}));
  EXPECT_EQ(slot->static_list, nullptr);
}

TEST_F(ServerSlots, ObjectDataWritesEachObjectOnceAndIsEighteenBytesWhenEmpty) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  std::vector<Rec> rs;
  while ((rs = tick()).empty()) {
  }
  const Rec* objects = find(rs, MSG_OBJECTDATA);
  ASSERT_NE(objects, nullptr);
  // Three 16-bit words and an origin of three 32-bit words: 6 + 12 = 18.
  EXPECT_EQ(objects->size, 18);
  EXPECT_EQ(u16(objects->bytes, 4), 0);
  // A unit near the camera that is also the player's target and in the far queue.
  _CLIENT_DCB* unit = dcb_Long(dcb_TakeServerId(dcb_Pool(&dcb_ServerWorld, DCB_POOL_UNITS)));
  unit->position = slot->aircraft->position;
  // This bit passes the 0x81 filter, without which the unit would not enter the far queue.
  unit->kind_flags = 1;
  dcb_ListPush(&dcb_ServerWorld.active_head, unit);
  dcb_Long(slot->aircraft)->target = unit;
  slot->view_origin = slot->aircraft->position;
  // Forces a new far queue, as the one in use may have been built before the unit existed.
  slot->far_count = 0;
  while ((rs = tick()).empty()) {
  }
  objects = find(rs, MSG_OBJECTDATA);
  ASSERT_NE(objects, nullptr);
  // The target pass stamps the unit, the near pass is then refused by that stamp, and the far pass
  // steps over it.
  EXPECT_EQ(u16(objects->bytes, 4), 1) << "target, near and far: written once";
  EXPECT_EQ(objects->size, 18 + 28);
  // The first entry follows the 18 leading bytes and begins with the object's serial.
  EXPECT_EQ(u32(objects->bytes, 18), unit->serial);
}

int32_t g_crashes = 0;
void count_crash(_PLAYER_SLOT*, DCB*) { ++g_crashes; }

TEST_F(ServerSlots, ARepeatedRecordIsHandledOnceAndConfirmedTwice) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  // The table is global, so the hook is taken out again at the end of the test.
  rules_MissionTable.player_crashed = count_crash;
  g_crashes = 0;
  std::vector<uint32_t> confirmed;
  auto collect = [&](const std::vector<Rec>& rs) {
    // The count stands at byte 4 and the serials follow from byte 8, four bytes each.
    if (const Rec* c = find(rs, MSG_MSGCONFIRM))
      for (uint32_t k = 0; k < u32(c->bytes, 4); ++k) confirmed.push_back(u32(c->bytes, 8 + 4 * k));
  };
  // The packets have different frames but carry the same record serial, 55, as when a client
  // repeats a record it has no answer for.
  for (uint32_t frame = 2; frame <= 3; ++frame) {
    TestBytes t = player_data(0, frame, 0, 0, 0);
    reliable(t, MSG_PLAYERCRASH, 20, 55).v3(1, 2, 3);
    end_mark(t);
    deliver(t);
    // Two ticks per packet, since only one of them is the slot's turn to be sent the confirmation.
    collect(tick());
    collect(tick());
  }
  EXPECT_EQ(g_crashes, 1);
  // The repeat is confirmed too, although not handled: a client that missed the first confirmation
  // would otherwise go on sending.
  EXPECT_EQ(std::count(confirmed.begin(), confirmed.end(), 55u), 2);
  rules_MissionTable.player_crashed = nullptr;
}

TEST_F(ServerSlots, TheRoundRuleReadsAppliesOrIgnoresEachRecordType) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  // A packet of another round: player data read (last receive), chat and the start-up confirmation handled,
  // the crash ignored.
  slot->chat_cooldown = 0;
  // The frame and position would count as new in the current round, so only the round number holds
  // them back.
  TestBytes t = player_data(0, 9, 500, 0, 0, /*round=*/7);
  reliable(t, MSG_PLAYERCRASH, 20, 61).v3(9, 9, 9);
  reliable(t, MSG_CHAT, 140, 63).u16(0).u16(0).text("hello", 128);
  end_mark(t);
  deliver(t);
  int32_t before = slot->aircraft->position.x;
  Server_Tick();
  EXPECT_EQ(slot->aircraft->position.x, before) << "the crash of another round is ignored";
  EXPECT_EQ(slot->chat_cooldown, 40u) << "the chat of any round is handled";
  // The 1 comes from enter_local; accepted player data would have made it 9.
  EXPECT_EQ(slot->last_sequence, 1u) << "the player data of another round moves nothing";
}

TEST_F(ServerSlots, HandlersEdgeCases) {
  _PLAYER_SLOT* slot = seat(0);
  ++slot->startup_id;  // a newer start-up is due
  const _FIX_VECTOR& p = slot->aircraft->position;
  TestBytes old = player_data(0, 1, p.x, p.y, p.z);
  // One less than the id raised above, so the confirmation answers a start-up that is no longer
  // the current one.
  reliable(old, MSG_STARTUPCONFIRM, 12, 201).u32(slot->startup_id - 1);
  end_mark(old);
  deliver(old);
  Server_Tick();
  EXPECT_EQ(slot->startup_due, 1u) << "an old start-up id leaves the start-up due";
  enter_local(slot);
  EXPECT_EQ(slot->startup_due, 0u);

  // Same-frame player data changes nothing but the last receive.
  _FIX_VECTOR displacement = dcb_Long(slot->aircraft)->displacement;
  // The far position would show as a large displacement if the repeated frame were taken as new.
  TestBytes same = player_data(0, slot->last_sequence, 0x7000000, 0, 0);
  end_mark(same);
  deliver(same);
  Server_Tick();
  EXPECT_EQ(dcb_Long(slot->aircraft)->displacement.x, displacement.x);

  // A late packet restarts the motion reference: the difference spreads over one interval.
  slot->expected_ticks = 100;
  slot->ticks_since_ref = 0;
  int32_t x = slot->aircraft->position.x;
  TestBytes late =
      player_data(0, slot->last_sequence + 1, x + 0x20000, slot->aircraft->position.y, slot->aircraft->position.z);
  end_mark(late);
  deliver(late);
  Server_Tick();
  // Half of the 0x20000 between the old position and the reported one.
  EXPECT_EQ(dcb_Long(slot->aircraft)->displacement.x, 0x10000) << "two ticks in a mission";

  // Chat: a second line within 40 ticks is dropped and pushes the next one 40 ticks further; team chat
  // without a team reaches nobody.
  while (slot->event_list) Server_Tick();
  slot->chat_cooldown = 0;
  for (uint32_t serial : {301u, 303u}) {
    TestBytes chat = player_data(0, slot->last_sequence + 1, 0, 0, 0);
    reliable(chat, MSG_CHAT, 140, serial).u16(1).u16(0).text("to my team", 128);
    end_mark(chat);
    deliver(chat);
    Server_Tick();
  }
  // The first line sets 40, the next tick lowers it to 39, and the dropped second line adds 40 for
  // 79.
  EXPECT_EQ(slot->chat_cooldown, 40u - 1u + 40u);
  EXPECT_EQ(slot->event_list, nullptr);

  // A mid-air collision at 0 hit points queues the event but changes no score.
  slot->aircraft->hit_points = 0;
  slot->score = 3;
  TestBytes midair = player_data(0, slot->last_sequence + 1, 0, 0, 0);
  reliable(midair, MSG_MIDAIR, 24, 401).v3(0, 0, 0);
  end_mark(midair);
  deliver(midair);
  Server_Tick();
  EXPECT_EQ(slot->score, 3);
}

// A snapshot of what a bad packet must not change.
struct Snapshot {
  // Copied by value, so it keeps the old counters while the live slot changes. Lists reached
  // through its pointers are still the live ones, which is why events are counted separately.
  _PLAYER_SLOT slot;
  _FIX_VECTOR position;
  int32_t events;
};
Snapshot snapshot(const _PLAYER_SLOT* slot) {
  return {*slot, slot->aircraft->position, dllist_CountNodes(Server.event_list)};
}

TEST_F(ServerSlots, HostilePacketsAreDroppedWithTheServerUnchanged) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  while (slot->event_list) Server_Tick();
  slot->chat_cooldown = 0;
  uint32_t frame = slot->last_sequence + 1;
  std::vector<std::pair<const char*, TestBytes>> cases;
  // All sizes smaller than the header itself, 0 to 3.
  for (uint16_t size = 0; size < 4; ++size) {
    TestBytes t = player_data(0, frame, 1, 2, 3);
    t.u16(MSG_CHAT).u16(size);
    cases.push_back({"size below the header", t});
  }
  {
    TestBytes t = player_data(0, frame, 1, 2, 3);
    // The record has room for a single serial, yet its count claims 1000; the reader has to stop
    // at the record's size.
    t.u16(MSG_MSGCONFIRM).u16(12).u32(1000).u32(5);
    end_mark(t);
    cases.push_back({"count past the record (bounded, nothing confirmed)", t});
  }
  {
    TestBytes t = player_data(3, frame, 1, 2, 3);
    end_mark(t);
    cases.push_back({"another player's number", t});
  }
  {
    TestBytes t;
    reliable(t, MSG_PLAYERCRASH, 20, 9).v3(1, 2, 3);
    TestBytes pd = player_data(0, frame, 1, 2, 3);
    // The player data is present but comes second, so only the order of the records is wrong.
    t.b.insert(t.b.end(), pd.b.begin(), pd.b.end());
    end_mark(t);
    cases.push_back({"no player data first", t});
  }
  {
    TestBytes t = player_data(0, frame, 1, 2, 3);
    // Claims 60 bytes where only 8 are left in the packet.
    t.u16(MSG_PLAYERCRASH).u16(60).u32(7);
    cases.push_back({"a record past the packet", t});
  }
  {
    TestBytes t = player_data(0, frame, 1, 2, 3);
    cases.push_back({"no end mark", t});
  }
  for (auto& [what, t] : cases) {
    Snapshot before = snapshot(slot);
    deliver(t);
    Server_ParsePacket(Bridge.server_buffer, Bridge.server_length, 0);
    // The buffer was parsed directly and no tick emptied it, so the flag is reset by hand for the
    // next delivery.
    Bridge.server_full = 0;
    Snapshot after = snapshot(slot);
    // The exempt case is found by the first word of its label, so rewording that label changes
    // what is checked.
    if (std::string(what).rfind("count", 0) == 0) continue;  // a well-formed packet: its player data applies
    EXPECT_EQ(after.slot.last_sequence, before.slot.last_sequence) << what;
    EXPECT_EQ(after.position.x, before.position.x) << what;
    EXPECT_EQ(after.events, before.events) << what;
    EXPECT_EQ(after.slot.confirm_count, before.slot.confirm_count) << what;
  }
  // A packet from a sender with no seat is dropped.
  TestBytes stranger = player_data(0, frame + 1, 1, 2, 3);
  end_mark(stranger);
  uint32_t last = slot->last_sequence;
  Server_ParsePacket(stranger.b.data(), static_cast<uint32_t>(stranger.b.size()), 77);
  EXPECT_EQ(slot->last_sequence, last);
  // Unterminated chat text ends within its field; weapon type 200 is refused.
  TestBytes t = player_data(0, frame + 2, 1, 2, 3);
  reliable(t, MSG_CHAT, 140, 501).u16(0).u16(0);
  // Fills the whole text field and leaves no terminating zero in it.
  t.b.insert(t.b.end(), 128, 'A');
  reliable(t, MSG_BULLETFIRED, 46, 503).u32(1).v3(0, 0, 0).v3(0, 0, 0).u16(0).u16(0).u16(0).u16(0).u8(200).u8(0);
  reliable(t, MSG_WINGCOMMAND, 10, 505).u16(200);
  end_mark(t);
  int32_t common_free = dcb_CountFree(dcb_Pool(&dcb_ServerWorld, DCB_POOL_COMMON));
  Server_ParsePacket(t.b.data(), static_cast<uint32_t>(t.b.size()), 0);
  EXPECT_EQ(dllist_CountNodes(Server.event_list), 1) << "the chat line only";
  // A refused weapon type must not take an object from the pool.
  EXPECT_EQ(dcb_CountFree(dcb_Pool(&dcb_ServerWorld, DCB_POOL_COMMON)), common_free);
  const auto* text = reinterpret_cast<const _SERVER_EVENT*>(Server.event_list);
  EXPECT_EQ(text->record[10 + 126], 'A');
  // The text begins at byte 10 of the event's record. The last of its 128 bytes has been made the
  // terminator, so 127 letters remain.
  EXPECT_EQ(text->record[10 + 127], 0);
}

TEST_F(ServerSlots, MutantsOfAPlayerPacketLeaveTheServerSound) {
  _PLAYER_SLOT* slot = seat(0);
  enter_local(slot);
  TestBytes base = player_data(0, 50, 1, 2, 3);
  reliable(base, MSG_CHAT, 140, 601).u16(1).u16(0).text("hi", 128);
  reliable(base, MSG_MSGCONFIRM, 0, 0);
  base.b.resize(base.b.size() - 8);
  base.u16(MSG_MSGCONFIRM).u16(16).u32(2).u32(1).u32(3);
  reliable(base, MSG_PLAYERRESET, 22, 603).u16(9).v3(4, 5, 6);
  reliable(base, MSG_STARTUPCONFIRM, 12, 605).u32(1);
  reliable(base, MSG_RESPONSE, 14, 607).u16(3).u32(0);
  end_mark(base);
  // A fixed seed yields the same 2000 mutants in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int32_t i = 0; i < 2000; ++i) {
    // Each mutant starts from the intact packet; up to four bytes differ, fewer when a place is
    // hit twice or gets its old value.
    std::vector<uint8_t> m = base.b;
    for (int32_t k = 0; k < 4; ++k) {
      seed = seed * 1103515245u + 12345u;
      m[(seed >> 8) % m.size()] = static_cast<uint8_t>(seed >> 24);
    }
    seed = seed * 1103515245u + 12345u;
    // The top four bits of the seed cut 0 to 15 bytes off the end.
    uint32_t length = static_cast<uint32_t>(m.size()) - (seed >> 28);
    Server_ParsePacket(m.data(), length, 0);
    // An occasional tick runs the server on whatever state the accepted mutants left behind.
    if (i % 50 == 0) Server_Tick();
  }
  EXPECT_EQ(slot->in_use, 1);
  // The serial buffer holds SLOT_SERIALS entries, so a higher count would mean writes past its
  // end.
  EXPECT_LE(slot->confirm_count, static_cast<uint32_t>(SLOT_SERIALS));
}

TEST_F(ServerSlots, EscapeOnAServerOnlyProcessEndsInThatTickWithoutThePendingRestart) {
  session_IsLocal = 0;
  session_HasLocalPlayer = 0;
  uint32_t round = Server.round;
  Server.restart_request = 1;
  // 0x1B is the key code of Escape.
  winput_PushKey(0x1B, 0);
  EXPECT_EQ(Server_Tick(), 1);
  EXPECT_EQ(session_ExitRequest, 1);
  // The request is still pending and the round unchanged, so the tick ended before it came to the
  // restart.
  EXPECT_EQ(Server.restart_request, 1);
  EXPECT_EQ(Server.round, round);
  session_SetExitRequest(0);
}

// The server's screen work runs through the program's hooks, once a level start asks for it; without them the
// server draws nothing.
int g_fades = 0;
void count_fade() { ++g_fades; }

TEST_F(ServerSlots, TheLevelsFadeInRunsThroughTheHooksOnceAndNotWithoutThem) {
  g_fades = 0;
  const _SERVER_HOOKS hooks = {count_fade, nullptr, nullptr};
  Server_SetHooks(&hooks);
  Server_Draw();
  EXPECT_EQ(g_fades, 0) << "no level start asked for it";
  Server.fade_pending = 1;
  Server_Draw();
  // The second call finds the request already used up, so the fade still counts once.
  Server_Draw();
  EXPECT_EQ(g_fades, 1);
  Server_SetHooks(nullptr);
  Server.fade_pending = 1;
  Server_Draw();
  EXPECT_EQ(g_fades, 1);
  // The request is dropped even without hooks, so hooks set later do not receive a stale fade.
  EXPECT_EQ(Server.fade_pending, 0);
}

// A server-only process charts its packets and the driver's busy retries, and draws its status every 32nd frame.
int g_busy_left = 0;
// Answers busy as long as the count lasts: a start of 3 gives 1, 1, 1 and then 0. Later calls keep
// answering 0 as the count goes on below zero.
int32_t busy_attempt(void*) { return g_busy_left-- > 0 ? 1 : 0; }
int32_t busy_send(const void*, uint32_t, uint32_t) { return net_SendWithRetry(busy_attempt, nullptr); }
int32_t ready() {
  net_State.initialised = 1;
  return 0;
}
std::vector<std::pair<const uint32_t*, uint32_t>> g_status_frames;  // the counters handed over, the average
void record_status(const uint32_t* load) { g_status_frames.push_back({load, Server.average_packet}); }

TEST_F(NetworkServer, TheStatusFrameComesEvery32ndFrameWithTheAverageAndTheRetriesCharted) {
  // A copy of the real table with only two entries replaced, so the global one stays as it was.
  _NET_DRIVER busy = net_DirectPlayDriver;
  busy.init = ready;
  busy.send_to_player = busy_send;
  net_UseDriverTables(&busy, nullptr);
  net_SelectDriver(0);
  ASSERT_EQ(net_Init(), 0);
  session_IsLocal = 0;
  session_HasLocalPlayer = 0;
  uint32_t load[32] = {};
  // Points to a local array, so it has to be set back to null before the test returns.
  Server.receive_load = load;
  // The retries are added to the counter at this index, hence the checks of load[5].
  Server.receive_index = 5;
  _PLAYER_SLOT* slot = seat(7);
  ASSERT_NE(slot, nullptr);
  Server.send_size = 640;
  g_busy_left = 3;
  Server_SendToPLayer(slot);
  EXPECT_EQ(load[5], 3u) << "three busy answers before the send went";
  Server_SendToPLayer(slot);
  EXPECT_EQ(load[5], 3u) << "a send that went at once adds nothing";

  g_status_frames.clear();
  const _SERVER_HOOKS hooks = {nullptr, nullptr, record_status};
  Server_SetHooks(&hooks);
  std::fill(std::begin(Server.size_ring), std::end(Server.size_ring), 100u);
  Server.size_ring[0] = 164;
  // Of these frames only 64 and 96 are multiples of 32; the others lie right beside them.
  for (uint32_t frame : {63u, 64u, 65u, 95u, 96u}) {
    Server.frame = frame;
    Server_Draw();
  }
  ASSERT_EQ(g_status_frames.size(), 2u);
  EXPECT_EQ(g_status_frames[0].first, load);
  EXPECT_EQ(g_status_frames[0].second, 101u);  // (63 x 100 + 164) / 64
  // A process with a local player draws none.
  session_IsLocal = 1;
  // Also a multiple of 32, so that only the local player can be the reason for drawing nothing.
  Server.frame = 128;
  Server_Draw();
  EXPECT_EQ(g_status_frames.size(), 2u);
  Server_SetHooks(nullptr);
  Server.receive_load = nullptr;
  net_Shutdown();
  net_UseDriverTables(nullptr, nullptr);
}

}  // namespace

namespace {

// Fills the server's unit and common pools with active objects spread over the map.
void fill_pools() {
  // A fixed seed, so the objects lie in the same places in every run.
  uint32_t seed = 7;
  for (int32_t which : {DCB_POOL_UNITS, DCB_POOL_COMMON}) {
    _DCB_POOL* pool = dcb_Pool(&dcb_ServerWorld, which);
    // Takes objects until the pool has none left to give.
    while (_CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(pool))) {
      seed = seed * 1103515245u + 12345u;
      o->position = {static_cast<int32_t>(seed), static_cast<int32_t>(seed >> 20), static_cast<int32_t>(seed * 3u)};
      // One seed bit splits the objects: kind 1 passes the far queue's 0x81 filter, kind 2 does
      // not and can go out only as a near object or a target.
      o->kind_flags = (seed >> 9) & 1 ? 1 : 2;
      o->hit_points = 100;
      dcb_ListPush(&dcb_ServerWorld.active_head, o);
    }
  }
}

TEST_F(NetworkServer, ATickWithFullPoolsAllocatesNothing) {
  fill_pools();
  for (uint32_t id = 1; id <= 16; ++id) {
    _PLAYER_SLOT* slot = seat(id);
    ASSERT_NE(slot, nullptr);
    // Sets the state that follows a confirmed start-up, so every slot gets normal packets without
    // an exchange of messages.
    slot->startup_due = 0;
    slot->entered = 1;
  }
  // This first tick runs before the measurement, so anything set up only once is not counted.
  Server_Tick();
  uint32_t blocks = 0, used = 0, wasted = 0;
  mem_GetStats(&blocks, &used, &wasted);
  // With 16 players, 64 ticks give each slot four turns, so writing packets and distributing
  // events are both covered.
  for (int32_t i = 0; i < 64; ++i) {
    Server_QueueTextC("a line for everybody", 0, 1, nullptr, -1);
    Server_Tick();
  }
  uint32_t blocks_after = 0, used_after = 0;
  mem_GetStats(&blocks_after, &used_after, &wasted);
  EXPECT_EQ(blocks_after, blocks);
  EXPECT_EQ(used_after, used);
  // The 18 leading bytes plus ten entries of 28 make 298, more than a packet without objects would
  // need here.
  EXPECT_GT(Server.largest_packet, 18u + 28u * 10u) << "the packets carried objects";
  EXPECT_LE(Server.largest_packet, NET_PACKET_MAX);
}

}  // namespace
