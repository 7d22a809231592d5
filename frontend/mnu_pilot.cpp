// The pilot slot file and the campaign weapon stock file: the selected pilot's record and the stock
// table, their byte layouts, loading and saving.
#include "frontend/mnu_pilot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "world/level.h"
#include "world/orf.h"

// Kept for the run.
_PILOT_SLOT mnu_PilotSlot = {};
// One entry per campaign, indexed from 0. Each entry owns its items array, so the table must be
// emptied through mnu_CampStockClear and not simply overwritten.
_CAMP_WEAPON_STOCK mnu_CampStock = {};

namespace {

constexpr uint32_t kStockMagic = 0x31544C50;  // "PLT1"
// The size of a stock record in the stock file and in a mission's list: a 16-bit type, a 16-bit
// count and four reserved bytes.
constexpr int32_t kItemSize = 8;

// Offsets in the pilot slot file.
enum : int32_t {
  // These offsets are the file format, so moving one makes existing pilot files unreadable. The
  // callsign, for example, has the 32 bytes from 1180 to 1211, and the three rules words end at
  // 5448.
  kSlot = 2,
  kCareer = 4,
  kCallsign = 1180,
  kVars = 1212,
  kCampaign = 4044,
  kMission = 4046,
  kState = 4048,
  kNewCampaign = 4050,
  kRetired = 4052,
  kFlight = 4056,
  kRouteLength = 4060,
  kRoute = 4064,
  kMedals = 5352,
  kWon = 5356,
  kRulesWords = 5436,
};

// Slot 3 with "sav" gives zslot03.sav. The pilot record uses "sav" and the weapon stock "cmp".
void slot_file(char* out, size_t size, int32_t slot, const char* extension) {
  std::snprintf(out, size, "zslot%02d.%s", slot, extension);
}

bool valid_index(int32_t index) { return index >= 0 && index < MNU_STOCK_CAMPAIGNS; }

// The index must already have passed valid_index. The pointer is good only until the entry grows
// or is freed, since growing can move the array.
_STOCK_ITEM* find_item(int32_t index, int32_t type) {
  _CAMP_WEAPON_STOCK_ENTRY& e = mnu_CampStock.entries[index];
  for (uint32_t i = 0; i < e.count; ++i)
    if (e.items[i].type == uint16_t(type)) return &e.items[i];
  return nullptr;
}

// Resets the pointer and count together, so an emptied entry can be freed again or appended to.
void free_entry(_CAMP_WEAPON_STOCK_ENTRY* e) {
  if (e->items) mem_Free(e->items);
  e->items = nullptr;
  e->count = 0;
}

// Appends a record to an entry; null (and the entry emptied) when the array cannot grow.
_STOCK_ITEM* append_item(int32_t index, const _STOCK_ITEM& item) {
  _CAMP_WEAPON_STOCK_ENTRY& e = mnu_CampStock.entries[index];
  const uint32_t bytes = (e.count + 1) * sizeof(_STOCK_ITEM);
  void* grown = e.items ? mem_Realloc(e.items, bytes, 4) : mem_Alloc(bytes, 4, 0, "mnuCamp OrfLoadout");
  if (!grown) {
    free_entry(&e);
    return nullptr;
  }
  e.items = static_cast<_STOCK_ITEM*>(grown);
  e.items[e.count] = item;
  // Returns the new record and only then counts it.
  return &e.items[e.count++];
}

}  // namespace

