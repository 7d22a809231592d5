// The server's routines shared between its files: the packet walk and handlers, the record writers and the
// event lists.
#pragma once
#include <cstdint>

#include "session/net/msgtypes.h"
#include "session/net/wire.h"
#include "session/server.h"

// The slot whose packet is being parsed and its aircraft (null between packets).
extern _PLAYER_SLOT* Server_CurrentSlot;
extern DCB* Server_CurrentAircraft;

// Bytes kept free in the send buffer for the object data and the end mark while the event records are written,
// so that a long event list waits for the next packet instead of overflowing this one.
constexpr uint32_t SERVER_OBJECT_RESERVE = MSG_OBJECTDATA_BASE + MSG_OBJECT_ENTRY_SIZE * 19 + MSG_HEADER_SIZE;

// The squadron table of a deathmatch, or null (no squadrons are announced or joined).
extern int32_t* Server_SquadronTable;

// The first steps of Server_Init: the state, the slots, the buffers and the event pool (no rules, no level).
void Server_Open();

// One received packet from the sender with that transport id (0 the local slot).
void Server_ParsePacket(const uint8_t* packet, uint32_t length, uint32_t sender);
// The seated slot with that transport id, or null.
_PLAYER_SLOT* Server_SlotOfSender(uint32_t sender);
// Appends the record's serial to the packet's and the slot's confirm list; true when it is a repeat.
bool Server_CheckRecord(const _MSG_RECORD* record);
// The player's first MSG_PLAYERDATA.
void Server_PlayerEnters(_PLAYER_SLOT* slot);
// In a mission, the local client hears of its aircraft's death (through the host links; nothing without them).
void Server_ReportPlayerDeath();
void Server_AnnounceNextSquadron(_PLAYER_SLOT* slot);

// The record writers of a normal packet, each with the slot as the receiver.
void Server_WritePlayerInfo(_WIRE_WRITER* writer, _PLAYER_SLOT* slot);
void Server_WriteStaticData(_WIRE_WRITER* writer, _PLAYER_SLOT* slot);
void Server_WriteMsgConfirm(_WIRE_WRITER* writer, _PLAYER_SLOT* slot);
void Server_WriteEventData(_WIRE_WRITER* writer, _PLAYER_SLOT* slot);
void Server_WriteObjectData(_WIRE_WRITER* writer, _PLAYER_SLOT* slot);

void Server_DistributeEvents();
void Server_ConfirmEvent(_PLAYER_SLOT* slot, uint32_t serial);
void Server_BuildStaticList(_PLAYER_SLOT* slot);
void Server_OnStaticConfirm(_PLAYER_SLOT* slot, uint16_t stamp);
void Server_CreateSlotAircraft(_PLAYER_SLOT* slot);
