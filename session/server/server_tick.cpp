// The server's tick and player slots: start and end of a server run, the moves of the players' aircraft, the
// object loop, the receive and send turns, and the seating and unseating of players.
#include "session/server/server_tick.h"

#include <cstdio>
#include <cstring>

#include "combat/trig.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "session/net.h"
#include "session/net/msgtypes.h"
#include "session/net/net_loop.h"
#include "session/net/netslot.h"
#include "session/net/startup.h"
#include "session/netmsg.h"
#include "session/rules.h"
#include "session/rules/mission_start.h"
#include "session/server/server_local.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/edate.h"
#include "shell/emem.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/orf.h"
#include "world/pak.h"

// Runs one server session: Server_Init sets it up, Server_Tick advances it one frame at a time and
// Server_Shutdown releases it. Everything shares the global Server, whose slot array holds one
// record per seat with that player's aircraft, queues and buffers. Within a tick, the rules act
// first, then aircraft and objects move, received packets are parsed, and each slot whose turn has
// come gets a packet. The network callbacks seat and unseat players between those steps.
// Server.slots is null outside a session, which is how the callbacks know to do nothing.
_SERVER Server;

namespace {

// What host mode handed over: set before the server starts, emptied after it shut down.
_SERVER_HOST_LINKS g_host_links = {};
// The display work, set by the program's start-up.
_SERVER_HOOKS g_hooks = {};

constexpr uint32_t kEscape = 0x1B, kF1 = 0x70, kF2 = 0x71;
// The game texts of the server: a departure, the end of protection and the notice.
constexpr int32_t kTextLeft = 496, kTextProtection = 497, kTextNotice1 = 551, kTextNotice2 = 552;
// Range of a departing aircraft's destroyed event.
constexpr uint32_t kDepartureRange = 0x3E580000;

// The first slot not in use, or -1.
int32_t first_free_slot() {
  for (int32_t i = 0; i < SERVER_SLOTS; ++i)
    if (!Server.slots[i].in_use) return i;
  return -1;
}

// The slot's buffers, allocated in this order so that they go as one range.
bool alloc_slot_buffers(_PLAYER_SLOT* slot) {
  slot->memory_start = mem_Alloc(0, 4, 0, "PLAYER MEM START");
  slot->confirm_buffer = static_cast<uint32_t*>(mem_Alloc(SLOT_SERIALS * 4, 4, 0, "PLAYER CONFIRM BUFFER"));
  slot->tag_buffer = static_cast<uint32_t*>(mem_Alloc(SLOT_SERIALS * 4, 4, 0, "PLAYER EVENT TAG BUFFER"));
  slot->object_queue = static_cast<DCB**>(mem_Alloc(SLOT_QUEUE_ENTRIES * sizeof(DCB*), 4, 0, "PLAYER OBJ QUE"));
  bool pool = dllist_CreatePool(sizeof(_SERVER_EVENT), SLOT_EVENT_NODES, &slot->event_pool);
  slot->memory_end = mem_Alloc(0, 4, 0, "PLAYER MEM END");
  if (!slot->memory_start || !slot->confirm_buffer || !slot->tag_buffer || !slot->object_queue || !pool ||
      !slot->memory_end)
    return false;
  std::memset(slot->confirm_buffer, 0, SLOT_SERIALS * 4);
  std::memset(slot->object_queue, 0, SLOT_QUEUE_ENTRIES * sizeof(DCB*));
  // With the end mark in the first entry the queue reads as empty, so it must be written after the
  // memset. clear_round_state restores the same state.
  slot->object_queue[0] = OBJECT_QUEUE_END;
  return true;
}

// Also copes with a slot that was only partly allocated: if the end marker is missing, everything
// from the start marker on is released. The static list is not part of the marked range and is
// freed on its own, before it. The buffer pointers inside the range are left as they were, so a
// slot that lives on must have them cleared by the caller.
void free_slot_buffers(_PLAYER_SLOT* slot) {
  if (slot->static_list) mem_Free(slot->static_list);
  slot->static_list = nullptr;
  if (slot->memory_start && slot->memory_end)
    mem_ReleaseRange(slot->memory_start, slot->memory_end);
  else if (slot->memory_start)
    mem_ReleaseFrom(slot->memory_start);
  slot->memory_start = slot->memory_end = nullptr;
}

// Fills the whole field and leaves at least one zero at its end: for a field of 16, a text of 20
// characters is cut to 15 plus one zero. A null text gives a field of zeros. The rest is zeroed
// because the name table goes out whole in the start-up message, and old bytes would go with it.
void copy_text(char* destination, size_t field, const char* text) {
  size_t n = text ? strnlen(text, field - 1) : 0;
  if (n) std::memcpy(destination, text, n);
  std::memset(destination + n, 0, field - n);
}

// The player's name entry: the driver's name for a remote player, the host's own for the local one.
void fill_name_entry(_PLAYER_SLOT* slot) {
  _PLAYER_NAME* entry = &net_PlayerNames[slot->number];
  const char* name = slot->remote ? net_GetPlayerName(slot->transport_id) : settings_Current.callsign;
  // The callsign field may be full and have no terminator, so it is copied into a buffer one byte
  // longer.
  char own[sizeof settings_Current.callsign + 1] = {};
  if (!slot->remote) {
    std::memcpy(own, settings_Current.callsign, sizeof settings_Current.callsign);
    name = own;
  }
  copy_text(entry->name, sizeof entry->name, name && name[0] ? name : "N/A");
  copy_text(entry->class_name, sizeof entry->class_name, slot->descriptions[0].plane_class_name);
  // A slot with team -1 is stored as 65535 in the unsigned field.
  entry->team = static_cast<uint16_t>(slot->team);
  entry->player_type = slot->player_type;
  slot->name_entry = entry;
}

// Resets what belongs to one round and keeps the seat, its buffers and its aircraft. Both the
// registering and the resetting of players start with it.
void clear_round_state(_PLAYER_SLOT* slot) {
  // From last sequence through got packet.
  slot->last_sequence = slot->ticks_since_ref = slot->far_count = 0;
  slot->score = 0;
  slot->noticed_target = nullptr;
  slot->expected_ticks = 0;
  slot->view_origin = {};
  slot->got_packet = 0;
  if (slot->object_queue) {
    std::memset(slot->object_queue, 0, SLOT_QUEUE_ENTRIES * sizeof(DCB*));
    slot->object_queue[0] = OBJECT_QUEUE_END;
  }
  slot->queue_cursor = 0;
}

void send_notice() {
  Server_QueueGameText(kTextNotice1, nullptr, nullptr, 0, 1, nullptr, -1);
  Server_QueueGameText(kTextNotice2, nullptr, nullptr, 0, 1, nullptr, -1);
  Server.notice_sent = 1;
}

// The keys of a server-only process; true when ESC ends the game.
bool server_keys() {
  uint32_t key = winput_PopKey() & 0xFFFF;
  if (key == kEscape) {
    session_SetExitRequest(1);
    return true;
  }
  if (key == kF1) Server.peak_players = 0;
  if (key == kF2) send_notice();
  return false;
}

// Moves each player's aircraft by its last known displacement and rates, so that it keeps flying
// in the ticks between that player's packets.
void move_players() {
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    _PLAYER_SLOT* slot = &Server.slots[i];
    if (!slot->in_use) continue;
    ++slot->ticks_since_ref;
    if (_CLIENT_DCB* a = dcb_Long(slot->aircraft)) {
      // The sums are made unsigned because signed overflow is undefined, while unsigned sums wrap.
      // A negative step still works: 100 plus -5 becomes 100 + 4294967291, which wraps to 95.
      a->position.x = static_cast<int32_t>(static_cast<uint32_t>(a->position.x) + a->displacement.x);
      a->position.y = static_cast<int32_t>(static_cast<uint32_t>(a->position.y) + a->displacement.y);
      a->position.z = static_cast<int32_t>(static_cast<uint32_t>(a->position.z) + a->displacement.z);
      a->attitude.yaw = static_cast<int32_t>(static_cast<uint32_t>(a->attitude.yaw) + a->rates.yaw);
      a->attitude.pitch = static_cast<int32_t>(static_cast<uint32_t>(a->attitude.pitch) + a->rates.pitch);
      a->attitude.roll = static_cast<int32_t>(static_cast<uint32_t>(a->attitude.roll) + a->rates.roll);
      // The text is queued only on the step from 1 to 0. At 0 the first comparison fails, so
      // neither the countdown nor the text repeats. EVT_ONLY_SENDER with this slot as sender
      // addresses it to the protected player alone.
      if ((a->kind_flags & 1) && a->protection > 0 && --a->protection == 0)
        Server_QueueGameText(kTextProtection, nullptr, nullptr, EVT_ONLY_SENDER, 1, slot, -1);
    }
    if (slot->chat_cooldown) --slot->chat_cooldown;
    ++slot->ticks_seated;
  }
}