void mnu_PilotSlotEncode(const _PILOT_SLOT& s, uint8_t out[MNU_PILOT_FILE_SIZE]) {
  // Zeroes the gaps between fields as well, so the same record gives the same bytes.
  std::memset(out, 0, MNU_PILOT_FILE_SIZE);
  bytes_PutU16(out + kSlot, s.slot);
  std::memcpy(out + kCareer, s.career, MNU_PILOT_CAREER);
  std::memcpy(out + kCallsign, s.callsign, MNU_PILOT_CALLSIGN);
  // Ends the callsign at its longest length and clears what follows, so leftover bytes behind the
  // name do not reach the file.
  out[kCallsign + MNU_PILOT_CALLSIGN_LENGTH] = 0;
  for (int32_t i = MNU_PILOT_CALLSIGN_LENGTH; i < MNU_PILOT_CALLSIGN; ++i) out[kCallsign + i] = 0;
  std::memcpy(out + kVars, s.campaign_vars, MNU_PILOT_VARS);
  bytes_PutU16(out + kCampaign, s.campaign);
  bytes_PutU16(out + kMission, s.mission);
  bytes_PutU16(out + kState, s.campaign_state);
  bytes_PutU16(out + kNewCampaign, s.new_campaign);
  out[kRetired] = s.retired;
  bytes_PutU32(out + kFlight, s.flight_minutes);
  // Only the length is limited; the whole route array is written below, whatever part of it is in
  // use.
  bytes_PutU32(out + kRouteLength, s.route_length <= MNU_ROUTE_MAX ? s.route_length : MNU_ROUTE_MAX);
  std::memcpy(out + kRoute, s.route, sizeof s.route);
  bytes_PutU32(out + kMedals, s.medals);
  std::memcpy(out + kWon, s.campaign_won, sizeof s.campaign_won);
  for (int32_t i = 0; i < 3; ++i) bytes_PutU32(out + kRulesWords + 4 * i, s.rules_words[i]);
}

// Overwrites the whole record, slot number included, so a caller that needs the old slot has to
// keep it. The callsign is terminated and the route length limited here too, because the bytes may
// come from a damaged file.
void mnu_PilotSlotDecode(const uint8_t in[MNU_PILOT_FILE_SIZE], _PILOT_SLOT* s) {
  *s = _PILOT_SLOT{};
  s->slot = bytes_U16(in + kSlot);
  std::memcpy(s->career, in + kCareer, MNU_PILOT_CAREER);
  std::memcpy(s->callsign, in + kCallsign, MNU_PILOT_CALLSIGN_LENGTH);
  s->callsign[MNU_PILOT_CALLSIGN_LENGTH] = 0;
  std::memcpy(s->campaign_vars, in + kVars, MNU_PILOT_VARS);
  s->campaign = bytes_U16(in + kCampaign);
  s->mission = bytes_U16(in + kMission);
  s->campaign_state = bytes_U16(in + kState);
  s->new_campaign = bytes_U16(in + kNewCampaign);
  s->retired = in[kRetired];
  s->flight_minutes = bytes_U32(in + kFlight);
  s->route_length = bytes_U32(in + kRouteLength);
  if (s->route_length > MNU_ROUTE_MAX) s->route_length = MNU_ROUTE_MAX;
  std::memcpy(s->route, in + kRoute, sizeof s->route);
  s->medals = bytes_U32(in + kMedals);
  std::memcpy(s->campaign_won, in + kWon, sizeof s->campaign_won);
  for (int32_t i = 0; i < 3; ++i) s->rules_words[i] = bytes_U32(in + kRulesWords + 4 * i);
}

void mnu_PilotSlotLoad() {
  // Kept aside because decoding replaces the record; a missing file would otherwise turn the
  // selected slot into 0.
  const uint16_t slot = mnu_PilotSlot.slot;
  if (slot == 0) return;
  char name[32];
  slot_file(name, sizeof name, slot, "sav");
  std::vector<uint8_t> bytes(MNU_PILOT_FILE_SIZE, 0);
  // A missing, shorter or longer file: zeros where it has no bytes (a longer one is not read).
  int32_t size = file_FileSize(name);
  if (size > 0) {
    // The file is read in full and at most MNU_PILOT_FILE_SIZE bytes of it are copied, so a short
    // file leaves zeros at the end. A failed read leaves the buffer all zeros.
    std::vector<uint8_t> whole(static_cast<size_t>(size));
    if (file_RawLoader(name, whole.data(), size) >= 0)
      std::memcpy(bytes.data(), whole.data(), std::min<size_t>(whole.size(), bytes.size()));
  }
  mnu_PilotSlotDecode(bytes.data(), &mnu_PilotSlot);
  // Campaigns and missions count from 1, so the zeros of an empty record become the first mission
  // of the first campaign.
  if (mnu_PilotSlot.campaign == 0) mnu_PilotSlot.campaign = 1;
  if (mnu_PilotSlot.mission == 0) mnu_PilotSlot.mission = 1;
  // The route, campaign state and new-campaign mark are written to the file but start afresh after
  // a load.
  mnu_PilotSlot.route_length = 0;
  mnu_PilotSlot.campaign_state = 0;
  mnu_PilotSlot.new_campaign = 0;
  mnu_PilotSlot.slot = slot;
}

