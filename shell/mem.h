// Memory pools: labelled blocks handed out first-fit from three large regions, freed singly or after a mark.
#pragma once
#include <cstdint>

#include "shell/emem.h"

struct _EFILE;

// The header in front of every block's data. Blocks of a pool form one list in
// increasing address order, starting with the sentinel at the pool's base.
struct _MEM_BLOCK {
  uint32_t size;      // data size in bytes
  uint32_t id;        // the pool's counter at allocation: later blocks have larger ids
  const char* label;  // a static text, or null
  _MEM_BLOCK* next;   // the next block in address order, or null for the last
};

// Bytes taken in front of a block's data by its header.
constexpr uint32_t MEM_HEADER_SIZE = sizeof(_MEM_BLOCK);
// Entries of a pool's free-callback table.
constexpr int32_t MEM_FREE_CALLBACKS = 2048;

using MEM_FREE_ROUTINE = void (*)(void* data);

// One registration: the routine runs whenever a block at that data address is freed.
struct _MEM_FREE_CALLBACK {
  void* block;  // null = a free entry
  MEM_FREE_ROUTINE routine;
};

struct _MEM_POOL {
  uint8_t* base;                  // the region from the standard allocator
  uint32_t size;                  // its size in bytes
  _MEM_BLOCK* first;              // the sentinel "MemMgr Base" at the base
  uint32_t next_id;               // counts allocations; never reset
  _MEM_FREE_CALLBACK* callbacks;  // null until the first registration
};

// The three pools.
enum : int32_t { MEMMGR = 0, TEMPMEM = 1, SYSMEM = 2 };

// The pool record of MEMMGR, TEMPMEM or SYSMEM (null for another value).
_MEM_POOL* mem_GetPool(int32_t which);
// The pool on which mem_Alloc, mem_Free, the releases, mem_Realloc, mem_GetStats and the
// dumps act; MEMMGR except during a TEMPMEM or SYSMEM call.
_MEM_POOL* mem_CurrentPool();
// Makes MEMMGR, TEMPMEM or SYSMEM current and answers the pool that was current before.
_MEM_POOL* mem_SelectPool(int32_t which);
void mem_RestorePool(_MEM_POOL* pool);

// Take each pool's region (the sizes app_Run put into app_State; 0 = 15 MB).
// Answer 0, or -1 when the standard allocator refuses the region.
int32_t mem_InitMainPool();
int32_t mem_InitTempPool();
int32_t mem_InitSysPool();

// A block of the current pool, first fit in address order; null when no gap fits.
// alignment is a power of two; reserved is always 0; label is a static text or null.
void* mem_Alloc(uint32_t size, uint32_t alignment, int32_t reserved, const char* label);
void* mem_AllocUnlabelled(uint32_t size, uint32_t alignment, int32_t reserved);
// 0, or -1 when data is not a block of the current pool (nothing changes then).
int32_t mem_Free(void* data);
// The block moved to a new size with the same alignment, label and id; null when the new
// size does not fit, and the old block then stays where it was.
void* mem_Realloc(void* data, uint32_t size, uint32_t alignment);
void mem_SetLabel(void* data, const char* label);
// Free every block at or after the mark (the mark included); answers the count freed.
int32_t mem_ReleaseFrom(void* mark);
// Free every block from the first mark to the last mark, both included; answers the count.
int32_t mem_ReleaseRange(void* first_mark, void* last_mark);
// True when data is a block of the current pool made from the first mark to the last mark (both included), so
// that mem_ReleaseRange with those marks frees it.
bool mem_InRange(const void* data, const void* first_mark, const void* last_mark);

// TEMPMEM: alignment 4, no label; null while the pool does not exist.
void* mem_TempAlloc(uint32_t size);
int32_t mem_TempFree(void* data);
// Forgets every TEMPMEM block at once, without free callbacks.
void mem_TempReset();

// SYSMEM: alignment 4; null while the pool does not exist.
void* mem_SysAlloc(uint32_t size);
void* mem_SysAllocLabelled(uint32_t size, const char* label);
int32_t mem_SysFree(void* data);

// Registers a routine run with the block's data pointer whenever a block at that address of
// the current pool is freed; answers the table entry, or null when the table is full.
_MEM_FREE_CALLBACK* mem_AddFreeCallback(void* block, MEM_FREE_ROUTINE routine);

// Bytes kept free after every block's data: 0, or 16 in the sanitizer build, where they,
// the free space and freed blocks are marked for the address checker as untouchable.
uint32_t mem_GuardSize();

// Blocks (the sentinel included), the sum of data sizes and the bytes lost in gaps.
void mem_GetStats(uint32_t* blocks, uint32_t* used, uint32_t* wasted);

// The block report of the current pool into an open text file.
void module_CheckMem(_EFILE* file);
// The report of the current pool into a new file.
void mem_DumpPoolToFile(const char* file_name);
// The reports of MEMMGR, SYSMEM and TEMPMEM into a new file, each under its name in brackets.
void mem_DumpStatsToFile(const char* file_name);
