// The level's four block tables: the static and the moving objects of each terrain block, the blocks a frame
// found visible, and their frame stamp; and the reset of every terrain layer.
#pragma once
#include <cstdint>

#include "shell/terrain_height.h"

struct DCB;

// The four block tables (128 x 128, index row x 128 + column); null until allocated.
extern DCB** terrain_FrameObjects;           // moving objects of the frame, per block
extern uint32_t* terrain_BlockStamps;        // frame a ray last found the block visible
extern DCB** terrain_BlockObjects;           // static objects, per block
extern uint32_t* terrain_FrameObjectStamps;  // frame the block's moving-object list was started
// The frame stamp: an entry of a stamped table is current only while its stamp equals it.
extern uint32_t terrain_FrameStamp;

// Allocates and clears the four block tables in the current pool; 0, or -1 without memory
// (nothing is changed then).
int32_t terrain_AllocBlockTables();
// Forgets the layers, the tile set and the block tables (their memory goes with the level's).
void terrain_Reset();
// Starts a new frame: the stamp moves on, so every stamped entry becomes stale.
uint32_t terrain_NextFrameStamp();
// The moving-object list of a block for the current frame (null when not started this frame).
DCB* terrain_FrameObjectsAt(int32_t index);
// Starts the block's moving-object list for this frame when it is stale; answers its head slot.
DCB** terrain_StartFrameObjects(int32_t index);
// True when a ray found the block visible in the current frame; marking stamps it.
bool terrain_BlockVisible(int32_t index);
void terrain_MarkBlockVisible(int32_t index);
