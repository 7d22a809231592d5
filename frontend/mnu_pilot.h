// The pilot slot file "zslot%02d.sav" (the selected pilot in memory) and the campaign weapon stock
// file "zslot%02d.cmp" (the stock table), read and written field by field.
#pragma once
#include <cstdint>

constexpr int32_t MNU_PILOT_FILE_SIZE = 5452;
constexpr int32_t MNU_PILOT_CAREER = 1176;
constexpr int32_t MNU_PILOT_CALLSIGN = 32;  // 20 characters and the terminator
constexpr int32_t MNU_PILOT_CALLSIGN_LENGTH = 20;
constexpr int32_t MNU_PILOT_VARS = 2832;
constexpr int32_t MNU_ROUTE_MAX = 32;
constexpr int32_t MNU_WAYPOINT_SIZE = 24;
constexpr int32_t MNU_STOCK_CAMPAIGNS = 64;

// The selected pilot (kept for the run).
struct _PILOT_SLOT {
  uint16_t slot;                     // 1..10, 0 when none is selected
  uint8_t career[MNU_PILOT_CAREER];  // the mission statistics layout: air kills at 0, ground kills at 4, ...
  char callsign[MNU_PILOT_CALLSIGN];
  uint8_t campaign_vars[MNU_PILOT_VARS];
  uint16_t campaign;        // 1-based
  uint16_t mission;         // 1-based
  uint16_t campaign_state;  // 0 nothing pending, 1 moved on, 2 the last campaign finished
  uint16_t new_campaign;
  uint8_t retired;
  uint32_t flight_minutes;
  uint32_t route_length;  // at most 32
  uint8_t route[MNU_ROUTE_MAX][MNU_WAYPOINT_SIZE];
  uint32_t medals;
  uint8_t campaign_won[64];
  uint32_t rules_words[3];
};
extern _PILOT_SLOT mnu_PilotSlot;

// The file's bytes and back (a record of another slot reads as it is; the callsign is cut to 20
// characters and terminated; a route longer than 32 is cut to 32).
void mnu_PilotSlotEncode(const _PILOT_SLOT& slot, uint8_t out[MNU_PILOT_FILE_SIZE]);
void mnu_PilotSlotDecode(const uint8_t in[MNU_PILOT_FILE_SIZE], _PILOT_SLOT* slot);
void mnu_PilotSlotLoad();
void mnu_PilotSlotSave();

// One stock record: weapon type, count, 4 bytes kept as they are.
struct _STOCK_ITEM {
  uint16_t type;
  uint16_t count;
  uint8_t reserved[4];
};
struct _CAMP_WEAPON_STOCK_ENTRY {
  uint32_t count;
  _STOCK_ITEM* items;  // "mnuCamp OrfLoadout", grown one record at a time
};
struct _CAMP_WEAPON_STOCK {
  uint32_t magic;
  _CAMP_WEAPON_STOCK_ENTRY entries[MNU_STOCK_CAMPAIGNS];
};
extern _CAMP_WEAPON_STOCK mnu_CampStock;

// Entry index = campaign number - 1. In a quick mission the stock answers 1 and changes nothing.
int32_t mnu_CampStockGet(int32_t index, int32_t type);
int32_t mnu_CampStockAdd(int32_t index, int32_t type, int32_t delta);
_STOCK_ITEM* mnu_CampStockSet(int32_t index, int32_t type, int32_t count);
void mnu_CampStockClear();
int32_t mnu_CampStockLoad(int32_t slot);
int32_t mnu_CampStockSave(int32_t slot);
void mnu_CampStockDelete(int32_t slot);
void mnu_CampStockFromMission(int32_t index, const char* mission_file);
