// Object queries: labels, bearings and distances, the registered lists, filtered searches, line of sight, target lists
// and waypoints.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/dcb.h"

// A search's result: the object found (null for none) and the best distance (the range
// given when none was found).
struct _OBJQ_RESULT {
  DCB* object;
  uint32_t distance;
};

// The player's list of up to four visible targets; entries past the count are stale.
struct _OBJQ_TARGET_LIST {
  DCB* entries[4];
  int32_t count;
};
extern _OBJQ_TARGET_LIST objq_TargetList;

// One entry per object id, filled when the mission's objects are created.
struct _OBJQ_ID_ENTRY {
  uint8_t category;
  uint8_t label_index;
  uint8_t number;
  uint8_t flags;  // value 2: a player, shown without label text
  _PAK_HEADER* model;
};
constexpr int32_t OBJQ_IDS = 700;
extern _OBJQ_ID_ENTRY objq_ObjectIdTable[OBJQ_IDS];
// The player-name table: one 42-byte entry per player number, written by the server for its sixteen seats and
// by a joining client from the start-up message.
struct _PLAYER_NAME {
  char name[22];        // NUL-terminated
  char class_name[16];  // the aircraft class, NUL-terminated
  uint16_t team;        // 0xffff none
  uint16_t player_type;
};
static_assert(sizeof(_PLAYER_NAME) == 42);
constexpr int32_t NET_PLAYER_NAMES = 128;
extern _PLAYER_NAME net_PlayerNames[NET_PLAYER_NAMES];

// A counted list of {key, value} pairs; selected -1 = none.
struct _PAIR {
  int32_t key;
  int32_t value;
};
struct _PAIR_LIST {
  _PAIR* items;
  int32_t capacity;
  int32_t count;
  int32_t selected;
};

// Cone half-angle indices into the sine table: the forward cone and the boresight.
constexpr int32_t OBJQ_FORWARD_CONE = 0x38;
constexpr int32_t OBJQ_BORESIGHT_CONE = 0x12;
// The reach of the forward cone and of the target list.
constexpr uint32_t OBJQ_CONE_RANGE = 0x3B600000;

void objq_Reset();

// Labels, written within size bytes (nothing for a null buffer or a size of 0).
void sim_FormatObjectLabel(char* buffer, size_t size, const DCB* object);
void objq_ObjectLabel(char* buffer, size_t size, const DCB* object);
void objq_SlotLabel(char* buffer, size_t size, int32_t id);

// Bearings, elevations, distances.
_BINANGLE objq_Bearing(const _FIX_VECTOR* p, const _FIX_VECTOR* q);
_BINANGLE objq_BearingHalf(const _FIX_VECTOR* p, const _FIX_VECTOR* q);
_BINANGLE objq_Elevation(const _FIX_VECTOR* p, const _FIX_VECTOR* q);
_BINANGLE objq_ElevationReverse(const _FIX_VECTOR* p, const _FIX_VECTOR* q);
uint32_t objq_DistancePoints(const _FIX_VECTOR* p, const _FIX_VECTOR* q);
uint32_t objq_Distance(const DCB* a, const DCB* b);
uint32_t objq_DistanceHalf(const DCB* a, const DCB* b);
uint32_t objq_DistanceExact(const DCB* a, const DCB* b);

// The registered list of the object's world.
void objq_ListPushFront(DCB* object);
void objq_ListAppend(DCB* object);
void objq_ListUnlink(DCB* object);
// Unlinks an object that is in its world's list whatever its side flags (the client's replicas, whose side byte
// a later packet may change); nothing when its previous link is -1.
void objq_ListRemove(DCB* object);
DCB* objq_ListTail(const DCB* object);
int32_t objq_CountList(const DCB* object);

bool objq_PassesFilter(const DCB* candidate, const DCB* searcher, uint8_t side_mask, uint8_t kind_mask);
_OBJQ_RESULT objq_NearestFiltered(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range);
_OBJQ_RESULT objq_NearestInBand(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range,
                                uint32_t lower_bound);
_OBJQ_RESULT objq_NearestInRangeLos(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range);
_OBJQ_RESULT objq_NearestVisible(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask, uint32_t range,
                                 uint32_t lower_bound);
_OBJQ_RESULT objq_NearestInCell(const DCB* searcher, uint32_t range);
_OBJQ_RESULT objq_NearestAttacker(const DCB* object);
_OBJQ_RESULT objq_NearestInBoresight(const DCB* searcher, uint32_t range);
DCB* objq_NextInCone(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask);
DCB* objq_PrevInCone(const DCB* searcher, uint8_t side_mask, uint8_t kind_mask);
DCB* objq_FindById(uint16_t id);
void objq_ClearTargetRefs(const DCB* object);

// Blocked: true when a sample of the segment from a toward p is at or below the terrain.
bool objq_LineOfSight(const DCB* a, const _FIX_VECTOR* p);
bool objq_LineOfSightObjects(const DCB* a, const DCB* b);
// Inside the searcher's forward cone (the half angle of the search in progress, the
// forward cone's by default) and within its reach.
bool objq_InForwardCone(const DCB* searcher, const DCB* candidate);

void objq_BuildTargetList(DCB* player, uint8_t side_mask, uint8_t kind_mask);
// The index in objq_TargetList (-1 when absent); the count through count when given.
int32_t objq_TargetListFind(const DCB* object, int32_t* count);
void objq_TargetListRemove(const DCB* object);
void objq_NextTarget(DCB* player);
void objq_PrevTarget(DCB* player);

void objq_NextWaypoint(DCB* object);
void objq_PrevWaypoint(DCB* object);
void objq_LastButOneWaypoint(DCB* object);

void sim_PairListAdd(_PAIR_LIST* list, int32_t key, int32_t value);
int32_t sim_PairListRemoveAt(_PAIR_LIST* list, int32_t index);
void sim_PairListRemoveKey(_PAIR_LIST* list, int32_t key);
