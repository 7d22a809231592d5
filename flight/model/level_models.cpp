// The level's model slots: the placeholder fill, the slot loaders, the mission and effect model lists and the
// dynamic slots of remote players' aircraft.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "flight/model/level_load.h"
#include "graphics/pal.h"
#include "platform/plat_msgbox.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "world/pak.h"

_PAK_HEADER* level_PlayersPlane = nullptr;
_DYMOD_LIST level_ClientDynamicModels;
_DYMOD_LIST level_ServerDynamicModels;

namespace {

// The slot of the first mission model outside mission mode: the effect models stay below it.
constexpr int32_t kFirstMissionSlotOutside = 64;

[[noreturn]] void bad_slot(int32_t slot, const char* file_name) {
  char text[160];
  std::snprintf(text, sizeof text, "Error! level_LoadPakInSlot (%ld, \"%s\")!", static_cast<long>(slot),
                file_name ? file_name : "");
  app_FatalBox(text, app_Title(), MB_OK | MB_ICONERROR);
}

void set_name(int32_t slot, const char* file_name) {
  std::snprintf(Level.model_names[slot], LEVEL_MODEL_NAME, "%s", file_name ? file_name : "");
}

// The next slot of the counter; past the table the load stops with the slot box.
int32_t next_slot(const char* file_name) {
  int32_t slot = Level.slot_counter;
  if (slot < 0 || slot >= LEVEL_MODEL_SLOTS) bad_slot(slot, file_name);
  return slot;
}

// Loads one name into the next slot for the mission lists: an empty name leaves a null model and still
// consumes the slot.
void load_listed(const char* name, const char* caller) {
  int32_t slot = next_slot(name);
  _PAK_HEADER* model = nullptr;
  if (name[0]) {
    model = pak_Load(name);
    if (!model) app_CantLoadBox(caller, name);
  }
  Level.model_slots[slot] = model;
  set_name(slot, name);
  Level.slot_counter = slot + 1;
}

// A dynamic model's name is a plain file name: no separator, no "..", no drive, at most 15 characters.
bool plain_model_name(const char* name) {
  size_t n = strnlen(name, LEVEL_MODEL_NAME);
  if (n == 0 || n >= LEVEL_MODEL_NAME) return false;
  if (std::strpbrk(name, "/\\:")) return false;
  return std::strstr(name, "..") == nullptr;
}

}  // namespace

void level_LoadPakInSlot(int32_t slot, const char* file_name) {
  if (slot < 0 || slot >= LEVEL_MODEL_SLOTS) bad_slot(slot, file_name);
  _PAK_HEADER* model = pak_Load(file_name);
  if (!model) app_CantLoadBox("level_LoadPakInSlot", file_name);
  Level.model_slots[slot] = model;
  Level.model_names[slot][0] = 0;
}

void level_LoadPak(_LEVEL_MODEL_PAIR* pair, const char* file_name) {
  int32_t slot = next_slot(file_name);
  _PAK_HEADER* model = pak_Load(file_name);
  if (!model) app_CantLoadBox("level_LoadPak", file_name);
  Level.model_slots[slot] = model;
  set_name(slot, file_name);
  if (pair) *pair = {model, slot};
  Level.slot_counter = slot + 1;
}

void level_LoadPakList(const _LEVEL_PAK_ENTRY* list) {
  for (; list && list->file_name; ++list) level_LoadPak(list->pair, list->file_name);
}

void level_LoadModels(const uint8_t* records, int32_t count) {
  Level.first_mission_slot = Level.slot_counter;
  for (int32_t i = 0; i < count; ++i) {
    const char* field = reinterpret_cast<const char*>(records + i * ORF_MODEL_NAME_SIZE);
    // A name that does not end within its field is refused as the file would be.
    if (!std::memchr(field, 0, ORF_MODEL_NAME_SIZE)) app_CantLoadBox("level_LoadModels", "");
    load_listed(field, "level_LoadModels");
  }
}

void level_LoadModelsPacked(const uint8_t* names, int32_t size, int32_t count) {
  Level.first_mission_slot = Level.slot_counter;
  // The list comes from a peer: every name must end inside it, and the count must not run past it. A list that
  // does not hold its count is refused before anything is loaded.
  int32_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!names || at >= size) bad_slot(Level.slot_counter + i, "");
    const void* end = std::memchr(names + at, 0, static_cast<size_t>(size - at));
    if (!end) bad_slot(Level.slot_counter + i, "");
    at = static_cast<int32_t>(static_cast<const uint8_t*>(end) - names) + 1;
  }
  if (Level.slot_counter + (count > 0 ? count : 0) > LEVEL_MODEL_SLOTS) bad_slot(Level.slot_counter + count, "");
  at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(names + at);
    at += static_cast<int32_t>(std::strlen(name)) + 1;
    load_listed(name, "level_LoadModelsPacked");
  }
}

