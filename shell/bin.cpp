// BIN text tables: checking the layout against the data, resolving offsets, look-ups by index and name.
#include "shell/bin.h"

#include <cstring>
#include <new>

#include "shell/bytes.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/mem.h"

namespace {
// The game text table; set by the level loader and the briefing.
_TEXT_RESOURCE* g_game_strings = nullptr;
}  // namespace
// A const reference to the private pointer: readers see each change at once, but only
// bin_SetGameStrings can assign it. Setting a new table does not free the old one.
_TEXT_RESOURCE* const& bin_GameStrings = g_game_strings;
void bin_SetGameStrings(_TEXT_RESOURCE* table) { g_game_strings = table; }

namespace {

// The length of the text at offset, or -1 when no terminator lies inside the data.
int64_t text_length(const uint8_t* data, uint64_t size, uint64_t offset) {
  // Tested first so that size - offset cannot wrap below.
  if (offset >= size) return -1;
  const void* end = std::memchr(data + offset, 0, size - offset);
  return end ? static_cast<const uint8_t*>(end) - (data + offset) : -1;
}

// Offsets of the layout, checked against the data.
struct Layout {
  uint32_t count;        // N
  uint64_t names;        // name table offset
  uint32_t groups;       // G
  uint64_t group_names;  // offset of the first group name
};

// Walks everything build will later follow without tests, so any new pointer in build needs its
// check here. The data is a 16-byte header (name table offset at 4, entry count at 12), 16 bytes
// per entry, then the entry texts. With 6 entries the texts are based at 16 + 96 = 112.
bool check(const uint8_t* data, uint64_t size, Layout* out) {
  if (!data || size < 16 || size > INT32_MAX) return false;
  out->count = bytes_U32(data + 12);
  // The 64-bit product keeps a huge count from wrapping round to a small offset that would pass
  // the next test.
  uint64_t base = 16 + 16ull * out->count;
  if (base > size) return false;
  out->names = bytes_U32(data + 4);
  if (out->names + 4 > size) return false;
  out->groups = bytes_U32(data + out->names);
  out->group_names = out->names + 4 + 8ull * out->groups;
  if (out->group_names > size) return false;
  uint64_t p = out->group_names;
  // Group names lie one after the other, so each start is known only after the text before it has
  // been measured.
  for (uint32_t g = 0; g < out->groups; ++g) {
    int64_t len = text_length(data, size, p);
    if (len < 0) return false;
    p += static_cast<uint64_t>(len) + 1;
  }
  for (uint32_t g = 0; g < out->groups; ++g) {
    const uint8_t* rec = data + out->names + 4 + 8ull * g;
    // A group's item names are found by an offset counted from just after the group count word,
    // not from the start of the file.
    uint64_t q = out->names + 4 + bytes_U32(rec);
    uint32_t items = bytes_U32(rec + 4);
    // Each item name takes at least its terminator, so more items than bytes cannot fit.
    if (items > size) return false;
    for (uint32_t i = 0; i < items; ++i) {
      int64_t len = text_length(data, size, q);
      if (len < 0) return false;
      q += static_cast<uint64_t>(len) + 1;
    }
  }
  for (uint32_t n = 0; n < out->count; ++n)
    if (text_length(data, size, base + bytes_U32(data + 16 + 16ull * n)) < 0) return false;
  return true;
}

// Must add up the same four parts that build lays out. Each record type holds pointers, so its
// size is a multiple of the pointer alignment and the tables can follow one another without
// padding.
size_t table_bytes(const Layout& l, int32_t size) {
  return sizeof(_TEXT_RESOURCE) + l.count * sizeof(_TEXT_RESOURCE_ENTRY) + l.groups * sizeof(_TEXT_RESOURCE_GROUP) +
         static_cast<size_t>(size);
}

// Fills the block: the record, the entries, the groups, then the copy of the data.
_TEXT_RESOURCE* build(void* block, const Layout& l, const uint8_t* data, int32_t size) {
  auto* t = new (block) _TEXT_RESOURCE{};
  auto* entries = reinterpret_cast<_TEXT_RESOURCE_ENTRY*>(t + 1);
  auto* groups = reinterpret_cast<_TEXT_RESOURCE_GROUP*>(entries + l.count);
  auto* bytes = reinterpret_cast<uint8_t*>(groups + l.groups);
  // The copy comes first because the pointers set below all refer to it, which lets the caller
  // release the source data afterwards.
  std::memcpy(bytes, data, static_cast<size_t>(size));
  t->magic = bytes_U32(bytes);
  t->names = bytes + l.names;
  t->word8 = bytes_U32(bytes + 8);
  t->count = static_cast<int32_t>(l.count);
  t->entries = entries;
  t->group_count = static_cast<int32_t>(l.groups);
  t->groups = groups;
  t->bytes = bytes;
  t->byte_count = size;
  const uint8_t* base = bytes + 16 + 16ull * l.count;
  for (uint32_t n = 0; n < l.count; ++n) {
    const uint8_t* raw = bytes + 16 + 16ull * n;
    new (&entries[n]) _TEXT_RESOURCE_ENTRY{reinterpret_cast<const char*>(base + bytes_U32(raw)),
                                           {bytes_U32(raw + 4), bytes_U32(raw + 8), bytes_U32(raw + 12)}};
  }
  const char* name = reinterpret_cast<const char*>(bytes + l.group_names);
  for (uint32_t g = 0; g < l.groups; ++g) {
    const uint8_t* rec = t->names + 4 + 8ull * g;
    new (&groups[g]) _TEXT_RESOURCE_GROUP{name, reinterpret_cast<const char*>(t->names + 4 + bytes_U32(rec)),
                                          static_cast<int32_t>(bytes_U32(rec + 4))};
    // Steps over the terminator to the next group's name; check has proved that each one ends
    // inside the data.
    name += std::strlen(name) + 1;
  }
  return t;
}

// The rest of the table's bytes from p (0 when p lies outside them).
size_t bytes_left(const _TEXT_RESOURCE* t, const char* p) {
  const char* begin = reinterpret_cast<const char*>(t->bytes);
  if (p < begin || p >= begin + t->byte_count) return 0;
  return static_cast<size_t>(begin + t->byte_count - p);
}

// The text after the one at p, or null when p's text is not terminated inside the table.
const char* skip_text(const _TEXT_RESOURCE* t, const char* p) {
  // Zero bytes left also covers a p outside the table, so memchr never reads there.
  size_t left = bytes_left(t, p);
  const void* end = left ? std::memchr(p, 0, left) : nullptr;
  return end ? static_cast<const char*>(end) + 1 : nullptr;
}

}  // namespace

