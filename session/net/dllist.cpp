// The node pool with doubly linked lists: creation, taking and giving nodes, the list links.
#include "session/net/dllist.h"

#include <cstring>

#include "shell/mem.h"

// Carves one zeroed allocation into equal nodes and threads them into a free list that hands out
// and takes back nodes without further allocation. A taken node belongs to no list until the
// caller links it by push or append. It must be unlinked before it is given back, because giving
// overwrites both links. No function here locks.
bool dllist_CreatePool(int32_t node_size, int32_t count, _DLL_LIST* pool) {
  *pool = {};
  if (node_size < static_cast<int32_t>(sizeof(_DLL_NODE)) || count < 1) return false;
  uint64_t bytes = static_cast<uint64_t>(node_size) * static_cast<uint64_t>(count);
  // The 64-bit product is checked before it is narrowed: 65536 x 65536 would become 0 in 32 bits.
  if (bytes > 0x7fffffff) return false;
  auto* block = static_cast<uint8_t*>(mem_Alloc(static_cast<uint32_t>(bytes), 4, 0, "DLL List"));
  if (!block) return false;
  std::memset(block, 0, static_cast<size_t>(bytes));
  pool->nodes = block;
  pool->count = count;
  pool->node_size = node_size;
  _DLL_NODE* next = nullptr;
  // Running backwards means each node's successor is already known, and the free list ends up
  // starting at node 0.
  for (int32_t i = count - 1; i >= 0; --i) {
    auto* node = reinterpret_cast<_DLL_NODE*>(block + static_cast<size_t>(i) * static_cast<size_t>(node_size));
    node->pool = pool;
    node->next = next;
    next = node;
  }
  pool->free_head = next;
  pool->last = reinterpret_cast<_DLL_NODE*>(block + static_cast<size_t>(count - 1) * static_cast<size_t>(node_size));
  return true;
}

_DLL_NODE* dllist_Take(_DLL_LIST* pool) {
  _DLL_NODE* node = pool->free_head;
  if (!node) return nullptr;
  pool->free_head = node->next;
  node->previous = node->next = nullptr;
  // From a zeroed counter the serials run 1, 3, 5; after 0xffffffff the counter wraps to 0 and the
  // next is 1, so no taken node has serial 0.
  node->serial = pool->serial | 1;
  pool->serial = node->serial + 1;
  return node;
}

void dllist_Give(_DLL_LIST* pool, _DLL_NODE* node) {
  node->previous = nullptr;
  node->next = pool->free_head;
  pool->free_head = node;
}

void dllist_Push(_DLL_NODE** list, _DLL_NODE* node) {
  node->previous = nullptr;
  node->next = *list;
  if (*list) (*list)->previous = node;
  *list = node;
}

void dllist_Append(_DLL_NODE** list, _DLL_NODE* node) {
  node->next = nullptr;
  if (!*list) {
    node->previous = nullptr;
    *list = node;
    return;
  }
  _DLL_NODE* tail = *list;
  while (tail->next) tail = tail->next;
  tail->next = node;
  node->previous = tail;
}

void dllist_Unlink(_DLL_NODE** list, _DLL_NODE* node) {
  // Only the first node has no previous, so the head pointer moves just for it.
  if (node->previous)
    node->previous->next = node->next;
  else if (*list == node)
    *list = node->next;
  if (node->next) node->next->previous = node->previous;
  node->previous = node->next = nullptr;
}

int32_t dllist_CountFree(const _DLL_LIST* pool) { return dllist_CountNodes(pool->free_head); }

int32_t dllist_CountNodes(const _DLL_NODE* first) {
  int32_t n = 0;
  for (; first; first = first->next) ++n;
  return n;
}
