// The demo's sound-trigger banks: the game bank "AIRCORE.PWF" that every flight loads, and the
// menu bank "ZPHMENU.PWF" that the menu file names.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/bank_writer.h"
#include "tools/kvf_writer.h"

// The key triples the flight plays, each with a trigger in the game bank.
struct CONTENT_SOUND_KEYS {
  uint16_t keys[3];
  const char* what;
};
extern const CONTENT_SOUND_KEYS content_FlightSoundKeys[];
extern const int32_t content_FlightSoundKeyCount;

BANKW_BANK content_GameBank();
BANKW_BANK content_MenuBank();
// Both banks, as archive entries.
void content_AddSoundBanks(std::vector<KVFW_ENTRY>* entries);
