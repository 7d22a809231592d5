// Memory pools: first-fit placement in address order, ids in allocation order, marks and releases.
#include "shell/mem.h"

#include <cstdlib>
#include <cstring>

#include "platform/plat_memcheck.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_state.h"
#include "shell/efile.h"

namespace {

// The pool records; set up by the pool init routines and kept for the whole run.
_MEM_POOL g_pools[3];
// The pool the routines act on; MEMMGR except inside a TEMPMEM or SYSMEM call.
_MEM_POOL* g_current = &g_pools[MEMMGR];

constexpr uint32_t kDefaultPoolSize = 0xF00000;
// Headers hold pointers, so block data is never aligned below this.
constexpr uintptr_t kMinAlign = alignof(_MEM_BLOCK) > 8 ? alignof(_MEM_BLOCK) : 8;

// In the sanitizer build every block keeps this many untouchable bytes after its data, and
// the gaps, the free space and freed blocks are marked untouchable too, so that the address
// checker reports an overrun of a block where it happens instead of in its neighbour.
const uintptr_t kGuard = plat_MemCheckActive() ? 16 : 0;

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t data_of(const _MEM_BLOCK* b) { return addr(b) + MEM_HEADER_SIZE; }
uintptr_t end_of(const _MEM_BLOCK* b) { return data_of(b) + b->size; }
uintptr_t align_up(uintptr_t value, uintptr_t align) { return (value + align - 1) & ~(align - 1); }

// Where a new block goes: its data address and the block it follows.
struct Place {
  _MEM_BLOCK* after = nullptr;
  uintptr_t data = 0;
};

// The block b of the list, starting at from, with b <= at < b.next (or the last block).
_MEM_BLOCK* block_holding(_MEM_BLOCK* from, uintptr_t at) {
  _MEM_BLOCK* b = from;
  while (b->next && addr(b->next) <= at) b = b->next;
  return b;
}

// First fit in address order; the search never moves backwards. Writes nothing.
bool find_place(const _MEM_POOL& pool, uint32_t size, uint32_t alignment, Place* place) {
  if (!pool.first) return false;
  if (alignment == 0) alignment = 1;
  if (alignment & (alignment - 1)) return false;
  const uintptr_t align = alignment < kMinAlign ? kMinAlign : alignment;
  const uintptr_t pool_end = addr(pool.base) + pool.size;
  _MEM_BLOCK* q = pool.first;
  uintptr_t d = align_up(end_of(q) + kGuard + MEM_HEADER_SIZE, align);
  for (;;) {
    if (d > pool_end || size > pool_end - d) return false;
    _MEM_BLOCK* b = block_holding(q, d - MEM_HEADER_SIZE);
    const bool collides = d - MEM_HEADER_SIZE < end_of(b) + kGuard || (b->next && d + size + kGuard > addr(b->next));
    if (!collides) {
      place->after = b;
      place->data = d;
      return true;
    }
    _MEM_BLOCK* c = block_holding(b, d + size + kGuard);
    if (c == q) {
      d += align;
    } else {
      q = c;
      d = align_up(end_of(q) + kGuard + MEM_HEADER_SIZE, align);
    }
  }
}

_MEM_BLOCK* link_block(_MEM_POOL& pool, const Place& place, uint32_t size, const char* label) {
  auto* h = reinterpret_cast<_MEM_BLOCK*>(place.data - MEM_HEADER_SIZE);
  plat_MemUnpoison(h, MEM_HEADER_SIZE + size);
  h->size = size;
  h->next = place.after->next;
  h->id = pool.next_id++;
  h->label = label;
  place.after->next = h;
  return h;
}

// The block whose data is at data, with its predecessor; null when it is not in the pool.
_MEM_BLOCK* find_block(const _MEM_POOL& pool, const void* data, _MEM_BLOCK** previous) {
  if (!pool.first || !data) return nullptr;
  for (_MEM_BLOCK* p = pool.first; p->next; p = p->next) {
    if (data_of(p->next) == addr(data)) {
      if (previous) *previous = p;
      return p->next;
    }
  }
  return nullptr;
}

void run_free_callbacks(const _MEM_POOL& pool, void* data) {
  if (!pool.callbacks) return;
  for (int32_t i = 0; i < MEM_FREE_CALLBACKS; i++) {
    const _MEM_FREE_CALLBACK& entry = pool.callbacks[i];
    if (entry.block == data && entry.routine) entry.routine(data);
  }
}

// Unlinks b (whose predecessor is previous) and runs its free callbacks.
void free_block(_MEM_POOL& pool, _MEM_BLOCK* previous, _MEM_BLOCK* b) {
  previous->next = b->next;
  run_free_callbacks(pool, reinterpret_cast<void*>(data_of(b)));
  plat_MemPoison(b, MEM_HEADER_SIZE + b->size);
}

// Everything but the sentinel's header becomes untouchable (the sanitizer build only).
void poison_pool(const _MEM_POOL& pool) {
  plat_MemPoison(pool.base, pool.size);
  plat_MemUnpoison(pool.base, MEM_HEADER_SIZE);
}

// Frees every block after the sentinel whose id lies in [low, high]; one walk.
int32_t release_ids(_MEM_POOL& pool, uint32_t low, uint32_t high) {
  int32_t freed = 0;
  _MEM_BLOCK* previous = pool.first;
  while (_MEM_BLOCK* b = previous->next) {
    if (b->id >= low && b->id <= high) {
      free_block(pool, previous, b);
      freed++;
    } else {
      previous = b;
    }
  }
  return freed;
}

int32_t init_pool(_MEM_POOL& pool, int32_t configured) {
  plat_MemUnpoison(pool.base, pool.size);
  std::free(pool.base);
  std::free(pool.callbacks);
  pool = _MEM_POOL{};
  if (configured < 0) return -1;
  const uint32_t size = configured == 0 ? kDefaultPoolSize : static_cast<uint32_t>(configured);
  if (size < MEM_HEADER_SIZE) return -1;
  pool.base = static_cast<uint8_t*>(std::malloc(size));
  if (!pool.base) return -1;
  pool.size = size;
  auto* sentinel = reinterpret_cast<_MEM_BLOCK*>(pool.base);
  sentinel->size = 0;
  sentinel->next = nullptr;
  sentinel->label = "MemMgr Base";
  sentinel->id = pool.next_id++;
  pool.first = sentinel;
  poison_pool(pool);
  return 0;
}

void open_failed() {
  plat_MessageBox(app_State.main_window, "Could not open file for writing", "mem_DumpStatsToFile", MB_OK);
}

unsigned long as_hex(uintptr_t value) { return static_cast<unsigned long>(value); }

}  // namespace

