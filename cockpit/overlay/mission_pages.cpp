// The in-flight menus and mission pages: the abort pop-up, the wingman commands, the mission statistics, the
// pause, the mission objectives and the key help.
#include "cockpit/overlay/mission_pages.h"

#include <cstring>

#include "cockpit/overlay/page_link.h"
#include "combat/ai.h"
#include "combat/goal.h"
#include "combat/missions/goal.h"
#include "combat/weap_launch.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_context.h"
#include "graphics/gfx_font.h"
#include "graphics/hw3d.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/print.h"
#include "shell/session_flags.h"
#include "sound/snd.h"
#include "world/objq.h"

// Draws the in-flight pages over the flight view and turns their keys into page changes, wing
// commands, pauses and exit requests. mpages_Register hands a draw and a key routine per page to
// the page table; the key routines read the current key from page_Keys and move on with
// page_Select, page_Back or page_Close. Layouts are mostly in 320-unit coordinates scaled by S,
// but several row steps are plain pixels, so check the unit before moving anything. Texts come by
// number from the game strings and may be missing. The pause flag, the mixer, the camera and the
// paused ticks have to be changed together.
uint32_t ovl_PauseStart = 0;
// Grows on each resume with the PAUSE key: a pause from tick 1000 to tick 1600 adds 600.
uint32_t ovl_PausedTicks = 0;
int32_t ovl_KeyHelpTop = 0;
// Both pointers start null, and ovl_KeyHelpDraw tests both before it calls either.
_KEY_HELP_SOURCE ovl_KeyHelpSource;

namespace {

// Keys as the page key fields give them.
constexpr uint16_t kEscape = 27, kPause = 19, kScrollLock = 0x91, kPlainW = 0x57;
// Game texts.
constexpr int32_t kAbortText = 414, kPausedText = 415, kCommandFirst = 587, kCommandTitle = 597, kNoWingman = 598;
// The result texts are 613 to 616, one for each result 0 to 3; 617 is already the page title, so a
// result has to be limited before it is added to kResultFirst.
constexpr int32_t kStatsTitle = 617, kResultFormat = 612, kResultFirst = 613, kFooterLeft = 600, kFooterRight = 599;
constexpr int32_t kObjectivesTitle = 24, kAchieved = 25, kFailed = 26;

// One entry of the pop-up menu: a text number (0 ends the menu) and its routine.
struct _MENU_ENTRY {
  int32_t text;
  void (*routine)();
  int32_t reserved;
};
const _MENU_ENTRY kAbortMenu[] = {{kAbortText, chat_AbortConfirm, 0}, {0, nullptr, 0}};
// The current pop-up menu: the abort menu from the start of a flight.
const _MENU_ENTRY* g_menu = kAbortMenu;

// Null stands for no strings loaded, no such entry or an entry without data; callers use it to
// leave a line out, or take text_or_missing where something must be shown.
const char* text(int32_t n) {
  const _TEXT_RESOURCE_ENTRY* e = bin_GameStrings ? bin_GetEntry(bin_GameStrings, n) : nullptr;
  return e && e->data ? e->data : nullptr;
}
const char* text_or_missing(int32_t n) {
  const char* t = text(n);
  return t ? t : "???";
}

// width_ratio is 16.16 fixed point: at 640 pixels wide it is 2.0, so 60 becomes 120. The product
// is formed in 64 bits so that it cannot overflow before the shift. Heights use the same ratio.
int32_t S(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * draw_CurrentView.width_ratio) >> 16); }
// The mask keeps the index within 0 to 31.
int32_t code(int32_t n) { return gfx_Context.colour_codes[n & 31]; }
const _FONT* message_font() { return &level_Fonts[LEVEL_FONT_KEY11]; }
const _FONT* large_font() { return &level_Fonts[LEVEL_FONT_KEY16]; }
const _FONT* small_font() { return &level_Fonts[LEVEL_FONT_ARIAL]; }
// Either a software frame buffer or a running hardware renderer will do; the draw routines test
// this first.
bool can_draw() { return draw_CurrentView.pixels != nullptr || (draw_CurrentView.hardware && hw3d_Active); }

