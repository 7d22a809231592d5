// The settings record: defaults, the settings file read and written field by field with its
// checks, and the product configuration's start-up keys.
#include "shell/settings.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "shell/app_profile.h"
#include "shell/cfg.h"
#include "shell/efile.h"

// All zero until settings_SetDefaults or settings_Load fills it; saved in that state, it would
// fail settings_Decode's header test on the next load.
_SETTINGS settings_Current;
int32_t settings_PageFlipping = 0;
int32_t settings_DirectSound = 1;
char settings_Language[64] = "";

namespace {

// The locale result of the last settings_LoadAll.
const char* g_locale_name = "Invalid Locale";
// Holds a copy of the name because a later setlocale call may overwrite the string that setlocale
// returns.
char g_locale_buffer[128];

// The texts of the file's record: copied as bytes; everything else is 32-bit words.
struct ByteRange {
  int32_t offset;
  int32_t length;
};
// Offsets and lengths are multiples of 4, so a 4-byte step lies wholly inside or outside a range.
// The second range runs from 176 up to 308, where serial_port is a word again.
constexpr ByteRange kBytes[] = {{0, 4}, {176, 132}, {428, 36}, {500, 64}};

// Encode and decode ask only about the first byte of each 4-byte step, which is enough while
// kBytes stays aligned to 4.
bool in_bytes(int32_t offset) {
  for (const ByteRange& r : kBytes) {
    if (offset >= r.offset && offset < r.offset + r.length) return true;
  }
  return false;
}

// A field that indexes a table or a scale, with its range; outside it the default counts.
struct RangeRow {
  int32_t _SETTINGS::*field;
  int32_t low, high;
};
// Both bounds are inclusive. Each row's default must itself lie in the range, since settings_Check
// puts it in without testing it again.
const RangeRow kRanges[] = {
    {&_SETTINGS::resolution, 0, 2},     {&_SETTINGS::master_volume, 0, 255},  {&_SETTINGS::music_level, 0, 255},
    {&_SETTINGS::voice_volume, 0, 255}, {&_SETTINGS::memory, 0, 2},           {&_SETTINGS::visibility, 0, 255},
    {&_SETTINGS::joystick_type, 0, 12}, {&_SETTINGS::throttle, 0, 2},         {&_SETTINGS::alert_volume, 0, 255},
    {&_SETTINGS::slider4, 0, 255},      {&_SETTINGS::connection_type, -1, 4}, {&_SETTINGS::side, 0, 2},
    {&_SETTINGS::dm_region, 3, 8},      {&_SETTINGS::dm_time_of_day, 0, 4},   {&_SETTINGS::dm_sequence, 0, 2},
    {&_SETTINGS::ctf_region, 3, 8},     {&_SETTINGS::ctf_time_of_day, 0, 4},  {&_SETTINGS::ctf_sequence, 0, 2},
    {&_SETTINGS::ctf_side_rule, 0, 2},  {&_SETTINGS::game_type, 0, 1},        {&_SETTINGS::hud_brightness, 0, 6},
    {&_SETTINGS::hud_colour, 0, 6},
};

// Cuts the text to N - 1 characters and treats null as empty. Bytes after the terminator keep
// their old contents.
template <size_t N>
void put(char (&field)[N], const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > N - 1) n = N - 1;
  if (n) std::memcpy(field, text, n);
  field[n] = 0;
}

template <size_t N>
void terminate(char (&field)[N]) {
  field[N - 1] = 0;
}

// Rebuilds the one static record on each call, so the names follow app_Profile as it stands then;
// the profile has to be filled first.
const _SETTINGS& defaults() {
  static _SETTINGS d;
  _SETTINGS& s = d;
  // Clears the unused words and text tails too, so the saved defaults are the same byte for byte.
  std::memset(&s, 0, sizeof(s));
  std::memcpy(s.magic, "SAVD", 4);
  s.size = SETTINGS_SIZE;
  s.version = SETTINGS_VERSION;
  s.screen_size = 1;
  s.hardware_3d = 1;
  s.master_volume = 255;
  s.cockpit_cues = 1;
  s.music_level = 128;
  s.music_on = 1;
  s.voice_volume = 255;
  s.memory = 2;
  s.visibility = 28;
  s.joystick_enabled = 1;
  s.trigger = s.blackouts = s.shooting = s.gear = s.unbalanced = s.flameouts = s.flat = s.cockpit = 1;
  s.alert_volume = 255;
  s.slider4 = 255;
  put(s.callsign, app_Profile.default_player_name);
  put(s.modem_number, "461-5981");
  s.serial_port = 1;
  s.baud_rate = 57600;
  s.default_words[2] = 4;
  s.connection_type = -1;
  s.dm_region = 8;
  s.dm_players = 16;
  s.dm_sw = 4;
  s.dm_am = 2;
  s.dm_share2 = 10;
  s.dm_rounds = 3;
  s.ctf_region = 8;
  s.ctf_players = 16;
  put(s.game_name, app_Profile.default_game_name);
  s.hud_colour = 6;
  s.easy_mode = 1;
  s.show_throttle = 1;
  return d;
}

const char* settings_file() { return app_Profile.settings_file[0] ? app_Profile.settings_file : "ZEPHR.SAV"; }