// Pausing stops the timers and object passes in a mission only; a network game runs on whatever
// game_Paused says. The flush happens in either case.
void run_objects() {
  if (!(game_Paused && session_IsMission)) {
    trig_TickTimers();
    dcb_RunObjectPasses(&dcb_ServerWorld);
  }
  dcb_FlushServer();
}

// Empties the receive queue completely, so that the packets sent in the same tick already reflect
// what came in.
void receive_all() {
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) Server.slots[i].got_packet = 0;
  // The load chart has one column per tick, and this tick's column restarts at zero. The pointer
  // is null when the player is local or the allocation failed, and then nothing is counted.
  if (Server.receive_load) Server.receive_load[Server.receive_index] = 0;
  for (;;) {
    uint32_t length = 0, sender = 0;
    const uint8_t* packet = netmsg_Receive(0, &length, &sender);
    if (!packet) break;
    Server_ParsePacket(packet, length, sender);
    if (Server.receive_load) ++Server.receive_load[Server.receive_index];
  }
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    _PLAYER_SLOT* slot = &Server.slots[i];
    if (slot->in_use && slot->got_packet) {
      slot->got_packet = 0;
      // Added once per slot and tick, however many of its packets were parsed: with an interval of
      // 16, two packets in one tick still add 16, not 32.
      slot->expected_ticks += static_cast<uint32_t>(Server.packet_interval);
    }
  }
}