// A translucent box in pixels: the renderer's rectangle with the frame buffer unlocked around it, or a shaded
// bevelled panel.
void box_pixels(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shade) {
  // The frame must be locked on entry, and it is locked again on return. The renderer takes two
  // corners rather than a size, hence x + w and y + h.
  if (draw_CurrentView.hardware && hw3d_Active && hw3d_Descriptor.hw3d_FillRect) {
    disp_Unlock();
    hw3d_Descriptor.hw3d_FillRect(x, y, x + w, y + h, shade);
    disp_Lock();
    return;
  }
  // The test of bytes also guards the division of the pitch below, which turns bytes into pixels:
  // 1280 at 2 bytes per pixel gives 640.
  if (!draw_CurrentView.pixels || draw_CurrentView.bytes <= 0) return;
  // The panel shades the screen it is drawn on, whatever blit target was set last.
  uint8_t* keep = gfx_Context.destination;
  const int32_t keep_pitch = gfx_Context.destination_pitch;
  draw_SetBlitDest(draw_CurrentView.pixels, draw_CurrentView.pitch / draw_CurrentView.bytes);
  draw_ShadedPanel(x, y, w, h, shade);
  draw_SetBlitDest(keep, keep_pitch);
}
// The same in 320-unit coordinates.
void box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shade) { box_pixels(S(x), S(y), S(w), S(h), shade); }

// The position is in pixels and the colour is an interface colour number, looked up here. A null
// text draws nothing, so callers can pass text(n) straight in.
void shadowed(const char* t, const _FONT* font, int32_t x, int32_t y, int32_t colour, int32_t mode) {
  if (t) gfx_DrawStringShadowed(t, font, x, y, code(colour), mode);
}
void centred(const char* t, const _FONT* font, int32_t y, int32_t colour) {
  if (t) shadowed(t, font, gfx_CentreStringX(t, font), y, colour, 1);
}

// Bits 1 and 2 are tested separately, so "not on the ground" is a weaker condition than
// "airborne". Null gives false in both helpers.
bool airborne(const DCB* w) { return w && (w->kind_flags & 1); }
bool on_ground(const DCB* w) { return w && (w->kind_flags & 2); }
const DCB* target_of(const DCB* aircraft) {
  const _CLIENT_DCB* a = dcb_Long(aircraft);
  return a ? a->target : nullptr;
}
bool attacked(const DCB* object) { return object && objq_NearestAttacker(object).object != nullptr; }

// Only result 1, a won mission, carries its variables and statistics over to the saved copies;
// after any other result the earlier saved state stays as it was.
void copy_saved_state() {
  if (goal_MissionResult() != 1) return;
  std::memcpy(goal_SavedCampaignVars, goal_CampaignVars, sizeof goal_SavedCampaignVars);
  goal_SavedMissionStats = goal_MissionStats;
}

// The statistics columns: column 0 at 30, column k the 16-bit number field of text 622 + k (-1 without it).
void columns(int32_t x[7]) {
  x[0] = 30;
  for (int32_t k = 1; k < 7; ++k) {
    const _TEXT_RESOURCE_ENTRY* e = bin_GameStrings ? bin_GetEntry(bin_GameStrings, 622 + k) : nullptr;
    x[k] = e ? static_cast<int16_t>(e->words[0] & 0xFFFF) : -1;
  }
}

// One missing text of 622 to 638 suppresses the whole header, and header_rows then leaves y where
// it was.
bool header_texts_present() {
  for (int32_t n = 622; n <= 638; ++n)
    if (!text(n)) return false;
  return true;
}

// The mask picks the columns: 0x80 heads the first column with the class texts, 1 with the weapon
// texts, and 0x80 wins if both are set. Bits 0x02 to 0x10 and 0x40 are columns 1 to 4 and 6, that
// is 1 << column.
void header_rows(int32_t* y, uint32_t mask, const int32_t x[7]) {
  if (!header_texts_present()) return;
  struct Col {
    uint32_t bit;
    int32_t column, top, bottom;
  };
  // Each heading has two lines, and the lower text is the upper number plus 8, as with 623 and
  // 631.
  const Col cols[] = {
      {0x02, 1, 623, 631}, {0x04, 2, 624, 632}, {0x08, 3, 625, 633}, {0x10, 4, 626, 634}, {0x40, 6, 628, 636}};
  if (mask & 0x80) {
    shadowed(text(637), message_font(), S(x[0]), S(*y), 0, 1);
    shadowed(text(638), message_font(), S(x[0]), S(*y + 11), 0, 1);
  } else if (mask & 1) {
    shadowed(text(622), message_font(), S(x[0]), S(*y), 0, 1);
    shadowed(text(630), message_font(), S(x[0]), S(*y + 11), 0, 1);
  }
  for (const Col& c : cols) {
    if (!(mask & c.bit) || x[c.column] < 0) continue;
    shadowed(text(c.top), message_font(), S(x[c.column]), S(*y), 0, 1);
    shadowed(text(c.bottom), message_font(), S(x[c.column]), S(*y + 11), 0, 1);
  }
  *y += 22;
}