// The sign of size is tested before the cast, and the layout is checked before a block is taken,
// so a refused table costs no memory.
_TEXT_RESOURCE* bin_Relocate(const void* data, int32_t size) {
  Layout l;
  if (size < 0 || !check(static_cast<const uint8_t*>(data), static_cast<uint64_t>(size), &l)) return nullptr;
  size_t bytes = table_bytes(l, size);
  if (bytes > UINT32_MAX) return nullptr;
  void* block = mem_Alloc(static_cast<uint32_t>(bytes), 8, 0, "_TEXT_RESOURCE");
  return block ? build(block, l, static_cast<const uint8_t*>(data), size) : nullptr;
}

_TEXT_RESOURCE* bin_RelocateC(const void* data, int32_t size) {
  Layout l;
  if (size < 0 || !check(static_cast<const uint8_t*>(data), static_cast<uint64_t>(size), &l)) return nullptr;
  size_t bytes = table_bytes(l, size);
  // The limit is lower than in bin_Relocate because emem_Alloc takes a signed size.
  if (bytes > INT32_MAX) return nullptr;
  void* block = emem_Alloc("_TEXT_RESOURCE", static_cast<int32_t>(bytes));
  return block ? build(block, l, static_cast<const uint8_t*>(data), size) : nullptr;
}