// A normal packet: player info, statics, confirmations, events and objects.
void write_normal_packet(_WIRE_WRITER* w, _PLAYER_SLOT* slot) {
  Server_WritePlayerInfo(w, slot);
  Server_WriteStaticData(w, slot);
  Server_WriteMsgConfirm(w, slot);
  Server_WriteEventData(w, slot);
  Server_WriteObjectData(w, slot);
}

// The slot's start-up message at the start of the send buffer; its length.
uint32_t build_startup(_PLAYER_SLOT* slot) {
  _STARTUP_SOURCE source{};
  _STARTUP_HEADER& h = source.header;
  h.version = STARTUP_VERSION;
  h.player_id = static_cast<uint16_t>(slot->number);
  int32_t models = Level.mission.model_name_count;
  int32_t first = Level.first_mission_slot;
  // A range that is negative or would run past the model table is sent as no models at all, not as
  // a shortened list.
  if (models < 0 || first < 0 || first + models > LEVEL_MODEL_SLOTS) models = 0;
  h.num_models = static_cast<uint16_t>(models);
  source.model_names = &Level.model_names[first < 0 ? 0 : first];
  if (const DCB* a = slot->aircraft) {
    h.start_pos[0] = a->position.x;
    h.start_pos[1] = a->position.y;
    h.start_pos[2] = a->position.z;
    h.start_angle[0] = a->attitude.yaw;
    h.start_angle[1] = a->attitude.pitch;
    h.start_angle[2] = a->attitude.roll;
  }
  h.model_num = static_cast<uint16_t>(slot->model_id);
  // A mission's route comes from the front end's pilot slot (none is kept yet); a network game sends the
  // aircraft's own way points.
  const _CLIENT_DCB* a = dcb_Long(slot->aircraft);
  if (!session_IsMission && a && a->waypoints.array) {
    h.num_waypoints = a->waypoints.count;
    source.waypoints = a->waypoints.array;
  }
  // The table is sent for all seats, including empty ones, so an entry's position in it is the
  // slot number.
  h.num_names = SERVER_SLOTS;
  source.player_names = reinterpret_cast<const uint8_t*>(net_PlayerNames);
  h.round = Server.round;
  h.startup_id = slot->startup_id;
  h.region = static_cast<uint8_t>(level_Region < 0 ? 0 : level_Region);
  h.timeofday = static_cast<uint8_t>(level_TimeOfDay < 0 ? 0 : level_TimeOfDay);
  h.player_tar_mask = slot->target_mask;
  h.player_own_type = slot->own_type;
  h.squadron = static_cast<uint8_t>(slot->team);
  h.game_flags = Level.bomb_targets ? 1 : 0;
  // Called after the defaults are in the header, so the rules in force can replace any of them.
  // The file names and descriptions are filled in afterwards and are not reached through this
  // header.
  if (rules_Current && rules_Current->startup_info) rules_Current->startup_info(&h, slot);
  const uint8_t* header = Level.mission.header;
  // The ORF_HDR offsets lead to names inside the mission header. With no header loaded, each of
  // these names is null.
  auto file = [header](int32_t offset) { return header ? reinterpret_cast<const char*>(header + offset) : nullptr; };
  source.files[STARTUP_TEXT_FILE] = file(ORF_HDR_TEXT_FILE);
  source.files[STARTUP_DEPTH_FILE] = file(ORF_HDR_HEIGHT_MAP);
  source.files[STARTUP_WATER_FILE] = file(ORF_HDR_WATER_MAP);
  source.files[STARTUP_SHADOW_FILE] = file(ORF_HDR_SHADOW_MAP);
  source.files[STARTUP_TILE_ART_FILE] = file(ORF_HDR_TILE_SET);
  source.files[STARTUP_REF_FILE] = level_RefFile;
  source.files[STARTUP_SKY_FILE] = file(ORF_HDR_SKY);
  source.dynamic_models = &level_ServerDynamicModels;
  source.alternatives[0] = &slot->descriptions[0];
  source.alternatives[1] = &slot->descriptions[1];
  source.current = &slot->description;
  return startup_Build(Server.send_buffer, NET_PACKET_MAX - 4, &source);
}

