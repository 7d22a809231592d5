// The options screen (WndOption): the page arrows, the option texts with their arrows, the six sliders,
// the 3-D card dialog, and the entry and leave around the remapping pages.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "cockpit/input/inmap.h"
#include "frontend/clk.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_options.h"
#include "graphics/draw.h"
#include "graphics/hw3d.h"
#include "shell/app_hooks.h"
#include "shell/app_profile.h"
#include "shell/ejoy.h"
#include "shell/ekey.h"
#include "shell/screen_chain.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "sound/snd.h"
#include "sound/snd_music.h"

// Edits the words of settings_Current in place through two tables, kIndices for the arrow buttons
// and kSliders for the sliders, and rebuilds the shown texts from kOptions. mnu_OptionEnter resets
// g_screen, loads the input map, adds the click regions and watchdogs, and opens page 1 through
// mnu_OptionPageStep. From then on the button routines feed mnu_OptionToggle, slider_step or
// mnu_OptionPageStep, while update and draw run per frame. Changes take effect at once, so accept
// and cancel leave by the same routine. mnu_OptionLeave must run afterwards, since it writes
// changed bindings, frees the map and restores the throttle enable.
const _SCREEN_DESC mnu_OptionScreen = {mnu_OptionEnter, mnu_OptionUpdate, mnu_OptionDraw, mnu_OptionLeave, 0};

