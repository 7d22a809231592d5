// The command-line splitter, the option letters and words, and the usage and about boxes.
#include "app/app_options.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/app_run.h"
#include "app/ejoy_window.h"
#include "platform/plat_instance.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/ejoy.h"
#include "shell/emouse.h"
#include "shell/estr.h"
#include "shell/print.h"

namespace {

// Build constants shown by the about box.
constexpr int32_t kBuildNumber = 9;
// The date, time, build number and version triple repeat the constants app_BuildVersionString uses
// in app_run.cpp. Change both together, or the about box's separate lines disagree with the quoted
// version text above them.
constexpr char kBuildDate[] = "Sep 17 1998";
constexpr char kBuildTime[] = "20:05:39";
// Shown with dots as 0.83.0; the version text packs the same three numbers into six digits,
// 008300.
constexpr int32_t kVersion[3] = {0, 83, 0};
constexpr char kAboutNotice[] = "Copyright (C) 1998 Quillmark. All rights reserved.";

// One row per option word; bit is or-ed into app_OptionFlags when the option text begins with
// name.
struct OptionRow {
  const char* name;
  uint32_t bit;
};
// Options compared as prefixes of the option text, in this order.
const OptionRow kOptions[] = {
    {"DEBUG", APP_OPT_DEBUG},         {"MPDBG", APP_OPT_MPDBG},   {"MB", APP_OPT_MB},
    {"CVARS", APP_OPT_CVARS},         {"LAUNCH", APP_OPT_LAUNCH}, {"OLDMENU", APP_OPT_OLDMENU},
    {"FRAMERATE", APP_OPT_FRAMERATE},
};

// Marks the resolution as chosen on the command line, even when the word is 640 and the size
// equals the default.
void set_screen(int32_t w, int32_t h) {
  app_Descriptor.screen_width = w;
  app_Descriptor.screen_height = h;
  app_StartWords.resolution_given = 1;
}

void set_depth(int32_t bits, int32_t bytes) {
  app_Descriptor.bits_per_pixel = bits;
  app_Descriptor.bytes_per_pixel = bytes;
}

// An option word (the text after "-" or "/"): 1 to go on, or the exit code.
int32_t apply_option(const char* text) {
  // The words go before the letters: read letter by letter, "DEBUG" would set the D bit and then
  // fail at E. Only the start is compared, so "MBX" counts as MB, and the rest of the text is
  // ignored.
  for (const OptionRow& row : kOptions) {
    if (estr_StartsWithNoCase(text, row.name)) {
      app_OptionFlags |= row.bit;
      return 1;
    }
  }
  if (estr_StartsWithNoCase(text, "16")) {
    set_depth(16, 2);
    return 1;
  }
  if (estr_StartsWithNoCase(text, "8")) {
    set_depth(8, 1);
    return 1;
  }
  // No word matched, so each character is a letter of its own: "-dS" sets two bits. An empty text,
  // from a lone "-" or "/", passes through and changes nothing.
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case 'h':
      case 'H': return app_ShowUsageBox();
      case 'a':
      case 'A': return app_ShowAboutBox();
      case 'd':
      case 'D': app_OptionFlags |= APP_OPT_DISKFIRST; break;
      case 's':
      case 'S': app_OptionFlags |= APP_OPT_UNLOCKED; break;
      case 'j':
      case 'J': ejoy_DialogBox(); return 0;
      default: {
        char message[256];
        // The cast through unsigned char keeps characters above 127 from reaching the format as
        // negative numbers.
        print_Format(app_StringGet(41), message, sizeof(message), static_cast<int32_t>(static_cast<unsigned char>(*p)));
        app_MessageBox(message, MB_OK | MB_ICONERROR);
        // Bits set by earlier letters of the same option stay set.
        return -1;
      }
    }
  }
  return 1;
}