// Spreads the sending over the frames. A slot is due when its index, masked with send_mask, equals
// the masked frame number. With mask 15, slot 1 is due in frames 1, 17 and 33, and slot 0 in 16
// and 32; with mask 1, even and odd slots take turns.
void send_all() {
  // Comes before the packets are written, so that events queued earlier in this tick can still go
  // out in it.
  Server_DistributeEvents();
  uint32_t due = Server.frame & Server.send_mask;
  uint32_t k = 0;
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    _PLAYER_SLOT* slot = &Server.slots[i];
    // A seated player who has not entered yet gets nothing but the start-up message. Nothing here
    // clears startup_due, so that message is built again on each of the slot's turns while the
    // flag stands.
    if (slot->in_use && (slot->entered || slot->startup_due) && k == due) {
      // These two globals are set only while this slot's packet is being written and sent, and are
      // null between slots.
      Server_CurrentSlot = slot;
      Server_CurrentAircraft = slot->aircraft;
      _WIRE_WRITER w;
      // The end mark always has its four bytes.
      wire_WriterInit(&w, Server.send_buffer, NET_PACKET_MAX - 4);
      if (slot->startup_due) {
        // startup_Build writes into the send buffer directly, so the writer's position has to be
        // moved past its bytes by hand.
        w.at = build_startup(slot);
        if (app_OptionFlags & 0x20000) startup_DumpToFile(Server.send_buffer, w.at, "_start_s.txt");
      } else {
        write_normal_packet(&w, slot);
      }
      // The last four bytes, held back until now, are released for the end mark: two 16-bit values
      // fill them exactly.
      w.capacity = NET_PACKET_MAX;
      wire_PutU16(&w, MSG_ENDMARK);
      wire_PutU16(&w, 0);
      Server.send_size = w.at;
      if (Server.send_size > Server.largest_packet) Server.largest_packet = Server.send_size;
      Server_SendToPLayer(slot);
      Server_CurrentSlot = nullptr;
      Server_CurrentAircraft = nullptr;
    }
    // Advances for unused slots too, so a slot's turn does not shift when others join or leave.
    k = (k + 1) & Server.send_mask;
  }
}

}  // namespace

_PLAYER_SLOT* Server_CurrentSlot = nullptr;
DCB* Server_CurrentAircraft = nullptr;

// The callers here pass matching values: an interval that is a power of two, the interval less one
// as mask, and its exponent as shift, as in 16, 15 and 4. The mask is applied with a bitwise and,
// so it must be of that form for the turns to come round evenly.
void Server_SetModeValues(int32_t interval, int32_t mask, int32_t shift) {
  Server.packet_interval = interval > 0 ? interval : 1;
  Server.send_mask = static_cast<uint32_t>(mask);
  Server.packet_shift = shift;
}

