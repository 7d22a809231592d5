// The terrain renderer's draw slots: block preparation (objects, corners, light words, faces),
// the passes over the terrain item list and the frame's terrain pass.
#include <algorithm>

#include "flight/model/level_load.h"
#include "flight/view/cam_flight.h"
#include "flight/view/terrain_render.h"
#include "graphics/dlist.h"
#include "graphics/fix_project.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "shell/app_hooks.h"
#include "world/dcb.h"
#include "world/dcb_hooks.h"
#include "world/terrain_blocks.h"

// Emptied at the start and again by the end of every terrain_Render.
_TERRAIN_SLOT terrain_Slots[TERRAIN_SLOTS];
// Cleared by every terrain_Render.
_TERRAIN_STATS terrain_Stats;
// Set once at start-up.
_TERRAIN_HOOKS terrain_Hooks;

namespace {

// The wire box's half size and palette colour around the last object drawn.
constexpr float kObjectBoxHalfSize = 10.0f;
constexpr int32_t kObjectBoxColour = 1;

// The object drawn last in the current frame, for the object-box toggle.
DCB* last_drawn = nullptr;

bool is_face(const void* entry) { return *static_cast<const uint8_t*>(entry) == 0; }

int32_t count_objects(const DCB* first) {
  int32_t n = 0;
  for (const DCB* o = first; o; o = o->cell_link) ++n;
  return n;
}

bool draws_ground(const _TERRAIN_BLOCK* block) { return block->ground_visible && !sky_AboveCloud; }

// Lists one object of the block in slot s with the key of its view depth plus raise.
void list_object(DCB* object, int32_t s, int32_t raise) {
  dcb_ToViewSpace(object);
  object->terrain_slot = static_cast<uint8_t>(s);
  if (dlist_Append(&dlist_TerrainItems, object, fix_WrapAdd(object->view.z, raise))) ++terrain_Slots[s].block->pending;
}

// a x n in wrapping 32-bit arithmetic.
int32_t times(int32_t a, int32_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(n));
}

// Bit of the water map at a corner: 1 for land.
int32_t land_bit(uint32_t c, uint32_t r) {
  return (terrain_Water[r * TERRAIN_WATER_ROW_BYTES + (c >> 3)] >> (7 - (c & 7))) & 1;
}

// The slot's 5 x 5 corners: positions built from the rotated steps, projections and light words.
void build_grid(_TERRAIN_SLOT& slot) {
  const _TERRAIN_FRAME& f = terrain_Frame;
  const _TERRAIN_BLOCK& b = *slot.block;
  // The block's first corner, stepped from the frame's origin by whole blocks (each four grid
  // steps): a corner shared with a neighbour comes out the same in both, leaving no crack.
  const int32_t dc = ((b.column - f.origin_column + 64) & 127) - 64;
  const int32_t dr = ((b.row - f.origin_row + 64) & 127) - 64;
  _FIX_VECTOR row_start = {fix_WrapAdd(f.origin.x, fix_WrapAdd(times(f.step_x.x, 4 * dc), times(f.step_z.x, 4 * dr))),
                           fix_WrapAdd(f.origin.y, fix_WrapAdd(times(f.step_x.y, 4 * dc), times(f.step_z.y, 4 * dr))),
                           fix_WrapAdd(f.origin.z, fix_WrapAdd(times(f.step_x.z, 4 * dc), times(f.step_z.z, 4 * dr)))};
  const bool hardware = hw3d_Active != 0;
  for (int32_t gr = 0; gr < 5; ++gr) {
    _FIX_VECTOR p = row_start;
    const uint32_t r = static_cast<uint32_t>(4 * b.row + gr) & (TERRAIN_CELLS - 1);
    for (int32_t gc = 0; gc < 5; ++gc) {
      const uint32_t c = static_cast<uint32_t>(4 * b.column + gc) & (TERRAIN_CELLS - 1);
      const int32_t h = terrain_Heights[r * TERRAIN_CELLS + c];
      const int32_t up = 4 * h;
      _POLY_VERTEX& v = slot.grid[gr * 5 + gc];
      v = {};
      v.view_x = fix_WrapAdd(p.x, times(f.step_up.x, up));
      v.view_y = fix_WrapAdd(p.y, times(f.step_up.y, up));
      v.depth = fix_WrapAdd(p.z, times(f.step_up.z, up));
      _FIX_VECTOR view = {v.view_x, v.view_y, v.depth};
      _FIX_SCREEN_POINT screen;
      fix_Project(&view, &screen);
      v.screen_x = screen.x;
      v.screen_y = screen.y;
      const int32_t shade = terrain_Shade[r * TERRAIN_CELLS + c];
      const int32_t land = land_bit(c, r);
      v.light =
          hardware ? terrain_LightHardware(v.depth, h, shade, land) : terrain_LightSoftware(v.depth, h, shade, land);
      p = {fix_WrapAdd(p.x, f.step_x.x), fix_WrapAdd(p.y, f.step_x.y), fix_WrapAdd(p.z, f.step_x.z)};
    }
    row_start = {fix_WrapAdd(row_start.x, f.step_z.x), fix_WrapAdd(row_start.y, f.step_z.y),
                 fix_WrapAdd(row_start.z, f.step_z.z)};
  }
}

