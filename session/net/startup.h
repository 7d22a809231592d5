// The start-up message: its header, the server's build, the client's checked read, the packed player
// descriptions and the text dump.
#pragma once
#include <cstdint>

#include "session/net/wire.h"

struct _PLAYER_DESCRIPTION;
struct _DYMOD_LIST;

// The program's build number, carried as the message's version.
constexpr uint32_t STARTUP_VERSION = 9;
constexpr uint32_t STARTUP_HEADER_SIZE = 76;
constexpr int32_t STARTUP_FILES = 7;
constexpr int32_t STARTUP_NAME = 16;  // every file and model name field, NUL included
constexpr uint32_t STARTUP_WAYPOINT_SIZE = 24;
constexpr int32_t STARTUP_NAMES_MAX = 128;
constexpr uint32_t STARTUP_PLAYER_ENTRY = 42;  // player name 22, aircraft name 16, squadron, player type
constexpr int32_t STARTUP_PLAYER_NAME = 22;
constexpr int32_t STARTUP_DYNAMIC_MAX = 63;  // slots 192 to 254
constexpr int32_t STARTUP_DYNAMIC_FIRST = 192;

// The order of the file names.
enum : int32_t {
  STARTUP_TEXT_FILE,
  STARTUP_DEPTH_FILE,
  STARTUP_WATER_FILE,
  STARTUP_SHADOW_FILE,
  STARTUP_TILE_ART_FILE,
  STARTUP_REF_FILE,
  STARTUP_SKY_FILE
};

// The header's fields in their order (msg_type and msg_size are the build's).
struct _STARTUP_HEADER {
  uint32_t version;
  uint16_t player_id;
  uint16_t num_models;
  int32_t start_pos[3];
  int32_t start_angle[3];  // yaw, pitch, roll
  uint16_t model_num;
  uint16_t num_waypoints;
  uint16_t num_names;
  uint32_t round;
  uint32_t startup_id;
  uint8_t send_rate;
  uint8_t send_shift_size;
  uint8_t region;
  uint8_t timeofday;
  uint8_t player_tar_mask;
  uint8_t player_own_type;
  uint8_t sidewinders;
  uint8_t amraams;
  uint8_t jdams;
  uint8_t harms;
  uint8_t instructions;
  uint8_t squadron;
  uint8_t gamecode;
  uint8_t has_names;
  uint8_t blackouts;
  uint8_t game_flags;  // bit 0: the level has a bomb-target list
  uint16_t max_players;
  uint32_t num_dynamic_models;
};

// What the server hands the build for one slot. The counts of the header (num_models,
// num_waypoints, num_names) say how many entries the lists hold; num_dynamic_models is the
// list's count. After building, the first alternative becomes the current description (with
// game code 2 without panels and mounts).
struct _STARTUP_SOURCE {
  _STARTUP_HEADER header;
  const char* files[STARTUP_FILES];            // null is an empty name
  const char (*model_names)[STARTUP_NAME];     // num_models names
  const uint8_t* waypoints;                    // num_waypoints records of 24 bytes
  const uint8_t* player_names;                 // num_names entries of 42 bytes
  const _DYMOD_LIST* dynamic_models;           // or null
  const _PLAYER_DESCRIPTION* alternatives[2];  // the slot's two descriptions (null: zeros)
  _PLAYER_DESCRIPTION* current;                // the slot's current description, or null
};

// Writes the message into the buffer and answers its length (a multiple of 4); 0 when the
// buffer or the source is null or the message does not fit the capacity.
uint32_t startup_Build(uint8_t* buffer, uint32_t capacity, _STARTUP_SOURCE* source);

// A received message after its checks: the header and where each section starts (offsets
// from the record's start). Every text is known to end within its field.
struct _STARTUP_VIEW {
  const uint8_t* message;
  uint32_t size;  // msg_size
  _STARTUP_HEADER header;
  const char* files[STARTUP_FILES];
  uint32_t models_at, models_size;  // the packed model names: back to back, each ended by a NUL
  uint32_t waypoints_at;
  uint32_t names_at;
  uint32_t dynamic_at;
  uint32_t descriptions_at;
};

// Checks a received message of length bytes: every section within msg_size and the length,
// num_models within model_slots, num_names within 128, dynamic models within 63, slots 192
// to 254, every name within its 16-byte field, every name that becomes a file plain (no
// "/", "\", ":" or "..", at most 15 characters), both descriptions readable. 0 and the view,
// or -1 (the view then undefined).
int32_t startup_Read(const uint8_t* message, uint32_t length, int32_t model_slots, _STARTUP_VIEW* view);

// One player-name entry of a checked view (index below num_names).
struct _STARTUP_PLAYER {
  const char* name;
  const char* aircraft;
  uint16_t squadron;
  uint16_t player_type;
};
void startup_PlayerAt(const _STARTUP_VIEW* view, int32_t index, _STARTUP_PLAYER* out);
// One dynamic-model entry of a checked view.
struct _STARTUP_DYNAMIC {
  int32_t slot;
  const char* file_name;
};
void startup_DynamicAt(const _STARTUP_VIEW* view, int32_t index, _STARTUP_DYNAMIC* out);
// The two descriptions of a checked view unpacked over the given records (null: skipped).
void startup_ReadDescriptions(const _STARTUP_VIEW* view, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second);

// The packed description; alignment counts from the writer's and reader's start (the record's).
void startup_PackPlayerDescription(_WIRE_WRITER* writer, const _PLAYER_DESCRIPTION* description);
// False when the packed form runs past the block, a count exceeds its table or a name its
// field; the description may then hold part of it.
bool startup_UnpackPlayerDescription(_WIRE_READER* reader, _PLAYER_DESCRIPTION* description);

// A plain file name: no "/", "\", ":" or "..", at most 15 characters (empty is plain).
bool startup_IsPlainName(const char* name);

// Writes the text dump of a message of length bytes; nothing when either is null, the file
// cannot be made or the message does not pass startup_Read (with every model slot allowed).
void startup_DumpToFile(const uint8_t* message, uint32_t length, const char* file_name);
// The same for a message built here: its own msg_size is the length.
void startup_DumpToFile(const uint8_t* message, const char* file_name);
