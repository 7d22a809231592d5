// World objects: pools, the two worlds, taking elements, and the activation and release queues.
#include "world/dcb.h"

#include <cstring>

#include "shell/mem.h"
#include "shell/print.h"
#include "shell/session_flags.h"

// Hands out world objects from fixed arrays, allocated per world, and takes them back. A taken
// element leaves its pool's free list, waits in the activation queue and joins a list of active
// objects at the next flush; a release waits in the same way until a flush unlinks the element and
// frees it. Because both are deferred, a routine called from the object passes can spawn or
// discard objects without disturbing the walk. Each element keeps a pointer to its pool, and
// through it to its world, so the queue functions need only the object.
_DCB_WORLD dcb_ServerWorld;
_DCB_WORLD dcb_ClientWorld;
uint32_t dcb_ClientIdBase = 0;

namespace {

// The server serial: odd numbers from 1, one counter for the whole run.
uint32_t server_serial = 1;
// The client's running id counter (the low 16 bits of client ids); never reset.
uint32_t client_counter = 0;

// The formatted pool labels; a pool's label must outlive its block. Rewritten per level.
struct Labels {
  char text[12][64];
  int32_t used;
};
Labels labels;

// The texts form a ring of twelve: the thirteenth call overwrites the first. Creating both worlds
// uses at most nine, four for the server and five for the client.
const char* format_label(const char* format, int32_t count, int32_t size) {
  if (labels.used >= 12) labels.used = 0;
  char* text = labels.text[labels.used++];
  print_Format(format, text, sizeof labels.text[0], count, size);
  return text;
}

DCB* element(_DCB_POOL* pool, int32_t i) {
  return reinterpret_cast<DCB*>(pool->elements + static_cast<size_t>(i) * static_cast<size_t>(pool->element_size));
}

// Only the free-list link and the release mark are cleared. A reused element still holds its last
// user's other fields, so the caller must set what it relies on. Null when the pool is null, not
// created or empty.
DCB* take(_DCB_POOL* pool) {
  if (!pool || !pool->elements || !pool->free_head) return nullptr;
  DCB* object = pool->free_head;
  pool->free_head = object->cell_link;
  if (!pool->free_head) pool->last = nullptr;
  object->cell_link = nullptr;
  object->release_mark = 0;
  return object;
}

// Back to the front of its pool's free list.
void give_back(DCB* object) {
  // The object must already be out of the active list and the queues, and must be given back only
  // once: a second return would turn the free list into a loop.
  _DCB_POOL* pool = object->pool;
  object->cell_link = pool->free_head;
  if (!pool->free_head) pool->last = object;
  pool->free_head = object;
  object->queue_link = nullptr;
  object->release_mark = 0;
}

void active_unlink(_CLIENT_DCB* object, _CLIENT_DCB** list) {
  // An object with no predecessor that is not the list's head was never linked, so the head stays
  // as it is.
  if (object->active_prev)
    object->active_prev->active_next = object->active_next;
  else if (*list == object)
    *list = object->active_next;
  if (object->active_next) object->active_next->active_prev = object->active_prev;
  object->active_next = nullptr;
  object->active_prev = nullptr;
}

bool create(_DCB_WORLD* world, int32_t which, int32_t size, int32_t count, const char* format) {
  return dcb_CreatePool(size, count, &world->pools[which], world, format_label(format, count, size));
}

}  // namespace

_CLIENT_DCB* dcb_Long(DCB* object) {
  // Pools of bare DCB records fail this size test; casting their elements would reach into the
  // next element.
  if (!object || !object->pool || object->pool->element_size < static_cast<int32_t>(sizeof(_CLIENT_DCB)))
    return nullptr;
  return static_cast<_CLIENT_DCB*>(object);
}

const _CLIENT_DCB* dcb_Long(const DCB* object) { return dcb_Long(const_cast<DCB*>(object)); }

_DCB_WORLD* dcb_World(const DCB* object) { return object && object->pool ? object->pool->world : nullptr; }

bool dcb_CreatePool(int32_t element_size, int32_t count, _DCB_POOL* pool, _DCB_WORLD* world, const char* label) {
  // Cleared before the checks, so a failed creation leaves elements null, which is how the other
  // functions recognise a pool that was not created.
  std::memset(pool, 0, sizeof *pool);
  pool->world = world;
  if (count < 2 || element_size < static_cast<int32_t>(sizeof(DCB))) return false;
  void* block = mem_Alloc(static_cast<uint32_t>(element_size) * static_cast<uint32_t>(count), 8, 0, label);
  if (!block) return false;
  pool->elements = static_cast<uint8_t*>(block);
  pool->element_size = element_size;
  pool->count = count;
  dcb_ResetPool(pool);
  return true;
}

