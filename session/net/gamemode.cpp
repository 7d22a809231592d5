// The game modes: the three mode records, host mode's start, tick, frame and end, and the crossings between the halves.
#include "session/net/gamemode.h"

#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net.h"
#include "session/net/net_loop.h"
#include "session/rules.h"
#include "session/rules/mission_start.h"
#include "session/server/server_tick.h"
#include "shell/emem.h"
#include "shell/session_flags.h"

const _GAME_HALVES gamemode_Halves = {
    Server_Init,          Server_Tick, Server_Draw,   Server_Shutdown, Server_OnPlayerJoined, Server_FindObjectById,
    session_RestartRound, client_Init, client_Update, client_Draw,     client_Shutdown,
};

namespace {

// The halves in use: the program's unless a test put its own in place.
const _GAME_HALVES* g_halves = &gamemode_Halves;

// Host mode's run: set by its init, cleared by its shutdown.
struct HostRun {
  int32_t started = 0;  // both halves were started
  int32_t tag = 0;      // the named-block tag of the game
};
HostRun g_host;

// The server's seat of the local player: the seated slot reached without the network driver.
_PLAYER_SLOT* local_slot() {
  if (!Server.slots) return nullptr;
  for (int32_t i = 0; i < SERVER_SLOTS; ++i)
    if (Server.slots[i].in_use && !Server.slots[i].remote) return &Server.slots[i];
  return nullptr;
}

void client_init() { g_halves->client_init(); }
void client_draw() { g_halves->client_draw(); }
void client_shutdown() { g_halves->client_shutdown(); }

}  // namespace

const _SCREEN_DESC client_HostMode = {client_HostInit, client_HostUpdate, client_HostDraw, client_HostShutdown, 0};
const _SCREEN_DESC client_JoinMode = {client_init, client_UpdateEntry, client_draw, client_shutdown, 0};

void gamemode_UseHalves(const _GAME_HALVES* halves) { g_halves = halves ? halves : &gamemode_Halves; }

void client_HostInit() {
  g_host = {};
  session_SetExitRequest(0);
  g_host.tag = emem_NextTag();
  // Without both loopback buffers neither half starts: the first update ends the mode.
  if (net_LoopOpen() != 0) {
    session_SetExitRequest(1);
    return;
  }
  g_host.started = 1;
  // The server's level change takes the local client's level with it: what the client shows of the old one lay
  // in the server's memory.
  const _SERVER_HOST_LINKS links = {g_host.tag, gamemode_ReportPlayerDeath, client_AwaitNewLevel};
  Server_SetHostLinks(&links);
  g_halves->server_init();
  g_halves->client_init();
}

int32_t client_HostUpdate() {
  if (!g_host.started) return 1;
  g_halves->server_tick();
  return g_halves->client_update();
}

void client_HostDraw() {
  if (!g_host.started) return;
  g_halves->server_draw();
  g_halves->client_draw();
}

void client_HostShutdown() {
  if (g_host.started) {
    g_halves->client_shutdown();
    g_halves->server_shutdown();
    Server_SetHostLinks(nullptr);
  } else {
    // The client's shutdown would have chosen where to go back.
    state_GoBack();
  }
  // The level's resources go before its memory, which was allocated after the loopback buffers.
  level_ReleaseLevel();
  net_LoopClose();
  level_FreeDynamicList(&level_ServerDynamicModels);
  level_FreeDynamicList(&level_ClientDynamicModels);
  if (g_host.tag) emem_FreeTagged(g_host.tag);
  g_host = {};
}

int32_t client_UpdateEntry() { return g_halves->client_update(); }

int32_t gamemode_SessionTag() { return g_host.tag; }

void gamemode_SeatLocalPlayer() {
  if (!session_IsLocal) return;
  _NET_JOIN_ARGS join{};
  join.last_sender = 0;
  join.joined_data = &PlayerDescription;
  join.joined_size = sizeof(PlayerDescription);
  g_halves->server_seat_player(&join);
}

DCB* gamemode_FindServerObject(uint32_t id) {
  if (!session_IsLocal || !session_IsServer) return nullptr;
  return g_halves->server_find_object(id);
}

void gamemode_RestartServerRound() {
  if (session_IsServer) g_halves->server_restart_round();
}

void gamemode_LocalPlayerEnters() {
  if (!session_IsMission || !rules_Current || !rules_Current->player_enters) return;
  rules_Current->player_enters(local_slot());
}

void gamemode_ReportPlayerDeath() {
  if (session_IsLocal) client_QueuePlayerTrigger(0x0B, 0);
}
