// The player's settings record, saved whole as the settings file, and the product configuration keys.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t SETTINGS_SIZE = 652;
constexpr int32_t SETTINGS_VERSION = 14;

// The settings file's record: every field at its file offset (32-bit little-endian words
// and NUL-terminated texts), 652 bytes. The screens named beside the fields edit them.
struct _SETTINGS {
  char magic[4];               // 0 "SAVD"
  int32_t size;                // 4 652
  int32_t version;             // 8 14
  int32_t screen_size;         // 12 TxtOptScreenSize
  int32_t resolution;          // 16 0-2: 640, 800, 1024
  int32_t windowed_menus;      // 20
  int32_t hardware_3d;         // 24
  int32_t master_volume;       // 28 0-255
  int32_t cockpit_cues;        // 32
  int32_t music_level;         // 36 0-255
  int32_t music_on;            // 40
  int32_t dialogue_on;         // 44
  int32_t voice_volume;        // 48 0-255
  int32_t memory;              // 52 0 LOW, 1 MEDIUM, 2 HIGH
  int32_t visibility;          // 56 0-255, units of 2048 feet
  int32_t joystick_enabled;    // 60
  int32_t joystick_type;       // 64 0-12
  int32_t throttle;            // 68 0-2: yes, no, reverse
  int32_t rudder;              // 72
  int32_t steering;            // 76
  int32_t trigger;             // 80
  int32_t blackouts;           // 84
  int32_t shooting;            // 88
  int32_t gear;                // 92
  int32_t unbalanced;          // 96
  int32_t flameouts;           // 100
  int32_t flat;                // 104
  int32_t cockpit;             // 108
  int32_t alert_volume;        // 112 0-255
  int32_t slider4;             // 116 0-255
  int32_t unused0[14];         // 120-175
  char callsign[22];           // 176
  char squadron[22];           // 198
  char squadron_password[12];  // 220
  char ip_address[32];         // 232
  char connection_text[12];    // 264
  char modem_number[32];       // 276
  int32_t serial_port;         // 308
  int32_t baud_rate;           // 312
  int32_t default_words[3];    // 316-324: written only by the defaults
  int32_t connection_type;     // 328 -1 none, 0-4
  int32_t side;                // 332 0-2
  int32_t dm_region;           // 336
  int32_t dm_time_of_day;      // 340
  int32_t dm_players;          // 344
  int32_t dm_sw;               // 348 TxtHostSW
  int32_t dm_am;               // 352 TxtHostAM
  int32_t dm_share2;           // 356
  int32_t dm_rounds;           // 360
  int32_t dm_sequence;         // 364
  int32_t dm_share1;           // 368
  int32_t dm_blackouts;        // 372
  int32_t unused1[2];          // 376-383
  int32_t ctf_region;          // 384
  int32_t ctf_time_of_day;     // 388
  int32_t ctf_players;         // 392
  int32_t ctf_rounds;          // 396
  int32_t ctf_sequence;        // 400
  int32_t ctf_blackouts;       // 404
  int32_t ctf_share2;          // 408
  int32_t unused2[2];          // 412-419
  int32_t ctf_share1;          // 420
  int32_t ctf_side_rule;       // 424 0-2: first, player, plane
  char game_name[24];          // 428
  char game_password[12];      // 452
  int32_t dedicated;           // 464
  int32_t game_type;           // 468 0 deathmatch, 1 capture the flag
  int32_t unused3[6];          // 472-495
  int32_t hud_brightness;      // 496 0-6
  uint8_t campaign[64];        // 500 per campaign, the highest mission reached
  int32_t fun_mode;            // 564
  int32_t online_browser;      // 568
  int32_t hud_colour;          // 572 0-6
  int32_t nav_overlay;         // 576
  int32_t easy_mode;           // 580
  int32_t show_throttle;       // 584
  int32_t show_readouts[6];    // 588-608: velocity, fuel, fuel usage, altitude, angle of attack, Mach
  int32_t unused4[10];         // 612-651
};
static_assert(sizeof(_SETTINGS) == SETTINGS_SIZE, "the settings record is the file's 652 bytes");
static_assert(offsetof(_SETTINGS, callsign) == 176 && offsetof(_SETTINGS, serial_port) == 308);
static_assert(offsetof(_SETTINGS, game_name) == 428 && offsetof(_SETTINGS, campaign) == 500);
static_assert(offsetof(_SETTINGS, show_readouts) == 588 && offsetof(_SETTINGS, unused4) == 612);
extern _SETTINGS settings_Current;

// The product configuration's start-up words.
extern int32_t settings_PageFlipping;  // DISPLAY PAGE_FLIPPING, 0
extern int32_t settings_DirectSound;   // AUDIO DIRECTSOUND, 1
extern char settings_Language[64];     // LOCALE LANGUAGE, empty
// The name the character classes were selected by, or "Invalid Locale".
const char* settings_LocaleName();

// A row of the product configuration keys; the table ends with a null destination.
struct _CFG_KEY {
  void* destination;
  const char* section;
  const char* key;
  int32_t type;  // 1 integer, 2 text
  int32_t max_length;
};
constexpr int32_t CFG_KEY_INTEGER = 1;
constexpr int32_t CFG_KEY_TEXT = 2;

void settings_SetDefaults();
void settings_Save();
void settings_Reset();
void settings_Load();
void settings_LoadAll();

// The record as the file's 652 bytes, and back. Decoding refuses (false) a wrong magic,
// size or version; an accepted record has its fields checked (see settings_Check).
void settings_Encode(const _SETTINGS& record, uint8_t out[SETTINGS_SIZE]);
bool settings_Decode(const uint8_t in[SETTINGS_SIZE], _SETTINGS& record);
// Puts fields that index tables back to their defaults when out of range, terminates the
// texts and gives an empty callsign the default name. Answers the number of fields reset.
int32_t settings_Check(_SETTINGS& record);