void Server_Open() {
  level_FreeDynamicList(&level_ServerDynamicModels);
  Server = {};
  player_SetLastAircraft(nullptr);
  Server_CurrentSlot = nullptr;
  Server_CurrentAircraft = nullptr;
  game_Paused = 0;
  // Must be the first allocation of the session: Server_Shutdown releases everything from this
  // anchor on, which is why the buffers below have no frees of their own.
  Server.anchor = mem_Alloc(0, 4, 0, "Server Anchor");
  Server.slots = static_cast<_PLAYER_SLOT*>(mem_Alloc(sizeof(_PLAYER_SLOT) * SERVER_SLOTS, 4, 0, "Player Buffer"));
  Server.send_buffer = static_cast<uint8_t*>(mem_Alloc(NET_PACKET_MAX, 4, 0, "Server.send_buffer_ptr"));
  if (!Server.slots || !Server.send_buffer) app_CantAllocateBox("Server_Init", "Player Buffer");
  std::memset(static_cast<void*>(Server.slots), 0, sizeof(_PLAYER_SLOT) * SERVER_SLOTS);
  // The memset leaves team at 0, so the -1 has to be written after it.
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) Server.slots[i].team = -1;
  if (!dllist_CreatePool(sizeof(_SERVER_EVENT), SERVER_EVENT_NODES, &Server.event_pool))
    app_CantAllocateBox("Server_Init", "DLL List");
  Server.tmp_buffer = static_cast<uint32_t*>(mem_Alloc(NET_PACKET_MAX, 4, 0, "Server TMP Buffer"));
  if (!Server.tmp_buffer) app_CantAllocateBox("Server_Init", "Server TMP Buffer");
  // The level load sets the packet rhythm through the mode values; these hold until then.
  if (session_IsMission)
    Server_SetModeValues(2, 1, 1);
  else
    Server_SetModeValues(16, 15, 4);
}

// The order matters: the server state must exist before the rules are chosen, and the rules are in
// place when the level loads.
void Server_Init() {
  Server_Open();
  Server_SelectRules();
  level_LoadServer();
  Server.level_start = level_ServerMark;
  Server.level_end = level_ServerEndMark;
  Server.frame = 1;
  Server.ticks_occupied = Server.ticks_empty = 0;
  if (!session_IsLocal) {
    Server.fade_pending = 1;
    // One entry for each of the 32 values that receive_index runs through. The chart is optional,
    // so a failed allocation merely leaves it off.
    Server.receive_load = static_cast<uint32_t*>(mem_Alloc(32 * 4, 4, 0, nullptr));
    if (Server.receive_load) std::memset(Server.receive_load, 0, 32 * 4);
  }
  Server.notice_sent = 0;
  _EDATE now;
  edate_GetNow(&now);
  edate_Format(Server.start_time, sizeof Server.start_time, &now);
}

// Returns 1 when the session is to end, otherwise 0. Frame numbers start at 1 and rise after
// sending, so the first tick serves the slots due in frame 1.
int32_t Server_Tick() {
  if (rules_Current && rules_Current->tick) rules_Current->tick();
  move_players();
  run_objects();
  receive_all();
  send_all();
  ++Server.frame;
  if (Server.player_count > 0)
    ++Server.ticks_occupied;
  else
    ++Server.ticks_empty;
  if (!session_IsLocal) {
    Server.receive_index = Server.frame & 31;
    if (server_keys()) return 1;
  }
  // Restarts and level changes wait until the tick's moves, receiving and sending are done, so
  // they never replace the world in the middle of those loops. ESC returns before this point and
  // leaves a pending request undone.
  if (Server.restart_request == 1) {
    session_RestartRound();
    Server.restart_request = 0;
  } else if (Server.restart_request == 2) {
    session_NextLevel();
    Server.restart_request = 0;
  }
  return session_ExitRequest ? 1 : 0;
}

void Server_DrawStatus() {
  // Works only in frames divisible by 32, so the average and the display are refreshed once in 32
  // ticks.
  if (Server.frame & 31) return;
  uint64_t sum = 0;
  for (uint32_t size : Server.size_ring) sum += size;
  // Divides by the full ring even before it has filled: after 16 packets of 400 bytes the result
  // is 6400 / 64 = 100, not 400.
  Server.average_packet = static_cast<uint32_t>(sum / 64);
  if (g_hooks.draw_status) g_hooks.draw_status(Server.receive_load);
}