void level_LoadEffectModels() {
  static const char* const kEffects[] = {"paper.pak", "husk1.pak",  "husk2.pak",   "husk3.pak",   "husk4.pak",
                                         "flak.pak",  "ex1.pak",    "ex2.pak",     "ex5.pak",     "ex4.pak",
                                         "ex6.pak",   "debris.pak", "strail.pak",  "fsmoke.pak",  "chaff.pak",
                                         "flare.pak", "flames.pak", "splash1.pak", "splash3.pak", "splash2.pak"};
  // The ejection set by role: empty seat, the pilot shown and its poses A and B, the nine canopy frames, the
  // canopy shown (frame 2 again) and the splat mark.
  static const char* const kSeats[] = {"gseat.pak",    "gparh00a.pak", "gparh00a.pak", "gparh00b.pak", "gpar_h01.pak",
                                       "gpar_h02.pak", "gpar_h03.pak", "gpar_h04.pak", "gpar_h05.pak", "gpar_h06.pak",
                                       "gpar_h07.pak", "gpar_h08.pak", "gpar_h09.pak", "gpar_h02.pak", "gsplat.pak"};
  static const char* const kProductSeats[] = {"zseat.pak",    "zparh00a.pak", "zparh00a.pak", "zparh00b.pak",
                                              "zpar_h01.pak", "zpar_h02.pak", "zpar_h03.pak", "zpar_h04.pak",
                                              "zpar_h05.pak", "zpar_h06.pak", "zpar_h07.pak", "zpar_h08.pak",
                                              "zpar_h09.pak", "zpar_h02.pak", "zsplat.pak"};
  static_assert(sizeof kEffects / sizeof kEffects[0] == LEVEL_FX_SEATS);
  static_assert(sizeof kSeats / sizeof kSeats[0] == LEVEL_FX_SKY_BODY - LEVEL_FX_SEATS);
  Level.slot_counter = 0;
  if (level_Hooks.load_weapon_models) level_Hooks.load_weapon_models();
  int32_t e = 0;
  for (const char* name : kEffects) level_LoadPak(&Level.effect_models[e++], name);
  const char* const* seats = session_IsMission ? kProductSeats : kSeats;
  for (int32_t i = 0; i < LEVEL_FX_SKY_BODY - LEVEL_FX_SEATS; ++i) level_LoadPak(&Level.effect_models[e++], seats[i]);
  level_LoadPak(&Level.effect_models[e], level_TimeOfDay != 0 ? "moon.pak" : "sun.pak");
  // Outside mission mode the mission's models start at slot 64, or right after the weapon and effect models where
  // those already reach past it (the 38 weapon types with a flight model do): they never overwrite an effect slot.
  if (!session_IsMission && Level.slot_counter < kFirstMissionSlotOutside)
    Level.slot_counter = kFirstMissionSlotOutside;
}

void level_LoadPlayersPlane(const char* file_name) {
  level_PlayersPlane = pak_Load(file_name);
  if (!level_PlayersPlane) app_CantLoadBox("level_LoadPlayersPlane", file_name);
}

void level_FlushPaks() { pak_FlushCache(); }

namespace {
bool g_palrefs_open = false;  // the palette-reference list is started; cleared when it is released
}  // namespace

void level_OpenPaletteRefs() {
  if (g_palrefs_open) return;
  g_palrefs_open = true;
}

void level_ForgetRunState() {
  level_DefaultPalette = level_TerrainPalette = nullptr;
  pak_SetDefaultPalref(nullptr);
  g_palrefs_open = false;
  bin_SetGameStrings(nullptr);
  for (_FONT& font : level_Fonts) font = {};
}

void level_ClosePaletteRefs() {
  if (!g_palrefs_open) return;
  pal_FreeAllPalrefs();
  level_DefaultPalette = level_TerrainPalette = nullptr;
  pak_SetDefaultPalref(nullptr);
  g_palrefs_open = false;
}

// Dynamic slots.

