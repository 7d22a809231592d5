// The game modes: the three mode records, host mode and the crossings between the halves.
#pragma once
#include <cstdint>

#include "shell/screen_chain.h"

struct _NET_JOIN_ARGS;

struct DCB;

// The entry points of the two halves as the game modes call them, and the crossings from
// the client half to the server half that only this module makes.
struct _GAME_HALVES {
  void (*server_init)();
  int32_t (*server_tick)();  // its result never ends host mode
  void (*server_draw)();
  void (*server_shutdown)();
  void (*server_seat_player)(const _NET_JOIN_ARGS* args);  // seats the player the record describes
  DCB* (*server_find_object)(uint32_t id);                 // the server object with that serial id, or null
  void (*server_restart_round)();                          // rebuilds the server's world for a new round
  void (*client_init)();
  int32_t (*client_update)();  // non-zero ends the mode
  void (*client_draw)();
  void (*client_shutdown)();  // selects the return-to record as the next state
};
// The program's halves.
extern const _GAME_HALVES gamemode_Halves;
// Tests run the modes over halves of their own (null restores the program's).
void gamemode_UseHalves(const _GAME_HALVES* halves);

// The three game-mode records, handed to the state loop through state_Chain.game_mode; the dedicated server's
// (session/net/gamemode_server.cpp) runs the server half alone, so that a server links without the client.
extern const _SCREEN_DESC client_HostMode;
extern const _SCREEN_DESC client_JoinMode;
extern const _SCREEN_DESC Server_DedicatedMode;

// Host mode's slots: the loopback (session/net/net_loop.h), then the server and the client (in that order);
// one tick is the server tick then the client update; one frame the server's draw then the
// client's; the shutdown runs the client's, then the server's, and frees the buffers.
void client_HostInit();
int32_t client_HostUpdate();
void client_HostDraw();
void client_HostShutdown();
// Join mode's update slot.
int32_t client_UpdateEntry();

// The named-block tag of the running game; its blocks are freed when host mode ends.
int32_t gamemode_SessionTag();

// Crossings for the client half. In host mode the local player is seated on the server as
// the driver would seat a joined one (player id 0 and the local 1340-byte description).
void gamemode_SeatLocalPlayer();
// The server object that a host-mode replica follows; null outside host mode.
DCB* gamemode_FindServerObject(uint32_t id);
// Exit request 2: the server's round restarts when this process runs the server.
void gamemode_RestartServerRound();
// After a restart in a mission, the rules hear that the local player entered again.
void gamemode_LocalPlayerEnters();
// In a mission the local client reports its aircraft's death to the mission triggers (the server's crossing).
void gamemode_ReportPlayerDeath();
