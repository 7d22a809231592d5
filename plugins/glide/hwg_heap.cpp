// The renderer plug-in's texture memory manager: one heap of 512 fixed nodes per texture unit,
// the used blocks in address order, and four ways of finding room for a texture.
#include <cstring>

#include "plugins/glide/hwg_internal.h"

namespace {

// oldest() passes over stamps from this value up. The limit guards the block that stage three or
// four starts from, not the neighbours oldest_grown() absorbs.
constexpr uint32_t kNeverChosen = 0x40000000;

// Pages are 2 MB: 0x1FFFFF lies in page 0, 0x200000 in page 1.
uint32_t page(uint32_t address) { return address >> 21; }

void unlink(HwgBlockList* list, HwgBlock* b) {
  if (b->prev)
    b->prev->next = b->next;
  else
    list->first = b->next;
  if (b->next)
    b->next->prev = b->prev;
  else
    list->last = b->prev;
  b->prev = b->next = nullptr;
  list->count -= 1;
}

void append(HwgBlockList* list, HwgBlock* b) {
  b->prev = list->last;
  b->next = nullptr;
  if (list->last)
    list->last->next = b;
  else
    list->first = b;
  list->last = b;
  list->count += 1;
}

void insert_before(HwgBlockList* list, HwgBlock* at, HwgBlock* b) {
  b->next = at;
  b->prev = at->prev;
  if (at->prev)
    at->prev->next = b;
  else
    list->first = b;
  at->prev = b;
  list->count += 1;
}

// The last node of the free list, unlinked, or none.
HwgBlock* take_free(HwgHeap* heap) {
  // Released nodes are appended at the same end, so the latest one freed is reused first.
  HwgBlock* b = heap->free.last;
  if (b) unlink(&heap->free, b);
  return b;
}

// Keeping address order is up to the caller: the new block goes in front of the given one, or last
// when that is null. Null comes back when all nodes are in use.
HwgBlock* place(HwgHeap* heap, HwgBlock* before, uint32_t start, uint32_t size) {
  HwgBlock* b = take_free(heap);
  if (!b) return nullptr;
  int32_t unit = heap->unit;
  *b = HwgBlock{};
  b->unit = unit;
  b->start = start;
  b->size = size;
  if (before)
    insert_before(&heap->used, before, b);
  else
    append(&heap->used, b);
  return b;
}

HwgBlock* after_last(HwgHeap* heap, uint32_t size) {
  if (!heap->used.first) {
    if (hwg_CrossesPage(heap->lowest, size) || heap->lowest + size > heap->highest) return nullptr;
    return place(heap, nullptr, heap->lowest, size);
  }
  const HwgBlock* last = heap->used.last;
  uint64_t b = static_cast<uint64_t>(last->start) + last->size;
  // The sum is checked in 64 bits before it is narrowed. With the last block ending at 0x1F0000, a
  // request of 0x10000 would reach 0x200008 with its 8 extra bytes, so it moves up to 0x200000.
  if (b + size + 8 > 0xFFFFFFFFu || hwg_CrossesPage(static_cast<uint32_t>(b), size)) b = (b + 0x1FFFFF) & ~0x1FFFFFull;
  if (b + size < heap->highest) return place(heap, nullptr, static_cast<uint32_t>(b), size);
  const HwgBlock* first = heap->used.first;
  if (first->start >= static_cast<uint64_t>(heap->lowest) + size && !hwg_CrossesPage(heap->lowest, size))
    return place(heap, heap->used.first, heap->lowest, size);
  return nullptr;
}

// Looks only between neighbouring used blocks; after_last() has already tried both ends of the
// heap.
HwgBlock* first_gap(HwgHeap* heap, uint32_t size) {
  for (HwgBlock* a = heap->used.first; a && a->next; a = a->next) {
    HwgBlock* n = a->next;
    uint64_t c = static_cast<uint64_t>(a->start) + a->size;
    if (n->start < c + size) continue;
    // Pushes the block against the following one. In a gap from 0x1F8000 to 0x220000, a request of
    // 0x10000 lands at 0x210000.
    if (hwg_CrossesPage(static_cast<uint32_t>(c), size)) c = n->start - size;
    if (!hwg_CrossesPage(static_cast<uint32_t>(c), size)) return place(heap, n, static_cast<uint32_t>(c), size);
  }
  return nullptr;
}

// The used block with the smallest stamp below the limit (the first on a tie) that passes the test.
template <typename Fits>
HwgBlock* oldest(HwgHeap* heap, Fits fits) {
  HwgBlock* best = nullptr;
  for (HwgBlock* b = heap->used.first; b; b = b->next)
    if (b->stamp < kNeverChosen && fits(b) && (!best || b->stamp < best->stamp)) best = b;
  return best;
}

HwgBlock* oldest_large_enough(HwgHeap* heap, uint32_t size) {
  HwgBlock* b = oldest(heap, [size](const HwgBlock* c) { return c->size >= size && !hwg_CrossesPage(c->start, size); });
  if (!b) return nullptr;
  hwg_Evict(b);
  // The cut-off tail becomes free space for later requests.
  b->size = size;
  return b;
}

// Counts up to the next used block or the heap's top, so a gap behind the block is included.
uint32_t room_of(const HwgHeap* heap, const HwgBlock* b) {
  return (b->next ? b->next->start : heap->highest) - b->start;
}

// The oldest block grown over its neighbours until the size fits; a block that fails stays used,
// holding nothing, at its grown size.
HwgBlock* oldest_grown(HwgHeap* heap, uint32_t size) {
  HwgBlock* b = oldest(heap, [](const HwgBlock*) { return true; });
  if (!b) return nullptr;
  hwg_Evict(b);
  b->size = room_of(heap, b);
  while (b->size < size) {
    HwgBlock* p = b->prev;
    HwgBlock* n = b->next;
    HwgBlock* taken = nullptr;
    if (p && n) {
      // The neighbour with the smaller stamp goes, the next one on a tie, and a previous block on
      // another page is never taken. With 0x8000 blocks stamped 9, 3, 2, 8 and a request of
      // 0x14000, the block stamped 2 absorbs 3, then 8 rather than 9, and starts at 0x8000.
      if (p->stamp >= n->stamp || page(p->start) != page(b->start)) {
        if (page(b->start) != page(n->start)) return nullptr;
        taken = n;
      } else {
        taken = p;
      }
    } else if (p) {
      taken = p;
    } else if (n) {
      taken = n;
    } else {
      return nullptr;
    }
    // The start must move before the room is measured again, or the space gained in front would
    // not count.
    if (taken == p) b->start = p->start;
    hwg_Evict(taken);
    unlink(&heap->used, taken);
    append(&heap->free, taken);
    b->size = room_of(heap, b);
  }
  // The upload's page rule holds for what the manager hands out.
  if (hwg_CrossesPage(b->start, size)) return nullptr;
  b->size = size;
  return b;
}

}  // namespace