// Threads all elements into the free list in index order, whatever their state. The world's active
// list is not touched, so it must hold no element of this pool by then.
void dcb_ResetPool(_DCB_POOL* pool) {
  if (!pool->elements) return;
  std::memset(pool->elements, 0, static_cast<size_t>(pool->element_size) * static_cast<size_t>(pool->count));
  for (int32_t i = 0; i < pool->count; ++i) {
    DCB* object = element(pool, i);
    object->pool_mark = 1;
    object->pool = pool;
    // The zero from the memset would not count as unlinked; only this marker does.
    object->registered_prev = OBJQ_UNLINKED;
    object->cell_link = i + 1 < pool->count ? element(pool, i + 1) : nullptr;
  }
  pool->free_head = element(pool, 0);
  pool->last = element(pool, pool->count - 1);
  pool->activate_head = nullptr;
  pool->release_head = nullptr;
}

bool dcb_CreateServerWorld() {
  std::memset(&dcb_ServerWorld, 0, sizeof dcb_ServerWorld);
  _DCB_WORLD* w = &dcb_ServerWorld;
  // Set for all five pools, so one that is not created here, such as the special pool, still names
  // its world.
  for (_DCB_POOL& pool : w->pools) pool.world = w;
  return create(w, DCB_POOL_PLAYERS, sizeof(_PLAYER_DCB), 16, "_PLAYER_DCB [SERVER] array (%ldx%ld)") &&
         create(w, DCB_POOL_UNITS, sizeof(_AI_DCB), 500, "_AI_DCB [SERVER] array (%ldx%ld)") &&
         create(w, DCB_POOL_COMMON, sizeof(_COMMON_DCB), 700, "_COMMON_DCB [SERVER] array (%ldx%ld)") &&
         create(w, DCB_POOL_STATIC, sizeof(DCB), 700, "_STATIC_DCB [SERVER] array (%ldx%ld)");
}

bool dcb_CreateClientWorld() {
  std::memset(&dcb_ClientWorld, 0, sizeof dcb_ClientWorld);
  _DCB_WORLD* w = &dcb_ClientWorld;
  for (_DCB_POOL& pool : w->pools) pool.world = w;
  w->replicas.world = w;
  bool ok = create(w, DCB_POOL_PLAYERS, sizeof(_PLAYER_DCB), 2, "_PLAYER_DCB [CLIENT AI] array (%ldx%ld)") &&
            create(w, DCB_POOL_COMMON, sizeof(_COMMON_DCB), 700, "_COMMON_DCB [CLIENT] array (%ldx%ld)") &&
            create(w, DCB_POOL_SPECIAL, sizeof(_COMMON_DCB), 8, "_COMMON_DCB [CLIENT SPECIAL] array (%ldx%ld)");
  // A local session gets no client static pool, and dcb_Pool then returns null for it.
  if (ok && !session_IsLocal) ok = create(w, DCB_POOL_STATIC, sizeof(DCB), 700, "_STATIC_DCB [CLIENT] array (%ldx%ld)");
  // The replica pool lies outside the pools array, so dcb_Pool and dcb_FlushPools do not reach it;
  // flushing it takes a direct call with its own list.
  return ok && dcb_CreatePool(sizeof(_CLIENT_DCB), 200, &w->replicas, w,
                              format_label("_CLIENT_DCB [CLIENT OBJECT] array (%ldx%ld)", 200, sizeof(_CLIENT_DCB)));
}

void dcb_ClearWorlds() {
  std::memset(&dcb_ServerWorld, 0, sizeof dcb_ServerWorld);
  std::memset(&dcb_ClientWorld, 0, sizeof dcb_ClientWorld);
}

_DCB_POOL* dcb_Pool(_DCB_WORLD* world, int32_t which) {
  // The null result can be passed straight on, since the take and flush functions accept it.
  if (!world || which < 0 || which >= DCB_POOLS || !world->pools[which].elements) return nullptr;
  return &world->pools[which];
}

DCB* dcb_TakeServerId(_DCB_POOL* pool) {
  DCB* object = take(pool);
  if (!object) return nullptr;
  // Successive objects get 1, 3, 5 and so on. Creating a new world does not restart the count.
  object->serial = server_serial;
  server_serial += 2;
  return object;
}

DCB* dcb_TakeClientId(_DCB_POOL* pool) {
  DCB* object = take(pool);
  if (!object) return nullptr;
  // The counter wraps from 0xFFFF to 0. With an id base of 3 the first id is 0x30001.
  client_counter = (client_counter + 1) & 0xFFFF;
  object->client_id = dcb_ClientIdBase << 16 | client_counter;
  return object;
}

