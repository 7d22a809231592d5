// The terrain renderer: the visible blocks found by fans of rays, the 24 draw slots and the
// back-to-front passes over the terrain item list that draw the terrain and the objects on it.
#pragma once
#include <cstdint>

#include "graphics/tri.h"
#include "shell/fix.h"

struct DCB;

// Limits of one frame.
constexpr int32_t TERRAIN_MAX_BLOCKS = 253;                // visible blocks collected a frame
constexpr int32_t TERRAIN_RAY_BLOCKS = 32;                 // blocks one ray may add
constexpr int32_t TERRAIN_RAY_STEPS = 14;                  // ray starts on each side of the camera
constexpr int32_t TERRAIN_SLOTS = 24;                      // blocks being drawn at once
constexpr int32_t TERRAIN_SLOT_FACES = 32;                 // two faces for each of a block's 16 cells
constexpr int32_t TERRAIN_GRID_CORNERS = 25;               // 5 x 5 cell corners of a block
constexpr int32_t TERRAIN_PASS_ENTRIES = 200;              // item-list entries drawn by one pass
constexpr int32_t TERRAIN_FAR_KEY = 0x4000;                // distance key (4 ft units) beyond which nothing is built
constexpr int32_t TERRAIN_BOX_REACH = 0xC000000;           // the boxes reach 49,152 ft below and above the camera
constexpr int32_t TERRAIN_GROUND_TOP = 0x7D00000;          // the ground box ends at 32,000 ft
constexpr int32_t TERRAIN_DECAL_OBJECT_RAISE = 0x1000000;  // a ground decal before the block's nearer entries
constexpr int32_t TERRAIN_DECAL_FACE_RAISE = 0x1C00000;    // a decal block's faces before all its other entries
// Depth bias of the hardware path: terrain faces at 0, objects pulled in front of them.
constexpr int32_t TERRAIN_FACE_DEPTH_BIAS = 0;
constexpr int32_t TERRAIN_OBJECT_DEPTH_BIAS = -128;

// A visible block of the frame, filled in the order the rays find them.
struct _TERRAIN_BLOCK {
  int32_t corner_x;        // block corner x minus camera x (wrapping difference)
  int32_t corner_z;        // block corner z minus camera z
  int32_t column;          // 0-127
  int32_t row;             // 0-127
  int32_t index;           // row x 128 + column
  uint8_t ground_visible;  // 1 when the ground box may be on screen, 0 when only the tall box is
  int32_t distance_key;    // horizontal distance from the camera to the block centre, 4 ft units
  int16_t pending;         // item-list entries of the block not yet drawn
  uint8_t decal;           // set while a ground decal of the block is listed
};

// A terrain face is the triangle path's face record; its four bytes are these.
using _TERRAIN_FACE = _TRI_FACE;
enum : int32_t {
  TERRAIN_FACE_KIND = 0,        // 0: a terrain face (a listed object's first byte is its pool mark, 1)
  TERRAIN_FACE_LISTED = 1,      // 1 once the face is in the terrain item list
  TERRAIN_FACE_SLOT = 2,        // draw slot (0-23) of its block
  TERRAIN_FACE_FAR_COLOUR = 3,  // palette index drawn instead of the texture far away
};

// A draw slot: the block drawn in it (null = free), its corners and its faces.
struct _TERRAIN_SLOT {
  _TERRAIN_BLOCK* block;
  _POLY_VERTEX grid[TERRAIN_GRID_CORNERS];  // row by row, x increasing within a row
  _TERRAIN_FACE faces[TERRAIN_SLOT_FACES];  // two per cell, the z-side face first
};

