// The flight frame on both paths: the outside view's layers in their order, the cockpit-only
// view, the HUD and message layers, the glare tint and haze overlay, and the pending view change.
#include "flight/view/frame_render.h"

#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/view/sky_sun.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/hw3d.h"
#include "graphics/sky.h"
#include "graphics/tri.h"
#include "graphics/util_pixel.h"
#include "graphics/viewcam.h"
#include "world/dcb.h"
#include "world/level.h"

// Draws one flight frame on the hardware or software path. frame_Render brackets either path with
// the screen shake; each path draws the tactical map, the world view or the cockpit alone, then
// the overlays, ends the frame and carries out a pending view change. World layers go from the sky
// forward to the messages, so their order decides what covers what. Whether the screen is locked
// is read from disp_ScreenView.pixels; layers lock and unlock on that basis, and frame_DrawHud
// leaves the lock held.
_FRAME_LAYERS frame_Layers;

namespace {

bool locked() { return disp_ScreenView.pixels != nullptr; }
bool on(uint32_t toggle) { return frame_Layers.toggles && (frame_Layers.toggles() & toggle); }
bool tactical_map_open() { return on(FRAME_TOGGLE_TACTICAL_MAP); }

// 1 for the outside view; a panel view shows the cockpit alone unless a look transition runs.
uint8_t outside_view() { return (view_Flags & VIEW_PANEL) ? view_LookTransition : 1; }

// The navigation overlay, in a lock of its own when none is held.
void nav_overlay_layer() {
  if (!on(FRAME_TOGGLE_NAV_OVERLAY)) return;
  bool here = !locked();
  if (here) disp_Lock();
  frame_HookNavOverlay();
  if (here) disp_Unlock();
}

// The sky routine table of the software path: both entries hold the sky plane.
void (*const kSkyRoutines[2])() = {sky_DrawPlaneSw, sky_DrawPlaneSw};

bool stars_shown() { return !sky_InsideCloud && (level_TimeOfDay == 1 || sky_AboveCloud); }

void panel_repaint() {
  if ((view_Flags & VIEW_PANEL_REPAINT) || ((view_Flags & VIEW_PANEL) && view_LookTransition)) frame_HookPaintPanels();
}

// Terrain and objects at the near distance 0x1000, the viewed object hidden while the eye is in it.
void terrain_layer() {
  // Held in a local so the hiding flag is cleared on the same object it was set on.
  DCB* viewed = view_Object;
  bool hide = viewed && (view_Flags & (VIEW_EYE_INSIDE | VIEW_EYE_INSIDE2));
  if (hide) viewed->render_flags |= 2;
  int32_t near_plane = view_NearPlane;
  view_NearPlane = 0x1000;
  if (frame_Layers.draw_terrain) frame_Layers.draw_terrain();
  view_NearPlane = near_plane;
  sky_DrawHazeTint();
  if (hide) viewed->render_flags &= static_cast<uint8_t>(~2);
}

void own_cockpit_layer() {
  if (view_Object && view_Object == view_PlayerObject && (view_Flags & VIEW_OWN_COCKPIT) &&
      !(view_Flags & VIEW_EYE_INSIDE)) {
    frame_DrawCockpitModelInView();
    frame_HookCockpitFinish();
  }
}

int32_t glare_level() {
  // The low 8 bits are dropped and faint glare is cut to nothing: 0x8FF gives 8 and so 0, 0x900
  // gives 9, and 0x12000 is capped at 0xF0.
  int32_t level = frame_GlareLevel >> 8;
  if (level <= 8) return 0;
  return level > 0xF0 ? 0xF0 : level;
}

}  // namespace

uint8_t frame_OutsideView = 1;
// Cleared just before the overlays of each frame; frame_DrawOverlays sets it when a page draws
// itself.
uint8_t frame_PageKeys = 0;
uint8_t frame_WindowedRequest = 0;

