// The cockpit panels: the 21 panel views and their pictures, the 2-D target a panel or its screen rectangle makes,
// the background restores, the repaint scheduler, the texture uploads, the HUD glass layer and the navigation
// overlay's frame. These are the cockpit routines of the player's aircraft class.
#pragma once
#include <cstdint>

#include "graphics/draw.h"

constexpr int32_t PIT_PANELS = 21;

// What the panels reach beyond this module, set at start-up; an empty slot does nothing (answers 0).
struct _PIT_HOOKS {
  uint32_t (*client_frame)();           // the client's frame counter
  void (*glass_draw)();                 // the HUD drawn through the glass warp
  void (*scan_line_effect)();           // the failed HUD's scan lines
  void (*nav_display)(int32_t colour);  // the navigation display inside the overlay
  void (*threat_scan)();                // the threat-sector scan that lights the marker display's blips
};
extern _PIT_HOOKS pit_Hooks;

// One row of the panel view table.
struct _PIT_PANEL {
  const char* day_name;
  const char* night_name;
  int32_t picture[4];  // x0, y0, x1, y1 (inclusive) in picture pixels
  int32_t layout[4];   // in 320 x 240 layout units
  int32_t pitch;
  uint8_t restore;  // PIT_RESTORE_*
};
enum : uint8_t { PIT_RESTORE_NONE, PIT_RESTORE_COPY, PIT_RESTORE_FILL };
const _PIT_PANEL& pit_Panel(int32_t panel);

// The 768-byte palette every panel texture travels with, null until the first background restore.
extern const uint8_t* pit_TexturePalette;
// The pristine backgrounds of the restored-by-copy panels (indexed by panel number minus one; null for none).
extern uint8_t* pit_BackgroundCopies[PIT_PANELS];
// The HUD glass on the screen (1/128 pixel): top-left, top-right, bottom-left, bottom-right.
extern _WARP_POINT pit_GlassQuad[4];

void pit_CockpitLoad();
void pit_CockpitFree();
void pit_Reset();
void pit_PanelsRepaint();
void pit_PanelPaint();
void pit_ViewSwitch(int32_t mode);
void pit_NavOverlayDraw();
void pit_HudGlassLayerDraw();
void pit_HudGlassPaint();
void pit_ThreatScanFullClip();

// Makes the current panel view's picture the 2-D target; false (the target unchanged) when the loaded cockpit has
// no picture of the panel's name and size. Panel 14 without its picture makes a 256 x 256 target without pixels,
// for the HUD's projection.
bool pit_ViewArtSelect();
void pit_FullScreenRect();
void pit_ViewportSet(int32_t index);

// The picture of a panel in the loaded cockpit (day or night set), or null; width and height when found.
uint8_t* pit_PanelPicture(int32_t panel, int32_t* width = nullptr, int32_t* height = nullptr);

// What the scheduler did, for the tests and the benchmark: the panels painted since the count was cleared.
struct _PIT_PAINT_LOG {
  int32_t count;
  uint8_t panels[64];
};
extern _PIT_PAINT_LOG pit_PaintLog;
