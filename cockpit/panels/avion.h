// The cockpit's art and instruments: the cockpit models and gauge art, the gauge values and stale flags, the panel
// painters, the warning lamps and cues, and the display mode the HUD reads.
#pragma once
#include <cstdint>

#include "cockpit/panels/avion_gauge.h"

// 1 while the cockpit was loaded for a night mission: the night art is used everywhere.
extern uint8_t Avion_NightArt;
// The failure words as the lamps last saw them.
extern int32_t Avion_LampFailures[19];
// 1 while the HUD is painted through the glass warp.
extern int32_t pit_GlassLayerActive;

constexpr int32_t PIT_GAUGES = 20;
// One byte a panel flag: 1 while the panel shows an outdated value.
extern uint8_t pit_PanelStale[PIT_GAUGES];
// The gauge values of the last pass and those the panels were painted with.
extern float pit_GaugeValues[PIT_GAUGES];
extern float pit_GaugeLast[PIT_GAUGES];
// The cockpit display mode 0..5.
extern int32_t pit_DisplayMode;

// The warning state: eleven alerts (0 quiet, 1 pending, 2 announced), the last announced priority, the display
// alert (1 flash the master lamp, 2 clear it), the master lamp byte and the client frame of its last toggle.
struct _AVION_WARNINGS {
  uint8_t alerts[11];
  int32_t last_priority;
  int32_t display_alert;
  uint8_t lamp;
  uint32_t lamp_frame;
};
extern _AVION_WARNINGS Avion_Warnings;
// The marker display's twelve lights, set by the threat scan.
extern uint8_t Avion_Blips[12];

// The needles, in the order of their panels.
enum : int32_t {
  AVION_N_MACH,
  AVION_N_ALT_LONG,
  AVION_N_ALT_SHORT,
  AVION_N_RADAR_ALT,
  AVION_N_RPM_LEFT,
  AVION_N_RPM_RIGHT,
  AVION_N_TEMP_LEFT,
  AVION_N_TEMP_RIGHT,
  AVION_N_SPEED_LONG,
  AVION_N_SPEED_SHORT,
  AVION_N_THROTTLE_LEFT,
  AVION_N_THROTTLE_RIGHT,
  AVION_N_VERTICAL,
  AVION_N_BALANCE_MARKER,
  AVION_N_BALANCE_BAR,
  AVION_N_HOUR,
  AVION_N_MINUTE,
  AVION_N_LEVEL_MARKER,
  AVION_N_LEVEL_BAR,
  AVION_N_AOA,
  AVION_N_LOAD,
  AVION_NEEDLES
};

// The gauge records the painters write into.
struct _AVION_ART {
  _AVION_TAPE pitch_strip, compass_strip, lamp_strip, gear_lamp, elevator_lamp, flap_lamp;
  _AVION_BALL wings, heading_card;
  _AVION_SPRITE blip, master_lamp;
  _AVION_NEEDLE needles[AVION_NEEDLES];
};
extern _AVION_ART Avion_Art;

// The clock the painters and the gauge values read (the local time through the layer).
struct _AVION_CLOCK {
  int32_t hour, minute;
};
_AVION_CLOCK Avion_LocalClock();
// The ordnance manager's float total the level gauge and the low-level alert read.
float Avion_OrdnanceTotal();

void Avion_CockpitArtLoad();
void Avion_CockpitArtFree();
// Forgets the art's pointers without freeing them (the memory they point into is already gone).
void Avion_ArtForget();
void Avion_NeedleGeometryInit();
void Avion_GaugeStateReset();
void Avion_PanelArtDraw();
void Avion_GlassTextureSet();
void Avion_PanelsFinish();
void Avion_DisplayModeSet(int32_t operation, int32_t value);
void Avion_DamageLampsUpdate();
void Avion_DamageAlert(int32_t cue);
// The repair's cockpit part, the flight step's display alert, and the clearing of both warning latches.
void Avion_CockpitRepaired();
void Avion_DisplayStateSet(int32_t state);
void Avion_ClearWarnings();

// The panel-7 dial's angle for a height in metres, and panel 13's needle turn (1/512) for a vertical rate x 40.
int32_t Avion_RadarAltitudeAngle(float height, bool on_ground);
float Avion_VerticalSpeedTurn(float rate);

// The painters, one a panel (1 .. 21); null where a panel has none. Each draws into the current 2-D target.
using AVION_PAINTER = void (*)();
AVION_PAINTER Avion_Painter(int32_t panel);
void Avion_PaintPanel1();
void Avion_PaintPanel3();
void Avion_PaintPanel4();
void Avion_PaintPanel5();
void Avion_PaintPanel6();
void Avion_PaintPanel7();
void Avion_PaintPanel8();
void Avion_PaintPanel9();
void Avion_PaintPanel10();
void Avion_PaintPanel11();
void Avion_PaintPanel12();
void Avion_PaintPanel13();
void Avion_PaintPanel15();
void Avion_PaintPanel16();
void Avion_PaintPanel17();
void Avion_PaintPanel18();
void Avion_PaintPanel20();
void Avion_PaintPanel21();