// A record whose first counter is 0 takes no row and leaves y alone, so the table closes up. The
// label is used only with mask bit 0x80; otherwise the name comes from the weapon type.
void stats_row(const _GOAL_WEAPON_RECORD& r, int32_t* y, uint32_t mask, int32_t label, const int32_t x[7]) {
  if (r.counters[0] == 0) return;
  const _FONT* f = message_font();
  if (mask & 0x80)
    shadowed(text(label), f, S(x[0]), S(*y), 5, 1);
  else if (mask & 1)
    shadowed(text(weap_TypeNameText(r.type)), f, S(x[0]), S(*y), 5, 1);
  char line[32];
  for (int32_t k = 0; k < 4; ++k) {
    // Counter k belongs to column k + 1, so 2 << k gives the same bits as the header: k = 3 tests
    // 0x10 for column 4.
    if (!(mask & (2u << k)) || x[k + 1] < 0) continue;
    print_Format("%ld", line, sizeof line, r.counters[k]);
    shadowed(line, f, S(x[k + 1]), S(*y), 4, 1);
  }
  // Text 629 is itself the format of the percentage, so without it the column is left out.
  if ((mask & 0x40) && x[6] >= 0 && text(629)) {
    print_Format(text(629), line, sizeof line, ovl_StatsPercent(r.counters[0], r.counters[1]));
    shadowed(line, f, S(x[6]), S(*y), 2, 1);
  }
  *y += 11;
}

}  // namespace

// These numbers must agree with the page_Select calls below: 4 after an abort, 6 for a pause, 1
// from the pause page.
void mpages_Register() {
  page_Register(1, chat_MenuDraw, chat_MenuKey);
  page_Register(2, ovl_CommandPageDraw, ovl_CommandPageKey);
  page_Register(4, ovl_StatsPageDraw, ovl_StatsPageKey);
  page_Register(6, ovl_PausePageDraw, ovl_PausePageKey);
}

void chat_AbortMenuOpen() { g_menu = kAbortMenu; }

// The shadow goes down first, one pixel right and below, so that the text covers it. The loop runs
// to the entry with text 0, which each menu must end with.
void chat_MenuDraw() {
  if (!can_draw()) return;
  box(95, 108, 130, 24, 4);
  int32_t y = 113;
  for (const _MENU_ENTRY* e = g_menu; e->text; ++e, y += 8) {
    const char* t = text_or_missing(e->text);
    const _FONT* f = message_font();
    int32_t x = gfx_CentreStringX(t, f);
    gfx_PutString(t, f, x + 1, S(y) + 1, code(10), 1);
    gfx_PutString(t, f, x, S(y), code(0), 4);
  }
}

// Y runs the routine of the first entry only, however many entries the menu shows.
void chat_MenuKey() {
  uint16_t key = page_Keys.code_mods, ch = page_Keys.char_mods;
  if (key == kEscape || ch == 'n' || ch == 'N') {
    page_Back();
  } else if (ch == 'y' || ch == 'Y') {
    if (g_menu[0].routine) g_menu[0].routine();
  }
}

void chat_AbortConfirm() {
  if (!session_IsMission) {
    page_Close();
    session_SetExitRequest(1);
    return;
  }
  // A mission already won keeps result 1; any other result becomes 3.
  if (goal_MissionResult() != 1) goal_SetMissionResult(3);
  page_Select(4);
  player_Crash();
  // The menu can be reached from the pause page with the game still paused, so the pause is lifted
  // here for the statistics page.
  if (game_Paused) {
    game_Paused = 0;
    snd_PauseMixer(0);
  }
}

