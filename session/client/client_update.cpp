// The client's mode slots: start and end, the tick with its object loop, the draw, the callbacks and the resets.
#include "session/client/client_update.h"

#include <cstring>

#include "cockpit/input/ctrl.h"
#include "cockpit/input/inmap.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/ovl_msg.h"
#include "cockpit/pit.h"
#include "flight/model/eject.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/cam_flight.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "session/client.h"
#include "session/net.h"
#include "session/net/gamemode.h"
#include "session/netmsg.h"
#include "session/rules/client_round.h"
#include "shell/bin.h"
#include "shell/ekey.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "sound/snd.h"
#include "sound/snd_emit.h"
#include "sound/snd_request.h"
#include "sound/snd_voice.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/terrain_blocks.h"

_CLIENT_STATE client_State;
uint8_t client_PlayerNames[CLIENT_PLAYER_NAMES][42];

namespace {

// The client's run: set by its init, cleared by its shutdown.
struct ClientRun {
  void* anchor;         // "Client Anchor": every client block lies after it
  int32_t init_failed;  // a block could not be had: the first update ends the mode
  _INMAP* input_map;
};
ClientRun g_run;

constexpr uint32_t kCockpitView = 0x100;

// A text of the game's table, or null when the table or the entry is missing.
const char* game_text(int32_t index) {
  const _TEXT_RESOURCE_ENTRY* entry = bin_GameStrings ? bin_GetEntry(bin_GameStrings, index) : nullptr;
  return entry ? entry->data : nullptr;
}

// While the ejection flag is set, the object of the ejection-seat view: the seat the camera and
// the listener follow in place of the aircraft.
const DCB* ejection_seat() {
  const _VIEW_SLOT* slot = view_Slots[VIEW_KIND_EJECTION];
  return eject_Flag && slot ? slot->object : nullptr;
}

void fill_cam_tick(_CAM_TICK* tick) {
  *tick = {};
  _PLANE* plane = Plane.instance;
  if (plane) {
    tick->aircraft_frame = &plane->frame;
    tick->aircraft_velocity = &plane->velocity;
    tick->mode_flags = plane->mode_flags;
  }
  const _CLIENT_DCB* o = Player.object ? dcb_Long(Player.object) : nullptr;
  if (o) tick->yaw_rate = o->rates.yaw;
  tick->set_canopy = Plane.current_class.slots.set_canopy;
  tick->ejection_seat = ejection_seat();
}

// The listener sits at the camera; after an ejection it moves with the seat.
void listener_update() {
  int32_t position[3] = {view_CameraPosition.x, view_CameraPosition.y, view_CameraPosition.z};
  int32_t velocity[3] = {0, 0, 0};
  if (const _CLIENT_DCB* seat = dcb_Long(ejection_seat()))
    velocity[0] = seat->displacement.x, velocity[1] = seat->displacement.y, velocity[2] = seat->displacement.z;
  Client.camera = view_CameraPosition;
  snd_UpdateEmitters(position, velocity);
}

void exit_to_front_end() {
  if (g_run.input_map) {
    inmap_Install(nullptr);
    inmap_Free();
    g_run.input_map = nullptr;
  }
}

}  // namespace

void client_Init() {
  net_SetSessionLostCallback(client_OnSessionLost);
  net_SetServerLeftCallback(client_OnServerLeft);
  net_SetSystemNoticeCallback(client_OnSystemNotice);
  state_SingleFrame = 0;
  gamemode_SeatLocalPlayer();
  client_State = {};
  g_run = {};
  Client.frame = 0;
  g_run.anchor = mem_Alloc(0, 4, 0, "Client Anchor");
  bool ok = g_run.anchor && client_InitMessages();
  if (ok) {
    client_State.current_tags = static_cast<uint32_t*>(mem_Alloc(NET_PACKET_MAX, 4, 0, "Client.tmp_buffer"));
    ok = client_State.current_tags != nullptr;
  }
  client_State.previous_tags = Client.event_tag_buffer;
  // A client without its blocks ends at its first update; the shutdown frees what exists.
  if (!ok) {
    g_run.init_failed = 1;
    session_SetExitRequest(1);
  }
  ekey_Reset();
  ovl_RepeaterInit();
  if (!session_IsServer) std::memset(client_PlayerNames, 0, sizeof client_PlayerNames);
  client_State.fade_pending = 1;
  client_State.nearest_threat = 0xffffffff;
  Client.round = -1;
  g_run.input_map = inmap_Load();
  if (g_run.input_map) inmap_Install(g_run.input_map);
  app_VoiceInit();
  client_State.clear_pending = 1;
}