_MEM_POOL* mem_GetPool(int32_t which) { return which >= MEMMGR && which <= SYSMEM ? &g_pools[which] : nullptr; }
_MEM_POOL* mem_CurrentPool() { return g_current; }
uint32_t mem_GuardSize() { return static_cast<uint32_t>(kGuard); }

_MEM_POOL* mem_SelectPool(int32_t which) {
  _MEM_POOL* before = g_current;
  if (_MEM_POOL* pool = mem_GetPool(which)) g_current = pool;
  return before;
}

void mem_RestorePool(_MEM_POOL* pool) { g_current = pool ? pool : &g_pools[MEMMGR]; }

int32_t mem_InitMainPool() { return init_pool(g_pools[MEMMGR], app_State.pool_main_size); }
int32_t mem_InitTempPool() { return init_pool(g_pools[TEMPMEM], app_State.pool_temp_size); }
int32_t mem_InitSysPool() { return init_pool(g_pools[SYSMEM], app_State.pool_sys_size); }

void* mem_Alloc(uint32_t size, uint32_t alignment, int32_t, const char* label) {
  Place place;
  if (!find_place(*g_current, size, alignment, &place)) return nullptr;
  link_block(*g_current, place, size, label);
  return reinterpret_cast<void*>(place.data);
}

void* mem_AllocUnlabelled(uint32_t size, uint32_t alignment, int32_t reserved) {
  return mem_Alloc(size, alignment, reserved, nullptr);
}

