// The dispatch queue: a fixed node array split into a pending list and a free list.
#include "shell/edisp.h"

#include "shell/elist.h"
#include "shell/emem.h"

namespace {

using NodeList = ELIST<_DISPATCH_FUNCTION>;

// A routine with the two arguments it is called with; a null routine makes the slot do nothing.
struct Callback {
  EDISP_ROUTINE routine = nullptr;
  intptr_t first = 0;
  intptr_t second = 0;
};

// The queue: built by edisp_Init, released by edisp_Free.
struct DispatchQueue {
  _DISPATCH_FUNCTION* nodes = nullptr;
  int32_t node_count = 0;
  NodeList pending;
  NodeList free;
  // Set by edisp_Stop and tested by edisp_Run after each job or idle call.
  int32_t stop = 0;
  int32_t exit_code = 0;
  Callback callbacks[3];
};
DispatchQueue g_queue;

void call(int32_t slot) {
  const Callback& c = g_queue.callbacks[slot];
  if (c.routine) c.routine(c.first, c.second);
}

}  // namespace

// Takes all nodes in one block and puts them on the free list, so queueing a job later allocates
// nothing. While a queue exists, a second call returns -1 and changes nothing.
int32_t edisp_Init(int32_t count) {
  if (g_queue.nodes) return -1;
  if (count <= 0) count = 1;
  auto* nodes = static_cast<_DISPATCH_FUNCTION*>(
      emem_Alloc("_DISPATCH_FUNCTION array", sizeof(_DISPATCH_FUNCTION) * static_cast<size_t>(count)));
  if (!nodes) return -1;
  // This also clears the callbacks, so they must be set after edisp_Init.
  g_queue = DispatchQueue{};
  g_queue.nodes = nodes;
  g_queue.node_count = count;
  for (int32_t i = 0; i < count; ++i) elist_Append(g_queue.free, &nodes[i]);
  return 0;
}

// Pending jobs are dropped without running. Both lists are emptied because their links point into
// the freed block; the callbacks stay set until the next edisp_Init.
int32_t edisp_Free() {
  if (g_queue.nodes) emem_Free(g_queue.nodes);
  g_queue.nodes = nullptr;
  g_queue.node_count = 0;
  g_queue.pending = NodeList{};
  g_queue.free = NodeList{};
  return 0;
}

// Moves a node from the free list to the front of the pending list, so the job queued last runs
// first. Without a free node, or before edisp_Init, the job is not taken and the result is -1.
int32_t edisp_Queue(EDISP_ROUTINE routine, intptr_t user, intptr_t value) {
  _DISPATCH_FUNCTION* node = elist_PopHead(g_queue.free);
  if (!node) {
    call(EDISP_OVERFLOW);
    return -1;
  }
  node->routine = routine;
  node->user = user;
  node->value = value;
  elist_PushFront(g_queue.pending, node);
  return 0;
}

// Drops the pending jobs without running them and returns how many there were.
int32_t edisp_RecycleAll() {
  int32_t moved = 0;
  while (_DISPATCH_FUNCTION* node = elist_PopHead(g_queue.pending)) {
    elist_Append(g_queue.free, node);
    moved++;
  }
  return moved;
}

// The stop flag is cleared on entry, so only a stop from a job or callback during the run ends it.
// Jobs still pending at that point stay queued.
int32_t edisp_Run() {
  g_queue.stop = 0;
  for (;;) {
    if (!g_queue.pending.head) {
      call(EDISP_IDLE);
    } else {
      _DISPATCH_FUNCTION* node = elist_PopHead(g_queue.pending);
      // The job is copied out and its node freed before the call, so a routine can queue another
      // job even when all nodes were in use.
      EDISP_ROUTINE routine = node->routine;
      intptr_t user = node->user, value = node->value;
      elist_Append(g_queue.free, node);
      if (routine) routine(user, value);
    }
    if (g_queue.stop) return g_queue.exit_code;
  }
}

// The stop callback runs inside this call, before edisp_Run returns.
void edisp_Stop(int32_t exit_code) {
  g_queue.stop = 1;
  g_queue.exit_code = exit_code;
  call(EDISP_STOP);
}

void edisp_SetCallback(int32_t slot, EDISP_ROUTINE routine, intptr_t first, intptr_t second) {
  if (slot < 0 || slot > 2) return;
  g_queue.callbacks[slot] = {routine, first, second};
}

void edisp_ClearCallback(int32_t slot) {
  if (slot < 0 || slot > 2) return;
  g_queue.callbacks[slot] = Callback{};
}

const _DISPATCH_FUNCTION* edisp_Nodes() { return g_queue.nodes; }
