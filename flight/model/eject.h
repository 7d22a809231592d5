// Pilot ejection in single-player missions: the seat, its phases from free fall through the canopy's opening to
// the landing, the dropped seat, the splat mark and the result.
#pragma once
#include <cstdint>

struct DCB;

// 1 from the ejection on; the frame's flight start clears it; the client update and the
// player's death read it.
extern int32_t eject_Flag;

// The models of the ejection set, by role: indices into the level's seat models.
enum : int32_t {
  EJECT_MODEL_SEAT = 0,
  EJECT_MODEL_PILOT = 1,  // displayed, morphed in place
  EJECT_MODEL_POSE_A = 2,
  EJECT_MODEL_POSE_B = 3,
  EJECT_MODEL_CANOPY_1 = 4,  // frames 1 to 9 at 4 to 12
  EJECT_MODEL_CANOPY = 13,   // displayed, morphed in place
  EJECT_MODEL_SPLAT = 14,
};

// Starts the ejection from the player's aircraft object; the aircraft command EJECT calls it in
// single-player mission mode. Nothing on the ground or a second time; with the special pool
// full nothing at all.
void eject_Start(DCB* aircraft);

// The seat's phases (think routines, each replaced by the next), the dropped seat and the splat.
void eject_ThinkSeat(DCB* seat);
void eject_ThinkCanopyOpening(DCB* seat);
void eject_ThinkDescent(DCB* seat);
void eject_ThinkCanopyCollapse(DCB* seat);
void eject_ThinkCanopyFold(DCB* seat);
void eject_ThinkChuteOnGround(DCB* seat);
void eject_ThinkSplat(DCB* seat);
void eject_ThinkDroppedSeat(DCB* seat);
void eject_DrawSplat(DCB* seat);
// Ends the sequence's part in the mission: with hard the mission failed; the statistics page.
void eject_ShowResult(int32_t hard);
