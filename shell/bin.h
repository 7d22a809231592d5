// BIN text tables: numbered entries with optional group and item names, checked and resolved once after loading.
#pragma once
#include <cstdint>

// One entry: the data pointer first (a NUL-terminated text for every table of this program),
// then the three words that particular tables may use.
struct _TEXT_RESOURCE_ENTRY {
  const char* data;
  uint32_t words[3];
};

// One group: its name, its item names (count texts one after the other) and their count.
struct _TEXT_RESOURCE_GROUP {
  const char* name;
  const char* item_names;
  int32_t item_count;
};

// A resolved table. One block holds this record, the entry and group tables and a copy of
// the file's bytes, to which every pointer points; freeing the block frees the table.
struct _TEXT_RESOURCE {
  uint32_t magic;        // "RTXT" in files that carry it (only the mission reader checks it)
  const uint8_t* names;  // the name table: the group count word
  uint32_t word8;        // not read
  int32_t count;         // entries N
  _TEXT_RESOURCE_ENTRY* entries;
  int32_t group_count;  // G (0 for tables without names)
  _TEXT_RESOURCE_GROUP* groups;
  const uint8_t* bytes;  // the copy of the file
  int32_t byte_count;
};

// The table in a MEMMGR block labelled "_TEXT_RESOURCE" (free it with bin_Free or by mark),
// or null when the data is malformed (a count, offset or text outside the data) or no block
// is free. The data itself is not changed and stays the caller's.
_TEXT_RESOURCE* bin_Relocate(const void* data, int32_t size);
// The same in a named block "_TEXT_RESOURCE" (free it with emem_Free).
_TEXT_RESOURCE* bin_RelocateC(const void* data, int32_t size);
// The table of a file read through the file layer (archives or disk), or null.
_TEXT_RESOURCE* bin_Load(const char* name);
_TEXT_RESOURCE* bin_LoadC(const char* name);
void bin_Free(_TEXT_RESOURCE* table);

// The game text table "AKGAME.BIN" once the level loader has loaded it, or null.
extern _TEXT_RESOURCE* const& bin_GameStrings;
void bin_SetGameStrings(_TEXT_RESOURCE* table);

// The entry, or null for a null table or an index outside 0 .. N - 1.
const _TEXT_RESOURCE_ENTRY* bin_GetEntry(const _TEXT_RESOURCE* table, int32_t index);
const _TEXT_RESOURCE_ENTRY* bin_GetEntryC(const _TEXT_RESOURCE* table, int32_t index);
// The entry named by group and item (compared byte for byte), or null.
const _TEXT_RESOURCE_ENTRY* bin_FindEntry(const _TEXT_RESOURCE* table, const char* group, const char* item);
const _TEXT_RESOURCE_ENTRY* bin_FindEntryC(const _TEXT_RESOURCE* table, const char* group, const char* item);
// The item name of entry index in the menu texts' layout (one group with an empty name),
// or null for an index outside 0 .. N - 1 or a walk that leaves the table.
const char* bin_GetItemNameC(const _TEXT_RESOURCE* table, int32_t index);
// N (0 for a null table).
int32_t bin_GetCount(const _TEXT_RESOURCE* table);
