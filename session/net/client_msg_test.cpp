// The client's reliable records against bytes written from the record tables, the list's budgets and the confirmations.
#include <gtest/gtest.h>

#include <functional>

#include "combat/stores/ord.h"
#include "combat/stores/stores.h"
#include "combat/stores/stores_test_support.h"
#include "combat/weap.h"
#include "combat/weapons/weap_types.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "session/net/gamemode.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "world/dcb.h"

namespace {

class ClientRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(messages_.ok());
    values();
  }
  // What the senders read, set again after every fresh message state.
  void values() {
    long_pool_ = {};
    long_pool_.element_size = sizeof(_PLAYER_DCB);
    aircraft_ = _PLAYER_DCB{};
    aircraft_.pool = &long_pool_;
    aircraft_.position = {0x11223344, 0x00500000, -0x100};
    aircraft_.size_factor = 0x18000;
    aircraft_.model = jet_.model();
    Player = {};
    Player.object = &aircraft_;
    Client.frame = 0x00ABCDEF;
    Client.startup_id = 0xA1B2C3D4;
    Client.player_type = 0x10001;
    weap_HitRecord = {};
    weap_Launching = nullptr;
    weap_PlayerTypeIndex = -1;
    ord_DestroyManager();
    Plane.sight_hit = {};
  }
  void TearDown() override {
    Player = {};
    weap_HitRecord = {};
    weap_Launching = nullptr;
    weap_PlayerTypeIndex = -1;
    ord_DestroyManager();
    session_IsLocal = 0;
  }
  // One round of the launching type (the AI's medium-range missile, 7) on a station whose release point is
  // (0x100, -0x200, 0x300), from a mount of the flag.
  static void load_one(int32_t flag) {
    ord_CreateManager();
    ord_SetPanel(7, 0, 0, 40);
    ord_CreateMount(61, nullptr, 7, 1, 1, 0, 0, 0, flag);
  }
  ClientMessages messages_;
  TestJet jet_{{{61, {0x200, -0x400, 0x600}}}};
  _DCB_POOL long_pool_;  // marks the test's objects as long records
  _PLAYER_DCB aircraft_;
};

// A reliable record's common head: type, size, serial.
TestBytes head(uint16_t type, uint16_t size, uint32_t serial = 1) {
  return TestBytes().u16(type).u16(size).u32(serial);
}

