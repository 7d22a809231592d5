// World objects: the object record and its longer layouts, the pools, the two worlds and the birth and death queues.
#pragma once
#include <cstdint>

#include "graphics/terrain.h"
#include "shell/fix.h"
#include "world/pak.h"

struct _SOUND_REQUEST;

struct DCB;
using DCB_ROUTINE = void (*)(DCB* object);
// The part-animation routine of a model's animation type.
using DCB_ANIMATION = DCB_ROUTINE;

// Kind flag 0x01: gear up or rotor turning. Flag 0x01: engine on.
constexpr uint8_t DCB_KIND_GEAR_UP = 0x01;
constexpr uint32_t DCB_FLAG_ENGINE = 0x01;

struct _DCB_POOL;
struct _DCB_WORLD;
struct _CLIENT_DCB;

using DCB_STEP_ROUTINE = bool (*)(DCB* object);

// Side flags.
enum : uint8_t {
  DCB_STATIC = 0x01,
  DCB_PLAYER = 0x02,
  DCB_ENEMY = 0x04,
  DCB_FRIENDLY = 0x08,
  DCB_NEUTRAL = 0x10,
  DCB_WINGMAN = 0x20,
  DCB_NOAI = 0x80,
};
// Render flags.
enum : uint8_t {
  DCB_RENDER_NO_CULL = 0x01,
  DCB_RENDER_HIDDEN = 0x02,
  DCB_RENDER_FACE_CAMERA = 0x04,
  DCB_RENDER_NO_SIZE = 0x08,
  DCB_RENDER_SCALED = 0x10,
};
// Release mark bits: waiting in the release queue; waiting in the activation queue.
enum : uint8_t { DCB_RELEASE_QUEUED = 0x01, DCB_ACTIVATE_QUEUED = 0x02 };
// List bits: the kind lists an object is entered in when it is linked into the grid.
enum : uint8_t {
  DCB_LIST_SAM = 0x01,
  DCB_LIST_BOMB_TARGET = 0x04,
  DCB_LIST_OBJECT_TABLE = 0x08,
  DCB_LIST_BASE_MARKER = 0x10,
  DCB_LIST_WILD_WEASEL = 0x20,
  DCB_LIST_LASED_TARGET = 0x40,
};

// The common head of every object: the whole record of a static object.
struct DCB {
  uint8_t pool_mark;  // 1 for every element of a reset pool
  uint8_t render_flags;
  uint8_t anim_frame;
  uint16_t model_slot;
  _PAK_HEADER* model;
  DCB_ROUTINE draw;
  DCB_ROUTINE animate;
  int32_t scale;         // 16.16, with DCB_RENDER_SCALED
  _ATTITUDE attitude;    // yaw, pitch, roll
  _FIX_VECTOR view;      // position relative to the camera in view axes
  _FIX_VECTOR position;  // x, altitude, z
  _DCB_POOL* pool;
  DCB* cell_link;      // free list while free; grid cell list while in a grid
  DCB* queue_link;     // activation or release queue
  uint32_t serial;     // server serial: odd numbers from 1
  uint32_t client_id;  // client id base << 16 | running counter
  uint8_t start_slot;
  uint8_t side_id;
  uint8_t side_flags;
  uint8_t kind_flags;  // 0x01 gear up or rotor turning
  uint8_t release_mark;
  uint8_t label_index;
  uint8_t label_number;
  uint8_t category;
  uint8_t type_mask;  // value 4 hides it from non-player searchers
  uint8_t iff_mask;   // the IFF byte the searchers test
  uint8_t iff_mask2;  // the searcher's own IFF mask; 0x20 for statics
  uint8_t list_bits;
  int16_t hit_points;
  int16_t max_hit_points;
  uint16_t id;
  DCB* registered_next;
  DCB* registered_prev;  // OBJQ_UNLINKED while not in the registered list
  DCB_ROUTINE damage;
  DCB_ROUTINE death;
  _FIX_VECTOR direction;  // 16.16 unit vector of motion
  uint32_t static_index;  // entry of the destroyed-object state table
  uint32_t flags;         // 0x01 engine on, 0x02 smoking
  uint8_t terrain_slot;   // the terrain renderer's draw slot of the block the object is listed with
};

