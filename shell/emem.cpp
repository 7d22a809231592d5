// Named blocks: one allocation per block holding header, zeroed data and a copy of the label.
#include "shell/emem.h"

#include <cstdlib>
#include <cstring>

#include "shell/elist.h"

namespace {

// The list of named blocks and its counters; lives for the whole run.
struct NamedBlocks {
  // Links the headers through their own previous and next fields, so tracking a block needs no
  // second allocation. The list's count and total must change together, as they do in emem_Alloc
  // and unlink_block.
  ELIST<_EMEM_BLOCK> list;
  int32_t total = 0;
  // Rises with each block given and does not fall on a free, so it serves both as the next block's
  // serial and as the count of allocations.
  uint32_t serial = 0;
  int32_t last_tag = 0;
  int32_t refuse_after = -1;  // allocations still given before refusing; -1 never refuses
};
NamedBlocks g_named;

// The header of a block handed out by emem_Alloc, or null when data is none of ours.
_EMEM_BLOCK* find_block(void* data) {
  if (!data) return nullptr;
  // Compares addresses along the list instead of reading a header in front of the pointer, so a
  // foreign or already freed pointer is not dereferenced. The cost grows with the number of live
  // blocks.
  for (_EMEM_BLOCK* b = g_named.list.head; b; b = b->next)
    if (reinterpret_cast<uint8_t*>(b) + sizeof(_EMEM_BLOCK) == data) return b;
  return nullptr;
}

void unlink_block(_EMEM_BLOCK* b) {
  elist_Unlink(g_named.list, b);
  g_named.total -= b->size;
}

}  // namespace

void* emem_Alloc(const char* label, int32_t size) {
  if (size <= 0) return nullptr;
  // With a limit of 2, two allocations bring the counter to 0 and the third stops here. A call
  // that fails does not use up the limit, and -1 is never counted down.
  if (g_named.refuse_after == 0) return nullptr;
  const char* text = label ? label : "";
  const size_t label_length = std::strlen(text);
  // For 40 bytes labelled "_CAMERA" this is the header plus 40 + 7 + 1 bytes.
  const size_t whole = sizeof(_EMEM_BLOCK) + static_cast<size_t>(size) + label_length + 1;
  auto* memory = static_cast<uint8_t*>(std::malloc(whole));
  if (!memory) return nullptr;
  auto* b = reinterpret_cast<_EMEM_BLOCK*>(memory);
  uint8_t* data = memory + sizeof(_EMEM_BLOCK);
  char* label_copy = reinterpret_cast<char*>(data + size);
  std::memcpy(label_copy, text, label_length + 1);
  b->handle = memory;
  b->size = size;
  b->serial = g_named.serial;
  b->label = label_copy;
  b->tag = 0;
  elist_Append(g_named.list, b);
  g_named.total += size;
  g_named.serial++;
  if (g_named.refuse_after > 0) g_named.refuse_after--;
  std::memset(data, 0, static_cast<size_t>(size));
  return data;
}

int32_t emem_Free(void* data) {
  if (!data) return 0;
  _EMEM_BLOCK* b = find_block(data);
  if (!b) return -1;
  // Only the data is overwritten; the header must stay intact because unlink_block still needs its
  // links and size.
  std::memset(data, 0xDD, static_cast<size_t>(b->size));
  unlink_block(b);
  std::free(b->handle);
  return 0;
}

void emem_RefuseAfter(int32_t allocations) { g_named.refuse_after = allocations < 0 ? -1 : allocations; }

uint32_t emem_AllocCount() { return g_named.serial; }

// The first tag is 1, which keeps 0 for blocks without a tag.
int32_t emem_NextTag() { return ++g_named.last_tag; }

void emem_SetTag(void* data, int32_t tag) {
  if (_EMEM_BLOCK* b = find_block(data)) b->tag = tag;
}

int32_t emem_FreeTagged(int32_t tag) {
  int32_t freed = 0;
  for (_EMEM_BLOCK* b = g_named.list.head; b;) {
    // Read before the free, which releases b. Tag 0 would match every block that was never tagged.
    _EMEM_BLOCK* next = b->next;
    if (b->tag == tag) {
      emem_Free(reinterpret_cast<uint8_t*>(b) + sizeof(_EMEM_BLOCK));
      freed++;
    }
    b = next;
  }
  return freed;
}

void emem_GetStats(int32_t* blocks, int32_t* bytes) {
  if (blocks) *blocks = g_named.list.count;
  if (bytes) *bytes = g_named.total;
}

const char* emem_Label(void* data) {
  _EMEM_BLOCK* b = find_block(data);
  // The text lies inside the block, so the pointer is good only until the block is freed.
  return b ? b->label : nullptr;
}

void emem_Zero(void* buffer, int32_t length) { emem_Fill(buffer, 0, length); }

void emem_Fill(void* buffer, int32_t byte, int32_t length) {
  if (!buffer || length <= 0) return;
  std::memset(buffer, byte & 0xFF, static_cast<size_t>(length));
}

void emem_Copy(void* destination, const void* source, int32_t length) {
  if (!destination || !source || length <= 0) return;
  auto* d = static_cast<uint8_t*>(destination);
  auto* s = static_cast<const uint8_t*>(source);
  for (int32_t i = 0; i < length; i++) d[i] = s[i];
}