void client_ReceiveAll() {
  uint32_t length = 0, sender = 0;
  while (const uint8_t* packet = netmsg_Receive(1, &length, &sender)) client_ParsePacket(packet, length);
  if (client_State.object_data_seen) {
    client_State.object_data_seen = 0;
    client_State.expected_update_tick += client_State.update_rate;
  }
}

void client_UpdateObjects() {
  _DCB_WORLD* w = &dcb_ClientWorld;
  if (!ovl_Paused()) {
    for (_CLIENT_DCB* r = w->replica_head; r;) {
      _CLIENT_DCB* next = r->active_next;
      client_ReplicaStep(r);
      r = next;
    }
    dcb_RunObjectPasses(w);
    client_UpdateCockpitTones();
  }
  dcb_FlushClient();
}

void client_GridObjects() {
  // Without the level's block tables there is no grid to enter objects into.
  if (!terrain_FrameObjects || !terrain_FrameObjectStamps) return;
  for (_CLIENT_DCB* r = dcb_ClientWorld.replica_head; r; r = r->active_next) dcb_InsertIntoFrameGrid(r);
  for (_CLIENT_DCB* o = dcb_ClientWorld.active_head; o; o = o->active_next) dcb_InsertIntoFrameGrid(o);
}

int32_t client_Update() {
  if (g_run.init_failed) return 1;
  uint32_t mask = 1 | ((view_Flags & kCockpitView) ? 2 : 4);
  snd_SetConditionMask(mask);
  inmap_KeyModeSet(ovl_MapShown() ? 3 : (ovl_Paused() || ovl_PageShown()) ? 2 : 1);
  if (!client_State.connected) client_ReceiveAll();
  if (client_State.connected) {
    ctrl_FrameInput();
    ctrl_QuitCommandCheck();
    client_State.ticks_since_sync += 1;
    client_ReceiveAll();
    client_UpdateObjects();
    if ((Client.frame & static_cast<uint32_t>(client_State.send_mask)) == 0) client_SendPacket();
    _CAM_TICK tick;
    fill_cam_tick(&tick);
    tick.paused = ovl_Paused();
    cam_DriveTick(&tick);
    Client.frame += 1;
    listener_update();
  }
  switch (session_ExitRequest) {
    case 0: return 0;
    case 2:
      session_SetExitRequest(0);
      // The server's round restarts only where this process runs the server.
      gamemode_RestartServerRound();
      session_ClientRestart();
      Client.round += 1;
      return 0;
    case 3:
      session_SetExitRequest(0);
      session_ClientRestart();
      if (client_State.instructions == 1) {
        ovl_ShowPage(7);
        view_SetRequestedSlot(view_Slots[VIEW_KIND_FOLLOW]);
      }
      return 0;
    default: return 1;
  }
}

void client_Draw() {
  if (client_State.clear_pending) {
    client_State.clear_pending = 0;
    disp_ClearAllBuffers();
  }
  if (!client_State.connected) return;
  frame_Render();
  if (client_State.fade_pending) {
    client_State.fade_pending = 0;
    level_FadeIn(pal_CurrentPalette, 8);
  }
}

