// The cockpit panels: the panel view table, the panel picture as the 2-D target, the repaint scheduler with its
// budget, the current-panel paint, the texture uploads and the class's cockpit load, release and reset.
#include "cockpit/panels/pit_panels.h"

#include <cstring>
#include <initializer_list>

#include "cockpit/hud/hud.h"
#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_display.h"
#include "cockpit/panels/pit_quad.h"
#include "cockpit/pit.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/frame.h"
#include "graphics/gfx_context.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "shell/app_state.h"
#include "shell/mem.h"
#include "world/dcb.h"
#include "world/pak.h"

// Paints the cockpit's panels into their own pictures, uploads those as textures and draws the HUD
// glass and the navigation overlay on the screen. pit_PanelsRepaint decides what is due;
// paint_panel then makes a picture the target through pit_ViewArtSelect, runs the painter, returns
// to the screen target and uploads. The scheduler record g keeps the pending flags, picture caches
// and paint budget between calls. Loading or freeing a cockpit sets first_pending, so one repaint
// call draws the art and the next paints the full set before incremental passes start.
_PIT_HOOKS pit_Hooks;
const uint8_t* pit_TexturePalette = nullptr;
uint8_t* pit_BackgroundCopies[PIT_PANELS] = {};
_WARP_POINT pit_GlassQuad[4] = {};
_PIT_PAINT_LOG pit_PaintLog;

