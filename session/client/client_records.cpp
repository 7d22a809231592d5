// The server's packet on the client: the record walk, the start-up message, player info, static data and events.
#include <cstring>

#include "cockpit/overlay/wait.h"
#include "cockpit/ovl_msg.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/cam_flight.h"
#include "flight/view/view.h"
#include "graphics/fcam.h"
#include "graphics/pal.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net/msgtypes.h"
#include "session/rules/client_round.h"
#include "shell/app_profile.h"
#include "shell/bytes.h"
#include "shell/clock.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "world/dcb.h"
#include "world/level.h"

namespace {

// The alternative descriptions of the last start-up message.
_PLAYER_DESCRIPTION g_alternatives[2];

// Puts the replicas that a packet without its end mark moved to the new list back on the
// replica list: nothing is swept for a packet that was cut short.
void restore_replicas() {
  // Each replica keeps the state the packet has already given it, and its absence countdown is not
  // touched. The head moves on before the push, because the push reuses the same link.
  while (_CLIENT_DCB* o = client_State.new_list) {
    client_State.new_list = o->active_next;
    dcb_ListPush(&dcb_ClientWorld.replica_head, o);
  }
}

// The three numbers belong together: the rate is 1 << shift and the mask is the rate less one, so
// shift 4 goes with 16 and 15, and shift 1 with 2 and 1. A change to one needs the others changed
// too.
void set_mode_values() {
  if (session_IsMission) {
    client_State.update_rate = 2, client_State.send_mask = 1, client_State.send_shift = 1;
  } else {
    client_State.update_rate = 16, client_State.send_mask = 15, client_State.send_shift = 4;
  }
  Client.send_shift = client_State.send_shift;
}

// Clearing the whole field and copying at most STARTUP_NAME - 1 characters keeps the last byte
// zero, so an overlong text is cut but still ends.
void copy_field(char* field, const char* text) {
  std::memset(field, 0, STARTUP_NAME);
  std::strncpy(field, text, STARTUP_NAME - 1);
}

}  // namespace

