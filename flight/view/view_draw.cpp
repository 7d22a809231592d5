// The views that draw the player's own cockpit: its model inside the outside view and the
// cockpit-only view, and the callers of the aircraft class's cockpit slots.
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/frame.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/tri.h"
#include "world/dcb.h"

namespace {

_PAK_HEADER* cockpit_model() { return view_Hooks.cockpit_model ? view_Hooks.cockpit_model() : nullptr; }

// Draws the object with model in place of its own.
void draw_as(DCB* object, _PAK_HEADER* model) {
  _PAK_HEADER* own = object->model;
  object->model = model;
  dcb_ToViewSpace(object);
  dcb_Draw(object);
  object->model = own;
}

void slot(void (*routine)()) {
  if (routine) routine();
}

}  // namespace

void frame_HookCockpitReset() { slot(Plane.current_class.slots.cockpit_reset); }
void frame_HookPaintPanels() { slot(Plane.current_class.slots.panels_repaint); }
void frame_HookPaintCurrentPanel() { slot(Plane.current_class.slots.panel_paint); }
void frame_HookNavOverlay() { slot(Plane.current_class.slots.nav_overlay); }
void frame_HookCockpitFinish() { slot(Plane.current_class.slots.hud_glass_layer); }

void frame_DrawCockpitModelInView() {
  if (hw3d_Active && hw3d_Descriptor.hw3d_SetDepthBias) hw3d_Descriptor.hw3d_SetDepthBias(-1024);
  _PAK_HEADER* cockpit = cockpit_model();
  DCB* player = view_PlayerObject;
  if (!cockpit || !player) return;
  // The HUD on the glass, with both near planes pulled in.
  int32_t near_view = view_NearPlane, near_tri = tri_NearPlane;
  view_NearPlane = tri_NearPlane = 0x670;
  if (frame_Layers.aircraft_hud) frame_Layers.aircraft_hud(1);
  view_NearPlane = near_view;
  tri_NearPlane = near_tri;
  // The console's cockpit-only toggle draws the cockpit over white.
  if (frame_Layers.toggles && (frame_Layers.toggles() & FRAME_TOGGLE_COCKPIT_ONLY)) {
    if (hw3d_Active) {
      hw3d_Descriptor.hw3d_SetColourEntry(3, 255, 255, 255);
      hw3d_Descriptor.hw3d_ClearRect();
    } else {
      frame_FillScreen(0xFFFFFFFF);
    }
  }
  _PAK_HEADER* glass = frame_Layers.glass_model ? frame_Layers.glass_model() : nullptr;
  if (glass) draw_as(player, glass);
  draw_as(player, cockpit);
}

void frame_DrawCockpitOnlyView() {
  _PAK_HEADER* cockpit = cockpit_model();
  DCB* player = view_PlayerObject;
  if (!cockpit || !player) return;
  PALREF* palette = level_Hooks.cockpit_palette ? level_Hooks.cockpit_palette() : nullptr;
  if (palette) pal_MakePalrefCurrent(palette, 1);
  _PAK_HEADER* own = player->model;
  player->model = cockpit;
  frame_HookPaintPanels();
  _ATTITUDE attitude = player->attitude;
  player->attitude = {0, 0, 0};
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  dcb_ToViewSpace(player);
  player->render_flags &= static_cast<uint8_t>(~2);
  dcb_Draw(player);
  player->attitude = attitude;
  frame_UpdateGlarePalette();
  player->model = own;
}
