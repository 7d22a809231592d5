// Part information (".PIB") files, the table of named model parts and the part animations.
#pragma once
#include <cstdint>

#include "shell/fix.h"
#include "world/dcb.h"
#include "world/pak.h"

struct _PAK_INFO;
struct _PAK_INFO_DETAIL;

constexpr int32_t PAK_NAMED_PARTS = 83;
// Header flags.
constexpr uint32_t PAK_INFO_SEPARATE_NODES = 0x01;
constexpr uint32_t PAK_INFO_RELOCATED = 0x02;

// Slot numbers of the named parts that code asks for.
enum : int32_t {
  PART_BODY = 0,
  PART_WING_LEFT = 1,
  PART_WING_RIGHT = 2,
  PART_FLAP_LEFT = 3,
  PART_FLAP_RIGHT = 4,
  PART_ELEVATOR_LEFT = 5,
  PART_ELEVATOR_RIGHT = 6,
  PART_CANOPY = 7,
  PART_RUDDER = 8,
  PART_AILERON_LEFT = 11,
  PART_AILERON_RIGHT = 12,
  PART_GEAR_FRONT = 13,
  PART_GEAR_BACK = 14,
  PART_GEAR_BACK_LEFT = 15,
  PART_GEAR_BACK_RIGHT = 16,
  PART_RADAR = 28,
  PART_VAPOR_WINGTIP_LEFT = 32,
  PART_VAPOR_WINGTIP_RIGHT = 33,
  PART_EXHAUST = 40,
  PART_HEAT = 43,
  PART_BLADE_1 = 49,
  PART_BLADE_BLUR_1 = 52,
  PART_PROP_1 = 55,
  PART_PROP_2 = 56,
  PART_PROP_BLUR_1 = 57,
  PART_PROP_BLUR_2 = 58,
  PART_CHUTE = 59,
  PART_MOUNT_CENTER = 60,
};

// The names of the 83 slots, in slot order.
extern const char* const pak_PartNames[PAK_NAMED_PARTS];

struct _PAK_INFO_NAME {
  _PAK_INFO_NAME* previous;
  _PAK_INFO_NAME* next;
  _PAK_INFO* owner;
  int32_t index;
  const char* name;
};

struct _PAK_INFO_LINK {
  _PAK_INFO_LINK* previous;
  _PAK_INFO_LINK* next;
  _PAK_INFO_DETAIL* detail;
  int32_t part_index;  // within the level of detail's part list
  _PAK_INFO_NAME* part_name;
  uint32_t unused20;
};

// One row of the named-part table.
struct _ORIENT_OBJ_PART_STRUCT {
  _PAK_PART* slots[PAK_NAMED_PARTS];
};

struct _PAK_INFO_DETAIL {
  _PAK_INFO_DETAIL* previous;
  _PAK_INFO_DETAIL* next;
  _PAK_INFO* owner;
  int32_t lod;
  _PAK_INFO_LINK* first_link;
  _PAK_INFO_LINK* last_link;
  int32_t link_count;
  _ORIENT_OBJ_PART_STRUCT* row;
};

// The relocated information ("_PAKINFO"): the header, then its nodes, entries, links and
// names in the same block.
struct _PAK_INFO {
  uint32_t unused0;
  uint32_t size;
  uint32_t unused8;
  uint32_t flags;
  _PAK_INFO_NAME* first_name;
  _PAK_INFO_NAME* last_name;
  int32_t name_count;
  _PAK_INFO_DETAIL* first_detail;
  _PAK_INFO_DETAIL* last_detail;
  int32_t detail_count;
  _ORIENT_OBJ_PART_STRUCT* table;
};

_PAK_INFO* pak_LoadPartInfo(const char* file_name);
int32_t pak_BuildPartTable(_PAK_INFO* info, _PAK_HEADER* model);
void pak_FreePartTable(_PAK_INFO* info);
void pak_FreePartInfo(_PAK_HEADER* model);
_PAK_INFO_DETAIL* pak_FindInfoEntry(_PAK_INFO* info, int32_t lod);
_PAK_INFO_LINK* pak_FindInfoPart(_PAK_INFO_DETAIL* detail, const char* name);

// The renderer's part context for the draw under way (kept by object drawing).
struct _DCB_PART_CONTEXT {
  _PAK_INFO_DETAIL* detail;  // null without part information or an entry for the level
  _PAK_PART* first_part;     // the first part record of the level's part list
  uint32_t part_count;       // the records of that list
  int32_t slot;              // the slot asked for last
  _PAK_PART* part;           // the part record found last
};
extern _DCB_PART_CONTEXT dcb_PartContext;
// Object drawing sets the context before each multi-part draw of a model's level of detail.
void dcb_SetPartContext(const _PAK_HEADER* model, int32_t lod);

_PAK_INFO_DETAIL* dcb_FindLodNode(_PAK_INFO* info, int32_t lod);
_PAK_PART* dcb_GetModelPart(int32_t slot);
bool dcb_GetModelPartPivot(int32_t slot, _FIX_VECTOR* out);
_PAK_MESH* dcb_GetLodModel(const _PAK_HEADER* model, int32_t lod);

// Part animations: the routine of a model's animation type (null for none or an unknown type).
DCB_ANIMATION dcb_AnimationForType(int32_t type);
void dcb_AnimFrameAdvance(DCB* object);
void dcb_AnimGearAndProps(DCB* object);
void dcb_AnimGearPropsRadar(DCB* object);
void dcb_AnimExhaustAndGear(DCB* object);
void dcb_AnimRotor(DCB* object);
void dcb_AnimShowAllParts(DCB* object);