void frame_Render() {
  frame_MeasureFrameRate();
  ++frame_Counter;
  frame_ApplyScreenShake();
  if (hw3d_Active)
    frame_DrawFrameHw();
  else
    frame_DrawFrameSw();
  frame_RemoveScreenShake();
}

void frame_DrawFrameHw() {
  if (tactical_map_open()) {
    if (frame_Layers.draw_tactical_map) frame_Layers.draw_tactical_map();
  } else {
    frame_OutsideView = outside_view();
    if (frame_OutsideView) {
      frame_DrawWorldViewHw();
    } else {
      frame_DrawCockpitOnlyView();
      // The panel hooks run unlocked; the HUD after them needs the lock back.
      if (locked()) disp_Unlock();
      frame_HookPaintCurrentPanel();
      frame_HookCockpitFinish();
      disp_Lock();
      frame_DrawHud();
      frame_DrawBlackoutHw();
      frame_DrawMessages();
    }
    nav_overlay_layer();
  }
  frame_PageKeys = 0;
  if (!locked()) disp_Lock();
  frame_DrawOverlays();
  disp_Unlock();
  // A plug-in that still holds its buffer after the first unlock is asked once more.
  if (hw3d_Descriptor.settings && hw3d_Descriptor.settings->locked && hw3d_Descriptor.hw3d_UnlockFrameBuffer)
    hw3d_Descriptor.hw3d_UnlockFrameBuffer();
  frame_EndFrame();
  // Done after the frame has ended, so a frame is drawn wholly from one view.
  if (view_RequestedSlot) frame_SelectView();
}

void frame_DrawFrameSw() {
  // Handled before the lock, so the window mode does not change under a locked buffer.
  if (frame_WindowedRequest) {
    frame_ToggleWindowed();
    frame_WindowedRequest = 0;
  }
  disp_Lock();
  // A failed lock skips the drawing, but the unlock, the end of the frame and the view change
  // still run.
  if (disp_ScreenView.pixels) {
    // Read once, so the edge clearing below agrees with what was drawn even if the toggle changes
    // in between.
    bool map = tactical_map_open();
    if (map) {
      if (frame_Layers.draw_tactical_map) frame_Layers.draw_tactical_map();
    } else {
      frame_OutsideView = outside_view();
      if (frame_OutsideView) {
        frame_DrawWorldViewSw();
        frame_DrawGlareTintSw();
      } else {
        frame_DrawCockpitOnlyView();
        frame_DrawGlareTintSw();
        frame_HookPaintCurrentPanel();
        frame_HookCockpitFinish();
        // Only a lock taken here is given back, so the layers below find the screen as the hooks
        // left it.
        bool here = !locked();
        if (here) disp_Lock();
        frame_DrawHud();
        frame_DrawBlackoutSw();
        frame_DrawMessages();
        if (here) disp_Unlock();
      }
      nav_overlay_layer();
    }
    frame_PageKeys = 0;
    frame_DrawOverlays();
    if (!map) frame_ClearScreenEdges();
  }
  disp_Unlock();
  frame_EndFrame();
  if (view_RequestedSlot) frame_SelectView();
}

void frame_DrawWorldViewSw() {
  if (sky_InsideCloud || sky_AboveCloud) frame_FillScreen(sky_ClearFill);
  frame_ResetWorkingPalette();
  panel_repaint();
  // The mask keeps any routine number inside the two-entry table.
  kSkyRoutines[frame_SkyRoutine & 1]();
  if (stars_shown()) sky_DrawStars();
  sky_DrawSun();
  terrain_layer();
  own_cockpit_layer();
  frame_DrawHud();
  frame_UpdateGlarePalette();
  sky_DrawSunFlare();
  frame_DrawBlackoutSw();
  frame_DrawMessages();
  if (frame_FlightOver && frame_Layers.unfreeze_client) frame_Layers.unfreeze_client();
}