namespace {

// How an option's word is shown: a flip with two texts (the first for a non-zero word), or a list of
// texts by value; the joystick type, the 3-D option and the windowed menus have their own rules.
enum Kind : int32_t { kFlip, kList, kJoyType, k3D };

// One row ties a settings word to its text, to the panel whose rectangle that text takes on entry,
// and to the two arrows that can be disabled. The kind decides how names is read: by zero or
// non-zero, by value, or not at all.
struct Option {
  int32_t page;
  const char* text;
  const char* panel;
  const char* left;
  const char* right;
  size_t offset;
  Kind kind;
  const char* names[3];
};

// The order matters in one place: mnu_OptionToggle refreshes the windowed menus through
// kOptions[3], so a row added above that one must move the number too.
constexpr Option kOptions[] = {
    {1,
     "TxtOptScreenSize",
     "WndOptPage1Panel1",
     "BtnOptLeft",
     "BtnOptRight",
     offsetof(_SETTINGS, screen_size),
     kFlip,
     {"YES", "NO"}},
    {1,
     "TxtOptScreenRes",
     "WndOptPage1Panel2",
     "BtnOpt2Left",
     "BtnOpt2Right",
     offsetof(_SETTINGS, resolution),
     kList,
     {"OPT_RES_640", "OPT_RES_800", "OPT_RES_1024"}},
    {1,
     "TxtOptScreen3D",
     "WndOptPage1Panel3",
     "BtnOpt3Left",
     "BtnOpt3Right",
     offsetof(_SETTINGS, hardware_3d),
     k3D,
     {}},
    {1,
     "TxtOptMenusWindowed",
     "WndOptPage1Panel4",
     "BtnOpt4Left",
     "BtnOpt4Right",
     offsetof(_SETTINGS, windowed_menus),
     kFlip,
     {"NO", "YES"}},
    {2,
     "TxtOptMusic",
     "WndOptPage2Panel3",
     "BtnOpt21Left",
     "BtnOpt21Right",
     offsetof(_SETTINGS, music_on),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {2,
     "TxtOptDlg",
     "WndOptPage2Panel5",
     "BtnOpt25Left",
     "BtnOpt25Right",
     offsetof(_SETTINGS, dialogue_on),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {3,
     "TxtOptJoy",
     "WndOptPage3Panel1",
     "BtnOpt31Left",
     "BtnOpt31Right",
     offsetof(_SETTINGS, joystick_enabled),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {3,
     "TxtOptJoyType",
     "WndOptPage3Panel2",
     "BtnOpt32Left",
     "BtnOpt32Right",
     offsetof(_SETTINGS, joystick_type),
     kJoyType,
     {}},
    {3,
     "TxtOptTrig",
     "WndOptPage3Panel3",
     "BtnOpt33Left",
     "BtnOpt33Right",
     offsetof(_SETTINGS, trigger),
     kFlip,
     {"OPT_WEAPON", "OPT_CANNON"}},
    {3,
     "TxtOptThrottle",
     "WndOptPage3Panel4",
     "BtnOpt34Left",
     "BtnOpt34Right",
     offsetof(_SETTINGS, throttle),
     kList,
     {"NO", "YES", "OPT_REVERSE"}},
    {3,
     "TxtOptRudder",
     "WndOptPage3Panel5",
     "BtnOpt35Left",
     "BtnOpt35Right",
     offsetof(_SETTINGS, rudder),
     kFlip,
     {"YES", "NO"}},
    {3,
     "TxtOptSteer",
     "WndOptPage3Panel6",
     "BtnOpt36Left",
     "BtnOpt36Right",
     offsetof(_SETTINGS, steering),
     kFlip,
     {"OPT_STEERING_THROTTLE", "OPT_STEERING_STICK"}},
    {3,
     "TxtOptMem",
     "WndOptPage3Panel8",
     "BtnOpt38Left",
     "BtnOpt38Right",
     offsetof(_SETTINGS, memory),
     kList,
     {"OPT_MEM_LOW", "OPT_MEM_MED", "OPT_MEM_HIGH"}},
    {4,
     "TxtOptBO",
     "WndOptPage4Panel1",
     "BtnOpt41Left",
     "BtnOpt41Right",
     offsetof(_SETTINGS, blackouts),
     kFlip,
     {"ON", "OFF"}},
    {4,
     "TxtOptShoot",
     "WndOptPage4Panel2",
     "BtnOpt42Left",
     "BtnOpt42Right",
     offsetof(_SETTINGS, shooting),
     kFlip,
     {"OPT_FM_AUTO", "OPT_FM_MANUAL"}},
    {4,
     "TxtOptGear",
     "WndOptPage4Panel3",
     "BtnOpt43Left",
     "BtnOpt43Right",
     offsetof(_SETTINGS, gear),
     kFlip,
     {"OPT_FM_AUTO", "OPT_FM_MANUAL"}},
    {4,
     "TxtOptBalance",
     "WndOptPage4Panel4",
     "BtnOpt44Left",
     "BtnOpt44Right",
     offsetof(_SETTINGS, unbalanced),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {4,
     "TxtOptFlame",
     "WndOptPage4Panel5",
     "BtnOpt45Left",
     "BtnOpt45Right",
     offsetof(_SETTINGS, flameouts),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {4,
     "TxtOptFlat",
     "WndOptPage4Panel6",
     "BtnOpt46Left",
     "BtnOpt46Right",
     offsetof(_SETTINGS, flat),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {4,
     "TxtOptCock",
     "WndOptPage4Panel7",
     "BtnOpt47Left",
     "BtnOpt47Right",
     offsetof(_SETTINGS, cockpit),
     kFlip,
     {"ENABLED", "DISABLED"}},
    {4,
     "TxtOptEasy",
     "WndOptPage4Panel8",
     "BtnOpt48Left",
     "BtnOpt48Right",
     offsetof(_SETTINGS, easy_mode),
     kFlip,
     {"ENABLED", "DISABLED"}},
};
// The words are reached by byte offset rather than by member name, so these checks stop the build
// if the settings layout shifts.
static_assert(offsetof(_SETTINGS, resolution) == 16 && offsetof(_SETTINGS, hardware_3d) == 24);
static_assert(offsetof(_SETTINGS, memory) == 52 && offsetof(_SETTINGS, joystick_type) == 64);
static_assert(offsetof(_SETTINGS, easy_mode) == 580 && offsetof(_SETTINGS, cockpit) == 108);

// The words of the option indices; a null offset changes nothing. Range 0 flips; others step 0 to range - 1.
struct Index {
  size_t offset;
  int32_t range;
};
// Has to be a value that no member can have. Zero would not do, as it is the valid offset of a
// first member.
constexpr size_t kNone = ~size_t(0);
// A row's position is the index carried in the buttons' arguments, so rows can't be inserted or
// removed without changing those. The two kNone rows, 6 and 18, hold their places for that reason.
constexpr Index kIndices[] = {
    {offsetof(_SETTINGS, screen_size), 0},
    {offsetof(_SETTINGS, windowed_menus), 0},
    {offsetof(_SETTINGS, music_on), 0},
    {offsetof(_SETTINGS, memory), 3},
    {offsetof(_SETTINGS, resolution), 3},
    {offsetof(_SETTINGS, hardware_3d), 0},
    {kNone, 0},
    {offsetof(_SETTINGS, joystick_enabled), 0},
    {offsetof(_SETTINGS, joystick_type), 13},
    {offsetof(_SETTINGS, throttle), 3},
    {offsetof(_SETTINGS, rudder), 0},
    {offsetof(_SETTINGS, steering), 0},
    {offsetof(_SETTINGS, blackouts), 0},
    {offsetof(_SETTINGS, shooting), 0},
    {offsetof(_SETTINGS, gear), 0},
    {offsetof(_SETTINGS, unbalanced), 0},
    {offsetof(_SETTINGS, flameouts), 0},
    {offsetof(_SETTINGS, flat), 0},
    {kNone, 0},
    {offsetof(_SETTINGS, dialogue_on), 0},
    {offsetof(_SETTINGS, trigger), 0},
    {offsetof(_SETTINGS, cockpit), 0},
    {offsetof(_SETTINGS, easy_mode), 0},
};
constexpr int32_t kIndexCount = int32_t(sizeof kIndices / sizeof kIndices[0]);
// These two name positions in kIndices and must follow any change of its order.
constexpr int32_t kResolutionIndex = 4;
constexpr int32_t kWindowedIndex = 1;

// The sliders: image area, page, click region's rows, settings word, top value.
struct SliderSpec {
  const char* area;
  int32_t page;
  // The top row is also the y at which the thumb is drawn, so the click region and the picture
  // stay aligned.
  int32_t top, bottom;
  size_t offset;
  int32_t top_value;
};
// Row i is slider i + 1 in the functions that take a slider number. Rows 0 and 1 also reach the
// sound code directly in sliders_apply, and slider 3 has its own scale of 0 to 26.
constexpr SliderSpec kSliders[6] = {
    {"WndOptPage2Slider1", 2, 149, 171, offsetof(_SETTINGS, master_volume), 255},
    {"WndOptPage2Slider2", 2, 115, 137, offsetof(_SETTINGS, music_level), 255},
    {"WndOptPage3Slider1", 3, 284, 301, offsetof(_SETTINGS, visibility), 26},
    {"WndOptPage2Slider3", 2, 251, 273, offsetof(_SETTINGS, voice_volume), 255},
    {"WndOptPage2Slider5", 2, 217, 239, offsetof(_SETTINGS, slider4), 255},
    {"WndOptPage2Slider6", 2, 183, 205, offsetof(_SETTINGS, alert_volume), 255},
};
static_assert(offsetof(_SETTINGS, visibility) == 56 && offsetof(_SETTINGS, slider4) == 116);
static_assert(offsetof(_SETTINGS, alert_volume) == 112 && offsetof(_SETTINGS, voice_volume) == 48);

// Left, top, right, bottom of the frame drawn around the remapping pages.
constexpr int32_t kOutline[4] = {63, 91, 480, 344};
constexpr int32_t kOutlineColour = 24;

// While the screen runs.
struct Screen {
  // Runs from 1 to 6: pages 1 to 4 have a window each, 5 and 6 share the remapping window.
  int32_t page = 1;
  // Set by a page step and cleared at the end of the redraw, so at most one page change gets
  // through between two redraws.
  bool guard = false;
  int32_t dialog_open = 0;
  // Marks the input map as needing a write, which happens at the next page step or on leaving
  // rather than at each new binding.
  bool bindings_changed = false;
  int32_t saved_throttle = 1;
  // Taken from the first slider's image and used for all six.
  int32_t thumb_width = 0, thumb_height = 0;
  _MNU_IMAGE_AREA* thumbs[6] = {};
  // While the screen runs these positions are the source of the slider values: sliders_apply
  // computes the settings words from them, not the other way round.
  int32_t thumb_x[6] = {};
  _CLICK_REGION* regions[6] = {};
  _EKEY_WATCHDOG* key_watch = nullptr;
  _EJOY_WATCHDOG* joy_watch = nullptr;
  char page_title[128] = {};
  char lines[5][MNU_3D_LINE] = {};
};
Screen g_screen;

// Gives a live reference, so assigning to it changes the setting. The offset must be that of an
// int32_t member; kNone has to be filtered out before the call.
int32_t& word(size_t offset) {
  return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&settings_Current) + offset);
}

// Null when the string table has no such id; str_or is for callers that need some text in any
// case.
const char* str(const char* id) {
  _MNU_STRING* s = mnu_StringFind(mnu_Context, id);
  return s ? s->text : nullptr;
}
const char* str_or(const char* id, const char* fallback) {
  const char* s = str(id);
  return s ? s : fallback;
}

// Touches a button only when it crosses between disabled and enabled. An enabled button in another
// state, for example under the pointer, keeps that state instead of being reset to normal at each
// refresh.
void buttons_enable(const char* left, const char* right, bool enabled) {
  for (const char* b : {left, right}) {
    const int32_t state = mnu_ButtonGetState(mnu_Context, b);
    if (!enabled && state != MNU_DISABLED) mnu_ButtonSetState(mnu_Context, b, MNU_DISABLED);
    if (enabled && state == MNU_DISABLED) mnu_ButtonSetState(mnu_Context, b, MNU_NORMAL);
  }
}

bool plugin_failed() { return hw3d_BindStatus() != 0; }

// More than a display routine: it clears the setting when the plug-in can't be used and decides
// mnu_Allow1024, which the resolution arrows obey. mnu_OptionTextsShow must therefore run after a
// change to the 3-D word.
void show_3d(const Option& o) {
  int32_t& on = word(o.offset);
  const bool software = (app_OptionFlags & APP_OPT_SOFTWARE) != 0;
  if (on) {
    if (plugin_failed()) {
      mnu_TextSetString(mnu_Context, o.text, "NOT_AVAIL");
      buttons_enable(o.left, o.right, false);
      // Through the reference this switches the 3-D setting itself off, so the stored choice
      // agrees with the NOT_AVAIL text.
      on = 0;
      mnu_Allow1024 = 1;
    } else {
      mnu_TextSetString(mnu_Context, o.text, "ENABLED");
      buttons_enable(o.left, o.right, true);
      // hw3d_ModeFits answers 0 for a mode that fits. With 3-D on, 1024 is offered only if the
      // hardware is available and passes that test; with 3-D off it is allowed without one.
      mnu_Allow1024 = hw3d_Available && hw3d_ModeFits(1024, 768, 16, 0) == 0 ? 1 : 0;
    }
  } else {
    mnu_Allow1024 = 1;
    const bool failed = plugin_failed();
    mnu_TextSetString(mnu_Context, o.text, failed ? "NOT_AVAIL" : "DISABLED");
    buttons_enable(o.left, o.right, !failed);
  }
  // Comes last because it overrules whichever branch ran above: with the software flag set, 3-D is
  // off and its arrows are disabled whatever the plug-in reports.
  if (software) {
    mnu_TextSetString(mnu_Context, o.text, "NOT_AVAIL");
    buttons_enable(o.left, o.right, false);
    on = 0;
    mnu_Allow1024 = 1;
  }
}

void show_option(const Option& o) {
  const int32_t v = word(o.offset);
  switch (o.kind) {
    case kFlip: mnu_TextSetString(mnu_Context, o.text, o.names[v != 0 ? 0 : 1]); break;
    case kList:
      // A value outside the three names leaves the previous text standing and keeps the index
      // within the array.
      if (v >= 0 && v < 3) mnu_TextSetString(mnu_Context, o.text, o.names[v]);
      break;
    case kJoyType:
      // Matched by the type number, not by position in the table. If no entry matches, or its text
      // is missing, the old text stays.
      for (const _INMAP_TYPE_NAME& t : inmap_JoystickTypes) {
        if (t.type != v) continue;
        if (const char* name = inmap_Text(t.text)) mnu_TextSetValue(mnu_Context, o.text, name);
        break;
      }
      break;
    case k3D: show_3d(o); break;
  }
}

// The largest x that still keeps the thumb's right edge on the track.
int32_t thumb_limit() { return MNU_OPT_TRACK_RIGHT - g_screen.thumb_width; }

void thumbs_update() {
  for (int32_t i = 0; i < 6; ++i) {
    _MNU_IMAGE_AREA* a = g_screen.thumbs[i];
    if (!a) continue;
    a->x = g_screen.thumb_x[i];
    a->y = kSliders[i].top;
    a->right = a->x + g_screen.thumb_width;
    a->bottom = a->y + g_screen.thumb_height;
    a->flags |= MNU_AREA_REDRAW;
  }
}

// Covers the thumb at its present position only, which is why thumb_move calls it both before and
// after changing thumb_x: once for the place left, once for the place reached.
void thumb_invalidate(int32_t i) {
  const int32_t rect[4] = {g_screen.thumb_x[i], kSliders[i].top, g_screen.thumb_x[i] + g_screen.thumb_width,
                           kSliders[i].top + g_screen.thumb_height};
  mnu_Invalidate(mnu_Context, "WndOption", rect, 0);
}

// Recomputes all six words from the thumbs, even when one has moved. The thumbs must have been
// placed by values_show first, or the sliders not touched would overwrite their settings with the
// value of an unset position.
void sliders_apply() {
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t v = mnu_OptionSliderValue(i + 1, g_screen.thumb_x[i], g_screen.thumb_width);
    word(kSliders[i].offset) = v;
    // The master and music levels are heard while dragging; the other four are only stored here.
    if (i == 0) snd_SetMasterVolume(v);
    if (i == 1) snd_SetMusicLevel(v);
  }
}

void thumb_move(int32_t slider, int32_t x) {
  const int32_t i = slider - 1;
  if (i < 0 || i >= 6) return;
  thumb_invalidate(i);
  // The right limit is applied before the left one, so the left edge wins if the thumb should be
  // wider than the track.
  if (x > thumb_limit()) x = thumb_limit();
  if (x < MNU_OPT_TRACK_LEFT) x = MNU_OPT_TRACK_LEFT;
  g_screen.thumb_x[i] = x;
  sliders_apply();
  thumbs_update();
  thumb_invalidate(i);
}

// The region covers the whole track, so a click anywhere along it brings the thumb there, not just
// a click on the thumb.
void slider_drag(_CLICK_REGION*, intptr_t slider) {
  int32_t x = 0;
  mnu_CursorHotPoint(&x, nullptr);
  mnu_OptionSliderDragTo(int32_t(slider), x);
}

// Leaves only the regions of the given page active. Sliders of pages 2 and 3 share the same screen
// area, so the others have to be off; page 0 matches no slider and turns them all off.
void slider_regions_enable(int32_t page) {
  for (int32_t i = 0; i < 6; ++i) {
    if (!g_screen.regions[i]) continue;
    if (kSliders[i].page == page)
      clk_RegionEnable(g_screen.regions[i]);
    else
      clk_RegionDisable(g_screen.regions[i]);
  }
}

// The opposite direction to sliders_apply: places the thumbs from the stored words. It needs the
// thumb width, so the image must be measured before.
void values_show() {
  mnu_OptionTextsShow();
  for (int32_t i = 0; i < 6; ++i)
    g_screen.thumb_x[i] = mnu_OptionSliderX(i + 1, word(kSliders[i].offset), g_screen.thumb_width);
  thumbs_update();
}

void key_watch(uint32_t vk, int32_t down) { mnu_RemapKeyWatch(vk, down); }
void joy_watch(int32_t input, int32_t down) { mnu_RemapJoyWatch(input, down); }

// The check is repeated here because thumb_x is read before thumb_move can reject a bad number.
// The step is in pixels, so the change in value depends on the track's length.
void slider_step(intptr_t slider, int32_t dx) {
  const int32_t i = int32_t(slider) - 1;
  if (i < 0 || i >= 6) return;
  thumb_move(int32_t(slider), g_screen.thumb_x[i] + dx);
}

}  // namespace

int32_t mnu_OptionPage() { return g_screen.page; }
bool mnu_OptionPageGuard() { return g_screen.guard; }
// Lets other code hold off page steps until the next redraw clears the guard.
void mnu_OptionPageGuardSet() { g_screen.guard = true; }
int32_t mnu_OptionDialogOpen() { return g_screen.dialog_open; }
void mnu_OptionDialogOpenSet(int32_t open) { g_screen.dialog_open = open; }
void mnu_OptionBindingsChanged() { g_screen.bindings_changed = true; }

// Scales the thumb's offset to 256 parts, or 27 for slider 3, and caps the far end. With a span of
// 200, offset 100 gives 100 * 256 / 200 = 128, and offset 200 gives 256, returned as 255. For
// slider 3 the same offsets give 13 and 26.
int32_t mnu_OptionSliderValue(int32_t slider, int32_t thumb_x, int32_t thumb_width) {
  const int32_t span = MNU_OPT_TRACK_RIGHT - MNU_OPT_TRACK_LEFT - thumb_width;
  // Without a positive span there is no travel, and the division below would fail on zero.
  if (span <= 0) return 0;
  // Expects an x on the track, as thumb_move ensures. One left of it would wrap to a huge unsigned
  // offset.
  const uint32_t offset = uint32_t(thumb_x - MNU_OPT_TRACK_LEFT);
  if (slider == 3) {
    const uint32_t v = offset * 27u / uint32_t(span);
    return v >= 27 ? 26 : int32_t(v);
  }
  const uint32_t v = offset * 256u / uint32_t(span);
  return v >= 256 ? 255 : int32_t(v);
}

// Inverse of mnu_OptionSliderValue. The top value is raised to the full count of parts so that it
// reaches the end of the track: with a span of 200, value 128 lands 100 pixels in, and 255 counts
// as 256 and lands at 200.
int32_t mnu_OptionSliderX(int32_t slider, int32_t value, int32_t thumb_width) {
  const int32_t span = MNU_OPT_TRACK_RIGHT - MNU_OPT_TRACK_LEFT - thumb_width;
  if (value < 0) value = 0;
  if (slider == 3) {
    const int32_t w = value >= 26 ? 27 : value;
    return MNU_OPT_TRACK_LEFT + w * span / 27;
  }
  const int32_t v = value >= 255 ? 256 : value;
  return MNU_OPT_TRACK_LEFT + (span * v) / 256;
}

int32_t mnu_OptionThumbX(int32_t slider) { return slider >= 1 && slider <= 6 ? g_screen.thumb_x[slider - 1] : 0; }

void mnu_OptionSliderDragTo(int32_t slider, int32_t pointer_x) {
  // Half the width is taken off so that the thumb is centred on the pointer; thumb_move does the
  // clamping.
  thumb_move(slider, pointer_x - g_screen.thumb_width / 2);
}

// Runs over the options of all pages, not just the visible one, and calls mnu_MusicStart
// afterwards, so a change of music_on is followed by that call.
void mnu_OptionTextsShow() {
  for (const Option& o : kOptions) show_option(o);
  mnu_MusicStart();
}

// The argument packs an index and a direction: the plain index for a flip, index + 255 for a step
// down, index + 65535 for a step up. For the resolution, index 4, that makes 259 down and 65539
// up. The larger bound is tested first because 65539 would pass the smaller test too.
void mnu_OptionToggle(intptr_t argument) {
  int32_t index = int32_t(argument), step = 0;
  if (argument >= 65535) {
    index = int32_t(argument - 65535);
    step = 1;
  } else if (argument >= 255) {
    index = int32_t(argument - 255);
    step = -1;
  }
  if (index < 0 || index >= kIndexCount) return;
  const Index& x = kIndices[index];
  if (x.offset != kNone) {
    int32_t& w = word(x.offset);
    if (x.range == 0) {
      // Any non-zero word counts as on, so a flip always leaves exactly 0 or 1.
      w = w == 0 ? 1 : 0;
    } else if (step != 0) {
      int32_t top = x.range - 1;
      // While the 1024 mode is not available the resolution steps over it.
      if (index == kResolutionIndex && !mnu_Allow1024) top = 1;
      // Steps wrap at both ends, and a word out of range is pulled back in. With range 3, down
      // from 0 gives 2 and up from 2 gives 0. If 1024 is barred while the word is 2, top is 1, so
      // down gives 1 and up gives 0.
      if (step < 0)
        w = (w <= 0 || w > top) ? top : w - 1;
      else
        w = (w >= top || w < 0) ? 0 : w + 1;
    }
  }
  // Only this option's text is refreshed here. The video mode is set again to apply the choice,
  // and the whole window is then marked for drawing.
  if (index == kWindowedIndex) {
    show_option(kOptions[3]);
    mnu_VideoModeSet();
    mnu_Invalidate(mnu_Context, "WndOption", nullptr, 0);
    return;
  }
  mnu_OptionTextsShow();
}

// Changes the page and rebuilds what belongs to it. Step 0 rebuilds the current page, which is how
// mnu_OptionEnter and mnu_Option3DDialogClose use it.
void mnu_OptionPageStep(int32_t step) {
  if (g_screen.guard) return;
  g_screen.guard = true;
  g_screen.page += step;
  // The pages form a ring: back from 1 gives 6, forward from 6 gives 1.
  if (g_screen.page <= 0) g_screen.page = 6;
  if (g_screen.page > 6) g_screen.page = 1;
  char name[MNU_NAME];
  for (int32_t p = 1; p <= 6; ++p) {
    std::snprintf(name, sizeof name, "WndOptionPage%d", p);
    mnu_WindowHide(mnu_Context, name);
  }
  mnu_WindowHide(mnu_Context, "WndOptionRemap");
  char id[MNU_NAME];
  std::snprintf(id, sizeof id, "OPT_PAGE%d_TITLE", g_screen.page);
  // With no title string for the page the former title remains.
  if (const char* title = str(id)) {
    std::snprintf(g_screen.page_title, sizeof g_screen.page_title, "%s", title);
    mnu_TextSetValue(mnu_Context, "TxtOptPage", g_screen.page_title);
  }
  mnu_WindowActivate(mnu_Context, "WndOption");
  if (g_screen.page <= 4)
    std::snprintf(name, sizeof name, "WndOptionPage%d", g_screen.page);
  else
    std::snprintf(name, sizeof name, "WndOptionRemap");
  mnu_WindowActivate(mnu_Context, name);
  mnu_WindowShow(mnu_Context, name);
  mnu_Invalidate(mnu_Context, "WndOption", nullptr, 0);
  // Everything tied to the old page is shut down first: slider regions, remapping region, typing
  // and joystick polling. The lines further down turn on again only what the new page needs.
  slider_regions_enable(0);
  mnu_RemapRegionEnable(false);
  mnu_TypingSet(0);
  mnu_RemapEnd();
  ejoy_PollEnabled = 0;
  // Without a loaded map nothing is written and the mark stays set.
  if (g_screen.bindings_changed && inmap_Current) {
    inmap_MapWrite(inmap_Current, app_Profile.input_map_file);
    g_screen.bindings_changed = false;
  }
  if (g_screen.page == 2 || g_screen.page == 3) slider_regions_enable(g_screen.page);
  // Joystick polling runs on page 6 alone; any other page leaves it at the 0 set above.
  if (g_screen.page == 6) ejoy_PollEnabled = 1;
  if (g_screen.page >= 5) {
    mnu_RemapPageBuild();
    mnu_RemapRegionEnable(true);
  }
  mnu_OptionTextsShow();
}

void mnu_OptionEnter() {
  mnu_ScreenDone = 0;
  // A fresh state also clears the guard, without which the page step at the end of the setup could
  // be refused.
  g_screen = Screen{};
  inmap_TextLoad();
  snd_SetMusicVariable(0, 1);
  mnu_HoverCount = 0;
  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "WndOption");
  mnu_WindowShow(mnu_Context, "WndOption");
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_AcceptHookSet(nullptr);
  // Cancel goes the same way as accept: the settings were changed in place, so there is no earlier
  // copy to return to.
  mnu_CancelHookSet([](int32_t) { cbOptAccept(0); });

  inmap_Load();
  // The throttle enable is held at 0 while the screen runs. mnu_OptionLeave puts this saved value
  // back.
  g_screen.saved_throttle = inmap_Enables.throttle;
  inmap_Enables.throttle = 0;

  for (int32_t i = 0; i < 6; ++i) g_screen.thumbs[i] = mnu_ImageAreaFind(mnu_Context, kSliders[i].area);
  if (_MNU_IMAGE_AREA* first = g_screen.thumbs[0]) {
    if (first->image && !first->image->pixels) mnu_ImageLoad(mnu_Context, first->image);
    if (first->image) {
      g_screen.thumb_width = first->image->width;
      // The frames are stacked in one image, so a thumb is one frame high: 66 rows in 3 frames
      // give 22. A frame count of zero is taken as one.
      g_screen.thumb_height = first->image->height / (first->image->frames > 0 ? first->image->frames : 1);
    }
  }
  for (const Option& o : kOptions) {
    _MNU_IMAGE_AREA* panel = mnu_ImageAreaFind(mnu_Context, o.panel);
    _MNU_TEXT* t = mnu_TextFind(mnu_Context, o.text);
    // An option lacking its panel or its text is passed over and keeps its own rectangle.
    if (!panel || !t) continue;
    t->left = panel->x;
    t->top = panel->y;
    t->right = panel->right;
    t->bottom = panel->bottom;
  }
  for (int32_t i = 0; i < 6; ++i) {
    // The regions are added disabled and stay until mnu_OptionLeave; only the page step decides
    // which of them answer. The handler gets the slider number, counted from 1.
    g_screen.regions[i] =
        clk_RegionAdd(&clk_Panel, MNU_OPT_TRACK_LEFT, kSliders[i].top, MNU_OPT_TRACK_RIGHT, kSliders[i].bottom, i + 1);
    if (!g_screen.regions[i]) continue;
    clk_HandlerAdd(g_screen.regions[i], CLK_LEFT_DOWN, slider_drag, i + 1);
    clk_RegionDisable(g_screen.regions[i]);
    g_screen.thumb_x[i] = MNU_OPT_TRACK_LEFT;
  }
  mnu_RemapRegionsAdd();
  thumbs_update();
  values_show();
  g_screen.page = 1;
  mnu_OptionPageStep(0);

  g_screen.key_watch = ekey_AddWatchdog(key_watch);
  g_screen.joy_watch = ejoy_AddWatchdog(joy_watch);
  for (const Option& o : kOptions) {
    mnu_ButtonSetLabel(mnu_Context, o.text, o.left);
    mnu_ButtonSetLabel(mnu_Context, o.text, o.right);
  }
  mnu_ButtonSetLabel(mnu_Context, "TxtOptPage", "BtnOptPageLeft");
  mnu_ButtonSetLabel(mnu_Context, "TxtOptPage", "BtnOptPageRight");
  mnu_Update(mnu_Context);
  mnu_TransitionSet(mnu_Context, mnu_TransInKind, "WndOption", mnu_OptionRedraw, "TRANSITION_IN", &mnu_MainShape);
}

// The done flag is tested after the hook, so a request to leave made during it ends the screen
// before any further update.
int32_t mnu_OptionUpdate() {
  if (app_Hooks.pump_frame) app_Hooks.pump_frame();
  if (mnu_ScreenDone) return 1;
  if (g_screen.page >= 5) mnu_RemapScrollButtons();
  mnu_Update(mnu_Context);
  return 0;
}

// Draws back to front: windows, image areas, then texts. Of the texts, those of the dialog replace
// the page's own while it is open.
void mnu_OptionRedraw() {
  mnu_WindowsDraw(mnu_Context);
  mnu_ImageAreasDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndOption");
  if (g_screen.dialog_open) {
    mnu_TextsDraw(mnu_Context, "WndDlg");
    mnu_TextsDraw(mnu_Context, "Wnd3DDlg");
  } else if (g_screen.page >= 5) {
    mnu_TextsDraw(mnu_Context, "WndOptionRemap");
    const auto [l, t, r, b] = kOutline;
    gfx_DrawLine(l, t, r, t, kOutlineColour);
    gfx_DrawLine(r, t, r, b, kOutlineColour);
    gfx_DrawLine(r, b, l, b, kOutlineColour);
    gfx_DrawLine(l, b, l, t, kOutlineColour);
  } else {
    char name[MNU_NAME];
    std::snprintf(name, sizeof name, "WndOptionPage%d", g_screen.page);
    mnu_TextsDraw(mnu_Context, name);
  }
  // While a popup is being drawn the two dialog windows are marked again, so they are redrawn over
  // it.
  if (mnu_PopupDraw(mnu_Context)) {
    mnu_Invalidate(mnu_Context, "WndDlg", nullptr, 0);
    mnu_Invalidate(mnu_Context, "Wnd3DDlg", nullptr, 0);
  }
  g_screen.guard = false;
}

void mnu_OptionDraw() { mnu_ScreenDraw(mnu_OptionRedraw); }

// Undoes mnu_OptionEnter. The slider words are settled first, and the changed bindings must be
// written before inmap_Free releases the map they come from.
void mnu_OptionLeave() {
  sliders_apply();
  for (_CLICK_REGION*& r : g_screen.regions) {
    if (r) clk_RegionRemove(&clk_Panel, r);
    r = nullptr;
  }
  mnu_RemapRegionsRemove();
  mnu_PopupClear();
  inmap_Enables.throttle = g_screen.saved_throttle;
  if (g_screen.bindings_changed && inmap_Current) inmap_MapWrite(inmap_Current, app_Profile.input_map_file);
  g_screen.bindings_changed = false;
  inmap_Free();
  if (g_screen.key_watch) ekey_RemoveWatchdog(g_screen.key_watch);
  if (g_screen.joy_watch) ejoy_RemoveWatchdog(g_screen.joy_watch);
  g_screen.key_watch = nullptr;
  g_screen.joy_watch = nullptr;
  mnu_TypingSet(0);
  winput_LockKeys(0);
  mnu_RemapEnd();
  ejoy_PollEnabled = 0;
  // The areas belong to the menu context, so only the pointers are dropped.
  for (_MNU_IMAGE_AREA*& a : g_screen.thumbs) a = nullptr;
  snd_SetMusicLevel(settings_Current.music_level);
  snd_SetMusicVariable(0, 0);
}

// Builds the five dialog lines from the facts alone: driver, status, then one line for each
// resolution. A resolution that doesn't fit leaves its line empty and the others don't move up.
void mnu_Option3DLines(const _MNU_3D_FACTS& f, char lines[5][MNU_3D_LINE]) {
  std::snprintf(lines[0], MNU_3D_LINE, "!STRING ERROR");
  std::snprintf(lines[1], MNU_3D_LINE, "!STRING ERROR");
  lines[2][0] = lines[3][0] = lines[4][0] = 0;
  const char* driver = str_or("OPT_3D_DRIVER", "");
  const char* status = str_or("OPT_STATUS", "");
  // Needed because snprintf must not read from the buffer it writes to; a line is extended here
  // and then copied back.
  char buffer[MNU_3D_LINE];
  if (f.load_result == -8) {
    std::snprintf(lines[0], MNU_3D_LINE, "%s: %s", driver, str_or("OPT_3D_NOTDETECTED", ""));
    std::snprintf(lines[1], MNU_3D_LINE, "%s: %s", status, str_or("NOT_AVAIL", ""));
  } else {
    std::snprintf(lines[0], MNU_3D_LINE, "%s: %s", driver, str_or("OPT_3D_DETECTED", ""));
    if (f.sli) {
      std::snprintf(buffer, sizeof buffer, "%s (%s)", lines[0], str_or("OPT_SLI", ""));
      std::snprintf(lines[0], MNU_3D_LINE, "%s", buffer);
    }
    if (f.load_result == 0) {
      std::snprintf(lines[1], MNU_3D_LINE, "%s: %s ( %s )", status, str_or("OPT_3D_WORKING", ""),
                    str_or(f.hardware_3d ? "ENABLED" : "DISABLED", ""));
    } else {
      char id[MNU_NAME];
      // The sign is dropped for the string id but kept in the shown number: a result of -3 looks
      // up OPT_3D_ERROR3 and prints -3. An id without a string falls back to the text of error 1.
      std::snprintf(id, sizeof id, "OPT_3D_ERROR%d", f.load_result < 0 ? -f.load_result : f.load_result);
      const char* error = str(id);
      if (!error) error = str_or("OPT_3D_ERROR1", "");
      std::snprintf(lines[1], MNU_3D_LINE, "%s: %s ( %d )", status, error, f.load_result);
    }
  }
  const char* modes[3] = {"OPT_RES_640", "OPT_RES_800", "OPT_RES_1024"};
  for (int32_t i = 0; i < 3; ++i) {
    if (!f.fits[i]) continue;
    std::snprintf(lines[2 + i], MNU_3D_LINE, "%s", str_or(modes[i], ""));
    if (f.fits_depth[i]) {
      std::snprintf(buffer, sizeof buffer, "%s %s", lines[2 + i], str_or("OPT_3D_HASZBUFF", ""));
      std::snprintf(lines[2 + i], MNU_3D_LINE, "%s", buffer);
    }
  }
}

// Gathers the facts at the moment of opening, then puts the dialog over the hidden option windows.
// It is closed by mnu_Option3DDialogClose.
void mnu_Option3DDialogOpen() {
  _MNU_3D_FACTS f = {};
  f.sli = hw3d_Control(4) != 0 ? 1 : 0;
  f.load_result = hw3d_BindStatus();
  f.hardware_3d = settings_Current.hardware_3d;
  const int32_t sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (int32_t i = 0; i < 3; ++i) {
    // The answer 0 means that the mode fits, so it is turned into a 1 here. The last argument
    // separates the plain test from the one with a depth buffer.
    f.fits[i] = hw3d_ModeFits(sizes[i][0], sizes[i][1], 16, 0) == 0 ? 1 : 0;
    f.fits_depth[i] = hw3d_ModeFits(sizes[i][0], sizes[i][1], 16, 1) == 0 ? 1 : 0;
  }
  g_screen.dialog_open = 1;
  mnu_PopupSet(mnu_Context, nullptr, nullptr, -1, MNU_POPUP_MIDDLE);
  mnu_PopupSetRect(0, 0, 640, 480, MNU_POPUP_MIDDLE);
  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "Wnd3DDlg");
  mnu_WindowShow(mnu_Context, "Wnd3DDlg");
  // While the dialog is open, cancel closes just the dialog; closing it hands cancel back to
  // cbOptAccept.
  mnu_CancelHookSet([](int32_t) { mnu_Option3DDialogClose(); });
  mnu_HoverCount = 0;
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_Option3DLines(f, g_screen.lines);
  mnu_TextSetString(mnu_Context, "Txt3DDlgLine3a", "OPT_3D_AVAILRES");
  for (int32_t i = 0; i < 5; ++i) {
    char name[MNU_NAME];
    std::snprintf(name, sizeof name, "Txt3DDlgLine%d", i + 1);
    mnu_TextSetValue(mnu_Context, name, g_screen.lines[i]);
  }
}

void mnu_Option3DDialogClose() {
  mnu_WindowHideAll(mnu_Context);
  mnu_HoverCount = 0;
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_WindowActivate(mnu_Context, "WndOption");
  mnu_WindowShow(mnu_Context, "WndOption");
  // Opening the dialog hid all windows, the current page's included, so step 0 is needed to show
  // that page again and restore its regions.
  mnu_OptionPageStep(0);
  mnu_CancelHookSet([](int32_t) { cbOptAccept(0); });
  mnu_PopupClear();
  g_screen.dialog_open = 0;
}

void cbOptAccept(intptr_t) {
  // Once the screen is on its way out, a second press or a cancel has no further effect.
  if (mnu_ScreenDone) return;
  state_SetNext(&mnu_MainMenu);
  mnu_ScreenDone = 1;
}
// For the page arrows the argument is the signed step itself.
void cbOptPageTogL(intptr_t argument) { mnu_OptionPageStep(int32_t(argument)); }
void cbOptPageTogR(intptr_t argument) { mnu_OptionPageStep(int32_t(argument)); }
// In this group the argument is the slider number, from 1 to 6, and a press moves the thumb by 5
// pixels. On a span of 200 that is about 6 of the 256 parts.
void cbOptSFXAdd(intptr_t argument) { slider_step(argument, 5); }
void cbOptSFXMinus(intptr_t argument) { slider_step(argument, -5); }
void cbOptMusAdd(intptr_t argument) { slider_step(argument, 5); }
void cbOptMusMinus(intptr_t argument) { slider_step(argument, -5); }
void cbOptTxtrAdd(intptr_t argument) { slider_step(argument, 5); }
void cbOptTxtrMinus(intptr_t argument) { slider_step(argument, -5); }
void cbOptDlgAdd(intptr_t argument) { slider_step(argument, 5); }
void cbOptDlgMinus(intptr_t argument) { slider_step(argument, -5); }
void cbOptWeapVolAdd(intptr_t argument) { slider_step(argument, 5); }
void cbOptWeapVolMinus(intptr_t argument) { slider_step(argument, -5); }
void cbOptCuesVolAdd(intptr_t argument) { slider_step(argument, 5); }
void cbOptCuesVolMinus(intptr_t argument) { slider_step(argument, -5); }
// This and the routines below differ only in name. What they change is settled by the index and
// direction in the button's argument.
void cbOptScreenTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptForceTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptMusicTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptMemoryTogL(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptMemoryTogR(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptGameResTogL(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptGameResTogR(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOpt3DTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptJoyTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptJoyTypeTogL(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptJoyTypeTogR(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptThrotTogL(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptThrotTogR(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptRudderTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptSteerTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptBOTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptShootTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptGearTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptUbalTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptFlameTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptFlatTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptArmTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptDlgTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptTrigTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptCockTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptEasyTog(intptr_t argument) { mnu_OptionToggle(argument); }
void cbOptVidQuestion(intptr_t) { mnu_Option3DDialogOpen(); }
void cbOptVidOK(intptr_t) { mnu_Option3DDialogClose(); }
