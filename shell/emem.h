// Named blocks on the general heap: labelled, counted, freed by pointer or by tag.
#pragma once
#include <cstddef>
#include <cstdint>

// The header in front of a named block's data. All blocks form one list in allocation order.
struct _EMEM_BLOCK {
  void* handle;       // the allocation that holds header, data and label
  int32_t size;       // data size
  uint32_t serial;    // the serial counter at allocation
  const char* label;  // the copy of the label stored right after the data
  int32_t tag;        // 0, or the tag set by emem_SetTag
  _EMEM_BLOCK* previous;
  _EMEM_BLOCK* next;
};

// Zero-filled data of the given size, labelled with a copy of label; null when it cannot be
// had, also for a size of 0 or less.
void* emem_Alloc(const char* label, int32_t size);
// Tests: the next n allocations are given, every later one is refused, until called again (-1 gives every one).
void emem_RefuseAfter(int32_t allocations);
// The number of named blocks given since the start (never reset).
uint32_t emem_AllocCount();
// 0 when the block was released; null is ignored (0); -1 for a pointer that is no named block.
int32_t emem_Free(void* data);
// A new tag (1, 2, ...).
int32_t emem_NextTag();
void emem_SetTag(void* data, int32_t tag);
// Frees every named block that bears the tag; answers the count freed.
int32_t emem_FreeTagged(int32_t tag);
// The number of named blocks and the sum of their data sizes.
void emem_GetStats(int32_t* blocks, int32_t* bytes);
// The label of a named block (null for a pointer that is no named block).
const char* emem_Label(void* data);

// Byte routines: nothing for a null pointer or a length of 0 or less. emem_Copy copies
// forwards, so overlapping areas come out right only when the destination lies below the source.
void emem_Zero(void* buffer, int32_t length);
void emem_Fill(void* buffer, int32_t byte, int32_t length);
void emem_Copy(void* destination, const void* source, int32_t length);
