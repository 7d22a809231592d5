// The screen HUD's pass: its switches and colour, the warped back end of the HUD plane, the clip windows and
// hud_Draw, which places the HUD plane on the cockpit's HUD glass and draws the elements in order.
#include "cockpit/hud/hud.h"

#include "cockpit/hud/hud_extras.h"
#include "cockpit/input/actions.h"
#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_display.h"
#include "cockpit/panels/pit_panels.h"
#include "cockpit/panels/pit_quad.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/gfx_colour.h"
#include "graphics/stroke.h"
#include "shell/app_profile.h"
#include "shell/bytes.h"
#include "shell/settings.h"
#include "world/dcb.h"
#include "world/objq.h"

// Draws the head-up display as a flat plane of 256 x 256 units warped onto the four screen corners
// of the cockpit glass. A pass decides whether the HUD can be seen, copies the aircraft's state
// into hud_Input, takes the projection centre from the HUD picture, and then runs the elements in
// a fixed order. The elements draw through the small line, circle and text helpers, which scale
// HUD units to the warp's square and report to hud_Probe where a watcher is set. The pass borrows
// the current view, the colour slots and the display lock, and gives them back at its end.
int32_t& hud_Enabled = app_StartWords.hud_shown;
int32_t hud_UseScreenPath = 0;
uint8_t hud_Suppressed = 0;
uint8_t hud_Colour = 16;
int32_t hud_TapeReference[4] = {0, 0, 0, 0};
uint8_t hud_TargetOffHud = 0;
uint8_t hud_ApproachActive = 0;
int32_t hud_WrongWay = 0;
_WARP_POINT hud_GlassQuad[4];
uint8_t hud_DisplayMarks[3];
_HUD_FRAME hud_Frame = {0x4000, 0x4000, 0, 0, 0x10000, 0x10000};
_HUD_INPUT hud_Input;
_HUD_PROBE hud_Probe;

namespace {

// Whole HUD units to the warp's unit square (16.16, 256 units a side).
constexpr int32_t unit(int32_t v) { return v * 256; }

// The signed difference a - b of two 25-bit angles in 1/512 turn.
int32_t turn512(int32_t a, int32_t b) {
  // The shift by 7 puts the 25-bit angle at the top of the word, so unsigned wrap-around does the
  // modulo and the signed shift back yields -256 to 255. For a = 0x10000 and b = 0x1ff0000 the
  // result is 2, not -510.
  const uint32_t d = (static_cast<uint32_t>(a) << 7) - (static_cast<uint32_t>(b) << 7);
  return static_cast<int32_t>(d) >> 23;
}

// True when the view is more than 90 degrees (0x80 of 512) off the nose in yaw or pitch. With the
// padlock up and a target, the camera's angles are compared with the aircraft's; otherwise the
// look angles already are the offset, and 0x81 to 0x17f counts as away. Exactly 90 degrees still
// shows the HUD.
bool turned_away() {
  const DCB* player = Player.object;
  const DCB* target = player ? static_cast<const _CLIENT_DCB*>(player)->target : nullptr;
  if ((view_Flags & VIEW_PADLOCK_UP) && target) {
    const int32_t dy = turn512(player->attitude.yaw, view_CameraAngles.yaw);
    const int32_t dp = turn512(player->attitude.pitch, view_CameraAngles.pitch);
    return dy > 0x80 || dy < -0x80 || dp > 0x80 || dp < -0x80;
  }
  const int32_t yaw = (view_Look.yaw & 0x1ffffff) >> 16;
  const int32_t pitch = (view_Look.pitch & 0x1ffffff) >> 16;
  return (yaw > 0x80 && yaw < 0x180) || (pitch > 0x80 && pitch < 0x180);
}

// The 2-D context's colour slots 16-22, given the palette's entries 16-22 for the pass.
struct _SAVED_SLOTS {
  _GFX_COLOUR colours[7];
};
// Must be paired with restore_hud_slots on the same saved set, or later 2-D drawing keeps the
// HUD's colours.
void load_hud_slots(_SAVED_SLOTS* saved) {
  for (int32_t i = 0; i < 7; ++i) {
    saved->colours[i] = gfx_Context.colours[16 + i];
    gfx_Context.colours[16 + i].index = static_cast<uint32_t>(16 + i);
    gfx_Context.colours[16 + i].pixel = gfx_PaletteLookup[16 + i];
  }
}
void restore_hud_slots(const _SAVED_SLOTS& saved) {
  for (int32_t i = 0; i < 7; ++i) gfx_Context.colours[16 + i] = saved.colours[i];
}

// The order is also the painting order. Target elements need bit 0x01 of the player's kind_flags,
// and mode bit 0x40 chooses the bomb and gun cues in place of the approach guidance.
void draw_elements() {
  hud_WeaponReadoutDraw();
  hud_PitchLadderDraw();
  hud_WaypointReadoutsDraw();
  hud_FlightPathDraw();
  for (int32_t tape = 0; tape < 4; ++tape) hud_BoxedReadout(tape);
  hud_HeadingScaleDraw();
  hud_SteeringCaretDraw();
  const DCB* player = Player.object;
  if (player && (player->kind_flags & 0x01)) {
    hud_TargetDataDraw();
    hud_TargetMarkersDraw();
  }
  if (hud_Input.mode_flags & 0x40) {
    hud_BombCueDraw();
    hud_GunCueDraw();
  } else {
    hud_ApproachDraw();
  }
  if (hud_WrongWay) hud_WrongWayDraw();
}

}  // namespace