void Server_Draw() {
  if (!session_IsLocal) Server_DrawStatus();
  if (Server.fade_pending) {
    Server.fade_pending = 0;
    if (g_hooks.fade_in) g_hooks.fade_in();
  }
}

// The object worlds are cleared before the memory from the anchor on is released, as their objects
// must not be reached afterwards.
void Server_Shutdown() {
  level_WaitSecond();
  level_ClosePaletteRefs();
  orf_Free();
  dcb_ClearWorlds();
  Level.static_count = 0;
  if (Server.anchor) mem_ReleaseFrom(Server.anchor);
  level_FreeServerPartInfo();
  state_GoBack();
  // Left set, the request would make the next session's first tick return 1 at once.
  session_SetExitRequest(0);
  if (!session_IsMission) {
    net_DestroyPlayer();
    net_CloseSession();
  }
  if (g_hooks.reset_colour_match) g_hooks.reset_colour_match();
  mem_TempReset();
  pak_FlushCache();
  level_FreeDynamicList(&level_ServerDynamicModels);
  if (g_host_links.session_tag) emem_FreeTagged(g_host_links.session_tag);
  rules_Current = nullptr;
  std::memset(net_PlayerNames, 0, sizeof(_PLAYER_NAME) * SERVER_SLOTS);
  // Nulls the slot pointer along with the rest, so joins and departures reported after the
  // shutdown return without touching released memory.
  Server = {};
  player_SetLastAircraft(nullptr);
}

void Server_RegisterNetCallbacks() {
  net_SetPlayerJoinedCallback(Server_OnPlayerJoined);
  net_SetPlayerLeftCallback(Server_OnPlayerLeft);
  net_SetSessionLostCallback(Server_OnSessionLost);
}

void Server_OnSessionLost() { Server.session_lost = 1; }

// Copies the hooks, so the caller's record need not outlive the call. Null empties them, and the
// drawing code then skips its calls.
void Server_SetHooks(const _SERVER_HOOKS* hooks) { g_hooks = hooks ? *hooks : _SERVER_HOOKS{}; }

void Server_SetHostLinks(const _SERVER_HOST_LINKS* links) { g_host_links = links ? *links : _SERVER_HOST_LINKS{}; }

void Server_LevelReleased() {
  if (g_host_links.level_released) g_host_links.level_released();
}

void Server_ReportPlayerDeath() {
  if (g_host_links.report_player_death) g_host_links.report_player_death();
}

// Sends the shared send buffer, so send_size must already be set. The size goes into a ring of the
// last 64 sends, from which Server_DrawStatus takes its average. A remote player is reached
// through the network, the local one through the in-process loop.
void Server_SendToPLayer(_PLAYER_SLOT* slot) {
  Server.size_ring[Server.size_index] = Server.send_size;
  Server.size_index = (Server.size_index + 1) & 63;
  if (Server.send_size > NET_PACKET_MAX) app_SendOverflowBox(static_cast<int32_t>(Server.send_size));
  if (slot->remote) {
    net_SendToPlayer(Server.send_buffer, Server.send_size, slot->transport_id);
    // A server-only process charts the driver's busy retries of the send with the frame's packets.
    if (Server.receive_load) Server.receive_load[Server.receive_index] += net_State.send_retries;
  } else
    net_LoopServerEnd.send_to_player(Server.send_buffer, Server.send_size, 0);
}