void dcb_QueueActivate(DCB* object) {
  // An object has a single queue link, so queuing it twice would corrupt the chain; the mark makes
  // a repeated request do nothing.
  if (!object || !object->pool || (object->release_mark & DCB_ACTIVATE_QUEUED)) return;
  object->release_mark |= DCB_ACTIVATE_QUEUED;
  object->queue_link = object->pool->activate_head;
  object->pool->activate_head = object;
}

// The object stays in its list with its contents intact until the flush, so pointers to it hold
// for the rest of the pass.
void dcb_QueueRelease(DCB* object) {
  if (!object || !object->pool || (object->release_mark & DCB_RELEASE_QUEUED)) return;
  object->release_mark |= DCB_RELEASE_QUEUED;
  // An object still waiting for activation keeps its one queue link there; the activation
  // flush returns it to the pool instead of activating it.
  if (object->release_mark & DCB_ACTIVATE_QUEUED) return;
  object->queue_link = object->pool->release_head;
  object->pool->release_head = object;
}

void dcb_FlushReleases(_DCB_POOL* pool, _CLIENT_DCB** list) {
  if (!pool) return;
  DCB* object = pool->release_head;
  pool->release_head = nullptr;
  while (object) {
    // Read first, because give_back clears the queue link.
    DCB* next = object->queue_link;
    // The list must be the one the object is in; otherwise, if it is first there, that list's head
    // would keep pointing at a freed element.
    if (_CLIENT_DCB* active = dcb_Long(object)) active_unlink(active, list);
    give_back(object);
    object = next;
  }
}

void dcb_FlushActivations(_DCB_POOL* pool, _CLIENT_DCB** list) {
  if (!pool) return;
  DCB* object = pool->activate_head;
  pool->activate_head = nullptr;
  while (object) {
    DCB* next = object->queue_link;
    object->queue_link = nullptr;
    _CLIENT_DCB* active = dcb_Long(object);
    // An object released before its activation never enters the list, so its think routine never
    // runs. Records too short for the active links also go back.
    if ((object->release_mark & DCB_RELEASE_QUEUED) || !active) {
      give_back(object);
    } else {
      object->release_mark &= static_cast<uint8_t>(~DCB_ACTIVATE_QUEUED);
      // Objects queued as A, B come off the queue as B, A, and pushing each at the head restores
      // the order A, B.
      dcb_ListPush(list, active);
    }
    object = next;
  }
}

void dcb_Discard(DCB* object) { dcb_QueueRelease(object); }

void dcb_GiveBack(_DCB_POOL* pool, DCB* object) {
  // For an object that was taken but neither queued nor listed, since only the free list is
  // updated.
  if (!pool || !object || object->pool != pool) return;
  give_back(object);
}

void dcb_ListPush(_CLIENT_DCB** list, _CLIENT_DCB* object) {
  object->active_prev = nullptr;
  object->active_next = *list;
  if (*list) (*list)->active_prev = object;
  *list = object;
}

void dcb_Remove(DCB* object, DCB* replacement) {
  // References move while the object is still whole; its element is freed only at a later flush.
  dcb_ReplaceReferences(object, replacement);
  dcb_Discard(object);
}

// No view slots or cameras exist yet to hold a reference; the view module moves its own.

int32_t dcb_CountFree(const _DCB_POOL* pool) {
  int32_t n = 0;
  for (const DCB* o = pool ? pool->free_head : nullptr; o; o = o->cell_link) ++n;
  return n;
}

int32_t dcb_CountList(const _CLIENT_DCB* first) {
  int32_t n = 0;
  for (; first; first = first->active_next) ++n;
  return n;
}

void dcb_RunObjectPasses(_DCB_WORLD* world) {
  // The next link is read after the routine returns, so a routine must discard its object through
  // the release queue and not unlink it. Every think routine finishes before the first second step
  // starts.
  for (_CLIENT_DCB* o = world->active_head; o; o = o->active_next)
    if (o->think) o->think(o);
  for (_CLIENT_DCB* o = world->active_head; o; o = o->active_next)
    if (o->second_step) o->second_step(o);
}

void dcb_FlushPools(_DCB_WORLD* world, const int32_t* pools, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    _DCB_POOL* pool = dcb_Pool(world, pools[i]);
    dcb_FlushReleases(pool, &world->active_head);
    dcb_FlushActivations(pool, &world->active_head);
  }
}

void dcb_FlushServer() {
  // Static pools are left out: their records are too short for the active list.
  static const int32_t pools[] = {DCB_POOL_PLAYERS, DCB_POOL_UNITS, DCB_POOL_COMMON};
  dcb_FlushPools(&dcb_ServerWorld, pools, 3);
}

void dcb_FlushClient() {
  static const int32_t pools[] = {DCB_POOL_PLAYERS, DCB_POOL_COMMON, DCB_POOL_SPECIAL};
  dcb_FlushPools(&dcb_ClientWorld, pools, 3);
}