void hud_ColourSet() {
  const int32_t level = ctrl_Startup.timeofday == 1 ? settings_Current.hud_colour : settings_Current.hud_brightness;
  // Clamping keeps the colour within 16-22, the slots that load_hud_slots fills: a setting of 9
  // gives 22, and -1 gives 16.
  const int32_t clamped = level < 0 ? 0 : (level > 6 ? 6 : level);
  hud_Colour = static_cast<uint8_t>(16 + clamped);
}

void hud_ResetTapes() {
  for (int32_t& r : hud_TapeReference) r = HUD_NO_REFERENCE;
}

// Watchers get 1/128 units and the warp gets 1/65536 of the square, so x = 128 is reported as
// 0x4000 and drawn at 0x8000. hud_LineSub reaches the same place by doubling 0x4000.
void hud_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (hud_Probe.line) hud_Probe.line(x0 << 7, y0 << 7, x1 << 7, y1 << 7);
  draw_WarpedLine(unit(x0), unit(y0), unit(x1), unit(y1), hud_Colour);
}

void hud_LineSub(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (hud_Probe.line) hud_Probe.line(x0, y0, x1, y1);
  draw_WarpedLine(x0 * 2, y0 * 2, x1 * 2, y1 * 2, hud_Colour);
}

void hud_DashedSub(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (hud_Probe.line) hud_Probe.line(x0, y0, x1, y1);
  draw_WarpedStyledLine(x0 * 2, y0 * 2, x1 * 2, y1 * 2, hud_Colour, 1, 3, 8);
}

// Circles are not reported to hud_Probe.
void hud_CircleSub(int32_t x, int32_t y, int32_t radius) { draw_WarpedCircle(x * 2, y * 2, radius * 2, hud_Colour); }

void hud_TextSub(const char* text, int32_t x, int32_t y, int32_t flags) {
  if (hud_Probe.text) hud_Probe.text(text, x, y, flags);
  draw_WarpedStrokeText(text, x * 2, y * 2, hud_Colour, flags);
}

void hud_ClipGeneral() {
  // With the eye inside, the window extends past the glass square to -256; otherwise it is held
  // within the glass, with a margin at the top and bottom.
  if (view_Flags & VIEW_EYE_INSIDE)
    draw_SetWarpClip(unit(-256), unit(-256), unit(256), unit(256));
  else
    draw_SetWarpClip(unit(0), unit(20), unit(255), unit(235));
}

void hud_ClipLadder() { draw_SetWarpClip(unit(35), unit(52), unit(206), unit(202)); }

