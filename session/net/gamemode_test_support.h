// Test support of host mode: test halves that record what they see and answer as told, and the fixture that
// hands them to host mode.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/net.h"
#include "session/net/gamemode.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "session/netmsg.h"
#include "shell/clock.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"

namespace {

// What the test halves saw and how they answer; cleared by each test.
struct HalfTrace {
  std::vector<std::string> calls;
  std::vector<uint32_t> server_got;  // client frames of the packets the server received, by tick
  std::vector<uint32_t> client_got;  // server frames of the packets the client received
  std::vector<uint32_t> senders;     // senders of the server's packets
  uint32_t server_frame = 0;
  int32_t server_result = 0;  // what the server tick answers
  int32_t client_ticks = 0;
  int32_t end_after = 0;              // the client update answers 1 at this tick (0: never)
  int32_t draw_advances_clock = 0;    // each client frame puts one tick on the game clock
  uint32_t pool_ids_after_first = 0;  // the main pool's allocation counter after the first tick
  uint32_t pool_ids_at_end = 0;
  uint32_t seated_size = 0;
  const void* seated_data = nullptr;
};
HalfTrace t;

// The client frame that a packet's player data carry (offset 30), or 0 for another packet.
uint32_t player_frame(const uint8_t* packet, uint32_t length) {
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet, length);
  _MSG_RECORD r;
  if (!wire_NextRecord(&walk, &r) || r.type != MSG_PLAYERDATA) return 0;
  wire_Skip(&r.body, 26);
  return wire_ReadU32(&r.body);
}

void server_init() { t.calls.push_back("server init"); }
int32_t server_tick() {
  t.server_frame++;
  uint32_t length, sender;
  while (const uint8_t* p = netmsg_Receive(0, &length, &sender)) {
    t.server_got.push_back(player_frame(p, length));
    t.senders.push_back(sender);
  }
  // The server's packet for the local slot: player info with its frame, then the end mark.
  TestBytes packet;
  packet.u16(MSG_PLAYERINFO).u16(16).u32(t.server_frame).u32(0).u32(0).u16(0xffff).u16(0);
  net_LoopToClient(packet.b.data(), static_cast<uint32_t>(packet.b.size()));
  return t.server_result;
}
void server_draw() { t.calls.push_back("server draw"); }
void server_shutdown() { t.calls.push_back("server shutdown"); }
void server_seat(const _NET_JOIN_ARGS* args) {
  t.calls.push_back("seat");
  t.seated_data = args->joined_data;
  t.seated_size = args->joined_size;
}
DCB* server_find(uint32_t) { return nullptr; }
void server_restart() { t.calls.push_back("restart"); }

void client_init() {
  t.calls.push_back("client init");
  ASSERT_TRUE(client_InitMessages());
  Client.frame = 1;
  Client.send_shift = 1;
  gamemode_SeatLocalPlayer();
}
int32_t client_update() {
  uint32_t length, sender;
  while (const uint8_t* p = netmsg_Receive(1, &length, &sender)) {
    _WIRE_READER r;
    wire_ReaderInit(&r, p, length);
    wire_Skip(&r, 4);
    t.client_got.push_back(wire_ReadU32(&r));
  }
  if ((Client.frame & 1) == 0) client_SendPacket();
  Client.frame++;
  t.client_ticks++;
  if (t.client_ticks == 1) t.pool_ids_after_first = mem_CurrentPool()->next_id;
  if (t.end_after && t.client_ticks >= t.end_after) {
    t.pool_ids_at_end = mem_CurrentPool()->next_id;
    return 1;
  }
  return 0;
}
void client_draw() {
  if (t.draw_advances_clock) app_TickCount += 1;
}
void client_shutdown() {
  t.calls.push_back("client shutdown");
  client_ClearMessages();
  state_GoBack();
}

const _GAME_HALVES kTestHalves = {server_init,   server_tick, server_draw,    server_shutdown,
                                  server_seat,   server_find, server_restart, client_init,
                                  client_update, client_draw, client_shutdown};

bool bridge_is_zero() {
  _BRIDGE zero{};
  return std::memcmp(&Bridge, &zero, sizeof zero) == 0;
}

class HostMode : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    t = HalfTrace{};
    mark_ = mem_Alloc(0, 4, 0, "test host mark");
    gamemode_UseHalves(&kTestHalves);
    session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
    Client = {};
  }
  void TearDown() override {
    gamemode_UseHalves(nullptr);
    session_IsServer = session_IsLocal = session_IsMission = 0;
    session_SetExitRequest(0);
    Client = {};
    Bridge = {};
    mem_ReleaseFrom(mark_);
  }
  void* mark_ = nullptr;
};

}  // namespace