namespace {

// The blit source and destination as the caller had them: the panels paint into their own pictures, and the pages
// and boxes drawn after them find the screen's destination they left.
struct BlitKeep {
  // The initialisers take the snapshot at construction, so the object has to be declared before
  // the first blit change; the destructor then restores it on every return path.
  uint8_t* destination = gfx_Context.destination;
  int32_t destination_pitch = gfx_Context.destination_pitch;
  uint8_t* source = gfx_Context.source;
  int32_t source_pitch = gfx_Context.source_pitch;
  BlitKeep() = default;
  BlitKeep(const BlitKeep&) = delete;
  BlitKeep& operator=(const BlitKeep&) = delete;
  ~BlitKeep() {
    gfx_Context.destination = destination;
    gfx_Context.destination_pitch = destination_pitch;
    gfx_Context.source = source;
    gfx_Context.source_pitch = source_pitch;
  }
};

constexpr int32_t kFull[4] = {0, 0, 319, 239};
#define PIT_ROW(day, night, w, h, l0, l1, l2, l3, restore) \
  { "ZPHVRTC:" day, "ZPHVRTCN:" night, {0, 0, (w)-1, (h)-1}, {l0, l1, l2, l3}, w, restore }
#define PIT_FULL(day, night, w, h, restore) PIT_ROW(day, night, w, h, kFull[0], kFull[1], kFull[2], kFull[3], restore)
// Row n - 1 belongs to panel n. Widths and heights must be powers of two, because
// pit_ViewArtSelect derives the texture's log2 sizes from trailing zero bits. Panels 19 and 20
// share a picture name but differ in width, so the size check accepts that picture for one of them
// at most.
const _PIT_PANEL kPanels[PIT_PANELS] = {
    PIT_FULL("ZPHG08.PCX", "ZPHG08N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_ROW("ZPHG16.PCX", "ZPHG16N.PCX", 256, 256, 33, 5, 233, 206, PIT_RESTORE_FILL),
    PIT_FULL("ZPHG09.PCX", "ZPHG09N.PCX", 128, 128, PIT_RESTORE_NONE),
    PIT_FULL("ZPHG14.PCX", "ZPHG14N.PCX", 128, 128, PIT_RESTORE_NONE),
    PIT_FULL("ZPHG19.PCX", "ZPHG19N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG06.PCX", "ZPHG06N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG21.PCX", "ZPHG21N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG22.PCX", "ZPHG22N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG24.PCX", "ZPHG24N.PCX", 128, 64, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG25.PCX", "ZPHG25N.PCX", 64, 64, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG05.PCX", "ZPHG05N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG28.PCX", "ZPHG28N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG18.PCX", "ZPHG18N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZEPHUD.PCX", "ZEPHUD.PCX", 256, 256, PIT_RESTORE_NONE),
    PIT_FULL("ZPHG29.PCX", "ZPHG29N.PCX", 64, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG20.PCX", "ZPHG20N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG30.PCX", "ZPHG30N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG23.PCX", "ZPHG23N.PCX", 128, 128, PIT_RESTORE_COPY),
    PIT_ROW("ZPHG01.PCX", "ZPHG01N.PCX", 128, 128, 241, 5, 316, 80, PIT_RESTORE_NONE),
    PIT_FULL("ZPHG01.PCX", "ZPHG01N.PCX", 256, 128, PIT_RESTORE_COPY),
    PIT_FULL("ZPHG07.PCX", "ZPHG07N.PCX", 128, 128, PIT_RESTORE_COPY),
};
#undef PIT_FULL
#undef PIT_ROW

// The stale flag of each panel's repaint (-1: driven by none).
constexpr int8_t kStaleFlag[PIT_PANELS + 1] = {-1, 11, -1, 5,  10, 0,  1,  2,  4,  7,  6,
                                               3,  8,  9,  -1, -1, 15, 19, 16, -1, 18, 17};

struct Scheduler {
  // Comes before all_pending: the next repaint draws only the art and then asks for the full set.
  uint8_t first_pending = 1;
  uint8_t all_pending = 0;
  uint8_t painted_since = 0;
  // The paint budget used so far in an incremental pass; a value left nonzero makes the next pass
  // a short one.
  uint8_t count = 0;
  // Only zero or nonzero matters: a full pass increments it, a short pass sets it to 0.
  uint8_t parity = 0;
  uint8_t glass_turn = 0;
  int32_t last_restored = 0;
  uint8_t picture_table = 0;
  // Set when glass_paint_through took the display lock itself, so a lock that was already held is
  // not released after the glass.
  uint8_t glass_locked = 0;
  uint8_t* pictures[PIT_PANELS] = {};
  _HW3D_TEXTURE* textures[PIT_PANELS] = {};
  _SCREEN_VIEW target = {};
};
Scheduler g;

bool valid_panel(int32_t panel) { return panel >= 1 && panel <= PIT_PANELS; }

// The choice is made at call time, but g.pictures keeps a picture once found, so a change between
// day and night art shows only after clear_caches.
const char* picture_name(int32_t panel) {
  const _PIT_PANEL& row = kPanels[panel - 1];
  return Avion_NightArt ? row.night_name : row.day_name;
}

bool player_viewed() { return view_Object && view_Object == Player.object; }

void clear_caches() {
  std::memset(g.pictures, 0, sizeof g.pictures);
  std::memset(g.textures, 0, sizeof g.textures);
}

void upload(int32_t panel) {
  if (!hw3d_Active || !valid_panel(panel)) return;
  _HW3D_TEXTURE* texture = g.textures[panel - 1];
  if (texture && hw3d_Descriptor.hw3d_LoadTexture) hw3d_Descriptor.hw3d_LoadTexture(texture, pit_TexturePalette, 0, 0);
}

void log_paint(int32_t panel) {
  // The list holds the first 64 paints while the count goes on, so a reader must limit its index
  // to the array.
  if (pit_PaintLog.count < static_cast<int32_t>(sizeof pit_PaintLog.panels))
    pit_PaintLog.panels[pit_PaintLog.count] = static_cast<uint8_t>(panel);
  ++pit_PaintLog.count;
}

// Painting panel N: its picture as the target, the background restore when asked, the painter, the screen target
// back and the upload. A panel whose picture is missing is skipped whole.
void paint_panel(int32_t panel, bool restore) {
  frame_SaveViewport();
  // pit_ViewArtSelect takes its panel from this number. It is left changed on return, so a caller
  // that needs the old one puts it back.
  view_PanelNumber = panel;
  if (!pit_ViewArtSelect()) {
    frame_RestoreViewport();
    return;
  }
  if (restore) Avion_PanelArtDraw();
  log_paint(panel);
  if (panel == 2)
    pit_HudGlassPaint();
  else if (AVION_PAINTER painter = Avion_Painter(panel))
    painter();
  frame_RestoreViewport();
  upload(panel);
}

bool stale(int32_t panel) { return kStaleFlag[panel] >= 0 && pit_PanelStale[kStaleFlag[panel]]; }
void clear_stale(int32_t panel) {
  if (kStaleFlag[panel] >= 0) pit_PanelStale[kStaleFlag[panel]] = 0;
}

// A stale panel of steps 5.4 to 5.9: painted, its flag cleared, the count raised.
void paint_if_stale(int32_t panel) {
  if (!stale(panel)) return;
  // Cleared before painting, so a flag the painter raises again survives to the next pass. The
  // count rises even when the panel has no picture.
  clear_stale(panel);
  paint_panel(panel, true);
  ++g.count;
}

void count_fix_up() { g.count = (g.count == 0 && g.parity != 0) ? 1 : 0; }

// Spreads stale panels over several calls. A full pass starts with panels 13 and 1; if it ends
// with a count above 5 and nonzero parity it returns early, and the next call is a short pass that
// starts at the glass with parity 0 and a fresh count. Panels held back keep their stale flags and
// are tried again.
void incremental_pass() {
  bool skip_to_glass = false;
  if (g.count != 0) {
    g.count = 0;
    if (g.parity != 0) {
      g.parity = 0;
      skip_to_glass = true;
    }
  }
  if (!skip_to_glass) {
    ++g.parity;
    g.count = 0;
    const bool panel13 = stale(13), panel1 = stale(1);
    clear_stale(13);
    clear_stale(1);
    if (panel13) paint_panel(13, true);
    if (panel1) paint_panel(1, true);
    g.count = 2;
  }
  // Panels 2 and 15 take turns, and only panel 2 is charged. It needs no restore, since
  // pit_HudGlassPaint draws the background itself while the glass layer is inactive.
  if (g.glass_turn) {
    g.glass_turn = 0;
    paint_panel(2, false);
    ++g.count;
  } else {
    g.glass_turn = 1;
    paint_panel(15, true);
  }
  paint_if_stale(11);
  paint_if_stale(6);
  paint_if_stale(7);
  // Example with parity 1: the count starts at 2, panel 2 makes it 3, stale panels 11 and 6 make
  // it 5, so panel 5 waits while 3 and 4 are still tried. With parity 0 it is 3 and 4 that can be
  // held back.
  if (!(g.count > 4 && g.parity != 0)) paint_if_stale(5);
  if (!(g.count > 4 && g.parity == 0)) {
    paint_if_stale(3);
    paint_if_stale(4);
  }
  if (!(g.count > 5 && g.parity != 0)) paint_if_stale(8);
  if (!(g.count > 5 && g.parity == 0) && (pit_PanelStale[6] || pit_PanelStale[7])) {
    pit_PanelStale[7] = 0;
    paint_panel(9, true);
    ++g.count;
    pit_PanelStale[6] = 0;
    paint_panel(10, true);
    ++g.count;
  }
  // Leaving without count_fix_up keeps the count nonzero, which is what makes the next pass short.
  if (g.count > 5 && g.parity != 0) return;
  for (int32_t panel : {12, 16, 17, 18, 20, 21}) paint_if_stale(panel);
  count_fix_up();
}

// The current view's rectangle as the clip window of the current screen view, scaled by the 16.16 scale.
void viewport_from(const int32_t rect[4], int32_t scale, bool shake) {
  int32_t v[4];
  for (int32_t i = 0; i < 4; ++i) v[i] = static_cast<int32_t>((static_cast<int64_t>(rect[i]) * scale) >> 16);
  if (shake) {
    v[0] += frame_ShakeOffset.x, v[2] += frame_ShakeOffset.x;
    v[1] += frame_ShakeOffset.y, v[3] += frame_ShakeOffset.y;
  }
  // The rectangle's corners are inclusive but the clip's end is not, hence the + 1: 0 to 319 at
  // scale 1.0 clips at 320 and puts the origin at 159.
  draw_SetViewClip(&draw_CurrentView, v[0], v[1], v[2] + 1, v[3] + 1);
  pit_DisplayOrigin[0] = static_cast<int32_t>((static_cast<uint32_t>(v[0]) + static_cast<uint32_t>(v[2])) >> 1);
  pit_DisplayOrigin[1] = static_cast<int32_t>((static_cast<uint32_t>(v[1]) + static_cast<uint32_t>(v[3])) >> 1);
}

void marker_scale() {
  pit_MarkerScale = static_cast<int32_t>(((static_cast<int64_t>(256) * pit_DisplayScaleX) * pit_MapZoom) >> 16);
}

// Divides the 25-bit circle into 512 steps, 0 to 511, so 128 is a quarter turn.
int32_t bucket(int32_t angle) { return static_cast<int32_t>((static_cast<uint32_t>(angle) & 0x1ffffff) >> 16); }
int32_t turned(int32_t a, int32_t b) {
  // The shift by 7 puts the circle's top bit at the sign, so the difference goes the short way
  // round: steps 510 and 2 give -4, returned as 4.
  const int32_t d = static_cast<int32_t>((static_cast<uint32_t>(a) << 7) - (static_cast<uint32_t>(b) << 7)) >> 23;
  return d < 0 ? -d : d;
}

// The glass's projection values kept across the picture selection, and put back into the screen target.
struct Projection {
  int32_t scale, centre_x, centre_y;
};
// Selects the picture only to read the projection it sets up, then returns to the screen target.
// view_PanelNumber is left at panel.
Projection glass_projection(int32_t panel) {
  frame_SaveViewport();
  view_PanelNumber = panel;
  pit_ViewArtSelect();
  const Projection p{draw_CurrentView.scale, draw_CurrentView.centre_x, draw_CurrentView.centre_y};
  frame_RestoreViewport();
  return p;
}

void glass_paint_through(const Projection& p) {
  draw_SetWarpQuad(pit_GlassQuad[0], pit_GlassQuad[1], pit_GlassQuad[3], pit_GlassQuad[2]);
  draw_CurrentView.scale = p.scale;
  draw_CurrentView.centre_x = p.centre_x;
  draw_CurrentView.centre_y = p.centre_y;
  // The pixel pointer is read again after locking, because the current view was set up before the
  // lock.
  if (!disp_IsLocked()) {
    disp_Lock();
    g.glass_locked = 1;
    draw_CurrentView.pixels = disp_ScreenView.pixels;
  }
  pit_HudGlassPaint();
}

}  // namespace

const _PIT_PANEL& pit_Panel(int32_t panel) { return kPanels[valid_panel(panel) ? panel - 1 : 0]; }

uint8_t* pit_PanelPicture(int32_t panel, int32_t* width, int32_t* height) {
  if (!valid_panel(panel)) return nullptr;
  uint8_t* pixels = pak_FindMaterial(picture_name(panel));
  const _PIT_PANEL& row = kPanels[panel - 1];
  // A picture of another size than the panel's is no picture of the panel.
  if (!pixels || pak_FoundWidth != row.picture[2] + 1 || pak_FoundHeight != row.picture[3] + 1) return nullptr;
  if (width) *width = pak_FoundWidth;
  if (height) *height = pak_FoundHeight;
  return pixels;
}

void pit_ViewportSet(int32_t index) {
  if (index < 0 || index >= PIT_PANELS) return;
  const _PIT_PANEL& row = kPanels[index];
  // A picture is measured in its own pixels at 1.0; a layout rectangle scales with the screen and
  // follows the shake, except for panel 19 (index 18).
  const int32_t scale = g.picture_table ? 0x10000 : disp_ScreenView.width_ratio;
  viewport_from(g.picture_table ? row.picture : row.layout, scale, !g.picture_table && index != 18);
}

bool pit_ViewArtSelect() {
  const int32_t panel = view_PanelNumber;
  if (!valid_panel(panel)) return false;
  const _PIT_PANEL& row = kPanels[panel - 1];
  uint8_t* pixels = g.pictures[panel - 1];
  if (!pixels) {
    pixels = pit_PanelPicture(panel);
    if (pixels && hw3d_Active) {
      _PAK_MATERIAL* record = pak_FindMaterialRecord(picture_name(panel));
      g.textures[panel - 1] = record ? &record->texture : nullptr;
    }
    g.pictures[panel - 1] = pixels;
  }
  _HW3D_TEXTURE* texture = g.textures[panel - 1];
  if (pixels && texture && hw3d_Active) {
    // The texture is unloaded before its texels and sizes change; upload sends the new contents
    // after the paint. A width of 128 gives log2 7.
    if (hw3d_Descriptor.hw3d_UnloadTexture) hw3d_Descriptor.hw3d_UnloadTexture(texture);
    texture->texels = pixels;
    texture->log2_width = static_cast<uint8_t>(__builtin_ctz(static_cast<uint32_t>(row.picture[2] + 1)));
    texture->log2_height = static_cast<uint8_t>(__builtin_ctz(static_cast<uint32_t>(row.picture[3] + 1)));
  }
  const int32_t width = row.picture[2] + 1, height = row.picture[3] + 1;
  if (!pixels && panel != 14) return false;
  // The HUD picture without its picture: a target of its size without pixels, for the projection alone.
  draw_InitView(&g.target, pixels, width, height, 1);
  g.target.pitch = row.pitch;
  g.target.scale = row.pitch * 256 / 320;
  draw_SetCurrentView(&g.target);
  rast_SelectFamily(app_State.has_mmx ? RAST_FAMILY_8_MMX : RAST_FAMILY_8);
  // Set first, because pit_ViewportSet reads it to choose the picture rectangle; it stays set
  // until pit_FullScreenRect or pit_Reset.
  g.picture_table = 1;
  pit_ViewportSet(panel - 1);
  const int32_t pw = row.picture[2] - row.picture[0], ph = row.picture[3] - row.picture[1];
  // Layout units to picture pixels in 16.16: a picture 128 wide over the full layout gives (127 <<
  // 16) / 319 = 26091, about 0.4.
  pit_DisplayScaleX = static_cast<int32_t>((static_cast<int64_t>(pw) << 16) / (row.layout[2] - row.layout[0]));
  pit_DisplayScaleY = static_cast<int32_t>((static_cast<int64_t>(ph) << 16) / (row.layout[3] - row.layout[1]));
  // Half the span in 1/128 pixel: 127 << 6 is 8128, or 63.5 pixels.
  draw_CurrentView.centre_x = pw << 6;
  draw_CurrentView.centre_y = ph << 6;
  draw_CurrentView.scale = row.pitch * 256 / 320;
  marker_scale();
  return true;
}

void pit_FullScreenRect() {
  g.picture_table = 0;
  pit_ViewportSet(view_PanelNumber - 1);
  pit_DisplayScaleX = pit_DisplayScaleY = disp_ScreenView.width_ratio;
  marker_scale();
}

void pit_CockpitLoad() {
  const BlitKeep keep;
  Avion_CockpitArtLoad();
  hud_ResetTapes();
  clear_caches();
  g.first_pending = 1;
}

void pit_CockpitFree() {
  pit_TexturePalette = nullptr;
  for (uint8_t*& copy : pit_BackgroundCopies) {
    if (copy) mem_Free(copy);
    copy = nullptr;
  }
  Avion_CockpitArtFree();
  hud_ResetTapes();
  clear_caches();
  g.first_pending = 1;
}

void pit_ForgetRunState() {
  pit_CockpitModel = pit_GlassModel = nullptr;
  pit_TexturePalette = nullptr;
  // Dropped, not freed, unlike in pit_CockpitFree: if the copies' memory is not given up
  // elsewhere, it is lost.
  for (uint8_t*& copy : pit_BackgroundCopies) copy = nullptr;
  Avion_ArtForget();
  clear_caches();
  g.first_pending = 1;
  g.all_pending = 0;
}

void pit_Reset() {
  const BlitKeep keep;
  pit_MapZoom = PIT_MAP_ZOOM_MIN;
  pal_CurrentPalette[23 * 3] = pal_CurrentPalette[23 * 3 + 1] = pal_CurrentPalette[23 * 3 + 2] = 128;
  gfx_Context.colour_codes[6] = 23;
  g.picture_table = 0;
  g.all_pending = 1;
  Avion_GaugeStateReset();
  // With first_pending set, this call draws only the art; the full set waits for a later repaint
  // call.
  if (g.first_pending) pit_PanelsRepaint();
}

void pit_PanelsRepaint() {
  const BlitKeep keep;
  const bool pending = g.first_pending || g.all_pending;
  // Pending work passes both gates. Otherwise a repaint needs a look transition or the repaint
  // flag, and the player's own aircraft in view.
  if (!view_LookTransition && !pending && !(view_Flags & VIEW_PANEL_REPAINT)) return;
  if (!pending && !player_viewed()) return;
  if (g.first_pending) {
    g.first_pending = 0;
    Avion_PanelArtDraw();
    g.all_pending = 1;
    return;
  }
  if (g.all_pending) {
    paint_panel(2, true);
    for (int32_t panel : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21}) paint_panel(panel, true);
    g.all_pending = 0;
    count_fix_up();
  } else {
    // At steps 41 to 449 of 512 the look is too far from level, so the pass is skipped and the
    // stale flags wait; 450 to 511 and 0 to 40 go on.
    const int32_t pitch = bucket(view_Look.pitch);
    if (pitch > 40 && pitch < 450) return;
    Avion_PanelsFinish();
    incremental_pass();
  }
  g.painted_since = 1;
}

void pit_PanelPaint() {
  const BlitKeep keep;
  if (!player_viewed()) return;
  const int32_t panel = view_PanelNumber;
  if (g.all_pending) {
    pit_PanelsRepaint();
    view_PanelNumber = panel;
  }
  if (!valid_panel(panel)) return;
  if (panel >= 3 && panel <= 7) {
    frame_SaveViewport();
    if (pit_ViewArtSelect()) pit_PanelsRepaint();
    frame_RestoreViewport();
    view_PanelNumber = panel;
  } else if (panel == 2) {
    // The background is drawn again only after a repaint pass has painted, or when panel 2 was not
    // the last one restored here.
    if (g.painted_since || panel != g.last_restored) {
      frame_SaveViewport();
      if (pit_ViewArtSelect()) Avion_PanelArtDraw();
      frame_RestoreViewport();
      g.painted_since = 0;
      g.last_restored = panel;
    }
    frame_SaveViewport();
    pit_FullScreenRect();
    pit_HudGlassPaint();
    frame_RestoreViewport();
  } else {
    return;
  }
  upload(panel);
}

void pit_ViewSwitch(int32_t mode) {
  const BlitKeep keep;
  if (mode == 1)
    pit_FullScreenRect();
  else if (mode == 2)
    Avion_GlassTextureSet();
  else
    pit_ViewArtSelect();
  pit_PanelPaint();
}

void pit_HudGlassPaint() {
  // Without the glass layer, the HUD's background goes into the selected picture, which is still
  // the target on return; paint_panel and pit_PanelPaint follow with frame_RestoreViewport.
  if (!pit_GlassLayerActive) {
    frame_SaveViewport();
    if (pit_ViewArtSelect()) Avion_PanelArtDraw();
    if (Player.failures.failed[9] == 1 && pit_Hooks.scan_line_effect) pit_Hooks.scan_line_effect();
    return;
  }
  if (pit_Hooks.glass_draw) pit_Hooks.glass_draw();
  if (g.glass_locked) {
    g.glass_locked = 0;
    disp_Unlock();
  }
}

void pit_HudGlassLayerDraw() {
  const BlitKeep keep;
  // Switches pit_HudGlassPaint to the glass hook; every return below has to clear it, or later
  // panel paints would take that path too.
  pit_GlassLayerActive = 1;
  if ((view_Flags & VIEW_PANEL) && !view_LookTransition && view_PanelNumber == 2) {
    const Projection p = glass_projection(2);
    const int32_t ratio = disp_ScreenView.width_ratio;
    const int32_t xs[2] = {40, 280}, ys[2] = {-1, 240};
    for (int32_t i = 0; i < 4; ++i) {
      // Shifting by 9 instead of 16 leaves 1/128 pixel: 40 at ratio 1.0 gives 5120. In the index,
      // i & 1 picks left or right and i >> 1 top or bottom.
      const int64_t x = (static_cast<int64_t>(xs[i & 1]) * ratio) >> 9;
      const int64_t y = (static_cast<int64_t>(ys[i >> 1]) * ratio) >> 9;
      pit_GlassQuad[i] = {static_cast<int32_t>(x) + frame_ShakeOffset.x_sub,
                          static_cast<int32_t>(y) + frame_ShakeOffset.y_sub};
    }
    glass_paint_through(p);
  } else {
    const DCB* aircraft = Player.object;
    if ((view_Flags & VIEW_PADLOCK_UP) && aircraft && Player.target_count > 0 && Player.targets[0] &&
        (turned(aircraft->attitude.yaw, view_CameraAngles.yaw) > 128 ||
         turned(aircraft->attitude.pitch, view_CameraAngles.pitch) > 128)) {
      pit_GlassLayerActive = 0;
      return;
    }
    const int32_t yaw = bucket(view_Look.yaw), pitch = bucket(view_Look.pitch);
    // Steps 129 to 383 are more than a quarter turn from straight ahead, where the glass is not
    // drawn.
    if ((yaw > 128 && yaw < 384) || (pitch > 128 && pitch < 384)) {
      pit_GlassLayerActive = 0;
      return;
    }
    const Projection p = glass_projection(2);
    pit_PanelQuadDraw(pit_GlassQuad);
    glass_paint_through(p);
  }
  if (g.glass_locked) {
    disp_Unlock();
    g.glass_locked = 0;
  }
  pit_GlassLayerActive = 0;
  draw_SetCurrentView(&disp_ScreenView);
}

void pit_NavOverlayDraw() {
  const BlitKeep keep;
  const int32_t panel = view_PanelNumber;
  // pit_FullScreenRect takes its rectangle from this number; the old one is put back at the end.
  view_PanelNumber = 19;
  const int32_t colour = gfx_Context.colour_codes[10];
  if (hw3d_Active) {
    // The hardware fill runs with the display unlocked, so the caller must come in with it locked.
    disp_Unlock();
    frame_SaveViewport();
    pit_FullScreenRect();
    const _SCREEN_VIEW& v = draw_CurrentView;
    if (hw3d_Descriptor.hw3d_FillRect)
      hw3d_Descriptor.hw3d_FillRect(v.clip_x0, v.clip_y0, v.clip_x1 - 1, v.clip_y1 - 1, colour);
    frame_RestoreViewport();
    disp_Lock();
  } else if (disp_ScreenView.pixels) {
    frame_SaveViewport();
    pit_FullScreenRect();
    const _SCREEN_VIEW& v = draw_CurrentView;
    gfx_Context.destination_x = v.clip_x0;
    gfx_Context.destination_y = v.clip_y0;
    gfx_Context.width = v.clip_x1 - v.clip_x0;
    gfx_Context.height = v.clip_y1 - v.clip_y0;
    draw_SetBlitDest(disp_ScreenView.pixels, disp_ScreenView.bytes ? disp_ScreenView.pitch / disp_ScreenView.bytes : 0);
    gfx_PutBevelPanel(colour);
    frame_RestoreViewport();
  }
  frame_SaveViewport();
  pit_FullScreenRect();
  // Set after pit_FullScreenRect, which would overwrite it; 0x6aab is about 0.417 in 16.16. The
  // marker scale is then derived from the new value.
  pit_DisplayScaleX = pit_DisplayScaleY =
      static_cast<int32_t>((static_cast<int64_t>(0x6aab) * disp_ScreenView.width_ratio) >> 16);
  marker_scale();
  if (pit_Hooks.nav_display) pit_Hooks.nav_display(colour);
  frame_RestoreViewport();
  view_PanelNumber = panel;
}

void pit_ThreatScanFullClip() {
  if (pit_Hooks.threat_scan) pit_Hooks.threat_scan();
}