// The result depends on Player.object alone. Without a current waypoint the bearing keeps its old
// value, so has_waypoint has to be tested first; the flight values likewise change only when
// Plane.instance is set.
bool hud_ReadAircraft() {
  const DCB* player = Player.object;
  if (!player) return false;
  const auto* c = static_cast<const _CLIENT_DCB*>(player);
  hud_Input.yaw = player->attitude.yaw;
  hud_Input.pitch = player->attitude.pitch;
  hud_Input.roll = player->attitude.roll;
  hud_Input.disp_x = c->displacement.x;
  hud_Input.disp_y = c->displacement.y;
  hud_Input.disp_z = c->displacement.z;
  hud_Input.has_waypoint = c->waypoints.current ? 1 : 0;
  if (c->waypoints.current) {
    const uint8_t* w = c->waypoints.current;
    const _FIX_VECTOR target = {bytes_S32(w), bytes_S32(w + 4), bytes_S32(w + 8)};
    hud_Input.waypoint_bearing = objq_Bearing(&player->position, &target);
  }
  if (const _PLANE* p = Plane.instance) {
    hud_Input.speed = fvec_Length(&p->velocity);
    hud_Input.height = p->height_above_ground;
    hud_Input.vertical = p->velocity.y;
    hud_Input.angle_of_attack = p->angle_of_attack;
    hud_Input.mode_flags = p->mode_flags;
  }
  return true;
}

void hud_Draw() {
  if (!hud_Enabled) return;
  // This test comes before the hud_Suppressed exit, so a suppressed HUD still clears the glass
  // layer when the pilot looks away.
  if (turned_away()) {
    pit_GlassLayerActive = 0;
    return;
  }
  if (hud_Suppressed) return;
  if (!(view_Flags & (VIEW_KEEP_GROUND_HEADING | VIEW_PANEL_REPAINT | VIEW_PANEL))) return;
  if (!hud_ReadAircraft()) return;
  hud_ApproachActive = 0;
  hud_ColourSet();

  // The HUD picture's projection centre, then the screen as the target with it.
  frame_SaveViewport();
  view_PanelNumber = 14;
  pit_ViewArtSelect();
  // The offsets are the distance from the picture's centre to the HUD's own at 0x4000 (unit 128):
  // a centre_x of 0x3e00 gives 0x200, or 4 units.
  hud_Frame = {0x4000,  0x4000, 0x4000 - draw_CurrentView.centre_x, 0x4000 - draw_CurrentView.centre_y,
               0x10000, 0x10000};
  gfx_SetStrokeFont(0, 0x600, 0x600, 0);
  // Copied out before frame_RestoreViewport, since the panel art's view is only current until
  // then.
  const int32_t picture_scale = draw_CurrentView.scale;
  const int32_t centre_x = draw_CurrentView.centre_x, centre_y = draw_CurrentView.centre_y;
  frame_RestoreViewport();
  const _SCREEN_VIEW screen = draw_CurrentView;
  draw_CurrentView.scale = picture_scale;
  draw_CurrentView.centre_x = centre_x;
  draw_CurrentView.centre_y = centre_y;

  pit_PanelQuadDraw(hud_GlassQuad);
  // The quad is stored row by row, so the last two corners are swapped to go round the outline.
  draw_SetWarpQuad(hud_GlassQuad[0], hud_GlassQuad[1], hud_GlassQuad[3], hud_GlassQuad[2]);
  bool locked_here = false;
  // A lock the caller already holds is left alone. After locking here, the pixel pointer is taken
  // afresh from disp_ScreenView.
  if (!disp_IsLocked()) {
    disp_Lock();
    locked_here = true;
    draw_CurrentView.pixels = disp_ScreenView.pixels;
  }
  // Without pixels only the drawing is skipped; the unlock and the view's restoration below still
  // run.
  if (draw_CurrentView.pixels) {
    draw_CurrentView.scale = 250;
    hud_ClipGeneral();
    _SAVED_SLOTS slots;
    load_hud_slots(&slots);
    draw_elements();
    restore_hud_slots(slots);
  }
  if (locked_here) disp_Unlock();
  draw_CurrentView = screen;
  draw_SetCurrentView(&disp_ScreenView);
  // Drawn after the screen view is back, so the arrow is not placed with the HUD picture's centre
  // and scale.
  if (settings_Current.easy_mode) hud_TargetArrowDraw();
}