bool hwg_CrossesPage(uint32_t start, uint32_t size) {
  // The 8 bytes past the end count too: from address 0, size 0x1FFFF7 stays in the page and
  // 0x1FFFF8 does not.
  return page(start) != static_cast<uint64_t>(start + static_cast<uint64_t>(size) + 8) >> 21;
}

// Leaves the block in its list with its address and size. The owner's pointer is cleared only if
// it still names this block, as the owner may have moved to another.
void hwg_Evict(HwgBlock* block) {
  _HW3D_TEXTURE* owner = block->owner;
  if (owner && owner->cache == block) owner->cache = nullptr;
  block->owner = nullptr;
  for (const HwgBlock*& s : hwg.source)
    if (s == block) s = nullptr;
}

// Owners are not told, so resident textures must be evicted first, as hwg_ResetHeap() does.
void hwg_HeapReset(HwgHeap* heap, int32_t unit, uint32_t lowest, uint32_t highest) {
  heap->unit = unit;
  heap->used = HwgBlockList{};
  heap->free = HwgBlockList{};
  heap->lowest = lowest;
  heap->highest = highest;
  for (HwgBlock& b : heap->nodes) {
    b = HwgBlock{};
    b.unit = unit;
    append(&heap->free, &b);
  }
}

// Stages run from cheapest to most destructive: the first two evict nothing. The block returned
// has no owner yet.
HwgBlock* hwg_HeapAllocate(HwgHeap* heap, uint32_t size) {
  int32_t* counters = hwg.frame.current;
  counters[HWG_ALLOC_REQUESTS] += 1;
  if (HwgBlock* b = after_last(heap, size)) return b;
  counters[HWG_REACHED_STAGE2] += 1;
  if (HwgBlock* b = first_gap(heap, size)) return b;
  counters[HWG_REACHED_STAGE3] += 1;
  if (HwgBlock* b = oldest_large_enough(heap, size)) return b;
  counters[HWG_REACHED_STAGE4] += 1;
  if (HwgBlock* b = oldest_grown(heap, size)) return b;
  // A failed request may still have evicted textures, since stage four merges blocks before it
  // gives up.
  counters[HWG_ALLOC_FAILED_ALL] += 1;
  return nullptr;
}

// The block must be in this heap's used list.
void hwg_HeapRelease(HwgHeap* heap, HwgBlock* block) {
  hwg_Evict(block);
  unlink(&heap->used, block);
  append(&heap->free, block);
}

void hwg_HeapEvictAll(HwgHeap* heap) {
  while (HwgBlock* b = heap->used.first) hwg_HeapRelease(heap, b);
}

void hwg_HeapUsage(const HwgHeap* heap, uint32_t* used, uint32_t* free) {
  uint32_t sum = 0;
  for (const HwgBlock* b = heap->used.first; b; b = b->next) sum += b->size;
  if (used) *used = sum;
  // This total includes scattered gaps, so a smaller request can still fail to fit without
  // eviction.
  if (free) *free = (heap->highest - heap->lowest) - sum;
}

void hwg_ResetHeap(int32_t unit) {
  if (unit < 0 || unit > 1) return;
  HwgHeap* heap = &hwg.heaps[unit];
  // Textures still resident from an earlier open forget their blocks before the nodes are cleared.
  if (heap->free.count + heap->used.count == HWG_HEAP_NODES) hwg_HeapEvictAll(heap);
  hwg_HeapReset(heap, unit, hwg.opened.texture_range[unit][0], hwg.opened.texture_range[unit][1]);
}

void hwg_EvictAll(int32_t unit) {
  if (unit < 0 || unit > 1) return;
  HwgHeap* heap = &hwg.heaps[unit];
  // The counts add up to the node total only once the heap has been reset, so an unprepared heap
  // is skipped.
  if (heap->free.count + heap->used.count == HWG_HEAP_NODES) hwg_HeapEvictAll(heap);
}

void hwg_RebuildHeaps() {
  const HwgEntries& gr = hwg.bound.gr;
  for (int32_t unit = 0; unit < hwg.bound.texture_units && unit < 2; ++unit) {
    // Eviction comes first, while the old lists are intact; the new range must be stored before
    // hwg_ResetHeap() reads it.
    hwg_EvictAll(unit);
    hwg.opened.texture_range[unit][0] = gr.grTexMinAddress(unit);
    hwg.opened.texture_range[unit][1] = gr.grTexMaxAddress(unit);
    hwg_ResetHeap(unit);
  }
}