// The registered-list previous link of an object that is not in its world's list.
inline DCB* const OBJQ_UNLINKED = reinterpret_cast<DCB*>(~uintptr_t{0});

// The waypoint cursor of moving objects; its last word is also the spin phase of the part animations.
struct _DCB_WAYPOINTS {
  uint8_t* current;  // current 24-byte waypoint
  uint8_t* array;
  uint8_t count;
  uint8_t index;
  uint32_t spin;
};

// The longer record of every object that can be active: the client's replica record.
struct _CLIENT_DCB : DCB {
  _CLIENT_DCB* active_next;
  _CLIENT_DCB* active_prev;
  DCB_ROUTINE think;             // first pass of the object loop
  DCB_STEP_ROUTINE second_step;  // second pass
  int32_t speed;                 // 16.16 world units per tick
  DCB* target;
  _FIX_VECTOR displacement;  // the last move
  _ATTITUDE rates;           // per tick
  int32_t age;               // age or countdown
  int32_t lifetime;          // effects; group link of mission units
  _DCB_WAYPOINTS waypoints;
  int32_t size_factor;  // 16.16
  uint8_t weapon_mode;  // 0 none, 1 tracking, 2 locked, 3 locked with bomb reach, 4 laser spot
  // The server's words of an object it sends to its players.
  uint8_t net_state;   // DCB_NET_* bits
  uint8_t net_flags;   // the object entry's network flags (4 a smoke trail on replicas)
  uint16_t net_stamp;  // the object stamp of the last object entry that carried it
  uint8_t warning;     // threat-warning bits for the player flying it; cleared when sent
  int32_t protection;  // ticks of protection left; hits do nothing while it is not 0
  void* player_slot;   // the server's player slot of a player aircraft, or null
  DCB* owner;          // the object that launched or dropped it, or null
};
// Network state bits: flown by the clients as a replica; never sent.
enum : uint8_t { DCB_NET_REPLICA = 0x01, DCB_NET_NOT_SENT = 0x04 };

// Player aircraft: the aircraft code's fields.
struct _PLAYER_DCB : _CLIENT_DCB {
  uint8_t state;             // 1 airborne, 2 on the ground
  uint8_t on_ground;         // 1 while in ground contact
  uint8_t frames_on_ground;  // 0..200
  uint8_t gear_up;           // 0x40 while the gear is up (weapons fire only then)
  uint8_t autopilot_mode;    // 0 off, 1 auto-level, 2 autopilot
  uint8_t radar;             // 1 on
  uint8_t padlock;
  uint8_t release_ready;  // follows mode flag 0x20000 of the instance
  uint8_t level;          // a level byte ramped by level_step each tick (0..32)
  int8_t level_step;
  uint8_t ammunition[2];
  int32_t shake[3];      // 16.16
  DCB* wingman;          // the attached wingman, or null
  int32_t emitter;       // engine-sound emitter handle, -1 none
  int32_t sound_id;      // the emitter's current sound
  int32_t range_factor;  // sensor range, 16.16
  // The latest contrail segment of the left and of the right wing tip (null = none).
  DCB* trail_left;
  DCB* trail_right;
};
// A morphing shape's phase, its blend between two key shapes and the blend's step (the drag
// chute, the ejection seat).
struct _DCB_MORPH {
  int32_t phase;
  int32_t blend;
  int32_t step;
};

// Effects and debris: the effects' own fields beside the common ones (speed, age counting up,
// lifetime counting down, scale).
struct _COMMON_DCB : _CLIENT_DCB {
  _FIX_VECTOR velocity;  // world units per tick
  int32_t frame_shift;   // animation frame = age >> this
  int32_t glare;         // the glare amount of bright effects
  int32_t drift_x;       // added to the velocity each tick (smoke)
  int32_t drift_z;
  int32_t growth;        // added to the scale each tick (smoke)
  int32_t deceleration;  // taken from the speed each tick (debris)
  int32_t countdown;     // ticks to the next smoke puff (fire)
  _DCB_MORPH morph;      // the ejection seat: phase counter, morph weight and step
  // The ejection seat: pitch and roll swing rates, seat-spin counter, camera-pitch phase flag and
  // the dropped empty seat.
  int32_t swing_pitch;
  int32_t swing_roll;
  int32_t spin_counter;
  int32_t camera_pitch_flag;
  DCB* dropped_seat;
  // A contrail segment: its aircraft, its intensity (16.16), its corners in world units (old
  // edge end 1 and 2, new edge end 1 and 2) and its bounding radius.
  DCB* owner;
  int32_t intensity;
  _FIX_VECTOR corners[4];
  int32_t radius;
};
// Mission units: controls, script block and AI state.
struct _AI_DCB : _CLIENT_DCB {
  uint8_t unit[122];
};