void set_face(_TERRAIN_FACE& face, int32_t s, uint8_t far_colour, _HW3D_TEXTURE* texture, _POLY_VERTEX* a,
              _POLY_VERTEX* b, _POLY_VERTEX* c, const int32_t (*uv)[2], int32_t ia, int32_t ib, int32_t ic) {
  face.bytes[TERRAIN_FACE_KIND] = 0;
  face.bytes[TERRAIN_FACE_LISTED] = 0;
  face.bytes[TERRAIN_FACE_SLOT] = static_cast<uint8_t>(s);
  face.bytes[TERRAIN_FACE_FAR_COLOUR] = far_colour;
  face.texture = texture;
  face.vertex[0] = a, face.vertex[1] = b, face.vertex[2] = c;
  face.uv[0] = uv[ia][0], face.uv[1] = uv[ia][1];
  face.uv[2] = uv[ib][0], face.uv[3] = uv[ib][1];
  face.uv[4] = uv[ic][0], face.uv[5] = uv[ic][1];
}

// The slot's 32 faces; those that face the camera go into the item list.
void build_faces(_TERRAIN_SLOT& slot, int32_t s) {
  _TERRAIN_BLOCK& b = *slot.block;
  const int32_t tile = terrain_TileOf(b.index), o = terrain_OrientationOf(b.index);
  const uint8_t* far = terrain_Tiles.far_colours + tile * TERRAIN_FAR_COLOURS;
  _HW3D_TEXTURE* texture = &terrain_Tiles.textures[tile];
  const int32_t raise = b.decal ? TERRAIN_DECAL_FACE_RAISE : 0;
  for (int32_t cell = 0; cell < 16; ++cell) {
    const int32_t r = cell >> 2, c = cell & 3;
    _POLY_VERTEX* a0 = &slot.grid[r * 5 + c];
    _POLY_VERTEX* a1 = a0 + 1;
    _POLY_VERTEX* a2 = a0 + 5;
    _POLY_VERTEX* a3 = a0 + 6;
    const int32_t(*uv)[2] = terrain_Layouts.uv[o][cell];
    const uint8_t* colours = terrain_Layouts.far_colour[o][cell];
    _TERRAIN_FACE& z_side = slot.faces[2 * cell];
    _TERRAIN_FACE& x_side = slot.faces[2 * cell + 1];
    set_face(z_side, s, far[colours[0]], texture, a0, a3, a2, uv, 0, 3, 2);
    set_face(x_side, s, far[colours[1]], texture, a0, a1, a3, uv, 0, 1, 3);
    for (_TERRAIN_FACE* face : {&z_side, &x_side}) {
      if (terrain_ClassifyTerrainTriangle(face) != TERRAIN_FACE_FRONT) continue;
      const int32_t key = std::max({face->vertex[0]->depth, face->vertex[1]->depth, face->vertex[2]->depth});
      if (dlist_Append(&dlist_TerrainItems, face, fix_WrapAdd(key, raise))) {
        face->bytes[TERRAIN_FACE_LISTED] = 1;
        ++b.pending;
      }
    }
  }
}

