// The bounded reader and writer and the record walk: a table of hostile packets, and seeded mutants of recorded ones.
#include "session/net/wire.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "session/net/gamemode.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "shell/session_flags.h"

namespace {

TEST(Wire, ReadsAndWritesStopAtTheirBounds) {
  uint8_t buffer[6] = {};
  _WIRE_WRITER w;
  wire_WriterInit(&w, buffer, sizeof buffer);
  wire_PutU32(&w, 0x04030201);
  wire_PutU32(&w, 0xdeadbeef);  // does not fit: nothing written
  EXPECT_EQ(w.full, 1);
  EXPECT_EQ(w.at, 4u);
  wire_PutI16(&w, -2);
  EXPECT_EQ(test_Hex(buffer, 6), "01 02 03 04 fe ff");

  _WIRE_READER r;
  wire_ReaderInit(&r, buffer + 1, 5);  // unaligned
  EXPECT_EQ(wire_ReadU32(&r), 0xfe040302u);
  EXPECT_EQ(wire_ReadU16(&r), 0u);  // one byte left: short
  EXPECT_EQ(r.short_read, 1);
  EXPECT_EQ(wire_Left(&r), 0u);
  uint8_t out[3] = {9, 9, 9};
  wire_ReadBytes(&r, out, 3);
  EXPECT_EQ(test_Hex(out, 3), "00 00 00");
}

// The record types a walk yields, and whether it ended at a bad record.
struct Walked {
  std::vector<uint16_t> types;
  bool bad;
};
Walked walk_all(const std::vector<uint8_t>& packet) {
  Walked out{{}, false};
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet.data(), static_cast<uint32_t>(packet.size()));
  _MSG_RECORD r;
  while (wire_NextRecord(&walk, &r)) out.types.push_back(r.type);
  out.bad = walk.bad != 0;
  return out;
}

TEST(Wire, EveryWalkEndsAtTheEndMarkOrTheFirstBadRecord) {
  struct Case {
    const char* name;
    TestBytes packet;
    std::vector<uint16_t> types;
    bool bad;
  } cases[] = {
      {"end mark only", TestBytes().u16(0xffff).u16(0), {}, false},
      {"size 0", TestBytes().u16(0x1009).u16(0).u16(0xffff).u16(0), {}, true},
      {"size 3", TestBytes().u16(0x1009).u16(3).u8(0).u16(0xffff).u16(0), {}, true},
      {"past the packet", TestBytes().u16(0x100B).u16(12).u32(1).u16(0xffff), {}, true},
      {"shorter than its layout", TestBytes().u16(0x0003).u16(40).zeros(36).u16(0xffff).u16(0), {}, true},
      {"no end mark", TestBytes().u16(0x100B).u16(10).u32(1).u16(4), {0x100B}, true},
      {"half a header", TestBytes().u16(0x100B).u16(10).u32(1).u16(4).u8(0xff), {0x100B}, true},
      {"unaligned after the static confirmation",
       TestBytes().u16(0x2001).u16(6).u16(7).u16(0x100B).u16(10).u32(1).u16(2).u16(0xffff).u16(0),
       {0x2001, 0x100B},
       false},
      {"a type without a layout", TestBytes().u16(0x4444).u16(4).u16(0xffff).u16(0), {0x4444}, false},
      {"the record before a bad one stays",
       TestBytes().u16(0x2001).u16(6).u16(7).u16(0x2002).u16(6).u16(0),
       {0x2001},
       true},
  };
  for (const Case& c : cases) {
    Walked w = walk_all(c.packet.b);
    EXPECT_EQ(w.types, c.types) << c.name;
    EXPECT_EQ(w.bad, c.bad) << c.name;
  }
}

// Reads every field a record's layout holds through the bounded reader.
uint32_t read_fields(_MSG_RECORD* r) {
  uint32_t sum = r->type;
  while (wire_Left(&r->body)) sum += wire_ReadU8(&r->body);
  return sum;
}

class WireMutants : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(messages_.ok());
    Bridge.server_buffer = server_;
    session_IsLocal = 1;
  }
  void TearDown() override {
    Bridge = {};
    session_IsLocal = 0;
  }
  // A client packet with most record kinds, as client_SendPacket leaves it in the loopback.
  std::vector<uint8_t> recorded_client_packet() {
    client_QueueChat("a chat line", 0, 3);
    client_QueuePlayerTrigger(2, 7);
    client_QueueSelfDestruct();
    client_QueueSquadRequest();
    client_CollectConfirm(11);
    client_CollectConfirm(13);
    Client.static_pending = 1;
    uint32_t length = client_SendPacket();
    return std::vector<uint8_t>(server_, server_ + length);
  }
  ClientMessages messages_;
  uint8_t server_[NET_PACKET_MAX] = {};
};

// A server packet's confirmation of the serials, then the end mark.
std::vector<uint8_t> confirmation(std::initializer_list<uint32_t> serials) {
  TestBytes t;
  t.u16(0x2002).u16(static_cast<uint16_t>(8 + 4 * serials.size())).u32(static_cast<uint32_t>(serials.size()));
  for (uint32_t s : serials) t.u32(s);
  t.u16(0xffff).u16(0);
  return t.b;
}

void walk_and_apply(const std::vector<uint8_t>& packet, uint32_t* sum) {
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet.data(), static_cast<uint32_t>(packet.size()));
  _MSG_RECORD r;
  while (wire_NextRecord(&walk, &r)) {
    if (r.type == MSG_MSGCONFIRM) client_OnMsgConfirm(&r);
    *sum += read_fields(&r);
  }
}

TEST_F(WireMutants, DamagedPacketsAreWalkedSafelyAndTheNextGoodOneApplies) {
  std::vector<std::vector<uint8_t>> recorded = {recorded_client_packet(), confirmation({1, 3, 5, 7, 9}),
                                                confirmation({})};
  std::mt19937 rng(20261217);
  uint32_t sum = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::vector<uint8_t>& original = recorded[static_cast<size_t>(round) % recorded.size()];
    std::vector<uint8_t> mutant = original;
    int changes = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < changes; ++i) mutant[rng() % mutant.size()] = static_cast<uint8_t>(rng());
    if (rng() % 4 == 0) mutant.resize(rng() % (mutant.size() + 1));
    // Exactly the mutant's bytes on the heap, so that a read past them is caught.
    std::vector<uint8_t> exact(mutant.begin(), mutant.end());
    walk_and_apply(exact, &sum);

    // A node queued now is removed by the good confirmation that follows the mutant.
    client_QueueWingCommand(1);
    uint32_t serial = Client.msg_list->serial;
    int before = dllist_CountNodes(Client.msg_list);
    walk_and_apply(confirmation({serial}), &sum);
    ASSERT_EQ(dllist_CountNodes(Client.msg_list), before - 1) << "round " << round;
  }
  EXPECT_NE(sum, 0u);
}

}  // namespace
