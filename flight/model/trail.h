// Contrails: the wing-tip vapour ribbons of the player's aircraft, one segment a tick behind each tip.
#pragma once
#include <cstdint>

#include "world/dcb.h"

// The flight model's vapour level (16.16), read by trail_Feed; set from the aircraft instance
// by trail_Feed's caller, or by tests.
extern int32_t trail_VapourLevel;

// Called by the flight model once a tick while its vapour flag is set, for the player's
// aircraft: a segment behind each wing tip (nothing below vapour level 0x100000).
void trail_Feed(DCB* aircraft);
// A segment from the previous segment's new edge (or the wing tip's last position) to the wing
// tip of mount part `part` now; null when the common pool is full.
DCB* trail_SpawnSegment(DCB* aircraft, DCB* previous, int32_t part);
// The segment's draw routine: two faces, both sides, tinted by the intensity.
void trail_DrawSegment(DCB* segment);
// The segment's think routine: fades by 0xC000 a tick and goes below 0x100000.
void trail_FadeSegment(DCB* segment);