_TEXT_RESOURCE* bin_Load(const char* name) {
  void* block = file_LoadFileEx(name);
  if (!block) return nullptr;
  // The size comes from shared state of the file layer, so no other load may come between the two
  // calls.
  _TEXT_RESOURCE* table = bin_Relocate(block, file_State.last_loaded_size);
  mem_Free(block);
  return table;
}

// Despite the suffix it shared with bin_RelocateC, the table comes from mem_Alloc and is freed
// with bin_Free, not emem_Free.
_TEXT_RESOURCE* bin_LoadC(const char* name) { return bin_Load(name); }

void bin_Free(_TEXT_RESOURCE* table) {
  if (table) mem_Free(table);
}

const _TEXT_RESOURCE_ENTRY* bin_GetEntry(const _TEXT_RESOURCE* table, int32_t index) {
  if (!table || index < 0 || index >= table->count) return nullptr;
  return &table->entries[index];
}

const _TEXT_RESOURCE_ENTRY* bin_GetEntryC(const _TEXT_RESOURCE* table, int32_t index) {
  return bin_GetEntry(table, index);
}

// Entries are numbered through all groups in order, so the index is the item counts of the earlier
// groups plus the place in this one. With two groups of three, the second item of the second group
// is 3 + 1 = 4.
const _TEXT_RESOURCE_ENTRY* bin_FindEntry(const _TEXT_RESOURCE* table, const char* group, const char* item) {
  if (!table || !group || !item) return nullptr;
  // 64 bits wide, since check limits each item count but not their sum.
  int64_t first = 0;
  for (int32_t g = 0; g < table->group_count; ++g) {
    const _TEXT_RESOURCE_GROUP& grp = table->groups[g];
    if (std::strcmp(grp.name, group) != 0) {
      first += grp.item_count;
      continue;
    }
    const char* p = grp.item_names;
    for (int32_t j = 0; j < grp.item_count; ++j, p += std::strlen(p) + 1) {
      if (std::strcmp(p, item) == 0) {
        int64_t index = first + j;
        // The item counts are not compared with the entry count, so the bounds test in
        // bin_GetEntry is still needed.
        return index > INT32_MAX ? nullptr : bin_GetEntry(table, static_cast<int32_t>(index));
      }
    }
    // The first group with this name decides; a later group of the same name is not searched.
    return nullptr;
  }
  return nullptr;
}

const _TEXT_RESOURCE_ENTRY* bin_FindEntryC(const _TEXT_RESOURCE* table, const char* group, const char* item) {
  return bin_FindEntry(table, group, item);
}

// Finds the name by walking texts from the end of the group records instead of using the resolved
// groups. With one empty group name, G is 1: the walk starts at names + 4 + 8, steps over 1 byte,
// the empty name's terminator, and then passes index texts.
const char* bin_GetItemNameC(const _TEXT_RESOURCE* table, int32_t index) {
  if (!table || index < 0 || index >= table->count || table->group_count < 1) return nullptr;
  // Over the group records, then G bytes, then G - 1 further texts, then index texts.
  int32_t g = table->group_count;
  const char* p = reinterpret_cast<const char*>(table->names) + 4 + 8ll * g;
  // More than G bytes must remain, so that p is still inside the table after the step.
  if (bytes_left(table, p) <= static_cast<size_t>(g)) return nullptr;
  p += g;
  for (int32_t i = 0; p && i < g - 1; ++i) p = skip_text(table, p);
  for (int32_t i = 0; p && i < index; ++i) p = skip_text(table, p);
  // The name found must itself end inside the table before it is handed out.
  if (!p || !skip_text(table, p)) return nullptr;
  return p;
}

int32_t bin_GetCount(const _TEXT_RESOURCE* table) { return table ? table->count : 0; }