// One fixed-size pool of elements of one size.
struct _DCB_POOL {
  DCB* free_head;
  DCB* last;
  int32_t count;
  uint8_t* elements;  // null while the pool is not created
  int32_t element_size;
  DCB* activate_head;
  DCB* release_head;
  _DCB_WORLD* world;
};

enum : int32_t {
  DCB_POOL_PLAYERS = 0,
  DCB_POOL_UNITS = 1,
  DCB_POOL_COMMON = 2,
  DCB_POOL_STATIC = 3,
  DCB_POOL_SPECIAL = 4
};
constexpr int32_t DCB_POOLS = 5;

// One simulation's objects: five pools, the active list and the registered list; the
// client's world also holds the replica pool with its own list.
struct _DCB_WORLD {
  _DCB_POOL pools[DCB_POOLS];
  _CLIENT_DCB* active_head;
  DCB* registered_head;
  _DCB_POOL replicas;
  _CLIENT_DCB* replica_head;
};
extern _DCB_WORLD dcb_ServerWorld;
extern _DCB_WORLD dcb_ClientWorld;
// The client's id base (the high 16 bits of client ids), set by the session.
extern uint32_t dcb_ClientIdBase;

// The longer record of an object whose pool holds longer records, else null.
_CLIENT_DCB* dcb_Long(DCB* object);
const _CLIENT_DCB* dcb_Long(const DCB* object);
// The world that owns the object (through its pool), or null.
_DCB_WORLD* dcb_World(const DCB* object);

// One labelled allocation of size x count (4-byte aligned), then dcb_ResetPool. False when
// the block cannot be had or count is below 2 (the pool then stays uncreated).
bool dcb_CreatePool(int32_t element_size, int32_t count, _DCB_POOL* pool, _DCB_WORLD* world, const char* label);
void dcb_ResetPool(_DCB_POOL* pool);
// The pools of the two worlds with their labels, inside the level's memory.
bool dcb_CreateServerWorld();
bool dcb_CreateClientWorld();
// Forgets both worlds (their memory goes with the level's mark).
void dcb_ClearWorlds();

_DCB_POOL* dcb_Pool(_DCB_WORLD* world, int32_t which);
DCB* dcb_TakeServerId(_DCB_POOL* pool);
DCB* dcb_TakeClientId(_DCB_POOL* pool);
void dcb_QueueActivate(DCB* object);
void dcb_QueueRelease(DCB* object);
void dcb_FlushReleases(_DCB_POOL* pool, _CLIENT_DCB** list);
void dcb_FlushActivations(_DCB_POOL* pool, _CLIENT_DCB** list);
void dcb_Discard(DCB* object);
// Puts an object straight back at the head of its pool's free list, without the release queue.
void dcb_GiveBack(_DCB_POOL* pool, DCB* object);
// Links an object at the head of an object list through its active-list links.
void dcb_ListPush(_CLIENT_DCB** list, _CLIENT_DCB* object);
void dcb_Remove(DCB* object, DCB* replacement);
int32_t dcb_CountFree(const _DCB_POOL* pool);
int32_t dcb_CountList(const _CLIENT_DCB* first);

// The two passes of an object loop over the world's active list: every think routine,
// then every second step.
void dcb_RunObjectPasses(_DCB_WORLD* world);
// For each of the given pools in order: its releases, then its activations.
void dcb_FlushPools(_DCB_WORLD* world, const int32_t* pools, int32_t count);
// The server flushes its players, mission units and common pools; the client its players,
// common and special pools.
void dcb_FlushServer();
void dcb_FlushClient();

