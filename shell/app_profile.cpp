// The application descriptor, the product profile, the command line's start-up words and option bits.
#include "shell/app_profile.h"

#include <cstdio>
#include <cstring>

#include "shell/app_hooks.h"
#include "shell/settings.h"

// Holds the process-wide descriptor, profile, start words and option bits, and gives them their
// values. A static object runs app_ResetStartValues before main, so the records are never seen in
// their bare zeroed form by code that main calls. app_FillProductProfile writes over part of the
// descriptor and fills the profile. The two queries at the end combine the display hook, one
// option bit and the memory setting.
_APP_DESCRIPTOR app_Descriptor;
_PRODUCT_PROFILE app_Profile;
_APP_START_WORDS app_StartWords;
uint32_t app_OptionFlags = 0;

namespace {

// N is deduced from the array, so each field brings its own limit: longer text is cut to N - 1
// characters and still terminated.
template <size_t N>
void put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// The values of a fresh start.
struct StartValues {
  StartValues() { app_ResetStartValues(); }
};
StartValues g_start_values;

}  // namespace

// Clearing with memset relies on the three records holding plain data only. app_OptionFlags is
// left as it is.
void app_ResetStartValues() {
  std::memset(&app_Descriptor, 0, sizeof(app_Descriptor));
  put(app_Descriptor.title, "Quillmark's Aircore Application");
  app_Descriptor.app_id = APP_ID_ZEPHR;
  put(app_Descriptor.short_name, "ZEPHR");
  put(app_Descriptor.long_name, "Zephr Corvex");
  put(app_Descriptor.program_file, "ZPH.EXE");
  app_Descriptor.icon_id = 103;
  app_Descriptor.screen_width = 640;
  app_Descriptor.screen_height = 480;
  app_Descriptor.bits_per_pixel = 16;
  app_Descriptor.bytes_per_pixel = 2;
  app_Descriptor.time_of_day = -1;
  app_Descriptor.logo_overlay = 1;
  app_Descriptor.unknown_name = "???";
  app_Descriptor.loadout = 1;
  std::memset(&app_Profile, 0, sizeof(app_Profile));
  std::memset(&app_StartWords, 0, sizeof(app_StartWords));
  app_StartWords.hud_shown = 1;
}

void app_FillProductProfile() {
  put(app_Descriptor.short_name, "ZEPHR");
  put(app_Descriptor.long_name, "Zephr Corvex");
  put(app_Descriptor.program_file, "ZPH.EXE");
  app_Descriptor.icon_id = 111;
  _PRODUCT_PROFILE& p = app_Profile;
  put(p.config_file, "ZEPHR.CFG");
  put(p.settings_file, "ZEPHR.SAV");
  put(p.common_archive, "COMMON.KVF");
  put(p.product_archive, "ZEPHR.KVF");
  put(p.product_file, "AIRCORE.PWF");
  put(p.game_text_table, "AKGAME.BIN");
  put(p.product_bitmap, "ZEPHR_SB.BMP");
  put(p.credits_text, "ZEPHRCRE.TXT");
  put(p.cd_drive_file, "ZPH.CD");
  put(p.setup_folder, "ZPHSETUP");
  put(p.input_map_file, "ZEPHR.INP");
  put(p.default_game_name, "ZEPHR Game");
  put(p.default_player_name, "NEWBIE");
  put(p.player_title, "Zephr Player");
  put(p.model_file, "B2.PAK");
  put(p.picture, "AMHUR_18.PCX");
}

namespace {

// A hook that is not set counts as no hardware display.
bool hardware_display() { return app_Hooks.display_is_hardware && app_Hooks.display_is_hardware(); }

}  // namespace

bool app_ShouldReduceTerrainArt() {
  // HWNOCRUNCH only lifts the hardware rule; the memory setting still decides after it. With a
  // hardware display, the bit set and memory 0, the result is still true.
  if (hardware_display() && !(app_OptionFlags & APP_OPT_HWNOCRUNCH)) return true;
  return settings_Current.memory == 0 || settings_Current.memory == 1;
}

bool app_ShouldReduceModelArt() {
  if (hardware_display() && !(app_OptionFlags & APP_OPT_HWNOCRUNCH)) return true;
  // Memory 1 reduces terrain but not models.
  return settings_Current.memory == 0;
}