void draw_face(_TERRAIN_FACE* face) {
  pal_MakePalrefCurrent(level_TerrainPalette, 2);
  if (hw3d_Active) {
    if (hw3d_Descriptor.hw3d_SetPalettizedUpload) hw3d_Descriptor.hw3d_SetPalettizedUpload(1);
    if (hw3d_Descriptor.hw3d_SetDepthBias) hw3d_Descriptor.hw3d_SetDepthBias(TERRAIN_FACE_DEPTH_BIAS);
  }
  --terrain_Slots[face->bytes[TERRAIN_FACE_SLOT]].block->pending;
  rast_ModeFlags = terrain_Frame.mode;
  tri_CurrentTexture = face->texture;
  rast_TextureLog2Width = rast_TextureLog2Height = static_cast<uint8_t>(terrain_Tiles.detail);
  const bool water = !(face->vertex[0]->light & 1) && !(face->vertex[1]->light & 1) && !(face->vertex[2]->light & 1);
  face->texture->detail = water ? 1 : 0;
  tri_DrawTexTriangleLod(face, -1);
  ++terrain_Stats.faces_drawn;
}

void draw_object(DCB* object) {
  pal_MakePalrefCurrent(level_DefaultPalette, 1);
  if (hw3d_Active) {
    if (hw3d_Descriptor.hw3d_SetPalettizedUpload) hw3d_Descriptor.hw3d_SetPalettizedUpload(2);
    if (hw3d_Descriptor.hw3d_SetDepthBias) hw3d_Descriptor.hw3d_SetDepthBias(TERRAIN_OBJECT_DEPTH_BIAS);
  }
  --terrain_Slots[object->terrain_slot].block->pending;
  if (object->draw) {
    object->draw(object);
    last_drawn = object;
  }
  ++terrain_Stats.objects_drawn;
}

// Puts the next sorted blocks into the free slots while the list can take what each adds;
// answers whether any block was prepared.
bool fill_slots(int32_t* next) {
  bool prepared = false;
  for (int32_t s = 0; s < TERRAIN_SLOTS && *next < dlist_General.count; ++s) {
    if (terrain_Slots[s].block) continue;
    auto* block = static_cast<_TERRAIN_BLOCK*>(dlist_General.entries[*next].pointer);
    // A block that would overflow the list waits for the next pass; an empty list takes any
    // block (none adds more than the pools can hold, which is below the list's capacity).
    if (dlist_TerrainItems.count > 0 && dlist_TerrainItems.count + terrain_BlockEntries(block) > DLIST_CAPACITY) {
      ++terrain_Stats.fill_stops;
      break;
    }
    terrain_Slots[s].block = block;
    ++*next;
    terrain_PrepareBlock(s);
    prepared = true;
  }
  return prepared;
}

// The entries of a pass that were not drawn move to the front of the list, in their order.
void carry_over(int32_t drawn) {
  _DRAW_LIST& list = dlist_TerrainItems;
  const int32_t rest = list.count - drawn;
  for (int32_t i = 0; i < rest; ++i) list.entries[i] = list.entries[drawn + i];
  list.count = rest;
}

}  // namespace

uint32_t terrain_LightSoftware(int32_t depth, int32_t h, int32_t shade, int32_t land) {
  const int64_t base = int64_t{shade} << 13, cloud = sky_FogWord;
  int64_t d = int64_t{depth} - level_Colours.haze_distance;
  int64_t light;
  if (d < 0) {
    light = base + cloud;
  } else {
    if (level_Art.cool_haze) d = (d * (255 - std::min(4 * h, 255))) >> 8;
    d >>= level_Colours.haze_shift;
    light = 2 * d + (((0xFFFF - ((d >> 4) & 0xFFFF)) * base) >> 16) + cloud;
    light = std::max<int64_t>(light, 0x8000);
  }
  light = std::min<int64_t>(light, 0x1F0000) & ~int64_t{0x1FF};
  return static_cast<uint32_t>(light) | static_cast<uint32_t>(land & 1);
}

uint32_t terrain_LightHardware(int32_t depth, int32_t h, int32_t shade, int32_t land) {
  int64_t d = std::max<int64_t>(int64_t{depth} - level_Colours.haze_distance, 0);
  if (level_Art.cool_haze) d = (d * (255 - std::min(4 * h, 255))) >> 8;
  const int64_t fog = std::clamp<int64_t>(((d >> level_Colours.haze_shift) + sky_FogWord) >> 12, 0, 255);
  const uint32_t light = (static_cast<uint32_t>(shade) << 13) | static_cast<uint32_t>(fog);
  return (light & ~1u) | static_cast<uint32_t>(land & 1);
}