int32_t level_AllocDynamicSlot(const _DYMOD_LIST* list, int32_t* slot) {
  if (list->count >= LEVEL_DYNAMIC_MAX) return -1;
  for (int32_t s = LEVEL_DYNAMIC_FIRST; s < LEVEL_MODEL_SLOTS; ++s)
    if (!level_FindDynamicBySlot(list, s)) {
      *slot = s;
      return 0;
    }
  return -1;
}

_DYMOD* level_FindDynamicBySlot(const _DYMOD_LIST* list, int32_t slot) {
  for (_DYMOD* d = list->first; d; d = d->next)
    if (d->slot == slot) return d;
  return nullptr;
}

_DYMOD* level_FindDynamicByName(const _DYMOD_LIST* list, const char* file_name) {
  for (_DYMOD* d = list->first; d; d = d->next)
    if (strcasecmp(d->file_name, file_name) == 0) return d;
  return nullptr;
}

void level_AddDynamicNode(_DYMOD_LIST* list, _DYMOD* node) {
  node->list = list;
  node->prev = list->last;
  node->next = nullptr;
  if (list->last)
    list->last->next = node;
  else
    list->first = node;
  list->last = node;
  ++list->count;
}

void level_FreeDynamicNode(_DYMOD* node) {
  if (!node || --node->references > 0) return;
  _DYMOD_LIST* list = node->list;
  if (list) {
    if (node->prev)
      node->prev->next = node->next;
    else
      list->first = node->next;
    if (node->next)
      node->next->prev = node->prev;
    else
      list->last = node->prev;
    --list->count;
  }
  // The model's memory lies between the two anchors, its palette reference with it: that leaves the list first.
  if (node->front_anchor && node->back_anchor) {
    for (PALREF* p = pal_PalrefList.head; p;) {
      PALREF* next = p->next;
      if (mem_InRange(p, node->front_anchor, node->back_anchor)) pal_FreePalref(p);
      p = next;
    }
    mem_ReleaseRange(node->front_anchor, node->back_anchor);
  } else if (node->front_anchor) {
    mem_ReleaseFrom(node->front_anchor);
  }
  if (node->slot >= 0 && node->slot < LEVEL_MODEL_SLOTS) {
    Level.model_slots[node->slot] = nullptr;
    Level.model_names[node->slot][0] = 0;
  }
  emem_Free(node);
}

void level_FreeDynamicList(_DYMOD_LIST* list) {
  while (list->first) {
    list->first->references = 1;
    level_FreeDynamicNode(list->first);
  }
}

void level_UnloadDynamicModel(int32_t slot) {
  _DYMOD* node = level_FindDynamicBySlot(&level_ClientDynamicModels, slot);
  if (!node) return;
  node->references = 1;
  level_FreeDynamicNode(node);
}

void level_LoadDynamicModel(int32_t slot, const char* file_name) {
  if (slot < LEVEL_DYNAMIC_FIRST || slot >= LEVEL_MODEL_SLOTS || !file_name) return;
  _DYMOD* held = level_FindDynamicBySlot(&level_ClientDynamicModels, slot);
  if (held && strcasecmp(held->file_name, file_name) == 0) return;
  if (held) level_UnloadDynamicModel(slot);
  auto* node = static_cast<_DYMOD*>(emem_Alloc("_DYMOD", sizeof(_DYMOD)));
  if (!node) return;
  std::memset(node, 0, sizeof *node);
  bool plain = plain_model_name(file_name);
  std::snprintf(node->file_name, sizeof node->file_name, "%s", plain ? file_name : app_Profile.model_file);
  node->slot = slot;
  node->references = 1;
  level_AddDynamicNode(&level_ClientDynamicModels, node);
  if (!plain || !file_ExistsEx(file_name)) {
    Level.model_slots[slot] = pak_Load(app_Profile.model_file);
    set_name(slot, app_Profile.model_file);
    return;
  }
  node->front_anchor = mem_Alloc(0, 4, 0, "DYMOD ANCHOR FRONT");
  // Loaded from the file rather than shared through the cache, so that its memory lies between the anchors; its
  // part information goes with the client level's.
  const int32_t outer_tag = pak_InfoTag();
  if (level_ClientPartTag()) pak_SetInfoTag(level_ClientPartTag());
  Level.model_slots[slot] = pak_LoadFile(file_name, nullptr, nullptr);
  pak_SetInfoTag(outer_tag);
  set_name(slot, file_name);
  node->back_anchor = mem_Alloc(0, 4, 0, "DYMOD ANCHOR BACK");
}
