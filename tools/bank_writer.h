// The sound-trigger bank writer: header, sound records, triggers, the set directory, sets,
// layers and members, then the sounds' WAV images.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BANKW_SOUND {
  std::string name;          // at most 23 characters
  std::vector<uint8_t> wav;  // the WAV image
  uint8_t volume = 0;        // 0 means 255
};
struct BANKW_MEMBER {
  uint32_t sound = 0;  // index into the sounds
  int32_t pitch_base = 65536;
  int32_t pitch_range = 0;
  uint32_t volume = 255;      // with a layer range
  uint32_t max_volume = 255;  // with a layer range
};
struct BANKW_LAYER {
  uint16_t next = 0;   // the first member of the sequential choice
  uint32_t range = 0;  // 0 = no attenuation
  uint32_t flags = 6;  // bit 0 request's pan, bits 1-2 condition, bit 4 in turn, bit 5 see the set
  std::vector<BANKW_MEMBER> members;
};
struct BANKW_SET {
  int32_t pitch_base = 65536;
  int32_t pitch_range = 0;
  uint32_t flags = 0;
  std::vector<BANKW_LAYER> layers;
};
struct BANKW_TRIGGER {
  uint16_t keys[3];
  uint16_t is_set;  // 0 = index names a sound
  uint16_t index;
};
struct BANKW_BANK {
  std::vector<BANKW_SOUND> sounds;
  std::vector<BANKW_TRIGGER> triggers;
  std::vector<BANKW_SET> sets;  // none: the directory offset is 0
};

// The bank file's bytes.
std::vector<uint8_t> bankw_Build(const BANKW_BANK& bank);
// The index of the named sound, appended (with its image) when it is not there yet.
uint16_t bankw_AddSound(BANKW_BANK* bank, const std::string& name, const std::vector<uint8_t>& wav, uint8_t volume = 0);