void client_Shutdown() {
  level_WaitSecond();
  app_VoiceShutdown();
  exit_to_front_end();
  snd_StopAll();
  level_ClosePaletteRefs();
  level_FreeCursorArt();
  state_SingleFrame = 0;
  // What lives in the client's memory is let go of before that memory goes with the anchor.
  plane_ReleaseInstance();
  cam_FreeStandardCameras();
  level_FlushPaks();
  if (!session_IsLocal) level_FreeDynamicList(&level_ClientDynamicModels);
  level_ClearTerrainTables();
  // A client alone releases its whole level; in host mode the game mode releases it after the server's end,
  // and only the client's sound bank lies in the client's memory.
  if (session_IsLocal)
    level_FreeSoundBank();
  else
    level_ReleaseLevel();
  player_ForgetObjects();
  view_ForgetObjects();
  client_ClearMessages();
  hw3d_DropTextures();
  if (g_run.anchor) mem_ReleaseFrom(g_run.anchor);
  level_FreeClientPartInfo();
  // The client level's marks went with that memory: the next flight's start-up finds no level to clean.
  level_ClientMark = level_ClientEndMark = nullptr;
  dcb_ClientWorld = {};
  state_GoBack();
  if (!session_IsServer && !session_IsMission && !client_State.session_lost) {
    net_DestroyPlayer();
    net_CloseSession();
  }
  mem_TempReset();
  level_FadeOut(pal_CurrentPalette, 16);
  if (!session_IsServer) orf_ClearLoadedMission();
  client_State = {};
  g_run = {};
}

void client_OnSessionLost() {
  client_State.session_lost = 1;
  if (const char* text = game_text(724)) msg_Post(text);
}

void client_OnServerLeft() { client_OnSessionLost(); }

void client_OnSystemNotice(uint32_t value) {
  const char* format = game_text(725);
  if (!format) return;
  char text[160];
  print_Format(format, text, sizeof text, value);
  msg_Post(text);
}

void client_ResetNetState() {
  snd_StopAll();
  mem_TempReset();
  Client.static_stamp = 0xffff;
  if (!session_IsServer)
    for (auto& entry : client_PlayerNames) {
      std::memset(entry, 0, sizeof entry);
      entry[40] = entry[41] = 0xff;
    }
}

void client_RespawnReset() {
  client_ResetNetState();
  Client.frame = 0;
  client_State.ticks_since_sync = client_State.expected_update_tick = 0;
  client_State.replicas_kept = client_State.replicas_created = 0;
  client_ResetViews();
  if (Player.object) dcb_QueueActivate(Player.object);
  // The sounds stopped with the net state: the cockpit's emitters and the aircraft's engine start again.
  client_ReplicaEmittersLost();
  client_InitEmitters();
  if (Player.object) {
    uint32_t engine = client_CreateEngineEmitter(Player.object);
    static_cast<_PLAYER_DCB*>(Player.object)->emitter = engine ? static_cast<int32_t>(engine) : -1;
  }
}

void client_AwaitNewLevel() {
  client_State.connected = 0;
  // The cockpit's art is let go of with the released level, and loaded again with the new one.
  pit_CockpitFree();
}

void client_ResetForNewLevel() {
  client_ResetNetState();
  Client.frame = 0;
  client_State.ticks_since_sync = client_State.expected_update_tick = 0;
  client_State.connected = 0;
  client_State.statics_created = 0;
  client_State.fade_pending = 1;
}

void client_ResetViews() {
  // The frame's flight-start reset: its pages, toggles and counters, the view selection and the ejection flag.
  frame_ResetState();
  Client.frame = 1;
  DCB* aircraft = Player.object;
  view_PlayerObject = aircraft;
  for (_VIEW_SLOT* slot : view_Slots)
    if (slot) slot->object = aircraft;
  if (view_Slots[VIEW_KIND_MISSILE]) view_Slots[VIEW_KIND_MISSILE]->object = nullptr;
  if (view_Slots[VIEW_KIND_TARGET]) view_Slots[VIEW_KIND_TARGET]->object = nullptr;
  view_SetRequestedSlot(view_Slots[VIEW_KIND_FOLLOW]);
}