// Seats a player. The steps that can fail, buffers and aircraft, come before in_use and
// player_count are set, so a failed join only has to release the buffers and zero the slot.
void Server_OnPlayerJoined(const _NET_JOIN_ARGS* args) {
  if (!Server.slots) return;
  // Refused, changing nothing: a description of another size, no free seat, the rules' limit or no slot.
  static_assert(sizeof(_PLAYER_DESCRIPTION) == PLANE_DESC_WIRE_SIZE);
  if (args->joined_size != PLANE_DESC_WIRE_SIZE) return;
  if (!args->joined_data || Server.player_count >= Server.player_limit) return;
  if (Server_SlotOfSender(args->last_sender)) return;
  int32_t index = rules_Current && rules_Current->choose_slot ? rules_Current->choose_slot() : first_free_slot();
  // One test covers both a full table, reported as -1, and a seat chosen by the rules that is out
  // of range or taken.
  if (index < 0 || index >= SERVER_SLOTS || Server.slots[index].in_use) return;

  _PLAYER_SLOT* slot = &Server.slots[index];
  std::memset(static_cast<void*>(slot), 0, sizeof *slot);
  slot->transport_id = args->last_sender;
  // Transport id 0 stands for the local player; any other id is a remote one.
  slot->remote = slot->transport_id != 0;
  // The local player hands its own record; a remote one the wire form, which is checked as it is read.
  _PLAYER_DESCRIPTION joined{};
  if (slot->remote)
    plane_DecodeDescription(static_cast<const uint8_t*>(args->joined_data), &joined);
  else
    std::memcpy(&joined, args->joined_data, sizeof joined);
  // All three start equal. In a network game the loadout builders replace the two alternatives,
  // while description keeps what the player brought; in a mission the alternatives stay as joined.
  slot->description = slot->descriptions[0] = slot->descriptions[1] = joined;
  if (!session_IsMission) {
    if (session_IsCaptureFlag)
      acft_BuildCtfLoadout(&joined, &slot->descriptions[0], &slot->descriptions[1]);
    else
      acft_BuildDeathmatchLoadout(&joined, &slot->descriptions[0], &slot->descriptions[1]);
  }
  // Set before the aircraft is created, as the creation goes by the slot number.
  slot->number = static_cast<uint32_t>(index);
  slot->team = -1;
  if (!alloc_slot_buffers(slot)) {
    free_slot_buffers(slot);
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    return;
  }
  Server_CreateSlotAircraft(slot);
  if (!slot->aircraft) {
    free_slot_buffers(slot);
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    return;
  }
  slot->in_use = 1;
  slot->entering = 1;
  slot->squadron_cursor = 0;
  fill_name_entry(slot);
  if (slot->remote) Server_BuildStaticList(slot);
  // The slot was zeroed above, so a new player's first start-up message has id 1. A reset raises
  // it again, while repeats of the same message keep their number.
  ++slot->startup_id;
  slot->startup_due = 1;
  char model[17] = {};
  // The 17th byte supplies the terminator when the file name fills all 16.
  std::memcpy(model, slot->descriptions[0].plane_pak_filename, 16);
  slot->model_id = model[0] ? static_cast<uint32_t>(netslot_AddDynamicModel(model)) : NETSLOT_NONE;
  // The clients draw the real model by its dynamic slot; the server's object holds the placeholder. Without a
  // dynamic slot (255) the aircraft keeps its start slot's model.
  if (_CLIENT_DCB* a = dcb_Long(slot->aircraft); a && slot->model_id != NETSLOT_NONE) {
    a->model_slot = static_cast<uint16_t>(slot->model_id);
    a->model = Level.effect_models[LEVEL_FX_PAPER].model;
  }
  ++Server.player_count;
  if (Server.player_count > Server.peak_players) Server.peak_players = Server.player_count;
}