int32_t terrain_BlockEntries(const _TERRAIN_BLOCK* block) {
  if (block->distance_key > TERRAIN_FAR_KEY) return 0;
  int32_t n = 0;
  if (terrain_FrameObjectStamps[block->index] == terrain_FrameStamp)
    n += count_objects(terrain_FrameObjects[block->index]);
  if (draws_ground(block)) n += count_objects(terrain_BlockObjects[block->index]) + TERRAIN_SLOT_FACES;
  return n;
}

void terrain_PrepareBlock(int32_t s) {
  _TERRAIN_SLOT& slot = terrain_Slots[s];
  _TERRAIN_BLOCK& b = *slot.block;
  b.decal = 0;
  if (b.distance_key > TERRAIN_FAR_KEY) return;
  ++terrain_Stats.blocks_prepared;
  // Moving objects: each is drawn at most once a frame, as its block is prepared once.
  if (terrain_FrameObjectStamps[b.index] == terrain_FrameStamp) {
    for (DCB* o = terrain_FrameObjects[b.index]; o; o = o->cell_link) list_object(o, s, 0);
  }
  terrain_FrameObjects[b.index] = nullptr;
  if (!draws_ground(&b)) return;
  for (DCB* o = terrain_BlockObjects[b.index]; o; o = o->cell_link) {
    // Render flag bit 0 marks a ground decal: it goes before the nearer entries of the block,
    // and the block's faces before it.
    const bool decal = (o->render_flags & 1) != 0;
    if (decal) b.decal = 1;
    list_object(o, s, decal ? TERRAIN_DECAL_OBJECT_RAISE : 0);
  }
  build_grid(slot);
  build_faces(slot, s);
}

void terrain_DrawBlocks() {
  if (app_Hooks.pump_frame) app_Hooks.pump_frame();
  pal_MakePalrefCurrent(level_TerrainPalette, 1);
  const int32_t n = std::min(dlist_TerrainItems.count, TERRAIN_PASS_ENTRIES);
  for (int32_t i = 0; i < n; ++i) {
    void* entry = dlist_TerrainItems.entries[i].pointer;
    if (is_face(entry))
      draw_face(static_cast<_TERRAIN_FACE*>(entry));
    else
      draw_object(static_cast<DCB*>(entry));
    if (last_drawn && terrain_Hooks.object_box && terrain_Hooks.object_box())
      fcam_DrawObjectBox(last_drawn, kObjectBoxHalfSize, kObjectBoxColour);
    if (dcb_Hooks.cursor_update) dcb_Hooks.cursor_update();
  }
  ++terrain_Stats.passes;
}

void terrain_DrawCollectedBlocks() {
  for (_TERRAIN_SLOT& slot : terrain_Slots) slot.block = nullptr;
  if (terrain_Frame.count == 0) return;
  dlist_Reset(&dlist_General);
  for (int32_t i = 0; i < terrain_Frame.count; ++i)
    dlist_Append(&dlist_General, &terrain_Frame.blocks[i], terrain_Frame.blocks[i].distance_key);
  dlist_SortDescending();
  dlist_Reset(&dlist_TerrainItems);
  int32_t next = 0;
  for (;;) {
    if (fill_slots(&next)) dlist_SortObjectList();
    terrain_Stats.most_entries = std::max(terrain_Stats.most_entries, dlist_TerrainItems.count);
    const int32_t drawn = std::min(dlist_TerrainItems.count, TERRAIN_PASS_ENTRIES);
    terrain_DrawBlocks();
    carry_over(drawn);
    bool busy = false;
    for (_TERRAIN_SLOT& slot : terrain_Slots) {
      if (slot.block && slot.block->pending <= 0) slot.block = nullptr;
      busy = busy || slot.block;
    }
    // Blocks still waiting keep the passes going even when every slot has just emptied.
    if (!busy && next >= dlist_General.count) break;
  }
}

void terrain_Render() {
  terrain_Stats = {};
  last_drawn = nullptr;
  // Without a level's layers, tile set and block tables there is nothing to draw.
  if (!terrain_Heights || !terrain_Water || !terrain_Shade || !terrain_TileMap || !terrain_Tiles.textures ||
      !terrain_BlockStamps)
    return;
  terrain_BeginFrame();
  terrain_CastRays();
  terrain_Stats.blocks_collected = terrain_Frame.count;
  terrain_DrawCollectedBlocks();
}