// Slot 0 means no pilot is selected, and a quick mission must leave the pilot's file as it is.
void mnu_PilotSlotSave() {
  if (mnu_PilotSlot.slot == 0 || session_IsQuickMission) return;
  char name[32];
  slot_file(name, sizeof name, mnu_PilotSlot.slot, "sav");
  uint8_t bytes[MNU_PILOT_FILE_SIZE];
  mnu_PilotSlotEncode(mnu_PilotSlot, bytes);
  file_SaveFile(name, bytes, MNU_PILOT_FILE_SIZE);
}

// A quick mission has no stock to run out of, so every type reports 1. Otherwise a type without a
// record counts as 0.
int32_t mnu_CampStockGet(int32_t index, int32_t type) {
  if (session_IsQuickMission) return 1;
  if (!valid_index(index)) return 0;
  const _STOCK_ITEM* item = find_item(index, type);
  return item ? item->count : 0;
}

int32_t mnu_CampStockAdd(int32_t index, int32_t type, int32_t delta) {
  if (session_IsQuickMission) return 1;
  if (!valid_index(index)) return 0;
  if (_STOCK_ITEM* item = find_item(index, type)) {
    // Worked out in 32 bits and then limited to the 16-bit field: 5 with a delta of -8 gives 0,
    // not a wrapped large number. A record that reaches 0 stays in the list.
    int32_t count = item->count + delta;
    item->count = uint16_t(count < 0 ? 0 : count > 0xFFFF ? 0xFFFF : count);
    return item->count;
  }
  // Nothing is taken from a type that has no record; the delta itself comes back, so -3 returns
  // -3.
  if (delta < 1) return delta;
  _STOCK_ITEM* added = mnu_CampStockSet(index, type, delta);
  return added ? added->count : 0;
}

// Changes the type's record or appends one, so a type has at most one record when added this way.
// The pointer returned is good until the next append to this entry or a clear.
_STOCK_ITEM* mnu_CampStockSet(int32_t index, int32_t type, int32_t count) {
  if (session_IsQuickMission || !valid_index(index)) return nullptr;
  const uint16_t value = uint16_t(count < 0 ? 0 : count > 0xFFFF ? 0xFFFF : count);
  if (_STOCK_ITEM* item = find_item(index, type)) {
    item->count = value;
    return item;
  }
  _STOCK_ITEM item = {uint16_t(type), value, {0, 0, 0, 0}};
  return append_item(index, item);
}

void mnu_CampStockClear() {
  // The arrays are freed before the table is reset, since the reset wipes the pointers to them.
  for (_CAMP_WEAPON_STOCK_ENTRY& e : mnu_CampStock.entries) free_entry(&e);
  mnu_CampStock = _CAMP_WEAPON_STOCK{};
  mnu_CampStock.magic = kStockMagic;
}