// What the frame has worked out before the blocks are drawn; rebuilt by every terrain_Render.
struct _TERRAIN_FRAME {
  _TERRAIN_BLOCK blocks[TERRAIN_MAX_BLOCKS];
  int32_t count;     // blocks collected
  uint32_t mode;     // rasteriser mode of the faces
  int32_t camera_x;  // camera position in 16 ft units (a block is 512 of them)
  int32_t camera_z;
  int32_t bottom;          // altitude of the boxes' base
  int32_t has_ground_box;  // 0 when the base is at or above the ground box's top
  // The rotated block edges, box heights and grid steps.
  _FIX_VECTOR edge_x, edge_z, tall, ground;
  _FIX_VECTOR step_x, step_up, step_z;
  // The view position of the ground-level corner of the camera's block, from which every
  // block's corners are stepped, so that neighbouring blocks share their edge corners exactly.
  _FIX_VECTOR origin;
  int32_t origin_column, origin_row;
};
extern _TERRAIN_FRAME terrain_Frame;
// The draw slots; all free again when terrain_Render returns.
extern _TERRAIN_SLOT terrain_Slots[TERRAIN_SLOTS];

// Figures of the last frame (cleared by every terrain_Render), for tests and benchmarks.
struct _TERRAIN_STATS {
  int32_t blocks_collected;
  int32_t blocks_prepared;
  int32_t passes;
  int32_t faces_drawn;
  int32_t objects_drawn;
  int32_t most_entries;  // the longest the item list grew
  int32_t fill_stops;    // fills stopped because a block would not fit the list
};
extern _TERRAIN_STATS terrain_Stats;

// What the renderer reaches in the layers above it, set at start-up; a null slot does nothing
// and a null toggle reads as off. The cockpit cursor's step is dcb_Hooks.cursor_update.
struct _TERRAIN_HOOKS {
  // Enters every client object into the frame's object grid (client_GridObjects).
  void (*grid_objects)();
  // The developer console's blur toggle: non-zero draws the faces without jittered sampling.
  int32_t (*blur)();
  // The object-box debug toggle (input action TOGGLE_ARROWS): the wire box of the last object drawn.
  int32_t (*object_box)();
};
extern _TERRAIN_HOOKS terrain_Hooks;

// Constant tables: texture coordinates (16.16 fractions of the tile, kept off its border) of
// each orientation, cell (row by row) and corner ((0, 0), (1, 0), (0, 1), (1, 1)), and the
// far-colour numbers (0-31) of each cell's z-side and x-side face.
struct _TERRAIN_LAYOUTS {
  int32_t uv[8][16][4][2];
  uint8_t far_colour[8][16][2];
};
extern const _TERRAIN_LAYOUTS terrain_Layouts;

// The frame's terrain pass, called by the frame composition after the sky: draws the visible
// terrain and every object standing on it into the current render target, far to near.
// Before it: the camera position, angles and both rotation sets current (view_CameraMatrix), on
// the software path the frame buffer locked, and view_NearPlane at 0x1000 for the objects.
// Reads the level's tile set, layers, block tables, haze range and palette references (without
// them it draws nothing). Returns with all slots free and the terrain item list empty;
// allocates nothing.
void terrain_Render();

// The steps of a frame, for tests and benchmarks.
// Starts the frame: new stamp, the client's objects into the grid, the faces' mode, the boxes
// and the rotated vectors.
void terrain_BeginFrame();
// The two fans of rays from the camera's block position.
void terrain_CastRays();
// One ray from (x, z) by (step_x, step_z), all in 16 ft units (a step is half a block).
void terrain_CollectBlocks(int32_t x, int32_t z, int32_t step_x, int32_t step_z);
// The block's box test: false when even the tall box is off screen; otherwise ground is 1 when
// the ground box may be on screen.
bool terrain_TestBlock(int32_t column, int32_t row, uint8_t* ground);
// Sorts the collected blocks far to near and streams them through the slots in passes.
void terrain_DrawCollectedBlocks();
// Fills slot s with what its block draws: its moving objects, its statics and its faces.
void terrain_PrepareBlock(int32_t s);
// Item-list entries the block in slot s will add when prepared.
int32_t terrain_BlockEntries(const _TERRAIN_BLOCK* block);
// One pass: up to 200 entries from the front of the terrain item list, drawn in order.
void terrain_DrawBlocks();
// The light word of a corner at view depth with height byte h, shade byte shade and land bit
// land, on the software or the hardware path.
uint32_t terrain_LightSoftware(int32_t depth, int32_t h, int32_t shade, int32_t land);
uint32_t terrain_LightHardware(int32_t depth, int32_t h, int32_t shade, int32_t land);