TEST_F(ClientRecords, EverySenderWritesItsRecordFieldByField) {
  static _COMMON_DCB target, static_target, bullet, replica;
  target = {};
  target.pool = &long_pool_;
  target.serial = 0x77;
  target.position = {10, 20, 30};
  static_target = {};
  static_target.side_flags = DCB_STATIC;
  static_target.position = {-5, 6, 0x7ffffff0};
  bullet = {};
  bullet.pool = &long_pool_;
  bullet.client_id = 0x00030005;
  bullet.position = {0x12340000, 0x00010000, -0x20000};
  bullet.displacement = {0x300, -0x10, 0x7000};
  bullet.attitude = {0x1230000, 0x0450000, 0x1ff0000};
  bullet.size_factor = 0x12345;
  replica = {};
  replica.serial = 0x101;
  const _WEAPON_TYPE* missile = weap_Type(7);  // separation 20 frames at 512

  struct Case {
    const char* name;
    std::function<void()> queue;
    TestBytes expected;
  } cases[] = {
      {"startup confirm", [&] { client_QueueStartupConfirm(); }, head(0x100E, 12).u32(0xA1B2C3D4)},
      {"squad request",
       [&] {
         std::strcpy(settings_Current.squadron, "WOLVES");
         std::strcpy(settings_Current.squadron_password, "pw");
         client_QueueSquadRequest();
       },
       head(0x100F, 42).text("WOLVES", 22).text("pw", 12)},
      {"player trigger", [&] { client_QueuePlayerTrigger(2, 0x0305); }, head(0x1009, 12).u16(2).u16(0x0305)},
      {"response", [&] { client_QueueResponse(7, 0x01020304); }, head(0x1010, 14).u16(7).u32(0x01020304)},
      {"chat", [&] { client_QueueChat("hi", 1, 9); }, head(0x0001, 140).u16(1).u16(9).text("hi", 128)},
      {"player type", [&] { client_QueuePlayerType(); }, head(0x100C, 10).u16(1)},
      {"midair", [&] { client_QueueMidair(); }, head(0x100D, 24).v3(0x11223344, 0x00500000, -0x100).zeros(4)},
      {"wing command", [&] { client_QueueWingCommand(5); }, head(0x100B, 10).u16(5)},
      {"crash", [&] { client_QueuePlayerCrash(); }, head(0x1007, 20).v3(0x11223344, 0x00500000, -0x100)},
      {"reset", [&] { client_QueuePlayerReset(0xff); }, head(0x1006, 22).u16(0xff).v3(0x11223344, 0x00500000, -0x100)},
      {"self destruct", [&] { client_QueueSelfDestruct(); }, head(0x1013, 8)},
      {"bullet hit static",
       [&] {
         weap_HitRecord.serial = 0x00030009;
         client_QueueBulletHitStatic(&static_target);
       },
       head(0x100A, 26).u32(0x00030009).v3(-5, 6, 0x7ffffff0).u16(0xCDEF)},
      {"bullet hit",
       [&] {
         weap_HitRecord.serial = 0x00030009;
         client_QueueBulletHit(&replica);
       },
       head(0x1002, 18).u32(0x101).u32(0x00030009).u16(0xCDEF)},
      {"ecm drop", [&] { client_QueueEcmDrop(&bullet); },
       head(0x1008, 16).u16(0x1234).u16(0x0001).u16(0xfffe).u16(0x2345)},
      {"bullet fired",
       [&] {
         weap_PlayerTypeIndex = 38;
         client_QueueBulletFired(&bullet);
       },
       head(0x1001, 46)
           .u32(0x00030005)
           .v3(0x12340000, 0x00010000, -0x20000)
           .v3(0x300, -0x10, 0x7000)
           .u16(0x123)
           .u16(0x045)
           .u16(0x1ff)
           .u16(0xCDEF)
           .u8(38)
           .u8(0)},
      {"missile at an object, nothing released",
       [&] {
         weap_Launching = missile;
         aircraft_.weapon_mode = 2;
         aircraft_.target = &target;
         client_QueueLaunchMissile(&aircraft_);
       },
       head(0x1003, 52).u32(7).u32(0x77).v3(0, 0, 0).u32(20).u32(512).v3(0, 0, 0).u32(0)},
      {"missile at a static from a mount of flag 1",
       [&] {
         weap_Launching = missile;
         load_one(1);
         aircraft_.weapon_mode = 2;
         aircraft_.target = &static_target;
         client_QueueLaunchMissile(&aircraft_);
       },
       head(0x1003, 52).u32(7).u32(0).v3(0x100, -0x200, 0x300).u32(0).u32(0).v3(-5, 6, 0x7ffffff0).u32(1)},
      {"missile without lock",
       [&] {
         weap_Launching = missile;
         load_one(0);
         aircraft_.weapon_mode = 1;
         aircraft_.target = &target;
         client_QueueLaunchMissile(&aircraft_);
       },
       head(0x1003, 52).u32(7).u32(0).v3(0x100, -0x200, 0x300).u32(20).u32(512).v3(0, 0, 0).u32(0)},
      {"bomb on the sight point",
       [&] {
         weap_Launching = missile;
         load_one(0);
         Plane.sight_hit = {1, 2, 3};
         Plane.sight_hit_flag = 1;
         aircraft_.weapon_mode = 4;
         client_QueueLaunchBomb(&aircraft_);
       },
       head(0x1004, 34).v3(1, 2, 3).v3(0x100, -0x200, 0x300).u8(7).u8(1)},
      {"bomb locked without target, nothing released",
       [&] {
         weap_Launching = missile;
         aircraft_.weapon_mode = 3;
         aircraft_.target = nullptr;
         client_QueueLaunchBomb(&aircraft_);
       },
       head(0x1004, 34).v3(0, 0, 0).v3(0, 0, 0).u8(7).u8(0)},
      {"jettison",
       [&] {
         weap_Launching = missile;
         load_one(0);
         client_QueueJettison(&aircraft_);
       },
       head(0x1005, 24).v3(0x100, -0x200, 0x300).u32(7)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientMessages fresh;  // serials start at 1 again
    ASSERT_TRUE(fresh.ok());
    values();
    c.queue();
    EXPECT_EQ(test_Hex(test_ListRecord(0)), test_Hex(c.expected.b));
    EXPECT_EQ(dllist_CountNodes(Client.msg_list), 1);
    TearDown();
  }
}

TEST_F(ClientRecords, ResetWithBitZeroRestoresHitPointsFirst) {
  aircraft_.hit_points = 3;
  client_QueuePlayerReset(2);
  EXPECT_EQ(aircraft_.hit_points, 3);
  client_QueuePlayerReset(1);
  EXPECT_EQ(aircraft_.hit_points, 0x400);
}

// Hit records go to the tail, all others to the head: newer records lead, the hits follow.
TEST_F(ClientRecords, HitRecordsQueueAtTheTail) {
  static _COMMON_DCB replica{};
  client_QueueWingCommand(1);       // serial 1
  client_QueueBulletHit(&replica);  // serial 3, tail
  client_QueueWingCommand(2);       // serial 5, head
  std::vector<uint32_t> order;
  for (_DLL_NODE* n = Client.msg_list; n; n = n->next) order.push_back(n->serial);
  EXPECT_EQ(order, (std::vector<uint32_t>{5, 1, 3}));
}

// Packets taken from the loopback until the walk meets the end mark: the record types of each.
std::vector<uint16_t> sent_types() {
  client_SendPacket();
  std::vector<uint16_t> types;
  _MSG_WALK walk;
  wire_WalkInit(&walk, Bridge.server_buffer, Bridge.server_length);
  _MSG_RECORD r;
  while (wire_NextRecord(&walk, &r)) types.push_back(r.type);
  EXPECT_FALSE(walk.bad);
  return types;
}

class ClientPacket : public ClientRecords {
 protected:
  void SetUp() override {
    ClientRecords::SetUp();
    session_IsLocal = 1;
    Bridge.server_buffer = server_;
    Bridge.client_buffer = client_;
  }
  void TearDown() override {
    Bridge = {};
    ClientRecords::TearDown();
  }
  uint8_t server_[NET_PACKET_MAX] = {};
  uint8_t client_[NET_PACKET_MAX] = {};
};

TEST_F(ClientPacket, PlayerDataLeadAndUnalignedRecordsFollowTheStaticConfirmation) {
  static _COMMON_DCB target{};
  target.pool = &long_pool_;
  target.serial = 0x55;
  aircraft_.displacement = {0x10, -0x20, 0x30};
  aircraft_.attitude = {0x1ff8000, 0x10000, 0};
  aircraft_.rates = {0x8000, 0x100, -0x10000};
  aircraft_.flags = 0x07;
  aircraft_.weapon_mode = 2;
  aircraft_.kind_flags = 0x41;
  aircraft_.target = &target;
  Client.player_id = 0x0102;
  Client.round = 3;
  Client.send_shift = 4;
  Client.camera = {0x7ff0000, -0x10000, 0x20000};
  Client.static_pending = 1;
  Client.static_stamp = 0x0a0b;
  client_QueueWingCommand(9);
  client_CollectConfirm(0x21);
  client_CollectConfirm(0x23);

  uint32_t length = client_SendPacket();
  TestBytes expected;
  expected.u16(3)
      .u16(64)
      .v3(0x11223344 + (0x10 << 4), 0x00500000 - (0x20 << 4), -0x100 + (0x30 << 4))
      // Angles predicted 8 ticks ahead, top 16 bits: the yaw wraps past the full turn's bits.
      .u16((0x1ff8000 + 0x8000 * 8) >> 16)
      .u16((0x10000 + 0x100 * 8) >> 16)
      .u16(0xfff8)
      .u16(0x0102)
      .u8(0x03)
      .u8(0)
      .u8(0)
      .u8(2)
      .u8(0x41)
      .u8(0)
      .u32(0x00ABCDEF)
      .u32(0x55)
      .u32(0x18000)
      .u32(3)
      .u16(0x07ff)
      .u16(0xffff)
      .u16(0x0002)
      .zeros(12);
  expected.u16(0x2001).u16(6).u16(0x0a0b);
  expected.u16(0x100B).u16(10).u32(1).u16(9);
  expected.u16(0x2002).u16(16).u32(2).u32(0x21).u32(0x23);
  expected.u16(0xffff).u16(0);
  ASSERT_EQ(length, expected.b.size());
  EXPECT_EQ(test_Hex(server_, length), test_Hex(expected.b));
  EXPECT_EQ(Bridge.server_full, 1);
  EXPECT_EQ(Bridge.server_length, length);
  EXPECT_EQ(Client.static_pending, 0);
  EXPECT_EQ(Client.confirm_count, 0);
  // The confirmation went; the wing command stays for its budget.
  EXPECT_EQ(sent_types(), (std::vector<uint16_t>{MSG_PLAYERDATA, MSG_WINGCOMMAND}));
}

TEST_F(ClientPacket, AnUnconfirmedTriggerGoesOutInExactlyFivePackets) {
  client_QueuePlayerTrigger(3, 0);
  std::vector<int> carried;
  for (int i = 0; i < 8; ++i) {
    std::vector<uint16_t> types = sent_types();
    carried.push_back(types.size() == 2 && types[1] == MSG_PLAYERTRIG ? 1 : 0);
    EXPECT_EQ(types[0], MSG_PLAYERDATA);
  }
  EXPECT_EQ(carried, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(dllist_CountFree(&Client.msg_pool), CLIENT_MSG_NODES);
}

// A confirmation record from the server, as bytes.
std::vector<uint8_t> confirm_packet(std::initializer_list<uint32_t> serials, uint32_t claimed = ~0u) {
  TestBytes t;
  t.u16(0x2002).u16(static_cast<uint16_t>(8 + 4 * serials.size()));
  t.u32(claimed == ~0u ? static_cast<uint32_t>(serials.size()) : claimed);
  for (uint32_t s : serials) t.u32(s);
  t.u16(0xffff).u16(0);
  return t.b;
}

void apply_confirms(const std::vector<uint8_t>& packet) {
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet.data(), static_cast<uint32_t>(packet.size()));
  _MSG_RECORD r;
  while (wire_NextRecord(&walk, &r))
    if (r.type == MSG_MSGCONFIRM) client_OnMsgConfirm(&r);
}

TEST_F(ClientRecords, ConfirmationsRemoveOneNodeASerialAndIgnoreTheRest) {
  client_QueueWingCommand(1);  // 1
  client_QueueWingCommand(2);  // 3
  client_QueueWingCommand(3);  // 5
  apply_confirms(confirm_packet({3, 3, 99}));
  std::vector<uint32_t> left;
  for (_DLL_NODE* n = Client.msg_list; n; n = n->next) left.push_back(n->serial);
  EXPECT_EQ(left, (std::vector<uint32_t>{5, 1}));
  apply_confirms(confirm_packet({}));
  // A count past the record's size reads only the serials it holds.
  apply_confirms(confirm_packet({5}, 1000));
  EXPECT_EQ(dllist_CountNodes(Client.msg_list), 1);
  EXPECT_EQ(dllist_CountFree(&Client.msg_pool), CLIENT_MSG_NODES - 1);
}

TEST_F(ClientPacket, AFullPoolLosesTheChatButPlayerDataStillGo) {
  for (int i = 0; i < CLIENT_MSG_NODES; ++i) client_QueueWingCommand(static_cast<uint16_t>(i));
  EXPECT_EQ(dllist_CountFree(&Client.msg_pool), 0);
  client_QueueChat("lost", 0, 0);
  EXPECT_EQ(dllist_CountNodes(Client.msg_list), CLIENT_MSG_NODES);
  std::vector<uint16_t> types = sent_types();
  ASSERT_EQ(types.size(), 1u + CLIENT_MSG_NODES);
  EXPECT_EQ(types[0], MSG_PLAYERDATA);
  for (size_t i = 1; i < types.size(); ++i) EXPECT_EQ(types[i], MSG_WINGCOMMAND);
}

TEST_F(ClientRecords, SerialsRunOddWhetherOrNotNodesCameBack) {
  std::vector<uint32_t> serials;
  for (int i = 0; i < 4; ++i) {
    _DLL_NODE* n = dllist_Take(&Client.msg_pool);
    ASSERT_NE(n, nullptr);
    serials.push_back(n->serial);
    if (i % 2 == 0) dllist_Give(&Client.msg_pool, n);
  }
  EXPECT_EQ(serials, (std::vector<uint32_t>{1, 3, 5, 7}));
}

TEST_F(ClientPacket, AnEmptyPacketIsItsEndMark) {
  TestBytes end;
  end.u16(0xffff).u16(0);
  _MSG_WALK walk;
  wire_WalkInit(&walk, end.b.data(), 4);
  _MSG_RECORD r;
  EXPECT_FALSE(wire_NextRecord(&walk, &r));
  EXPECT_FALSE(walk.bad);
}

}  // namespace