// Statics and placement.
DCB* dcb_SpawnStatic(int32_t x, int32_t z, _PAK_HEADER* model, uint8_t render_flags, uint8_t side_flags, _BINANGLE yaw,
                     int32_t preset_altitude, uint16_t model_slot);
DCB* dcb_SpawnStaticNet(int32_t x, int32_t z, _PAK_HEADER* model, uint8_t render_flags, uint8_t side_flags,
                        _BINANGLE yaw, int32_t preset_altitude, uint16_t model_slot);
// The index of the grid block under a position: column (x >> 25) + row (z >> 25) x 128.
int32_t dcb_GridIndex(const _FIX_VECTOR* position);
void dcb_InsertIntoGrid(DCB* object);
// Enters the object in the level's kind lists by its list bits (the bomb-target list only for
// enemies while the level lists bomb targets).
void dcb_AddToTypeLists(DCB* object);
void dcb_InsertIntoFrameGrid(DCB* object);
void dcb_PlaceOnGround(DCB* object, int32_t preset_altitude);
void dcb_SetAnimationRoutine(DCB* object);
void dcb_ThinkAnimate(DCB* object);
void dcb_MarkDestroyed(DCB* object);
uint32_t dcb_ModelSize(const DCB* object);

// Motion.
void dcb_SetDirection(DCB* object);
void dcb_SetVelocityFromSpeed(DCB* object);
void dcb_Move(DCB* object);
// Speed = the length of the frame displacement.
void dcb_SpeedFromDisplacement(DCB* object);
void dcb_ThinkFly(DCB* object);
bool dcb_HitGround(DCB* object);
// The attitude becomes the rotation applied in the object's own frame, then the attitude:
// both axes are turned and the angles recovered from them. Nothing for an all-zero rotation.
void dcb_ComposeAngles(const _ATTITUDE* rotation, _ATTITUDE* attitude);
// Turns the attitude by the angular rates of one tick (nothing when all rates are 0).
void dcb_Tumble(DCB* object);

// Effects and debris: an element of the client's common (special) pool or the server's
// common pool, set up as an effect and queued for activation; null when the pool is empty.
DCB* dcb_SpawnEffect(const _FIX_VECTOR* position, int32_t model_slot);
DCB* dcb_SpawnSpecialEffect(const _FIX_VECTOR* position, int32_t model_slot);
DCB* dcb_SpawnDebris(const DCB* source, int32_t model_slot);
void dcb_InitEffect(DCB* object, const _FIX_VECTOR* position, int32_t model_slot);
// The client's current object serial, stamped on new effects.
extern uint32_t dcb_ClientSerial;

// The standard damage routine: reads weap_HitRecord.
void dcb_TakeDamage(DCB* object);
// The wreck model for a model size: husk1, husk2 or husk4 of the level's effect models.
int32_t dcb_WreckFor(uint32_t model_size);
// Replaces the object's model by the wreck model for its size (nothing without a model).
void dcb_ShowWreck(DCB* object);
// The standard draw routine (the object renderer provides the drawing).
void dcb_Draw(DCB* object);

// References to the object held by views and cameras move to the replacement: the view
// shown (through dcb_Hooks) and every registered camera target slot.
void dcb_ReplaceReferences(DCB* object, DCB* replacement);
// Camera target slots that dcb_ReplaceReferences keeps up to date (at most 16; false when full).
bool dcb_RegisterTargetSlot(DCB** slot);
void dcb_UnregisterTargetSlot(DCB** slot);

// The camera's view of objects.
// The object's view position: its position relative to the camera, turned into view axes.
void dcb_ToViewSpace(DCB* object);
// Fills a sound request for a sound at the position: distance, volume and pan from
// the camera; pitch 0, channel -1, flags and loop point 0.
void dcb_SetSoundPosition(const _FIX_VECTOR* position, _SOUND_REQUEST* request);
void dcb_SetSoundPositionOfObject(const DCB* object, _SOUND_REQUEST* request);
// The fast length of camera position minus object position (the level of detail's distance).
uint32_t view_DistanceToCamera(const DCB* object);