// The cases follow the command texts 587 to 596. Without a wingman, or with a number outside 0 to
// 9, the answer is false. Commands 3 and 7 need a target and split on its side, enemy for 3 and
// not enemy for 7; command 6 also needs that friendly target to be under attack.
bool ovl_CommandAvailable(int32_t n, const DCB* aircraft) {
  const DCB* w = ai_Wingman(aircraft);
  if (!w) return false;
  int32_t state = ai_UnitState(w);
  const DCB* target = target_of(aircraft);
  switch (n) {
    case 0: return airborne(w) && state != 4;
    case 1: return airborne(w) && attacked(w);
    case 2:
    case 4:
    case 5: return (state == 2 || state == 4) && airborne(w) && ai_NearestEnemy(w);
    case 3: return !on_ground(w) && target && (target->side_flags & DCB_ENEMY);
    case 6: return target && !(target->side_flags & DCB_ENEMY) && airborne(w) && attacked(target);
    case 7: return !on_ground(w) && target && !(target->side_flags & DCB_ENEMY);
    case 8: return airborne(w) && attacked(aircraft);
    case 9: return airborne(w) && state != 2;
    default: return false;
  }
}

// The box is as wide as the widest of the ten lines and the no-wingman text, so its width does not
// change with the commands available. Height and row steps are pixels: ten rows of 12 starting 36
// down end at 156 of 180.
void ovl_CommandPageDraw() {
  if (!can_draw()) return;
  const DCB* aircraft = player_LastAircraft();
  const _FONT* f = message_font();
  char line[160];
  int32_t widest = gfx_StringWidth(text_or_missing(kNoWingman), f);
  for (int32_t n = 0; n < 10; ++n) {
    print_Format("~0%d) ~5%s", line, sizeof line, n, text_or_missing(kCommandFirst + n));
    int32_t w = gfx_StringWidth(line, f);
    if (w > widest) widest = w;
  }
  int32_t w0 = widest + S(24);
  box_pixels(S(10), S(15), w0, 180, 5);
  const char* title = text_or_missing(kCommandTitle);
  shadowed(title, f, w0 / 2 - gfx_StringWidth(title, f) / 2 + S(10), S(15) + 12, 0, 1);
  int32_t y = S(15) + 36;
  if (!ai_Wingman(aircraft)) {
    const char* none = text_or_missing(kNoWingman);
    shadowed(none, f, w0 / 2 - gfx_StringWidth(none, f) / 2 + S(10), y, 2, 1);
    return;
  }
  for (int32_t n = 0; n < 10; ++n, y += 12) {
    const char* t = text_or_missing(kCommandFirst + n);
    if (ovl_CommandAvailable(n, aircraft)) {
      print_Format("~%c%d) ~%c%s", line, sizeof line, '0', n, '5', t);
      gfx_DrawStringShadowed(line, f, S(10) + 12, y, code(10), 4);
    } else {
      print_Format("%d) %s", line, sizeof line, n, t);
      gfx_PutString(line, f, S(10) + 12, y, code(10), 1);
    }
  }
}

// Esc and W must come without modifiers, since code_mods is compared; Scroll Lock is compared by
// its bare code and works with them too.
void ovl_CommandPageKey() {
  uint16_t key = page_Keys.code_mods;
  if (key == kEscape || key == kPlainW || page_Keys.code == kScrollLock) {
    page_Back();
    return;
  }
  const DCB* aircraft = player_LastAircraft();
  if (!ai_Wingman(aircraft) || page_Keys.code < '0' || page_Keys.code > '9') return;
  int32_t n = page_Keys.code - '0';
  // Checked again here because the situation may have changed since the page was drawn; a refused
  // digit leaves the page open.
  if (!ovl_CommandAvailable(n, aircraft)) return;
  if (player_Hooks.queue_wing_command) player_Hooks.queue_wing_command(static_cast<uint16_t>(n));
  page_Back();
}

// The division truncates, so 1 hit in 3 shots gives 33. The unsigned product holds up to
// 42,949,672 hits.
uint32_t ovl_StatsPercent(int32_t shots, int32_t hits) {
  if (shots == 0) return 0;
  return static_cast<uint32_t>(hits) * 100u / static_cast<uint32_t>(shots);
}

