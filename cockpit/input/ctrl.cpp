// The frame input step: the input record rebuilt from the map each tick, the page keys, the requested page and the
// look; the quit check, the stick's dead zone and the target of the target list.
#include "cockpit/input/ctrl.h"

#include <cmath>

#include "cockpit/input/inmap.h"
#include "cockpit/overlay/ovl.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/fcam.h"
#include "shell/session_flags.h"
#include "shell/util.h"
#include "world/dcb.h"
#include "world/level.h"

// Turns device input into one InputPacket per tick and lets it steer the view, the pages and the
// player's target. A flight starts by loading and installing the map; each tick then chooses the
// key mode and runs ctrl_FrameInput, after which the quit check and the stick test read the
// finished packet. The target functions work apart from the packet, on the level's list and the
// TARGET view slot.
int32_t ctrl_AircraftChoice = 0;
int32_t ctrl_TargetIndex = 0;

namespace {

// The outside stunt camera takes the look in degrees: look_x 0.5 adds 1 to the wanted heading.
// Otherwise the look is scaled to binary angle units: 0.5 rounds to 512, which turns the yaw by
// 65536 and the pitch by 32768.
void look() {
  const _INPUT_PACKET& p = InputPacket;
  if ((p.look_x == 0.0f && p.look_y == 0.0f) || !(view_Flags & VIEW_MOUSE_LOOK)) return;
  if (cam_Outside && cam_Current == cam_Outside && fcam_StuntCameraOn) {
    cam_Outside->wanted.heading = util_NormalizeDegrees(cam_Outside->wanted.heading + p.look_x * 2.0f);
    cam_Outside->wanted.pitch = util_NormalizeDegrees(cam_Outside->wanted.pitch - p.look_y);
    return;
  }
  const int32_t yaw = static_cast<int32_t>(std::lround(p.look_x * 1023.0f)) * 128;
  int32_t pitch = static_cast<int32_t>(std::lround(p.look_y * 1023.0f)) * 64;
  if (view_Flags & 0x4000) pitch = -pitch;
  // Added as unsigned numbers, so that a sum past the range wraps round instead of being a signed
  // overflow.
  view_Look.yaw = static_cast<_BINANGLE>(static_cast<uint32_t>(view_Look.yaw) + static_cast<uint32_t>(yaw));
  view_Look.pitch = static_cast<_BINANGLE>(static_cast<uint32_t>(view_Look.pitch) + static_cast<uint32_t>(pitch));
}

}  // namespace

void ctrl_FlightInputStart(bool ctrl_fixup) {
  inmap_Load();
  // The fix-up changes bindings, so it must come before the install, which sorts them and builds
  // the lookup tables from their codes.
  if (ctrl_fixup) inmap_CtrlFixup();
  inmap_Install(inmap_Current);
}

void ctrl_FlightInputEnd() {
  // The tables and pending events point into the map's bindings, so they go before the map is
  // freed.
  inmap_Install(nullptr);
  inmap_Free();
}

// The map page is tested first, so it gets mode 3 even while the game is paused.
void ctrl_KeyModeChoose() {
  if (ovl_State.map_shown)
    inmap_KeyModeSet(3);
  else if (game_Paused || ovl_State.current || frame_PageKeys)
    inmap_KeyModeSet(2);
  else
    inmap_KeyModeSet(1);
}

void ctrl_FrameInput() {
  InputPacketPrevious = InputPacket;
  // Zeroed before the poll and the key delivery, so that only a request made in this tick opens a
  // page.
  ovl_State.request = 0;
  inmap_PacketClear();
  inmap_Poll();
  ovl_DeliverKeys();
  if (ovl_State.request) ovl_SelectPage(ovl_State.request);
  look();
  // Comes last: requested pages and the look still work while the choice is pending, but the
  // packet left for later readers is blank.
  if (ctrl_AircraftChoice == -1) inmap_PacketClear();
}

void ctrl_QuitCommandCheck() {
  if (Plane.instance && (Plane.instance->mode_flags & 0x2) && InputPacket.input_event == 41) session_SetExitRequest(1);
}

bool ctrl_StickMoved() {
  const _INPUT_PACKET& p = InputPacket;
  return std::fabs(p.stick_x) >= 0.2f || std::fabs(p.stick_y) >= 0.3f || std::fabs(p.rudder) >= 0.2f;
}

void ctrl_TargetCurrent() {
  DCB* player = Player.object;
  const _LEVEL_KIND_LIST& list = Level.bomb_target_list;
  // With an empty list the index falls back to 0 and the target below becomes null, which clears
  // the player's old target.
  if (ctrl_TargetIndex < 0 || ctrl_TargetIndex >= list.count) ctrl_TargetIndex = 0;
  DCB* target = list.count > 0 && list.count <= LEVEL_KIND_LIST_MAX ? list.items[ctrl_TargetIndex] : nullptr;
  if (player) static_cast<_CLIENT_DCB*>(player)->target = target;
}

void ctrl_TargetChanged(DCB* target) {
  if (!session_IsMission) return;
  _VIEW_SLOT* slot = view_Slots[VIEW_KIND_TARGET];
  if (slot) view_SetSlotObject(slot, target);
}
