// Mission files: the ".ORF" header and its nine counted sections, the companion text table, and the loaded mission.
#pragma once
#include <cstdint>

struct _TEXT_RESOURCE;

// File layout (little-endian).
constexpr int32_t ORF_HEADER_SIZE = 196;
constexpr int32_t ORF_VERSION = 2;
constexpr int32_t ORF_NAME_FIELD = 16;  // each file name of the header, NUL included
// Header offsets.
enum : int32_t {
  ORF_HDR_MAGIC = 0,
  ORF_HDR_VERSION = 4,
  ORF_HDR_MISSION_NUMBER = 12,
  ORF_HDR_REGION = 16,
  ORF_HDR_TIME_OF_DAY = 17,  // 1-based
  ORF_HDR_TEXT_FILE = 20,
  ORF_HDR_HEIGHT_MAP = 36,
  ORF_HDR_WATER_MAP = 52,
  ORF_HDR_SHADOW_MAP = 68,
  ORF_HDR_TILE_SET = 84,
  ORF_HDR_TILE_MAP = 100,
  ORF_HDR_SKY = 116,
  ORF_HDR_FLAGS = 132,
};
// The regions and times of day the level art has tables for.
constexpr int32_t ORF_REGIONS = 9;
constexpr int32_t ORF_TIMES_OF_DAY = 5;

// Record sizes of the sections A to I and of the shared arrays of E and F.
enum : int32_t {
  ORF_LIST_SIZE = 8,         // A, B: front-end lists
  ORF_MODEL_NAME_SIZE = 16,  // C
  ORF_OBJECT_SIZE = 76,      // D: _LEVEL_OBJECT
  ORF_GROUP_SIZE = 8,        // E
  ORF_MEMBER_SIZE = 12,      // E's member records
  ORF_WAYPOINTS_SIZE = 8,    // F
  ORF_WAYPOINT_SIZE = 24,    // F's waypoints
  ORF_TRIGGER_SIZE = 76,     // G
  ORF_VARIABLE_SIZE = 4,     // H
  ORF_MESSAGE_SIZE = 48,     // I
};

// Byte offsets of the _LEVEL_OBJECT fields the game reads.
enum : int32_t {
  LOBJ_X = 0,
  LOBJ_ALTITUDE = 4,  // 0 or more: preset height (>> 4); negative: on the ground
  LOBJ_Z = 8,
  LOBJ_RENDER_FLAGS = 12,  // stored shifted left by one
  LOBJ_SIDE_FLAGS = 13,
  LOBJ_CREATE_KIND = 14,  // 0 = a static scenery object
  LOBJ_HEADING = 15,      // yaw = value << 17
  LOBJ_CATEGORY = 16,
  LOBJ_STRENGTH = 17,      // a category-2 static's strength class 0-9
  LOBJ_GROUP = 18,         // group number 0-127, also the label index
  LOBJ_WAYPOINT_SET = 21,  // a start slot's way-point set
  LOBJ_CONDITION = 40,
  LOBJ_CONDITION_SENSE = 41,
  LOBJ_CONDITION_VARIABLE = 42,
  LOBJ_ALSO_NEUTRAL = 44,
  LOBJ_START_SLOT = 64,
  LOBJ_MODEL_INDEX = 68,
  LOBJ_LIST_BITS = 70,  // the kind lists of the object (0x08 the object table), and a second byte
  LOBJ_LIST_BITS2 = 71,
  LOBJ_STATIC_INDEX = 72,
};

// A unit group of section E or a waypoint list of section F with its share of the array
// that follows the section. The file's 32-bit second field cannot hold a native pointer,
// so the loader keeps these beside the file data.
struct _ORF_SHARE {
  const uint8_t* record;  // the 8-byte record in the file
  int32_t count;          // its first field: members or waypoints
  uint8_t* first;         // its first member or waypoint record (null when count is 0)
};

// The loaded mission (one for the program).
struct _LEVEL_MISSION {
  char file_name[32];
  uint8_t* data;  // the whole file, a MEMMGR block
  int32_t size;
  uint8_t* text_data;  // the companion text file as loaded
  int32_t text_size;
  const uint8_t* header;
  uint8_t* lists_a;
  int32_t lists_a_count;
  uint8_t* lists_b;
  int32_t lists_b_count;
  uint8_t* model_names;
  int32_t model_name_count;
  uint8_t* objects;
  int32_t object_count;
  _ORF_SHARE* groups;  // section E, one share per group record
  int32_t group_count;
  uint8_t* members;
  int32_t member_count;
  _ORF_SHARE* waypoint_lists;  // section F
  int32_t waypoint_list_count;
  uint8_t* waypoints;
  int32_t waypoint_count;
  uint8_t* triggers;
  int32_t trigger_count;
  uint8_t* variables;
  int32_t variable_count;
  uint8_t* messages;
  int32_t message_count;
  _TEXT_RESOURCE* text;  // the relocated text table
};

constexpr int32_t ORF_FATAL = 0x01;

// 0 on success, -1 on failure (quiet mode). With ORF_FATAL every failure shows its box and
// ends the program. A null name answers -1 at once.
int32_t orf_Load(const char* file_name, int32_t flags);
// Frees the text and the file data and clears the record.
void orf_Free();
// Zeroes the record without freeing.
void orf_ClearLoadedMission();
// Static-only scenery records (side flags exactly 0x01, created as statics) become neutral.
void orf_NeutraliseStatics();

// Object record i of section D, or null outside the section.
uint8_t* orf_ObjectRecord(int32_t index);
// The 16-byte model name i of section C (its text is NUL-terminated within the field, or
// null when it is not or i is outside the section).
const char* orf_ModelName(int32_t index);