// Returns 0 once the level data is taken over, and -1 for a null, short, repeated, unreadable or
// wrong-version message. client_StartSession goes on only after 0.
int32_t startup_Parse(const uint8_t* message, uint32_t length) {
  if (!message || length < STARTUP_HEADER_SIZE) return -1;
  uint32_t id = bytes_U32(message + 46);
  uint32_t version = bytes_U32(message + 4);
  // The same message may arrive again after it was handled. Without this test a repeat would clean
  // up and reload the level in the middle of the flight.
  if (client_State.startup_accepted && id == Client.startup_id) return -1;
  if (version != STARTUP_VERSION) {
    // The id is stored for a refused version as well, so a repeat of that message stops at the
    // test above and the fade and exit request happen once.
    Client.startup_id = id;
    client_State.startup_accepted = 1;
    level_FadeOut(pal_CurrentPalette, 16);
    session_SetExitRequest(1);
    state_SetLaunchResult(-1);
    return -1;
  }
  // Everything is checked before anything changes.
  _STARTUP_VIEW v;
  int32_t model_room = LEVEL_DYNAMIC_FIRST - 64;
  if (startup_Read(message, length, model_room, &v) != 0) return -1;
  const _STARTUP_HEADER& h = v.header;
  uint8_t* waypoints = nullptr;
  // The way points are copied because they are used long after the packet has been read. A failed
  // allocation returns before the id is stored, so a repeat of the message is tried afresh.
  if (h.num_waypoints) {
    waypoints = static_cast<uint8_t*>(mem_AllocUnlabelled(h.num_waypoints * STARTUP_WAYPOINT_SIZE, 4, 0));
    if (!waypoints) return -1;
    std::memcpy(waypoints, message + v.waypoints_at, h.num_waypoints * STARTUP_WAYPOINT_SIZE);
  }
  Client.startup_id = id;
  client_State.startup_accepted = 1;
  state_SetLaunchResult(0);
  startup_ReadDescriptions(&v, &g_alternatives[0], &g_alternatives[1]);
  PlayerDescription = g_alternatives[0];
  // Only the current description loses its ordnance panels and mounts; the copies in
  // g_alternatives keep theirs.
  if (h.gamecode == 2) PlayerDescription.num_ordnance_panels = PlayerDescription.num_ordnance_mounts = 0;
  // A set mark means that an earlier level is still loaded and has to go before the new one comes
  // in. It also decides first_startup, which client_StartSession reads at its end to send the
  // squad request once.
  if (level_ClientMark) {
    session_ClientLevelCleanup();
    client_State.first_startup = 0;
    if (!session_IsServer) ovl_WaitScreenShow();
  } else {
    client_State.first_startup = 1;
  }
  client_State.blackouts = h.blackouts;
  Level.bomb_targets = h.game_flags & 1;
  for (int32_t i = 0; i < STARTUP_FILES; ++i) copy_field(client_State.files[i], v.files[i]);
  std::strncpy(level_RefFile, v.files[STARTUP_REF_FILE], sizeof level_RefFile - 1);
  client_State.region = h.region;
  client_State.timeofday = h.timeofday;
  level_SetRegion(h.region);
  level_SetTimeOfDay(h.timeofday);
  client_State.squadron = h.squadron;
  client_State.gamecode = h.gamecode;
  client_State.num_names = h.num_names;
  Client.round = static_cast<int32_t>(h.round);
  client_State.instructions = h.instructions;
  level_LoadTerrain(message + v.models_at, static_cast<int32_t>(v.models_size), h.num_models);
  set_mode_values();
  client_State.fade_pending = 1;
  client_State.waypoints = waypoints;
  client_State.num_waypoints = h.num_waypoints;
  // A host does not fill the name table from its own message.
  if (!session_IsServer) {
    for (int32_t i = 0; i < h.num_names; ++i) {
      _STARTUP_PLAYER p;
      startup_PlayerAt(&v, i, &p);
      // An entry has 42 bytes: the name at 0 with up to 21 characters, the aircraft at 22 with up
      // to 15, then the squadron at 38 and the player type at 40, both low byte first. The memset
      // supplies the closing zeros at 21 and 37.
      uint8_t* entry = client_PlayerNames[i];
      std::memset(entry, 0, 42);
      std::strncpy(reinterpret_cast<char*>(entry), p.name, 21);
      std::strncpy(reinterpret_cast<char*>(entry + 22), p.aircraft, 15);
      entry[38] = static_cast<uint8_t>(p.squadron), entry[39] = static_cast<uint8_t>(p.squadron >> 8);
      entry[40] = static_cast<uint8_t>(p.player_type), entry[41] = static_cast<uint8_t>(p.player_type >> 8);
    }
  }
  for (uint32_t i = 0; i < h.num_dynamic_models; ++i) {
    _STARTUP_DYNAMIC d;
    startup_DynamicAt(&v, static_cast<int32_t>(i), &d);
    level_LoadDynamicModel(d.slot, d.file_name);
  }
  Client.player_type = h.gamecode == 2 ? -1 : 0;
  return 0;
}