void ovl_StatsPageDraw() {
  ovl_KeyHelpTop = ovl_KeyHelpTop < 0 ? 0 : ovl_KeyHelpTop;
  if (!can_draw()) return;
  int32_t x[7];
  columns(x);
  box(20, 20, 280, 200, 5);
  int32_t y = 28;
  centred(text(kStatsTitle), large_font(), S(y), 0);
  y += 22;
  const _FONT* f = message_font();
  char line[160];
  const char* format = text(kResultFormat);
  // A result outside 0 to 3 is shown as result 0, which keeps the text number within 613 to 616.
  int32_t result = goal_MissionResult() >= 0 && goal_MissionResult() <= 3 ? goal_MissionResult() : 0;
  if (format) {
    print_Format(format, line, sizeof line, text_or_missing(kResultFirst + result));
    shadowed(line, f, S(30), S(y), 5, 1);
  }
  y += 22;
  const int32_t lists[3][2] = {{GOAL_PRIMARY, 609}, {GOAL_SECONDARY, 610}, {GOAL_BONUS, 602}};
  for (const auto& l : lists) {
    const _GOAL_LIST& g = goal_Lists[l[0]];
    if (g.count == 0 || !text(l[1])) continue;
    // Prints achieved goals out of active ones: 5 active with 2 remaining gives 3 and 5.
    print_Format(text(l[1]), line, sizeof line, g.active - g.remaining, g.active);
    shadowed(line, f, S(30), S(y), 5, 1);
    y += 11;
  }
  y += 11;
  const _GOAL_MISSION_STATS& st = goal_MissionStats;
  // Each row is a format text and its two values; a row whose first value is 0 is skipped and
  // takes no space.
  const int32_t counters[4][3] = {{604, st.leading[0], st.block_words[0]},
                                  {605, st.leading[1], st.block_words[1]},
                                  {606, st.leading[2], 0},
                                  {607, st.leading[3], 0}};
  for (const auto& c : counters) {
    if (c[1] == 0 || !text(c[0])) continue;
    print_Format(text(c[0]), line, sizeof line, c[1], c[2]);
    shadowed(line, f, S(30), S(y), 5, 1);
    y += 11;
  }
  y += 11;
  bool any = false;
  // Both tables, classes and single weapons, depend on at least one class having a nonzero first
  // counter.
  for (const _GOAL_WEAPON_RECORD& r : st.classes) any = any || r.counters[0] != 0;
  if (any) {
    header_rows(&y, 0xfe, x);
    y += 11;
    const int32_t labels[5] = {639, 640, 641, 642, 643};
    // The fifth class gets mask 0x82, its label and first counter only, with no hits or
    // percentage.
    for (int32_t i = 0; i < 5; ++i) stats_row(st.classes[i], &y, i < 4 ? 0xfe : 0x82, labels[i], x);
    y += 11;
    header_rows(&y, 0x7f, x);
    y += 11;
    // The count is held to 0 to 32 before it indexes the weapon records.
    int32_t count = st.weapon_count < 0 ? 0 : (st.weapon_count > 32 ? 32 : st.weapon_count);
    for (int32_t i = 0; i < count; ++i) {
      // The type flags choose the row: 0x1, 0x8 or 0x20 gives all columns, 0x10 alone gives name
      // and first counter, and other types get no row.
      uint32_t flags = weap_TypeFlags(st.weapons[i].type);
      if (flags & (0x1 | 0x20 | 0x8))
        stats_row(st.weapons[i], &y, 0x7f, 0, x);
      else if (flags & 0x10)
        stats_row(st.weapons[i], &y, 3, 0, x);
    }
  }
  print_Format("%s   %s", line, sizeof line, text_or_missing(kFooterLeft), text_or_missing(kFooterRight));
  int32_t fx = gfx_CentreStringX(line, f);
  gfx_PutString(line, f, fx, S(205), code(10), 4);
}

// Key 1 asks for exit 2, a restart; key 2 or Esc asks for exit 1. The state is copied before
// either request is made.
void ovl_StatsPageKey() {
  uint16_t key = page_Keys.code;
  if (key == '1') {
    copy_saved_state();
    session_SetExitRequest(2);
  } else if (key == '2' || page_Keys.code_mods == kEscape) {
    copy_saved_state();
    session_SetExitRequest(1);
  }
}

