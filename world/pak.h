// Pak models: the loaded model records, the model cache, the shared material table and part queries.
#pragma once
#include <cstdint>

#include "graphics/hw3d_descriptor.h"
#include "graphics/tri.h"
#include "shell/fix.h"

struct PALREF;
struct _PAK_INFO;

// The most polygons one level of detail may hold, and the size of the material table.
constexpr int32_t PAK_MAX_LOD_POLYGONS = 1330;
constexpr int32_t PAK_MATERIALS = 3000;
constexpr uint32_t PAK_VERSION_FIRST = 0x2001;
constexpr uint32_t PAK_VERSION_LAST = 0x10000;
// The channel value that marks a two-sided pair whose back face uses the next material.
constexpr uint8_t PAK_CHANNEL_NEXT_MATERIAL = 0x7F;

// Part flags.
enum : uint8_t {
  PAK_PART_NO_AMBIENT = 0x01,
  PAK_PART_POINT_LIGHTS = 0x02,
  PAK_PART_NO_POLYGONS = 0x04,
  PAK_PART_LIGHTS_AT_NIGHT = 0x08,
  PAK_PART_NO_FRAME = 0x10,
  PAK_PART_NOT_AT_NOON = 0x20,
  PAK_PART_HIDDEN = 0x80,
};

// Material flags (also the polygon's drawing mode for the rasteriser).
enum : uint16_t {
  PAK_MAT_TEXTURED = 0x0008,
  PAK_MAT_SOFTWARE_ONLY = 0x0020,
  PAK_MAT_TWO_SIDED = 0x0040,
  PAK_MAT_GREY = 0x0080,
  PAK_MAT_SPECIAL = 0x0100,
  PAK_MAT_SORT_NEAREST = 0x0800,
  PAK_MAT_SORT_FARTHEST = 0x1000,
  PAK_MAT_HIGHLIGHT = 0x4000,
  PAK_MAT_REMAP2 = 0x8000,
};
// Material-table flag set by PAK_MAT_HIGHLIGHT together with PAK_MAT_SPECIAL.
constexpr uint32_t PAK_TABLE_SPECIAL = 0x100000;

// One record of the material table shared by every model and the cockpit art.
struct _PAK_MATERIAL {
  char name[24];
  uint8_t* pixels;
  uint16_t width, height;
  int32_t references;
  uint8_t* current_pixels;
  uint8_t log_width, log_height;
  uint32_t flags;
  uint32_t colour;  // a colour material's value, which this record holds in place of pixels
  // The texture record the triangle path draws the picture with (object drawing fills it from
  // the fields above; the plug-in keeps its residency in it).
  _HW3D_TEXTURE texture;
};

// A mesh's material (28 bytes in the file).
struct _PAK_MESH_MATERIAL {
  char name[13];
  uint8_t log_width, log_height;
  uint8_t light;           // fixed light level, 0 = lit from the normals
  uint32_t colour;         // colour material: (rgb << 8) | palette index (or shade level)
  _PAK_MATERIAL* texture;  // textured material: its material-table record
  uint8_t specular_shift;
  uint8_t specular_power;
  uint16_t flags;
  uint8_t unused24;
  uint8_t frames;   // animation frame count (power of two; 0 or 1 = none)
  uint8_t channel;  // animation channel 0-31, or PAK_CHANNEL_NEXT_MATERIAL
  uint8_t unused27;
};

// A vertex (44 bytes): the triangle path's vertex record, model position first, then the words
// written while drawing.
using _PAK_VERTEX = _POLY_VERTEX;

// A unit normal (16.16) and the lighting bytes written while drawing.
struct _PAK_NORMAL {
  int32_t x, y, z;
  uint8_t diffuse;
  uint8_t specular[3];
};

struct _PAK_POINT {
  int32_t x, y, z;
};

// A triangle.
struct _PAK_POLYGON {
  uint8_t unused0;
  uint8_t face_class;  // written while drawing
  uint8_t unused2, unused3;
  _PAK_MESH_MATERIAL* material;
  _PAK_VERTEX* vertices[3];
  _PAK_NORMAL* normals[3];
};

struct _PAK_MESH {
  uint8_t unused0[16];
  int32_t radius;  // bounding sphere, world units
  uint8_t unused20[24];
  int32_t material_count;
  int32_t vertex_count;
  int32_t polygon_count;
  int32_t normal_count;
  int32_t point_count;
  int32_t unused64;
  _PAK_MESH_MATERIAL* materials;
  _PAK_VERTEX* vertices;
  _PAK_POLYGON* polygons;
  _PAK_NORMAL* normals;
  _PAK_POINT* points;
  uint32_t extra;  // a further offset of the file, kept as read; nothing uses it
};