// Builds the player's aircraft and starts the flight. The object may be null when none could be
// taken, so each step that needs it tests for it, while sound, views and the confirmation go ahead
// regardless.
void client_StartSession(const _MSG_RECORD* record) {
  const uint8_t* message = record->body.data;
  uint32_t length = record->body.size;
  // Written before the parse, so that a message which is then refused can be inspected too.
  if (app_OptionFlags & APP_OPT_STARTUP) startup_DumpToFile(message, length, "_start_c.txt");
  if (startup_Parse(message, length) < 0) return;
  _STARTUP_VIEW v;
  // startup_Parse keeps its view to itself, so the message is read a second time here. The same
  // bytes have just passed the check.
  startup_Read(message, length, 0x10000, &v);
  const _STARTUP_HEADER& h = v.header;
  DCB* aircraft = dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_PLAYERS));
  Player.object = aircraft;
  Client.player_id = h.player_id;
  dcb_ClientIdBase = h.player_id;
  Player.respawn_position = {h.start_pos[0], h.start_pos[1], h.start_pos[2]};
  Player.respawn_heading = h.start_angle[0];
  if (_CLIENT_DCB* o = aircraft ? dcb_Long(aircraft) : nullptr) {
    o->model = level_PlayersPlane;
    o->position = {h.start_pos[0], h.start_pos[1], h.start_pos[2]};
    o->attitude = {h.start_angle[0], h.start_angle[1], h.start_angle[2]};
    o->start_slot = static_cast<uint8_t>(h.player_id);
    o->think = player_Think;
    o->second_step = player_UpdateSystems;
    o->draw = player_DrawAircraft;
    o->damage = nullptr;
    o->hit_points = 0;
    o->max_hit_points = 0x400;
    o->side_flags = DCB_PLAYER;
    o->iff_mask = h.player_tar_mask;
    o->iff_mask2 = h.player_own_type;
    o->render_flags = 0;
    o->lifetime = 0;
    // The aircraft shares the array held by client_State and has no copy of its own, so the array
    // must last as long as the aircraft uses it.
    o->waypoints.array = client_State.waypoints;
    o->waypoints.current = client_State.waypoints;
    o->waypoints.count = static_cast<uint8_t>(client_State.num_waypoints);
    o->waypoints.index = 0;
  }
  session_ClientFlightSetup();
  // The old handles are forgotten before the emitter table is set up again. Otherwise a later
  // release of a replica could remove an emitter that now belongs to another object.
  client_ReplicaEmittersLost();
  client_InitEmitters();
  if (aircraft) {
    uint32_t engine = client_CreateEngineEmitter(aircraft);
    // The aircraft marks a missing emitter with -1, whereas replicas use 0.
    static_cast<_PLAYER_DCB*>(aircraft)->emitter = engine ? static_cast<int32_t>(engine) : -1;
  }
  if (aircraft) player_Respawn();
  // From here on object, static and event records are taken. Those that follow the start-up record
  // in the same packet already count.
  client_State.connected = 1;
  if (aircraft && Plane.instance)
    fcam_ObjectToFloatFrame(&aircraft->position, &aircraft->attitude, &Plane.instance->frame);
  if (aircraft) cam_ResetOutsideCamera(&aircraft->position, &aircraft->attitude);
  cam_BeginIntro();
  client_ResetViews();
  if (client_State.instructions == 1) {
    ovl_ShowPage(7);
    view_SetRequestedSlot(view_Slots[VIEW_KIND_FOLLOW]);
  }
  if (aircraft) dcb_QueueActivate(aircraft);
  client_State.flight_start_tick = app_TickCount.load();
  client_QueueStartupConfirm();
  if (client_State.first_startup && !session_IsMission && settings_Current.squadron[0]) client_QueueSquadRequest();
}

// Keeps the newest server frame and round. client_ParsePacket compares that round with the
// client's own for each later record, so this record opens or closes the way for the object and
// static data behind it.
void client_OnPlayerInfo(const _MSG_RECORD* record) {
  _WIRE_READER r = record->body;
  uint32_t frame = wire_ReadU32(&r);
  uint8_t threats = wire_ReadU8(&r);
  uint8_t tally = wire_ReadU8(&r);
  int16_t score = wire_ReadI16(&r);
  uint32_t round = wire_ReadU32(&r);
  // Late and repeated packets are dropped: after frame 500, frame 500 or 499 is ignored and 501 is
  // taken. A stored 0 means that no frame has come yet, and then any frame is accepted.
  if (frame <= client_State.last_server_frame && client_State.last_server_frame != 0) return;
  client_State.last_server_frame = frame;
  client_State.server_round = round;
  // The round is stored even when it differs, but threats and score of another round must not
  // reach the current one.
  if (static_cast<int32_t>(round) != Client.round) return;
  client_State.threat_bits = threats;
  client_State.all_contacts = tally & 1;
  client_State.score = score;
}

void client_OnStaticData(const _MSG_RECORD* record) {
  if (!client_State.connected) return;
  _WIRE_READER r = record->body;
  uint16_t stamp = wire_ReadU16(&r);
  uint32_t count = wire_ReadU16(&r);
  // The stamp names a set of statics. A repeat with the same stamp creates nothing, which prevents
  // doubles, but static_pending below is set all the same.
  if (stamp != Client.static_stamp) {
    Client.static_stamp = stamp;
    // The record's size bounds its entries.
    uint32_t room = wire_Left(&r) / MSG_STATIC_ENTRY_SIZE;
    if (count > room) count = room;
    for (uint32_t i = 0; i < count; ++i) {
      int32_t x = wire_ReadI32(&r), y = wire_ReadI32(&r), z = wire_ReadI32(&r);
      uint16_t yaw = wire_ReadU16(&r);
      wire_Skip(&r, 4);
      uint16_t slot = wire_ReadU16(&r);
      uint8_t render = wire_ReadU8(&r), sides = wire_ReadU8(&r), lists = wire_ReadU8(&r);
      wire_ReadU8(&r);
      uint8_t label = wire_ReadU8(&r), number = wire_ReadU8(&r);
      // The entry has been read to its end by now, so skipping it leaves the reader at the start
      // of the next one.
      if (slot >= LEVEL_MODEL_SLOTS) continue;
      // Shifted as unsigned, since a negative or large y would make a signed shift overflow. A y
      // of 100 becomes 1600.
      int32_t placement = static_cast<int32_t>(static_cast<uint32_t>(y) << 4);
      DCB* s = dcb_SpawnStaticNet(x, z, Level.model_slots[slot], render, sides,
                                  static_cast<_BINANGLE>(static_cast<uint32_t>(yaw) << 16), placement, slot);
      if (!s) continue;
      s->draw = dcb_Draw;
      s->label_index = label;
      s->label_number = number;
      s->category = 1;
      s->kind_flags = 2;
      s->list_bits = lists;
      dcb_AddToTypeLists(s);
      client_State.statics_created++;
    }
  }
  Client.static_pending = 1;
}