// A plain word: 1 when it was one of the table's, 0 when it matched nothing.
int32_t apply_word(const char* w) {
  // Words must match whole, ignoring case, unlike the options: "FAT1" is not FAT, and
  // "DAYBREAK.ORF" gets past DAY to the mission test.
  auto is = [w](const char* name) { return estr_EqualNoCase(w, name) != 0; };
  if (is("VERSION"))
    app_StartWords.version_in_title = 1;
  else if (is("MANY"))
    app_StartWords.many = 1;
  else if (is("HWNOCRUNCH"))
    app_OptionFlags |= APP_OPT_HWNOCRUNCH;
  else if (is("HARDWARE"))
    app_OptionFlags |= APP_OPT_HARDWARE;
  else if (is("SOFTWARE"))
    app_OptionFlags |= APP_OPT_SOFTWARE;
  else if (is("STARTUP"))
    app_OptionFlags |= APP_OPT_STARTUP;
  else if (is("MONO"))
    app_OptionFlags |= APP_OPT_MONO;
  else if (is("FAT"))
    app_OptionFlags |= APP_OPT_FAT;
  else if (is("DAY"))
    app_Descriptor.time_of_day = 0;
  else if (is("NIGHT"))
    app_Descriptor.time_of_day = 1;
  else if (is("DAWN"))
    app_Descriptor.time_of_day = 2;
  else if (is("STORM"))
    app_Descriptor.time_of_day = 3;
  else if (is("SUNSET"))
    app_Descriptor.time_of_day = 4;
  else if (estr_EndsWithNoCase(w, ".ORF")) {
    // Copied because w points into the caller's local buffer; a name longer than the field is cut.
    std::snprintf(app_StartWords.mission_file, sizeof(app_StartWords.mission_file), "%s", w);
  } else if (is("320"))
    set_screen(320, 240);
  else if (is("640"))
    set_screen(640, 480);
  else if (is("800"))
    set_screen(800, 600);
  else if (is("1024"))
    set_screen(1024, 768);
  else if (is("TLX"))
    app_Descriptor.app_id = APP_ID_TLX;
  else if (is("VRX"))
    app_Descriptor.app_id = APP_ID_VRX;
  else if (is("ZEPHR"))
    app_Descriptor.app_id = APP_ID_ZEPHR;
  else if (is("QRN"))
    app_Descriptor.app_id = APP_ID_QRN;
  else if (is("LOADOUT0"))
    app_Descriptor.loadout = 0;
  else if (is("LOADOUT1"))
    app_Descriptor.loadout = 1;
  else if (is("LOADOUT2"))
    app_Descriptor.loadout = 2;
  else if (is("TWEAKPOS"))
    app_StartWords.tweak_position = 1;
  else if (is("LOGO"))
    app_StartWords.logo = !app_StartWords.logo;
  else if (is("HUD"))
    app_StartWords.hud_shown = !app_StartWords.hud_shown;
  else if (is("MEGALOADOUT"))
    app_OptionFlags |= APP_OPT_MEGALOADOUT;
  else if (is("INCEPTOR"))
    app_OptionFlags |= APP_OPT_INCEPTOR;
  else if (is("NOCRASH"))
    app_OptionFlags |= APP_OPT_NOCRASH;
  else if (is("VAPOR"))
    app_StartWords.vapor_trails = !app_StartWords.vapor_trails;
  else if (is("QMSTATS"))
    app_OptionFlags |= APP_OPT_QMSTATS;
  else if (is("SHOWDCBS"))
    app_StartWords.debug_page = APP_DEBUG_PAGE_DCBS;
  else
    return 0;
  return 1;
}

}  // namespace

// Packs the words one after another into buffer; the entries of words point into it, so they are
// valid only as long as buffer is. Null pointers or a buffer without room give 0 words.
int32_t app_SplitWords(const char* line, char* buffer, char** words, int32_t buffer_size, int32_t max_words) {
  if (!line || !buffer || !words || buffer_size <= 0) return 0;
  int32_t count = 0;
  int32_t used = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  while (*p && count < max_words) {
    while (*p && std::isspace(*p)) ++p;
    // Trailing white space was skipped up to the end of the line; without this test it would add
    // an empty word.
    if (!*p) break;
    int32_t start = used;
    bool quoted = false;
    bool fits = true;
    // A quote may open or close anywhere in a word, so x"y z"w becomes "xy zw". An unclosed quote
    // runs to the end of the line.
    for (; *p && (quoted || !std::isspace(*p)); ++p) {
      if (*p == '"') {
        quoted = !quoted;
        continue;
      }
      // With a size of 4, "abc" takes places 0 to 2 and leaves place 3 for the zero; a fourth
      // character would not fit.
      if (used + 1 >= buffer_size)
        fits = false;  // room must stay for the terminator
      else
        buffer[used++] = static_cast<char>(*p);
    }
    // The terminator needs room too, also for an empty quoted word after a full buffer.
    if (used >= buffer_size) fits = false;
    // Characters of the cut word may remain in buffer, but no entry of words points at them.
    if (!fits) break;  // the word does not fit: neither it nor what follows is taken
    buffer[used++] = 0;
    words[count++] = buffer + start;
  }
  return count;
}