int32_t mem_Free(void* data) {
  _MEM_BLOCK* previous = nullptr;
  _MEM_BLOCK* b = find_block(*g_current, data, &previous);
  if (!b) return -1;
  free_block(*g_current, previous, b);
  return 0;
}

void* mem_Realloc(void* data, uint32_t size, uint32_t alignment) {
  _MEM_POOL& pool = *g_current;
  _MEM_BLOCK* previous = nullptr;
  _MEM_BLOCK* b = find_block(pool, data, &previous);
  if (!b) return nullptr;
  const uint32_t old_size = b->size;
  const uint32_t id = b->id;
  const char* label = b->label;
  // Look for room with the old block out of the list; put it back when there is none.
  previous->next = b->next;
  Place place;
  if (!find_place(pool, size, alignment, &place)) {
    previous->next = b;
    return nullptr;
  }
  run_free_callbacks(pool, data);
  // The data moves before the new header is written: the header may fall inside the old data.
  plat_MemUnpoison(reinterpret_cast<void*>(place.data), size);
  if (place.data != addr(data))
    std::memmove(reinterpret_cast<void*>(place.data), data, old_size < size ? old_size : size);
  plat_MemPoison(b, MEM_HEADER_SIZE + old_size);
  _MEM_BLOCK* h = link_block(pool, place, size, label);
  pool.next_id--;
  h->id = id;
  return reinterpret_cast<void*>(place.data);
}

void mem_SetLabel(void* data, const char* label) {
  if (_MEM_BLOCK* b = find_block(*g_current, data, nullptr)) b->label = label;
}

int32_t mem_ReleaseFrom(void* mark) {
  _MEM_BLOCK* m = find_block(*g_current, mark, nullptr);
  if (!m) return 0;
  return release_ids(*g_current, m->id, UINT32_MAX);
}

int32_t mem_ReleaseRange(void* first_mark, void* last_mark) {
  _MEM_BLOCK* first = find_block(*g_current, first_mark, nullptr);
  _MEM_BLOCK* last = find_block(*g_current, last_mark, nullptr);
  if (!first || !last) return 0;
  return release_ids(*g_current, first->id, last->id);
}

bool mem_InRange(const void* data, const void* first_mark, const void* last_mark) {
  const _MEM_BLOCK* block = find_block(*g_current, data, nullptr);
  const _MEM_BLOCK* first = find_block(*g_current, first_mark, nullptr);
  const _MEM_BLOCK* last = find_block(*g_current, last_mark, nullptr);
  return block && first && last && block->id >= first->id && block->id <= last->id;
}

void* mem_TempAlloc(uint32_t size) {
  if (!g_pools[TEMPMEM].base) return nullptr;
  mem_SelectPool(TEMPMEM);
  void* data = mem_Alloc(size, 4, 0, nullptr);
  g_current = &g_pools[MEMMGR];
  return data;
}

int32_t mem_TempFree(void* data) {
  mem_SelectPool(TEMPMEM);
  const int32_t result = mem_Free(data);
  g_current = &g_pools[MEMMGR];
  return result;
}

void mem_TempReset() {
  if (!g_pools[TEMPMEM].first) return;
  g_pools[TEMPMEM].first->next = nullptr;
  poison_pool(g_pools[TEMPMEM]);
}

void* mem_SysAllocLabelled(uint32_t size, const char* label) {
  if (!g_pools[SYSMEM].base) return nullptr;
  mem_SelectPool(SYSMEM);
  void* data = mem_Alloc(size, 4, 0, label);
  g_current = &g_pools[MEMMGR];
  return data;
}

void* mem_SysAlloc(uint32_t size) { return mem_SysAllocLabelled(size, nullptr); }

int32_t mem_SysFree(void* data) {
  mem_SelectPool(SYSMEM);
  const int32_t result = mem_Free(data);
  g_current = &g_pools[MEMMGR];
  return result;
}

