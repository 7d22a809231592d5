// The network transport under a 16-player game on 127.0.0.1: one server host and sixteen client hosts, each
// connection carrying one packet every 16 ticks each way. Reports the bytes a second per connection both ways with
// the transport's headers, and the send and service time per packet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/plat_net.h"
#include "session/net/msgtypes.h"

namespace {

constexpr int32_t kClients = 16;
constexpr double kTicksPerSecond = 40.0, kTicksPerPacket = 16.0;

struct Game {
  PLAT_NET_HOST server = 0;
  PLAT_NET_HOST clients[kClients] = {};
  uint32_t down[kClients] = {};  // the server's connection to each client
  uint32_t up[kClients] = {};    // each client's connection to the server
};

void drain(PLAT_NET_HOST host, uint32_t* connected, uint64_t* messages) {
  PLAT_NET_EVENT e;
  while (plat_NetNextEvent(host, &e)) {
    if (e.kind == PLAT_NET_CONNECTED && connected) *connected = e.connection;
    if (e.kind == PLAT_NET_MESSAGE && messages) ++*messages;
  }
}

bool open_game(Game* g) {
  if (!plat_NetStart()) return false;
  g->server = plat_NetOpenHost(0, kClients + 4);
  uint16_t port = plat_NetHostPort(g->server);
  if (!g->server || !port) return false;
  for (int32_t i = 0; i < kClients; ++i) {
    g->clients[i] = plat_NetOpenHost(0, 1);
    g->up[i] = plat_NetConnect(g->clients[i], 0x7f000001u, port);
    if (!g->clients[i] || !g->up[i]) return false;
    // The server numbers its connections as they arrive: wait for this one before the next.
    uint32_t arrived = 0, made = 0;
    for (int32_t spin = 0; spin < 20000 && (!arrived || !made); ++spin) {
      drain(g->server, &arrived, nullptr);
      drain(g->clients[i], &made, nullptr);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!arrived || !made) return false;
    g->down[i] = arrived;
  }
  return true;
}

void close_game(Game* g) {
  for (PLAT_NET_HOST c : g->clients)
    if (c) plat_NetCloseHost(c);
  if (g->server) plat_NetCloseHost(g->server);
}

// One game tick: the slot whose turn it is gets the server's packet, and its client sends its own; everything is
// serviced and taken.
void BM_NetSixteenConnections(benchmark::State& state) {
  const uint32_t down_size = static_cast<uint32_t>(state.range(0));
  const uint32_t up_size = MSG_PLAYERDATA_SIZE + 4;  // one player-data record and the end mark
  Game g;
  if (!open_game(&g)) {
    close_game(&g);
    state.SkipWithError("the transport could not connect sixteen clients on 127.0.0.1");
    return;
  }
  std::vector<uint8_t> down(down_size, 0x5a), up(up_size, 0xa5);
  PLAT_NET_TRAFFIC server_before{}, server_after{};
  plat_NetHostTraffic(g.server, &server_before);
  uint64_t received_up = 0, received_down = 0, sent = 0;
  uint32_t tick = 0;
  for (auto _ : state) {
    const int32_t slot = static_cast<int32_t>(tick++ % kClients);
    plat_NetSend(g.down[slot], PLAT_NET_UNRELIABLE, down.data(), down_size);
    plat_NetSend(g.up[slot], PLAT_NET_UNRELIABLE, up.data(), up_size);
    sent += 2;
    drain(g.server, nullptr, &received_up);
    for (PLAT_NET_HOST c : g.clients) drain(c, nullptr, &received_down);
  }
  plat_NetHostTraffic(g.server, &server_after);
  const double ticks = static_cast<double>(tick);
  // The server's socket carries both ways of all sixteen connections, with ENet's headers, acknowledgements
  // and pings; a connection's share is a sixteenth.
  const double seconds_of_game = ticks / kTicksPerSecond;
  const double out_bytes = static_cast<double>(server_after.sent_bytes - server_before.sent_bytes);
  const double in_bytes = static_cast<double>(server_after.received_bytes - server_before.received_bytes);
  state.counters["down_Bps_per_conn"] = out_bytes / seconds_of_game / kClients;
  state.counters["up_Bps_per_conn"] = in_bytes / seconds_of_game / kClients;
  state.counters["payload_down_Bps"] = down_size * kTicksPerSecond / kTicksPerPacket;
  state.counters["payload_up_Bps"] = up_size * kTicksPerSecond / kTicksPerPacket;
  state.counters["delivered"] = sent ? static_cast<double>(received_up + received_down) / static_cast<double>(sent) : 0;
  state.counters["us_per_packet"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  close_game(&g);
}
// The packet of the sixteen-player server tick (bench/server_bench.cpp's packet_bytes), and the largest packet.
BENCHMARK(BM_NetSixteenConnections)->Arg(570)->Arg(16384)->Unit(benchmark::kMicrosecond);

}  // namespace