// A part (44 bytes in the file).
struct _PAK_PART {
  _PAK_MESH* mesh;
  int32_t yaw, pitch, roll;  // about the pivot; animation routines change them
  uint8_t flags;
  uint8_t red, green, blue;  // point-light colour; red holds a palette index with PAK_PART_POINT_LIGHTS
  uint8_t unused20[6];
  uint8_t texture_shift;
  uint8_t unused27[5];
  _PAK_POINT* pivot;  // a point of the root mesh
  uint8_t unused36[8];
};

struct _PAK_PART_LIST {
  uint32_t unused0;
  uint32_t part_count;
  uint32_t unused8;
  _PAK_PART* parts;  // part_count records; part 0 is the root
};

struct _PAK_LOD {
  uint32_t distance;  // world units; used while the camera distance is at most this
  _PAK_PART_LIST* parts;
};

// A loaded model ("_PAK_HEADER with data").
struct _PAK_HEADER {
  _PAK_INFO* part_info;  // the ".PIB" information, or null
  PALREF* palette;       // the model's palette reference, or null
  char name[36];
  uint32_t lod_count;
  uint32_t size;         // world units
  uint32_t base_height;  // world units
  uint32_t unused56;
  uint32_t data_end;
  uint32_t pictures_end;
  uint16_t animation_type;
  uint16_t unused70;
  _PAK_LOD* lods;  // lod_count entries, nearest first
};

// A cache node: node and name are one block.
struct _PAK_ENTRY {
  _PAK_ENTRY* previous;
  _PAK_ENTRY* next;
  char* name;
  _PAK_HEADER* model;
  int32_t references;
  char characters[1];
};

// The material table and its count of used records.
extern _PAK_MATERIAL pak_Materials[PAK_MATERIALS];
extern int32_t pak_MaterialCount;
// The 16 x 16 check picture standing in for pictures that cannot be loaded.
extern uint8_t pak_CheckPicture[16 * 16];
// Width and height of the last record found by pak_FindMaterial.
extern int32_t pak_FoundWidth, pak_FoundHeight;
// Called once for each embedded picture while a model loads (null = none).
extern void (*pak_ProgressCallback)();

// The cache.
_PAK_HEADER* pak_Load(const char* file_name);
void pak_Release(const char* file_name);
void pak_FlushCache();
// References of a cached name (0 when not cached) and the number of entries.
int32_t pak_CacheReferences(const char* file_name);
int32_t pak_CacheCount();

// Loads a model; with palette_name and palette both given that palette is used instead of
// the ".PAL" file. Null for a refused file (after its box).
_PAK_HEADER* pak_LoadFile(const char* file_name, const char* palette_name, PALREF* palette);
// The palette reference used for models without a ".PAL" file (null = none).
void pak_SetDefaultPalref(PALREF* palette);
// The named-allocator tag that part information is given (level loading sets the game tag).
void pak_SetInfoTag(int32_t tag);
int32_t pak_InfoTag();

_PAK_PART* pak_GetPartRecord(const _PAK_HEADER* model, int32_t lod, int32_t part);
int32_t pak_GetPartPoint(const _PAK_HEADER* model, int32_t lod, int32_t point, _FIX_VECTOR* out);
_PAK_HEADER* pak_CloneModel(const _PAK_HEADER* model);

// The material table.
void pak_AddPicture(_PAK_MESH_MATERIAL* material);
uint8_t* pak_FindMaterial(const char* name);
uint8_t** pak_FindMaterialSlot(const char* name);
// The material-table record of the name (its texture record among it), or null.
_PAK_MATERIAL* pak_FindMaterialRecord(const char* name);
void pak_ClearMaterials();
// Forgets the records whose pixels lie in the memory between the two marks (about to be given back): their names
// are emptied so that no lookup finds them and a later load enters its pictures anew.
void pak_ForgetMaterialsIn(const void* begin, const void* end);
void pak_ShiftBytes(uint8_t* pixels, int32_t width, int32_t height);
// Adds the embedded pictures of a block (block_size bytes) under "prefix:name"; false when
// the block is malformed (nothing after the bad picture is added).
bool pak_AddPcxImages(const uint8_t* block, uint32_t block_size, const char* prefix);
// Checks the embedded-picture block's structure against its size (nothing is added).
bool pak_CheckPcxImages(const uint8_t* block, uint32_t block_size);
// Off only while cockpit art is entered: pictures of extreme aspect are reported.
void pak_SetAspectCheck(bool on);

// Internal to the loader modules: the material resolution of one mesh material under the
// current prefix, and the prefix.
void pak_ResolveMaterial(_PAK_MESH_MATERIAL* material);
void pak_SetPicturePrefix(const char* prefix);
void pak_SetModelPalette(PALREF* palette);
// Shows a box and ends the program.
[[noreturn]] void pak_FatalBox(const char* text, const char* caption);