// Call it only while the game runs: a second call would overwrite ovl_PauseStart and lose the
// ticks paused so far.
void ovl_PauseGame() {
  game_Paused = 1;
  ovl_PauseStart = app_TickCount.load();
  snd_PauseMixer(1);
  ovl_PauseCameraSave();
  page_Select(6);
}

void ovl_PausePageDraw() {
  if (!can_draw()) return;
  const char* t = text(kPausedText);
  // The height 236 is in pixels and is not scaled with the view.
  if (t) gfx_DrawStringShadowed(t, large_font(), gfx_CentreStringX(t, large_font()), 236, code(5), 1);
}

void ovl_PausePageKey() {
  uint16_t key = page_Keys.code_mods;
  if (key == kPause) {
    game_Paused = 0;
    page_Close();
    snd_PauseMixer(0);
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks.
    ovl_PausedTicks += app_TickCount.load() - ovl_PauseStart;
    ovl_PauseCameraRestore();
  } else if (key == kEscape) {
    // game_Paused stays set under the abort menu, so going back from it returns to a page that can
    // still resume.
    page_Select(1);
  }
}

void ovl_ObjectivesDraw() {
  if (!can_draw()) return;
  box(10, 10, 300, 220, 5);
  centred(text(kObjectivesTitle), message_font(), S(20), 0);
  int32_t y = S(20) + 30;
  struct Heading {
    int32_t list, text, heading, pending, achieved;
  };
  const Heading headings[] = {{GOAL_PRIMARY, 20, 5, 0, 6},
                              {GOAL_SECONDARY, 21, 4, 0, 6},
                              {GOAL_BONUS, 22, 11, 0, 6},
                              {GOAL_FAIL, 23, 12, 0, 2}};
  char line[256];
  for (const Heading& h : headings) {
    const _GOAL_LIST& g = goal_Lists[h.list];
    // An empty list shows no heading either.
    if (g.count == 0 || !g.items) continue;
    if (const char* t = text(h.text)) {
      shadowed(t, message_font(), S(20), y, h.heading, 1);
      y += 10;
    }
    for (int32_t i = 0; i < g.count; ++i) {
      const _GOAL_ITEM& item = g.items[i];
      // Goals without a text are hidden and take no row.
      if (!item.text) continue;
      if (item.achieved) {
        print_Format("%s  - %s", line, sizeof line, item.text,
                     text_or_missing(h.list == GOAL_FAIL ? kFailed : kAchieved));
        shadowed(line, small_font(), S(20), y, h.achieved, 1);
      } else {
        shadowed(item.text, small_font(), S(20), y, h.pending, 1);
      }
      y += 10;
    }
    y += 10;
  }
}

// Rows are counted even when nothing can be drawn, so the answer and the scroll limit do not
// depend on the view.
int32_t ovl_KeyHelpDraw() {
  if (!ovl_KeyHelpSource.count || !ovl_KeyHelpSource.row) return 0;
  if (ovl_KeyHelpTop < 0) ovl_KeyHelpTop = 0;
  bool visible = can_draw();
  if (visible) box(60, 10, 200, 220, 3);
  int32_t total = ovl_KeyHelpSource.count();
  // The rows start at y 10 of the box's layout and follow each other 11 pixels apart, so that 39 of them fit in
  // the box at 640 x 480.
  int32_t drawn = 0, y = S(10);
  char input[64], action[64];
  for (int32_t i = ovl_KeyHelpTop; i < total && drawn < 39; ++i) {
    // A row without text uses up neither one of the 39 places nor any height.
    if (!ovl_KeyHelpSource.row(i, input, sizeof input, action, sizeof action)) continue;
    if (visible) {
      draw_Line(S(60), y + 17, S(260) - 1, y + 17, code(10));
      shadowed(input, small_font(), S(60), y, 0, 1);
      shadowed(action, small_font(), S(250) - gfx_StringWidth(action, small_font()), y, 1, 1);
    }
    ++drawn;
    y += 11;
  }
  // Backs up one row per call: with 5 rows and top 6, this call draws none and sets 5, the next
  // sets 4, and the one after shows the last row.
  if (drawn == 0 && ovl_KeyHelpTop > 0) --ovl_KeyHelpTop;
  return drawn;
}