// Unseats a player. The slot is not zeroed: its number, name entry and aircraft are still needed
// for the events queued below, and the next join clears it.
void Server_OnPlayerLeft(const _NET_JOIN_ARGS* args) {
  if (!Server.slots) return;
  _PLAYER_SLOT* slot = Server_SlotOfSender(args->last_sender);
  if (!slot) return;
  --Server.player_count;
  netslot_ReleaseDynamicModel(static_cast<int32_t>(slot->model_id));
  // Has to follow the lookup above, since Server_SlotOfSender finds only slots in use.
  slot->in_use = 0;
  free_slot_buffers(slot);
  // The memory behind these went with the slot's range, the event nodes included, so the pointers
  // are dropped before more events are queued.
  slot->confirm_buffer = slot->tag_buffer = nullptr;
  slot->object_queue = nullptr;
  slot->event_list = nullptr;
  slot->event_pool = {};
  char name[sizeof(_PLAYER_NAME::name) + 1] = {};
  if (slot->name_entry) std::memcpy(name, slot->name_entry->name, sizeof slot->name_entry->name);
  Server_QueueGameText(kTextLeft, name, nullptr, 0, 3, nullptr, -1);
  // The rules see the slot while it still holds its aircraft and name.
  if (rules_Current && rules_Current->player_left) rules_Current->player_left(slot);
  DCB* aircraft = slot->aircraft;
  if (aircraft) {
    // Serial and position are read here, so this must come before the aircraft is discarded.
    Server_QueueEventC(EVT_AIRKILL, aircraft->serial, 1024, EVT_TO_RANGE | EVT_NOT_SENDER, kDepartureRange, slot,
                       &aircraft->position.x);
  }
  _SERVER_EVENT_ARGS scores{};
  scores.addressing = 0;
  scores.sender = nullptr;
  Server_QueueScoreList(&scores);
  // Emptied before the player info is queued, so that the seat is already nameless by then.
  if (slot->name_entry) slot->name_entry->name[0] = 0;
  _SERVER_EVENT_ARGS info{};
  info.value = slot->number;
  info.sender = slot;
  Server_QueuePlayerInfo(&info);
  if (aircraft) {
    // Breaks the link back to the slot, so that Server_SlotOf no longer leads from this object to
    // a seat that may soon belong to another player.
    if (_CLIENT_DCB* a = dcb_Long(aircraft)) a->player_slot = nullptr;
    dcb_Discard(aircraft);
    objq_ListUnlink(aircraft);
    objq_ClearTargetRefs(aircraft);
  }
  slot->aircraft = nullptr;
}

// Overwrites slot->aircraft without discarding an earlier one, so that one must be gone or handed
// over already. On failure the pointer is null, which a join takes as a refusal.
void Server_CreateSlotAircraft(_PLAYER_SLOT* slot) {
  DCB* aircraft = session_CreatePlayerAircraft(static_cast<int32_t>(slot->number));
  slot->aircraft = aircraft;
  // Set before the rules hook runs, so that a type assigned there is kept.
  slot->player_type = 0xFFFF;
  if (!aircraft) return;
  if (_CLIENT_DCB* a = dcb_Long(aircraft)) a->player_slot = slot;
  if (rules_Current && rules_Current->aircraft_placed) rules_Current->aircraft_placed(slot, aircraft);
}

// Keeps each player's present aircraft and registers it again; no new start-up message is asked
// for. Server_ResetPlayers is the fuller counterpart.
void Server_RegisterPlayers() {
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    _PLAYER_SLOT* slot = &Server.slots[i];
    if (!slot->in_use) continue;
    clear_round_state(slot);
    if (slot->remote) Server_BuildStaticList(slot);
    if (slot->aircraft) session_RegisterAircraft(slot->aircraft);
  }
}

// Gives each seated player a new aircraft and start-up message without a new join. Clearing
// entered holds back normal packets once startup_due is cleared, until the player has entered
// again.
void Server_ResetPlayers() {
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    _PLAYER_SLOT* slot = &Server.slots[i];
    if (!slot->in_use) continue;
    clear_round_state(slot);
    slot->statics_left = slot->entering = slot->entered = slot->static_batch = slot->static_stamp = 0;
    Server_CreateSlotAircraft(slot);
    if (slot->remote) Server_BuildStaticList(slot);
    ++slot->startup_id;
    slot->startup_due = 1;
  }
}

// Walks the active list of the server world from its head, so the cost grows with the number of
// objects. Returns null when no active object has the serial.
DCB* Server_FindObjectById(uint32_t id) {
  for (_CLIENT_DCB* o = dcb_ServerWorld.active_head; o; o = o->active_next)
    if (o->serial == id) return o;
  return nullptr;
}

// Null when the object has no long form or no player is linked to it, as after a departure.
_PLAYER_SLOT* Server_SlotOf(const DCB* aircraft) {
  const _CLIENT_DCB* a = dcb_Long(aircraft);
  return a ? static_cast<_PLAYER_SLOT*>(a->player_slot) : nullptr;
}

_PLAYER_SLOT* Server_SlotOfSender(uint32_t sender) {
  if (!Server.slots) return nullptr;
  // The in_use test is essential: an unused slot has transport id 0, the local player's, and a
  // vacated one still holds its former player's id.
  for (int32_t i = 0; i < SERVER_SLOTS; ++i)
    if (Server.slots[i].in_use && Server.slots[i].transport_id == sender) return &Server.slots[i];
  return nullptr;
}
