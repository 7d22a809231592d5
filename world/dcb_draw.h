// Object drawing: the standard draw routine's companions (ground shadow, sphere tests, part
// pose saving) and the per-draw words that other modules read.
#pragma once
#include <cstdint>

#include "world/dcb.h"

// The channel block of the draw under way: byte 0 is the part's animation frame, the others
// are channels that materials name.
constexpr int32_t DCB_CHANNELS = 32;
extern uint8_t dcb_Channels[DCB_CHANNELS];
// Converts the fixed-point object matrix (16.16) to the doubles the vertices are turned with.
extern double dcb_ModelScale;
// Vertices transformed since start (statistics).
extern uint32_t dcb_VerticesTransformed;

// The standard draw routine (dcb_Draw, in world/dcb.h) draws the object at its view position,
// which the caller has set with dcb_ToViewSpace; the terrain renderer calls it for the objects it
// shows, the aircraft, cockpit and loadout views directly.
// The ground shadow: the coarsest level of detail flattened onto the terrain under it. The
// caller decides when (aircraft: within 0xC80000 above the terrain).
void dcb_DrawShadow(DCB* object);

// Saves and restores the pose (angles) and flags of every part of the list around an animation
// routine; a restore without a save does nothing.
void dcb_SaveParts(_PAK_PART* first, uint32_t count);
void dcb_RestoreParts();

// Whether a sphere at a view-space centre can be seen: not when depth plus radius is below
// 0x1000 or at least 0xE000000; otherwise (unless no_cull) when it lies inside the view pyramid.
bool dcb_SphereVisible(const _FIX_VECTOR* centre, int32_t radius, bool no_cull = false);
// 0x01 right, 0x02 left, 0x04 top, 0x08 bottom of the view pyramid, 0 inside.
int32_t dcb_SphereOutcode(int32_t x, int32_t y, int32_t z, int32_t radius);