int32_t mnu_CampStockLoad(int32_t slot) {
  if (session_IsQuickMission) return 1;
  mnu_CampStockClear();
  char name[32];
  slot_file(name, sizeof name, slot, "cmp");
  if (!file_Exists(name)) {
    for (int32_t c = 1; c <= MNU_STOCK_CAMPAIGNS; ++c) {
      char mission[32];
      // Campaign numbers start at 1 and entries at 0, so z3m1.orf fills entry 2. Saving afterwards
      // means the next load finds a file.
      std::snprintf(mission, sizeof mission, "z%dm1.orf", c);
      mnu_CampStockFromMission(c - 1, mission);
    }
    mnu_CampStockSave(slot);
    return 1;
  }
  int32_t size = file_FileSize(name);
  if (size < 4) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The table was cleared above, so a file with a wrong size or mark leaves an empty stock and
  // returns 0.
  if (file_RawLoader(name, bytes.data(), size) != size || bytes_U32(bytes.data()) != kStockMagic) return 0;
  size_t at = 4;
  for (int32_t i = 0; i < MNU_STOCK_CAMPAIGNS; ++i) {
    if (at + 4 > bytes.size()) {
      mnu_CampStockClear();
      return 0;
    }
    uint32_t count = bytes_U32(&bytes[at]);
    // The check above keeps the offset within the file, so the subtraction below cannot wrap. With
    // 25 bytes left, 25 / 8 allows three records.
    at += 4;
    // The count is checked against the bytes the file still holds before any record is added.
    if (count > (bytes.size() - at) / kItemSize) {
      mnu_CampStockClear();
      return 0;
    }
    for (uint32_t k = 0; k < count; ++k, at += kItemSize) {
      // Going through the setter merges repeated types: the later count wins. It returns null when
      // memory runs out, and the reserved bytes are then skipped.
      _STOCK_ITEM* item = mnu_CampStockSet(i, bytes_U16(&bytes[at]), bytes_U16(&bytes[at + 2]));
      if (item) std::memcpy(item->reserved, &bytes[at + 4], 4);
    }
  }
  return 1;
}

int32_t mnu_CampStockSave(int32_t slot) {
  if (session_IsQuickMission) return 1;
  char name[32];
  slot_file(name, sizeof name, slot, "cmp");
  std::vector<uint8_t> bytes(4);
  bytes_PutU32(bytes.data(), kStockMagic);
  for (const _CAMP_WEAPON_STOCK_ENTRY& e : mnu_CampStock.entries) {
    size_t at = bytes.size();
    // Resizing can move the buffer, so the record pointers are taken only afterwards. An entry of
    // three records adds 4 + 3 * 8 = 28 bytes.
    bytes.resize(at + 4 + size_t(e.count) * kItemSize);
    bytes_PutU32(&bytes[at], e.count);
    for (uint32_t k = 0; k < e.count; ++k) {
      uint8_t* p = &bytes[at + 4 + size_t(k) * kItemSize];
      bytes_PutU16(p, e.items[k].type);
      bytes_PutU16(p + 2, e.items[k].count);
      std::memcpy(p + 4, e.items[k].reserved, 4);
    }
  }
  if (file_Create(name) < 0) return 0;
  const int32_t written = file_Write(bytes.data(), int32_t(bytes.size()));
  file_Close();
  // A partly written file is deleted, so the next load rebuilds the stock from the missions
  // instead of reading a cut-off table.
  if (written != int32_t(bytes.size())) {
    file_Delete(name);
    return 0;
  }
  return 1;
}

// Empties the stock in memory as well as on disk. A later load of this slot finds no file and
// starts from the missions again.
void mnu_CampStockDelete(int32_t slot) {
  mnu_CampStockClear();
  char name[32];
  slot_file(name, sizeof name, slot, "cmp");
  file_Delete(name);
}

void mnu_CampStockFromMission(int32_t index, const char* mission_file) {
  // A bad index or a missing mission file leaves the entry as it was. So does a failed load,
  // because the old records are freed only after it succeeds.
  if (!valid_index(index) || !mission_file || !file_ExistsEx(mission_file)) return;
  if (orf_Load(mission_file, ORF_FATAL) < 0) return;
  _CAMP_WEAPON_STOCK_ENTRY& e = mnu_CampStock.entries[index];
  free_entry(&e);
  const int32_t count = Level.mission.lists_b_count;
  if (count > 0 && Level.mission.lists_b) {
    e.items = static_cast<_STOCK_ITEM*>(mem_Alloc(uint32_t(count) * sizeof(_STOCK_ITEM), 4, 0, "mnuCamp OrfLoadout"));
    if (e.items) {
      for (int32_t k = 0; k < count; ++k) {
        const uint8_t* p = Level.mission.lists_b + k * kItemSize;
        e.items[k] = {bytes_U16(p), bytes_U16(p + 2), {p[4], p[5], p[6], p[7]}};
      }
      // Set only once the array exists and is filled, so a failed allocation leaves an entry with
      // no items and a count of 0.
      e.count = uint32_t(count);
    }
  }
  // Comes after the copy because the list read above belongs to the loaded mission.
  orf_Free();
}