// The arrays carry no size, so buffer must hold APP_WORD_TEXT characters and words APP_MAX_WORDS
// pointers.
int32_t app_SplitCommandLine(const char* text, char* buffer, char** words) {
  return app_SplitWords(text, buffer, words, APP_WORD_TEXT, APP_MAX_WORDS);
}

int32_t app_MessageBox(const char* text, uint32_t style) {
  emouse_ShowCursor();
  emouse_ClipToDesktop();
  return plat_MessageBox(nullptr, text, app_Title(), style);
}

// Works from left to right, so a later size or depth replaces an earlier one. What was applied
// before a stop stays: "-s", then an unknown word, leaves the unlocked bit set.
int32_t app_ApplyOptions(const char* command_line) {
  // Set directly, not through set_screen, so that the default does not count as a given
  // resolution.
  app_Descriptor.screen_width = 640;
  app_Descriptor.screen_height = 480;
  set_depth(16, 2);
  char buffer[APP_WORD_TEXT];
  char* words[APP_MAX_WORDS];
  int32_t count = app_SplitCommandLine(command_line ? command_line : "", buffer, words);
  for (int32_t i = 0; i < count; ++i) {
    const char* w = words[i];
    if (w[0] == '-' || w[0] == '/') {
      int32_t result = apply_option(w + 1);
      // Anything but 1 ends the start at once; in "-h -d" the second option is never read.
      if (result != 1) return result;
    } else if (!apply_word(w)) {
      char message[256];
      print_Format(app_StringGet(42), message, sizeof(message), w);
      app_MessageBox(message, MB_OK | MB_ICONERROR);
      return -1;
    }
  }
  return 1;
}

// The options come first because the word MANY turns the instance check off. The class name there
// must equal the one app_Run registers, or a running instance is not found.
int32_t app_ParseOptions(const char* command_line) {
  int32_t result = app_ApplyOptions(command_line);
  if (result != 1) return result;
  // Another running instance is brought to the front instead of starting again.
  if (!app_StartWords.many && plat_InstanceRaiseRunning("AIRCORECLASS")) return 0;
  return app_Run();
}

int32_t app_ShowUsageBox() {
  char text[2048];
  // String 25 is used twice, as the program's name and inside the brackets: "options
  // [<-options>]".
  std::snprintf(text, sizeof(text), "%s:  %s [<-%s>]\n\n%s:\n\n\t-h      %s.\n\t-a      %s.\n\n%s\n", app_StringGet(24),
                app_StringGet(25), app_StringGet(25), app_StringGet(26), app_StringGet(27), app_StringGet(28),
                app_Descriptor.program_file);
  app_MessageBox(text, MB_OK | MB_ICONINFORMATION);
  return 0;
}

// app_BuildVersionString must have run before this, as WinMain sees to, or the quoted version text
// is empty.
int32_t app_ShowAboutBox() {
  char text[2048];
  std::snprintf(text, sizeof(text),
                "%s \t%s\n\n%s \t%s\n%s \t\"%s\"\n%s \t%ld.%ld.%ld\n%s \t%ld\n%s \t%s\n%s \t%s\n%s \t%s\n\n\n%s",
                app_StringGet(31), app_Descriptor.long_name, app_StringGet(39), app_Descriptor.program_file,
                app_StringGet(32), app_VersionText(), app_StringGet(33), static_cast<long>(kVersion[0]),
                static_cast<long>(kVersion[1]), static_cast<long>(kVersion[2]), app_StringGet(34),
                static_cast<long>(kBuildNumber), app_StringGet(35), kBuildDate, app_StringGet(36), kBuildTime,
                app_StringGet(37), app_StringGet(30), kAboutNotice);
  app_MessageBox(text, MB_OK | MB_ICONINFORMATION);
  return 0;
}