void frame_DrawWorldViewHw() {
  if (sky_InsideCloud || sky_AboveCloud) {
    // Colour entry 3 is set before the clear, to black when there is no space colour.
    const uint8_t* space = sky_CurrentColours[SKY_SPACE];
    if (space)
      hw3d_Descriptor.hw3d_SetColourEntry(3, space[0], space[1], space[2]);
    else
      hw3d_Descriptor.hw3d_SetColourEntry(3, 0, 0, 0);
    hw3d_Descriptor.hw3d_ClearRect();
  }
  panel_repaint();
  sky_DrawSkyHw();
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  sky_DrawSun();
  if (stars_shown()) sky_DrawStars();
  terrain_layer();
  own_cockpit_layer();
  frame_DrawHud();
  frame_UpdateGlarePalette();
  // The HUD leaves the screen locked, but the flare and haze polygons are drawn with it released;
  // the lock is taken back for the blackout and messages.
  bool unlocked_here = locked();
  if (unlocked_here) disp_Unlock();
  sky_DrawSunFlare();
  frame_DrawHazeOverlayHw();
  if (unlocked_here) disp_Lock();
  frame_DrawBlackoutHw();
  frame_DrawMessages();
  if (frame_FlightOver && frame_Layers.unfreeze_client) frame_Layers.unfreeze_client();
}

void frame_DrawGlareTintSw() {
  int32_t level = glare_level();
  if (!level) return;
  const uint8_t* smoke = sky_CurrentColours[SKY_SMOKE];
  if (!smoke) return;
  util_TintViewport(smoke[0], smoke[1], smoke[2], level);
}

void frame_DrawHazeOverlayHw() {
  int32_t level = glare_level();
  if (!level || !hw3d_Descriptor.hw3d_DrawColourPolygon) return;
  const uint8_t* c = sky_CurrentColours[SKY_CLOUD_END];
  // The level goes in the top byte, above the third, second and first colour bytes: level 0x40
  // with colour 0x10, 0x20, 0x30 gives 0x40302010. Without a colour the low bytes stay 0.
  uint32_t word = static_cast<uint32_t>(level) << 24;
  if (c) word |= static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
  const _SCREEN_VIEW& v = disp_ScreenView;
  const int32_t xs[4] = {v.clip_x0, v.clip_x1, v.clip_x1, v.clip_x0};
  const int32_t ys[4] = {v.clip_y0, v.clip_y0, v.clip_y1, v.clip_y1};
  _POLY_VERTEX q[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    // Corners are in 1/128 pixel: 640 becomes 81920.
    q[i].screen_x = xs[i] << 7;
    q[i].screen_y = ys[i] << 7;
    q[i].depth = 0x100;
    q[i].light = word;
  }
  // The clip rectangle is drawn as two triangles that share corners 0 and 2.
  hw3d_Descriptor.hw3d_DrawColourPolygon(&q[0], &q[1], &q[2], 0xFFFFFF, 0x20000, 0);
  hw3d_Descriptor.hw3d_DrawColourPolygon(&q[0], &q[2], &q[3], 0xFFFFFF, 0x20000, 0);
}

void frame_DrawHud() {
  if (!locked()) disp_Lock();
  int32_t near_view = view_NearPlane, near_tri = tri_NearPlane;
  // Both near planes are set for the HUD alone and put back after it, so other drawing does not
  // inherit them.
  view_NearPlane = tri_NearPlane = 0x670;
  if (frame_Layers.aircraft_hud) frame_Layers.aircraft_hud(0);
  view_NearPlane = near_view;
  tri_NearPlane = near_tri;
}

void frame_DrawMessages() {
  disp_LockForCaps(0x100);
  // No caption while a page is current, or once the player's object is gone or out of hit points.
  if (!frame_PageCurrent() && view_PlayerObject && view_PlayerObject->hit_points != 0 && frame_Layers.status_caption)
    frame_Layers.status_caption();
  if (on(FRAME_TOGGLE_SCORE) && frame_Layers.player_lines) frame_Layers.player_lines();
  if (Plane.instance && (Plane.instance->mode_flags & 1)) plane_ShowAutopilotMode();
  if (frame_DebugText) frame_DrawDebugTextList();
}
