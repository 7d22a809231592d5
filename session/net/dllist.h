// The node pool with doubly linked lists ("DLL List") under the client's reliable list and the server's event lists.
#pragma once
#include <cstdint>

struct _DLL_LIST;

// The head of every node; the node's own fields follow it.
struct _DLL_NODE {
  _DLL_LIST* pool;      // the pool the node belongs to
  _DLL_NODE* previous;  // list links (the free list uses next only)
  _DLL_NODE* next;
  uint32_t serial;  // given when the node is taken: odd, increasing by 2
};

// One pool: an array of equal nodes in one allocation and the free list threaded through it.
struct _DLL_LIST {
  _DLL_NODE* free_head;
  _DLL_NODE* last;  // the last node of the array
  int32_t count;
  uint8_t* nodes;  // the one allocation, "DLL List"; null while not created
  int32_t node_size;
  uint32_t serial;  // the serial counter
};

// One zero-filled allocation of node_size x count (4-byte aligned, label "DLL List") from the
// current memory pool, every node threaded into the free list in array order. False when the
// block cannot be had or the sizes make no sense; the pool then stays uncreated.
bool dllist_CreatePool(int32_t node_size, int32_t count, _DLL_LIST* pool);
// The first free node with the next serial, or null when the pool is exhausted.
_DLL_NODE* dllist_Take(_DLL_LIST* pool);
// Puts a node back at the head of its pool's free list.
void dllist_Give(_DLL_LIST* pool, _DLL_NODE* node);
// Links a node at the head or the tail of a list (a head pointer to its first node).
void dllist_Push(_DLL_NODE** list, _DLL_NODE* node);
void dllist_Append(_DLL_NODE** list, _DLL_NODE* node);
// Removes a node that is on the list.
void dllist_Unlink(_DLL_NODE** list, _DLL_NODE* node);
// Counts for the debug pages.
int32_t dllist_CountFree(const _DLL_LIST* pool);
int32_t dllist_CountNodes(const _DLL_NODE* first);
