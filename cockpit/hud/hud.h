// The screen HUD: its switches and colour, the HUD plane's warped back end, the pass of hud_Draw, and its
// elements (flight symbols, tapes and heading scale).
#pragma once
#include <cstdint>

#include "graphics/draw.h"

// 1 while the HUD is drawn: the start word that the command line's "HUD" and TOGGLE_HUD flip.
extern int32_t& hud_Enabled;
// Set to 1 by the frame painters just before they call the aircraft's HUD slot (through msg_AircraftHudCall) and
// back to 0 just after; hud_Draw runs only while it is 1.
extern int32_t hud_UseScreenPath;
// Set to 1 by the painter that draws the cockpit model inside the outside view around its own call of the HUD slot,
// cleared after it and at the start of every frame: the HUD then only runs its turned-away test.
extern uint8_t hud_Suppressed;
// The HUD colour: palette index 16 + the brightness level of the time of day (16 brightest, 22 darkest). While the
// HUD draws, the 2-D context's slots 16-22 hold palette entries 16-22, so the index is also the colour slot.
extern uint8_t hud_Colour;
// The tapes' references (airspeed, height, vertical speed, angle of attack); -9999: none yet.
extern int32_t hud_TapeReference[4];
constexpr int32_t HUD_NO_REFERENCE = -9999;
// 1 when this frame found the player's target behind the viewer or off the HUD.
extern uint8_t hud_TargetOffHud;
extern uint8_t hud_ApproachActive;
extern int32_t hud_WrongWay;
// The HUD glass on the screen (1/128 pixel): top-left, top-right, bottom-left, bottom-right.
extern _WARP_POINT hud_GlassQuad[4];
// The HUD's three symbol marks that the outside cameras clear.
extern uint8_t hud_DisplayMarks[3];

// The aircraft class's HUD slot.
void hud_Draw();
void hud_ColourSet();
// Sets every tape reference to -9999 (the cockpit's load and release).
void hud_ResetTapes();

// The pass's geometry: the HUD centre and the centre offset (1/128 unit), the HUD scale (16.16).
struct _HUD_FRAME {
  int32_t centre_x, centre_y;
  int32_t offset_x, offset_y;
  int32_t scale_x, scale_y;
};
extern _HUD_FRAME hud_Frame;

struct _HUD_SYMBOL;
// The warped back end, in HUD units (whole, or 1/128 unit where named Sub).
void hud_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void hud_LineSub(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void hud_DashedSub(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void hud_CircleSub(int32_t x, int32_t y, int32_t radius);
// Stroke text at (x, y) in 1/128 unit; flags 0 centred, 1 starting at x, 2 ending at x, 8 centred above y.
void hud_TextSub(const char* text, int32_t x, int32_t y, int32_t flags);
// Watchers of the back end (null: none), for the developer pages and the tests: every text, line (1/128 unit) and
// symbol anchor (whole units) the elements draw.
struct _HUD_PROBE {
  void (*text)(const char* text, int32_t x, int32_t y, int32_t flags);
  void (*line)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void (*symbol)(const _HUD_SYMBOL* symbol, int32_t x, int32_t y);
};
extern _HUD_PROBE hud_Probe;
// The clip windows.
void hud_ClipGeneral();
void hud_ClipLadder();

// Vector symbols: {command, x, y, 0} entries; command 0 moves, 1 draws, 2 ends.
struct _HUD_SYMBOL {
  int16_t command, x, y, zero;
};
extern const _HUD_SYMBOL hud_SymWaterline[];
extern const _HUD_SYMBOL hud_SymBombDiamond[];
extern const _HUD_SYMBOL hud_SymHeadingBox[];
extern const _HUD_SYMBOL hud_SymCaret[];
extern const _HUD_SYMBOL hud_SymPointerRight[];
extern const _HUD_SYMBOL hud_SymPointerLeft[];
extern const _HUD_SYMBOL hud_SymBoxA[];
extern const _HUD_SYMBOL hud_SymBoxB[];
extern const _HUD_SYMBOL hud_SymBoxC[];
extern const _HUD_SYMBOL hud_SymDeviationH[];
extern const _HUD_SYMBOL hud_SymDeviationV[];
// Anchor in whole units; factor 0 plain HUD scale, n times it otherwise.
void hud_SymbolDraw(const _HUD_SYMBOL* symbol, int32_t anchor_x, int32_t anchor_y, int32_t colour, int32_t factor);
// Rotated by minus the angle and scaled (16.16), in hud_Colour.
void hud_SymbolDrawRotated(const _HUD_SYMBOL* symbol, int32_t anchor_x, int32_t anchor_y, int32_t angle, int32_t scale);

// The elements, in the pass's order.
void hud_PitchLadderDraw();
void hud_FlightPathDraw();
// The tapes: 0 airspeed, 1 height, 2 vertical speed, 3 angle of attack.
void hud_BoxedReadout(int32_t tape);
void hud_HeadingScaleDraw();
void hud_SteeringCaretDraw();
// The pass's inputs, taken from the player's aircraft at the start of every pass (tests set them directly).
struct _HUD_INPUT {
  int32_t yaw, pitch, roll;        // 25-bit binary angles of the aircraft object
  int32_t disp_x, disp_y, disp_z;  // the object's displacement per tick (world units)
  float speed;                     // metres per tick
  float height;                    // ground clearance, metres
  float vertical;                  // vertical velocity, metres per tick
  float angle_of_attack;           // degrees
  uint32_t mode_flags;             // the aircraft instance's
  int32_t has_waypoint;            // 1 with a current waypoint
  int32_t waypoint_bearing;        // 25-bit bearing to it
};
extern _HUD_INPUT hud_Input;
// Fills hud_Input from Player.object and Plane.instance; false without an aircraft.
bool hud_ReadAircraft();
// The ladder's rung angle below the nose and the display angle of a rung (tests).
int32_t hud_RungDisplayAngle(int32_t angle, bool nose_up);