// The product configuration keys.
const _CFG_KEY kKeys[] = {
    {&settings_PageFlipping, "DISPLAY", "PAGE_FLIPPING", CFG_KEY_INTEGER, 0},
    {&settings_Current.baud_rate, "CONNECTION", "BAUDRATE", CFG_KEY_INTEGER, 0},
    {&settings_DirectSound, "AUDIO", "DIRECTSOUND", CFG_KEY_INTEGER, 0},
    {settings_Language, "LOCALE", "LANGUAGE", CFG_KEY_TEXT, 63},
    {nullptr, nullptr, nullptr, 0, 0},
};

}  // namespace

void settings_Encode(const _SETTINGS& record, uint8_t out[SETTINGS_SIZE]) {
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&record);
  for (int32_t at = 0; at < SETTINGS_SIZE; at += 4) {
    if (in_bytes(at)) {
      std::memcpy(out + at, raw + at, 4);
      continue;
    }
    uint32_t word;
    std::memcpy(&word, raw + at, 4);
    // Shifting gives the lowest byte first whatever the host's byte order: 57600 (0xE100) is
    // written as 00 E1 00 00.
    for (int32_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(word >> (8 * i));
  }
}

bool settings_Decode(const uint8_t in[SETTINGS_SIZE], _SETTINGS& record) {
  // Decoding goes into a local record, so a refused file leaves the caller's record untouched.
  _SETTINGS read;
  uint8_t* raw = reinterpret_cast<uint8_t*>(&read);
  for (int32_t at = 0; at < SETTINGS_SIZE; at += 4) {
    if (in_bytes(at)) {
      std::memcpy(raw + at, in + at, 4);
      continue;
    }
    uint32_t word = 0;
    for (int32_t i = 0; i < 4; ++i) word |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    std::memcpy(raw + at, &word, 4);
  }
  if (std::memcmp(read.magic, "SAVD", 4) != 0 || read.size != SETTINGS_SIZE || read.version != SETTINGS_VERSION) {
    return false;
  }
  settings_Check(read);
  record = read;
  return true;
}

// Works in place and counts range resets and a replaced callsign, but not texts cut by the
// terminator. A resolution of 3 is above 2, so it becomes 0 and adds one.
int32_t settings_Check(_SETTINGS& s) {
  const _SETTINGS& d = defaults();
  int32_t reset = 0;
  for (const RangeRow& row : kRanges) {
    int32_t v = s.*row.field;
    if (v < row.low || v > row.high) {
      s.*row.field = d.*row.field;
      reset++;
    }
  }
  // A text that fills its field loses its last character: 22 letters of callsign become 21.
  terminate(s.callsign);
  terminate(s.squadron);
  terminate(s.squadron_password);
  terminate(s.ip_address);
  terminate(s.connection_text);
  terminate(s.modem_number);
  terminate(s.game_name);
  terminate(s.game_password);
  if (!s.callsign[0]) {
    put(s.callsign, d.callsign);
    reset++;
  }
  return reset;
}

void settings_SetDefaults() { settings_Current = defaults(); }

// Writes the record as it stands, without settings_Check; a value out of range is put right only
// when the file is next loaded.
void settings_Save() {
  uint8_t bytes[SETTINGS_SIZE];
  settings_Encode(settings_Current, bytes);
  // The record holds the squadron and game passwords as they are: only the owner may read it.
  efile_SaveWholeOwnerOnly(settings_file(), bytes, SETTINGS_SIZE);
}

void settings_Reset() {
  settings_SetDefaults();
  settings_Save();
}

void settings_Load() {
  uint8_t bytes[SETTINGS_SIZE];
  // Stays -1 when the file can't be opened, which leads to the same reset as a short read.
  int32_t got = -1;
  _EFILE* file = efile_Open(settings_file(), EFILE_READ | EFILE_SHARED);
  if (file) {
    got = efile_Read(file, bytes, SETTINGS_SIZE);
    efile_Close(file);
  }
  // The length is tested first so that a partly filled buffer is never decoded. Any refusal also
  // replaces the file with the defaults.
  if (got != SETTINGS_SIZE || !settings_Decode(bytes, settings_Current)) settings_Reset();
}

void settings_LoadAll() {
  // Must come before the configuration keys: BAUDRATE writes into settings_Current, and loading
  // afterwards would undo it. A later settings_Save stores the configured rate in the settings
  // file.
  settings_Load();
  // Set again on each call, so a missing DIRECTSOUND key means 1; the page flipping and language
  // words keep their earlier values instead.
  settings_DirectSound = 1;
  if (cfg_Open(app_Profile.config_file)) {
    for (const _CFG_KEY* row = kKeys; row->destination; ++row) {
      if (row->type == CFG_KEY_INTEGER) {
        cfg_GetValue(row->section, row->key, nullptr, 0, static_cast<int32_t*>(row->destination));
      } else {
        // The size passed includes the terminator: 63 + 1 fills settings_Language's 64 bytes
        // exactly.
        cfg_GetValue(row->section, row->key, static_cast<char*>(row->destination), row->max_length + 1, nullptr);
      }
    }
    cfg_Close();
  }
  // Changes only character classification, so number formatting keeps its locale. A null result
  // means the name was refused and the locale is unchanged.
  const char* name = std::setlocale(LC_CTYPE, settings_Language);
  if (name) {
    std::snprintf(g_locale_buffer, sizeof(g_locale_buffer), "%s", name);
    g_locale_name = g_locale_buffer;
  } else {
    g_locale_name = "Invalid Locale";
  }
}

// The pointer may lead into the static buffer, whose text the next settings_LoadAll can replace.
const char* settings_LocaleName() { return g_locale_name; }