// Confirms each event that is read but dispatches only those whose serial was not in the block
// before. After a block with 7 and 8, a block with 8 and 9 confirms both and dispatches 9 alone.
void client_OnEventData(const _MSG_RECORD* record) {
  if (!client_State.connected || !client_State.current_tags || !client_State.previous_tags) return;
  _WIRE_READER r = record->body;
  uint32_t count = wire_ReadU16(&r);
  int32_t current = 0;
  bool same_round = static_cast<int32_t>(client_State.server_round) == Client.round;
  for (uint32_t i = 0; i < count; ++i) {
    // An event shorter than its header or past the block ends the block.
    if (wire_Left(&r) < EVT_HEADER_SIZE) break;
    const uint8_t* at = r.data + r.at;
    uint16_t type = bytes_U16(at);
    uint16_t length = bytes_U16(at + 2);
    // A length below the header would barely move the reader, or with 0 not at all, and the same
    // bytes would be taken for further events.
    if (length < EVT_HEADER_SIZE || length > wire_Left(&r)) break;
    _CLIENT_EVENT e;
    e.type = type;
    e.length = length;
    // The event gets a reader of its own, limited to its length, so a handler that reads through
    // it cannot run into the next event. The type and length are skipped, as they are already in
    // e.
    wire_ReaderInit(&e.body, at, length);
    wire_Skip(&e.body, 4);
    e.serial = wire_ReadU32(&e.body);
    // Repeats are confirmed as well, because the earlier confirmation may have been lost.
    client_CollectConfirm(e.serial);
    bool seen = false;
    for (int32_t k = 0; k < client_State.previous_count && !seen; ++k) seen = client_State.previous_tags[k] == e.serial;
    if (!seen) {
      // A handler may change the own round: the test is made once per event.
      same_round = static_cast<int32_t>(client_State.server_round) == Client.round;
      if (same_round) client_DispatchRoundEvent(&e);
      client_DispatchEvent(&e);
    }
    // Serials beyond MSG_CONFIRM_MAX are still confirmed and dispatched, but not remembered for
    // the next block.
    if (current < MSG_CONFIRM_MAX) client_State.current_tags[current++] = e.serial;
    wire_Skip(&r, length);
  }
  // Only one block is remembered. A block that broke off leaves the serials read up to that point,
  // and an empty one leaves none.
  std::memcpy(client_State.previous_tags, client_State.current_tags, sizeof(uint32_t) * current);
  client_State.previous_count = current;
}

// Runs one replica pass around the records. Object data moves the replicas it names to the new
// list, and the end of the pass removes what stayed behind.
void client_ParsePacket(const uint8_t* packet, uint32_t length) {
  client_BeginReplicaPass();
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet, length);
  _MSG_RECORD record;
  while (wire_NextRecord(&walk, &record)) {
    switch (record.type) {
      case MSG_STARTUPDATA: client_StartSession(&record); continue;
      case MSG_PLAYERINFO: client_OnPlayerInfo(&record); continue;
      default: break;
    }
    // Tested for each record, since a start-up or player info record earlier in the packet can
    // change either round. Events and confirmations below are handled in any round.
    if (static_cast<int32_t>(client_State.server_round) == Client.round) {
      if (record.type == MSG_OBJECTDATA) client_OnObjectData(&record);
      if (record.type == MSG_STATICDATA) client_OnStaticData(&record);
    }
    if (record.type == MSG_EVENTDATA) client_OnEventData(&record);
    if (record.type == MSG_MSGCONFIRM) client_OnMsgConfirm(&record);
  }
  // A complete packet without object data also ends the pass, and then counts as one that
  // mentioned no replica.
  if (walk.ended && !walk.bad)
    client_EndReplicaPass();
  else
    restore_replicas();
}