_MEM_FREE_CALLBACK* mem_AddFreeCallback(void* block, MEM_FREE_ROUTINE routine) {
  _MEM_POOL& pool = *g_current;
  if (!pool.callbacks) {
    pool.callbacks = static_cast<_MEM_FREE_CALLBACK*>(std::calloc(MEM_FREE_CALLBACKS, sizeof(_MEM_FREE_CALLBACK)));
    if (!pool.callbacks) return nullptr;
  }
  for (int32_t i = 0; i < MEM_FREE_CALLBACKS; i++) {
    _MEM_FREE_CALLBACK& entry = pool.callbacks[i];
    if (!entry.block) {
      entry.block = block;
      entry.routine = routine;
      return &entry;
    }
  }
  return nullptr;
}

void mem_GetStats(uint32_t* blocks, uint32_t* used, uint32_t* wasted) {
  uint32_t count = 0, bytes = 0, lost = 0;
  for (_MEM_BLOCK* b = g_current->first; b; b = b->next) {
    count++;
    bytes += b->size;
    if (b->next) lost += static_cast<uint32_t>(addr(b->next) - end_of(b));
  }
  if (blocks) *blocks = count;
  if (used) *used = bytes;
  if (wasted) *wasted = lost;
}

void module_CheckMem(_EFILE* file) {
  if (!file) return;
  const _MEM_POOL& pool = *g_current;
  bool corrupt = false;
  for (_MEM_BLOCK* b = pool.first; b; b = b->next) {
    const uintptr_t next_data = b->next ? data_of(b->next) : 16;
    // A successor whose header is not inside the region cannot be followed, and one that
    // does not lie above this block would walk the same blocks again.
    if (b->next && (addr(b->next) <= addr(b) || addr(b->next) < addr(pool.first) ||
                    addr(b->next) + MEM_HEADER_SIZE > addr(pool.first) + pool.size)) {
      efile_Print(file, "ptr = %8lx, size = %8x, end = %8lx, next = %8lx **** Corrupt PTR %lx ****\n",
                  as_hex(data_of(b)), b->size, as_hex(end_of(b)), as_hex(next_data), as_hex(data_of(b)));
      corrupt = true;
      break;
    }
    if (b->next && addr(b->next) < end_of(b))
      plat_MessageBox(app_State.main_window, "Memory Overlap", "module_CheckMem", MB_OK);
    if (b->label)
      efile_Print(file, "ptr = %8lx, size = %8x, end = %8lx, next = %8lx, \"%s\"\n", as_hex(data_of(b)), b->size,
                  as_hex(end_of(b)), as_hex(next_data), b->label);
    else
      efile_Print(file, "ptr = %8lx, size = %8x, end = %8lx, next = %8lx\n", as_hex(data_of(b)), b->size,
                  as_hex(end_of(b)), as_hex(next_data));
  }
  uint32_t blocks = 0, used = 0, wasted = 0;
  if (!corrupt) mem_GetStats(&blocks, &used, &wasted);
  efile_Print(file, "\nMax Pointers used = %d. Total Memory used = %u bytes\n", static_cast<int>(blocks), used);
  efile_Print(file, "Bytes Wasted = %d bytes\n", static_cast<int>(wasted));
}

void mem_DumpPoolToFile(const char* file_name) {
  _EFILE* file = file_name ? efile_Open(file_name, EFILE_CREATE | EFILE_WRITE) : nullptr;
  if (!file) {
    open_failed();
    return;
  }
  module_CheckMem(file);
  efile_Close(file);
}

void mem_DumpStatsToFile(const char* file_name) {
  _EFILE* file = file_name ? efile_Open(file_name, EFILE_CREATE | EFILE_WRITE) : nullptr;
  if (!file) {
    open_failed();
    return;
  }
  _MEM_POOL* before = g_current;
  static const struct {
    int32_t pool;
    const char* heading;
  } kSections[] = {{MEMMGR, "[MEMMGR]\n"}, {SYSMEM, "[SYSMEM]\n"}, {TEMPMEM, "[TEMPMEM]\n"}};
  for (const auto& section : kSections) {
    efile_Print(file, "%s", section.heading);
    g_current = &g_pools[section.pool];
    module_CheckMem(file);
  }
  g_current = before;
  efile_Close(file);
}
