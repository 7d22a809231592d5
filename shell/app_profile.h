// The application descriptor, the product profile and the start-up words of the command line.
#pragma once
#include <cstdint>

// Product ids.
constexpr int32_t APP_ID_VRX = 0;
constexpr int32_t APP_ID_ZEPHR = 1;
constexpr int32_t APP_ID_TLX = 2;
constexpr int32_t APP_ID_QRN = 4;

struct _APP_DESCRIPTOR {
  int32_t word0;
  char title[128];  // the caption of every message box
  int32_t app_id;   // the product to run
  int32_t word1;
  char short_name[16];       // "ZEPHR"
  char long_name[80];        // "Zephr Corvex"
  char program_file[16];     // "ZPH.EXE"
  int32_t icon_id;           // 103, 111 once the profile is filled
  int32_t screen_width;      // 640
  int32_t screen_height;     // 480
  int32_t bits_per_pixel;    // 16
  int32_t bytes_per_pixel;   // 2
  int32_t time_of_day;       // -1 the mission's own; 0 day, 1 night, 2 dawn, 3 storm, 4 sunset
  int32_t logo_overlay;      // 1
  const char* unknown_name;  // "???"
  int32_t loadout;           // 1
};
extern _APP_DESCRIPTOR app_Descriptor;

struct _PRODUCT_PROFILE {
  char config_file[16];    // "ZEPHR.CFG"
  char settings_file[16];  // "ZEPHR.SAV"
  char common_archive[16];
  char product_archive[16];
  char product_file[16];
  char game_text_table[16];
  char product_bitmap[16];
  char credits_text[16];
  char cd_drive_file[16];
  char setup_folder[80];
  char input_map_file[16];
  char default_game_name[80];
  char default_player_name[80];
  char player_title[80];
  char model_file[16];
  char picture[16];
};
extern _PRODUCT_PROFILE app_Profile;

// The words of the command line that start-up and later modules read; set at start.
struct _APP_START_WORDS {
  int32_t resolution_given;  // a resolution word was given
  char mission_file[80];     // a word ending ".ORF", or empty
  int32_t tweak_position;    // TWEAKPOS
  int32_t logo;              // LOGO toggles it
  int32_t hud_shown;         // 1; HUD toggles it
  int32_t vapor_trails;      // 0; VAPOR toggles it: the aircraft's vapour trails run while it is on
  int32_t version_in_title;  // VERSION
  int32_t many;              // MANY: no instance check
  int32_t debug_page;        // the debug overlay page shown from the start (0 none)
};
extern _APP_START_WORDS app_StartWords;

// The debug overlay page of world objects (SHOWDCBS).
constexpr int32_t APP_DEBUG_PAGE_DCBS = 1;

// Fills the product profile and the descriptor's names and icon for this product.
void app_FillProductProfile();
// Puts the descriptor, the profile and the start words back to their values at start (tests).
void app_ResetStartValues();

// Option bits set by the command line.
constexpr uint32_t APP_OPT_QMSTATS = 0x1;
constexpr uint32_t APP_OPT_DISKFIRST = 0x2;  // letter d
constexpr uint32_t APP_OPT_MPDBG = 0x4;
constexpr uint32_t APP_OPT_MB = 0x8;
constexpr uint32_t APP_OPT_DEBUG = 0x10;
constexpr uint32_t APP_OPT_CVARS = 0x20;
constexpr uint32_t APP_OPT_LAUNCH = 0x40;
constexpr uint32_t APP_OPT_UNLOCKED = 0x80;  // letter s
constexpr uint32_t APP_OPT_MONO = 0x200;
constexpr uint32_t APP_OPT_HARDWARE = 0x400;
constexpr uint32_t APP_OPT_SOFTWARE = 0x800;
constexpr uint32_t APP_OPT_OLDMENU = 0x1000;
constexpr uint32_t APP_OPT_FAT = 0x2000;
constexpr uint32_t APP_OPT_MEGALOADOUT = 0x4000;
constexpr uint32_t APP_OPT_FRAMERATE = 0x8000;
constexpr uint32_t APP_OPT_STARTUP = 0x20000;
constexpr uint32_t APP_OPT_INCEPTOR = 0x40000;
constexpr uint32_t APP_OPT_NOCRASH = 0x80000;
constexpr uint32_t APP_OPT_HWNOCRUNCH = 0x100000;
extern uint32_t app_OptionFlags;

// Whether the terrain art and the model pictures load halved: on the renderer plug-in unless
// the word HWNOCRUNCH was given, else by the memory setting (terrain: LOW or MEDIUM; models:
// LOW). The display is asked through the start-up hook.
bool app_ShouldReduceTerrainArt();
bool app_ShouldReduceModelArt();
