// The quick-mission screen (WndQuickMis): the unlocked missions six rows at a time with arrows and a
// slider, the highlighted mission's description, a mission file of the player's own, and the way to the
// briefing.
#include <cstdio>
#include <cstring>

#include "frontend/clk.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "graphics/disp.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_openfile.h"
#include "shell/app_state.h"
#include "shell/appstr.h"
#include "shell/bin.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "world/level.h"
#include "world/orf.h"

// Runs a six-row window over an array of unlocked missions. mnu_QuickMisEnter copies the missions
// into the array, finds the current one and fills the rows. From then on the arrows, the slider
// and the row buttons share two indices: mnu_QuickMisTop for the first visible mission and
// mnu_QuickMisCursor for the highlighted one. Scrolling changes the first and refills the rows,
// and mnu_QuickMisTick, run from the update, then corrects button states and knob limits. Accept
// and back choose the next screen and raise mnu_ScreenDone; mnu_QuickMisLeave frees the array and
// drops the records found.
const _SCREEN_DESC mnu_QuickMisScreen = {mnu_QuickMisEnter, mnu_QuickMisUpdate, mnu_QuickMisDraw, mnu_QuickMisLeave, 0};

// Kept between visits.
int32_t mnu_QuickMisTop = 0;
int32_t mnu_QuickMisCursor = 0;
// Rebuilt at every entry, freed when the screen ends.
_QUICK_MISSION* mnu_QuickMisVisible = nullptr;
int32_t mnu_QuickMisVisibleCount = 0;
// Pixels of knob travel per mission scrolled. slider_create sets it only when the list is longer
// than the rows, so it is used only while a knob exists.
float mnu_QuickMisStep = 0;

namespace {

constexpr int32_t kRows = 6;
constexpr int32_t kRowGroup = 2;
// This product's layout (screen pixels).
constexpr int32_t kKnobX = 320, kTrackTop = 62, kTrackBottom = 378;
constexpr int32_t kTrackLeft = 300, kTrackRight = 343;
constexpr int32_t kListRect[4] = {28, 25, 342, 414};
constexpr char kKnobName[] = "QuickMis Slider";
// The mission loader's text for a file that is not a mission.
constexpr int32_t kBadMissionString = 49;

// The six rows (records found on first use, cleared when the screen ends).
struct Row {
  char button_name[MNU_NAME];
  char text_name[MNU_NAME];
  char text[256];
  _MNU_BUTTON* button;
  _MNU_TEXT* area;
};
Row g_rows[kRows];

// While the screen runs: the slider's knob and track, and the two list flags.
struct Slider {
  _MNU_IMAGE_AREA* knob = nullptr;
  _CLICK_REGION* track = nullptr;
  // Set when a drag has scrolled the list and cleared by the redraw, so a drag can move the list
  // once per drawing.
  bool list_moved = false;
  bool list_invalid = false;
};
Slider g_slider;

const char* str(const char* id) {
  _MNU_STRING* s = mnu_StringFind(mnu_Context, id);
  return s && s->text ? s->text : "";
}

// Builds three lines: the label, the title, then time of day and region. The last two are looked
// up by number, so a region value of 1 in the header reads the string HO_REGION_2. A string that
// is not found becomes empty text through str.
void format_row(char* out, size_t size, const _QUICK_MISSION& m) {
  char tod[32], region[32];
  std::snprintf(tod, sizeof tod, "HO_TOD_%d", m.header[MNU_QM_TIME_OF_DAY]);
  std::snprintf(region, sizeof region, "HO_REGION_%d", m.header[MNU_QM_REGION] + 1);
  std::snprintf(out, size, "%s%c%c%s%c%c%s %s %s %s%c%c", str("QM_LABEL"), '\r', '\n', m.title, '\r', '\n',
                str("QM_TIME"), str(tod), str("QM_REGION"), str(region), '\r', '\n');
}

// Highest index the first row may show. Ten missions give 10 - 6 = 4; six or fewer give 0, so the
// list cannot scroll.
int32_t max_top() { return mnu_QuickMisVisibleCount - kRows > 0 ? mnu_QuickMisVisibleCount - kRows : 0; }

// Derived from the knob's current rectangle, so callers must read it before they change y alone.
int32_t knob_height() { return g_slider.knob && g_slider.knob->image ? g_slider.knob->bottom - g_slider.knob->y : 0; }

void invalidate_knob() {
  if (!g_slider.knob) return;
  const int32_t rect[4] = {g_slider.knob->x, g_slider.knob->y, g_slider.knob->right, g_slider.knob->bottom};
  mnu_Invalidate(mnu_Context, "WndQuickMis", rect, 0);
}

// Takes the height first, because changing y would falsify it, and invalidates the rectangle both
// before and after the move so that the old place is repainted as well as the new one.
void move_knob(int32_t y) {
  if (!g_slider.knob) return;
  const int32_t h = knob_height();
  invalidate_knob();
  g_slider.knob->y = y;
  g_slider.knob->bottom = y + h;
  g_slider.knob->flags |= MNU_AREA_REDRAW;
  invalidate_knob();
}

// Turns a visible row into an index in the array. A row beyond the end, or an empty list, changes
// nothing. The description is fetched after the selection through mnu_QuickMissionSelected, and
// the text stays as it was if that returns null.
void select_row(int32_t r) {
  const int32_t index = mnu_QuickMisTop + r;
  if (index < 0 || index >= mnu_QuickMisVisibleCount) return;
  const _QUICK_MISSION& p = mnu_QuickMisVisible[index];
  mnu_QuickMissionSelect(p.campaign, p.mission);
  mnu_QuickMisCursor = index;
  if (_QUICK_MISSION* selected = mnu_QuickMissionSelected())
    mnu_TextSetValue(mnu_Context, "TxtQMBriefing", selected->description);
}

void slider_drag(_CLICK_REGION*, intptr_t);
void slider_hover(_CLICK_REGION*, intptr_t) { mnu_CursorSelect(mnu_Context, "Cursor2"); }
void slider_leave(_CLICK_REGION*, intptr_t) { mnu_CursorSelect(mnu_Context, "Cursor1"); }

void slider_create() {
  g_slider.knob = nullptr;
  g_slider.track = nullptr;
  // Seven is one more than the rows, so the division below has a divisor of at least 1. A shorter
  // list gets neither knob nor track, and the functions that use them test for null.
  if (mnu_QuickMisVisibleCount < 7) return;
  // With ten missions this is 316 / 4 = 79 pixels per mission, so a list starting at index 2 puts
  // the knob at 2 * 79 + 62 = 220.
  mnu_QuickMisStep = float(kTrackBottom - kTrackTop) / float(mnu_QuickMisVisibleCount - kRows);
  _MNU_IMAGE* image = mnu_ImageFind(mnu_Context, "ImageVSlider");
  if (image && !image->pixels) mnu_ImageLoad(mnu_Context, image);
  const int32_t w = image ? image->width : 0;
  // The image's height covers its frames together, so it is divided by their number to get the
  // height of one knob; a frame count of 0 is taken as 1.
  const int32_t h = image ? image->height / (image->frames > 0 ? image->frames : 1) : 0;
  const int32_t y = int32_t(float(mnu_QuickMisTop) * mnu_QuickMisStep) + kTrackTop;
  // Looked up by name before it is created, so an area still present from an earlier visit is used
  // again instead of being added twice.
  g_slider.knob = mnu_ImageAreaFind(mnu_Context, kKnobName);
  if (!g_slider.knob) {
    _MNU_IMAGE_AREA a = {};
    std::snprintf(a.name, sizeof a.name, "%s", kKnobName);
    std::snprintf(a.window_name, sizeof a.window_name, "WndQuickMis");
    std::snprintf(a.image_name, sizeof a.image_name, "ImageVSlider");
    a.x = kKnobX;
    a.y = y;
    mnu_ImageAreaBind(mnu_Context, &a);
    g_slider.knob = mnu_ImageAreaAddSorted(mnu_Context, &a);
  }
  if (g_slider.knob) {
    g_slider.knob->x = kKnobX;
    g_slider.knob->right = kKnobX + w;
    g_slider.knob->y = y;
    g_slider.knob->bottom = y + h;
  }
  g_slider.track = clk_RegionAdd(&clk_Panel, kTrackLeft, kTrackTop, kTrackRight, kTrackBottom, 0);
  if (!g_slider.track) return;
  clk_HandlerAdd(g_slider.track, CLK_LEFT_DOWN, slider_drag, 0);
  if (mnu_Cursor.hot_x == 0 && mnu_Cursor.hot_y == 0) clk_HandlerAdd(g_slider.track, CLK_MOVE, slider_hover, 0);
  clk_HandlerAdd(g_slider.track, CLK_LEAVE, slider_leave, 0);
}

void slider_drag(_CLICK_REGION*, intptr_t) {
  // Waits until mnu_QuickMisRedraw has cleared list_moved, so a held button cannot scroll the list
  // again before the last change is drawn.
  if (!g_slider.knob || !g_slider.track || g_slider.list_moved) return;
  clk_SetRepeatInterval(&clk_Panel, 1);
  const int32_t h = knob_height();
  int32_t pointer_y = 0;
  mnu_CursorHotPoint(nullptr, &pointer_y);
  int32_t top = g_slider.knob->y;
  // A pointer more than four knob heights away moves the knob by six missions' travel at a slower
  // repeat; a nearer one is followed directly. With 38 missions the step is 316 / 32 = 9.875, so a
  // jump is 59 pixels. A knob 16 high at 100 with the pointer at 200 goes to 159, and on the next
  // call to 200.
  if (top - pointer_y > 4 * h || pointer_y - top > 4 * h) {
    const int32_t step = int32_t(6.0f * mnu_QuickMisStep);
    top += pointer_y > top ? step : -step;
    clk_SetRepeatInterval(&clk_Panel, 8);
  } else {
    top = pointer_y;
  }
  move_knob(top);
  mnu_QuickMisDragTo(top);
}

}  // namespace

void mnu_QuickMisDragTo(int32_t knob_top) {
  // Maps the knob's position to a list index, truncated. With ten missions a knob at 220 gives 158
  // / 316 * 7 = 3.5, so index 3. The scale runs past max_top, so the clamp below holds the list at
  // its last page for the lower part of the track.
  int32_t list_top =
      int32_t(float(knob_top - kTrackTop) / float(kTrackBottom - kTrackTop) * float(mnu_QuickMisVisibleCount - 3));
  // Both arrows are released first because the list may be leaving an end; mnu_QuickMisTick
  // disables the one that has no way to go.
  mnu_ButtonSetState(mnu_Context, "BtnQMUp", MNU_NORMAL);
  mnu_ButtonSetState(mnu_Context, "BtnQMDown", MNU_NORMAL);
  if (list_top < 0) list_top = 0;
  if (list_top > max_top()) list_top = max_top();
  if (g_slider.knob) g_slider.knob->flags |= MNU_AREA_REDRAW;
  if (list_top != mnu_QuickMisTop) {
    mnu_QuickMisTop = list_top;
    mnu_QuickMisRowsFill();
    // The highlighted mission may now be in another row or out of view, so the rows are reset here
    // and mnu_QuickMisTick marks the right one again.
    mnu_ButtonGroupSet(mnu_Context, -1, kRowGroup, MNU_NORMAL, 1);
    g_slider.list_moved = true;
    g_slider.list_invalid = true;
  }
}

// Counts the unlocked missions first so that the array has the exact size, then fills it with the
// same test. The old array is released and the count zeroed before the allocation, so a failure
// leaves an empty list that the other functions can handle.
void mnu_QuickMisVisibleBuild() {
  int32_t count = 0;
  for (_QUICK_MISSION* r = mnu_QuickMissionList.head; r; r = r->next) count += r->unlocked ? 1 : 0;
  if (mnu_QuickMisVisible) mem_Free(mnu_QuickMisVisible);
  mnu_QuickMisVisible = nullptr;
  mnu_QuickMisVisibleCount = 0;
  if (count == 0) return;
  mnu_QuickMisVisible =
      static_cast<_QUICK_MISSION*>(mem_Alloc(uint32_t(count) * sizeof(_QUICK_MISSION), 4, 0, "QuickMission List"));
  if (!mnu_QuickMisVisible) return;
  for (_QUICK_MISSION* r = mnu_QuickMissionList.head; r; r = r->next)
    if (r->unlocked) mnu_QuickMisVisible[mnu_QuickMisVisibleCount++] = *r;
}

int32_t mnu_QuickMisVisibleIndex() {
  const _QUICK_MISSION* s = mnu_QuickMissionSelected();
  if (!s) return 0;
  // Compared by campaign and mission number, since the array holds copies whose addresses differ
  // from the list's records. Without a match the first entry is used.
  for (int32_t i = 0; i < mnu_QuickMisVisibleCount; ++i)
    if (mnu_QuickMisVisible[i].campaign == s->campaign && mnu_QuickMisVisible[i].mission == s->mission) return i;
  return 0;
}

void mnu_QuickMisRowsFill() {
  for (int32_t r = 0; r < kRows; ++r) {
    Row& row = g_rows[r];
    std::snprintf(row.button_name, sizeof row.button_name, "BtnQMSel%d", r);
    std::snprintf(row.text_name, sizeof row.text_name, "TxtQMSel%d", r);
    // Rows start out disabled and are enabled again below once they have a mission. A selected
    // button is left alone, so refilling does not drop the highlight.
    if (mnu_ButtonGetState(mnu_Context, row.button_name) != MNU_SELECTED)
      mnu_ButtonSetState(mnu_Context, row.button_name, MNU_DISABLED);
    if (!row.button || !row.area) {
      row.button = mnu_ButtonFind(mnu_Context, row.button_name);
      row.area = mnu_TextFind(mnu_Context, row.text_name);
      mnu_ButtonSetLabel(mnu_Context, row.text_name, row.button_name);
    }
    const int32_t index = mnu_QuickMisTop + r;
    // A row past the end of the list, like one whose region is 0 below, is passed over before its
    // text is set.
    if (index >= mnu_QuickMisVisibleCount) continue;
    const _QUICK_MISSION& p = mnu_QuickMisVisible[index];
    if (p.header[MNU_QM_REGION] == 0) continue;
    format_row(row.text, sizeof row.text, p);
    if (mnu_ButtonGetState(mnu_Context, row.button_name) == MNU_DISABLED)
      mnu_ButtonSetState(mnu_Context, row.button_name, MNU_NORMAL);
    mnu_TextSetValue(mnu_Context, row.text_name, row.text);
  }
}

void mnu_QuickMisTick() {
  if (mnu_QuickMisVisibleCount > kRows) {
    // The arrow callbacks and the slider enable arrows without checking the ends, so the limits
    // are applied here: Down is disabled on the last page and Up on the first.
    if (mnu_QuickMisTop == mnu_QuickMisVisibleCount - kRows &&
        mnu_ButtonGetState(mnu_Context, "BtnQMDown") != MNU_DISABLED)
      mnu_ButtonSetState(mnu_Context, "BtnQMDown", MNU_DISABLED);
    if (mnu_QuickMisTop == 0 && mnu_ButtonGetState(mnu_Context, "BtnQMUp") != MNU_DISABLED)
      mnu_ButtonSetState(mnu_Context, "BtnQMUp", MNU_DISABLED);
    if (g_slider.knob) {
      const int32_t h = knob_height();
      // Dragging and paging can carry the knob outside the track, so it is pulled back here and
      // its bottom recomputed from the unchanged height.
      if (g_slider.knob->y < kTrackTop) g_slider.knob->y = kTrackTop;
      if (g_slider.knob->y > kTrackBottom - h) g_slider.knob->y = kTrackBottom - h;
      g_slider.knob->bottom = g_slider.knob->y + h;
    }
  } else {
    mnu_ButtonSetState(mnu_Context, "BtnQMUp", MNU_DISABLED);
    mnu_ButtonSetState(mnu_Context, "BtnQMDown", MNU_DISABLED);
    mnu_QuickMisTop = 0;
  }
  // The highlight belongs to a mission and not to a row. If scrolling has taken that mission out
  // of view, no row is selected here.
  const int32_t row = mnu_QuickMisCursor - mnu_QuickMisTop;
  if (row >= 0 && row < kRows) {
    char name[MNU_NAME];
    std::snprintf(name, sizeof name, "BtnQMSel%d", row);
    if (mnu_ButtonGetState(mnu_Context, name) != MNU_SELECTED) mnu_ButtonSetState(mnu_Context, name, MNU_SELECTED);
  }
  for (const Row& r : g_rows)
    if (r.area) r.area->flags |= MNU_TXT_REDRAW;
}

void mnu_QuickMisEnter() {
  mnu_UserMissionFile[0] = 0;
  mnu_UserMission = _QUICK_MISSION{};
  mnu_ScreenDone = 0;
  session_IsQuickMission = 1;
  // Must come before the index lookup, the row filling and slider_create, since they read the new
  // array and its count.
  mnu_QuickMisVisibleBuild();
  mnu_ButtonSetRepeat(mnu_Context, "BtnQMUp", 10, 4);
  mnu_ButtonSetRepeat(mnu_Context, "BtnQMDown", 10, 4);
  for (int32_t r = 0; r < kRows; ++r) {
    char name[MNU_NAME];
    std::snprintf(name, sizeof name, "BtnQMSel%d", r);
    mnu_ButtonSetFlags(mnu_Context, name, MNU_BTN_RADIO | MNU_BTN_LATCH);
  }
  mnu_ButtonSetState(mnu_Context, "BtnQMUp", MNU_NORMAL);
  mnu_ButtonSetState(mnu_Context, "BtnQMDown", MNU_NORMAL);
  const int32_t a = mnu_QuickMisVisibleIndex();
  // Puts the selected mission in the first row unless that would run past the end. With ten
  // missions, index 2 gives top 2 and row 0, while index 8 gives top 4 and row 4.
  mnu_QuickMisTop = a > max_top() ? max_top() : a;
  mnu_QuickMisCursor = a;
  mnu_ButtonGroupSet(mnu_Context, -1, kRowGroup, MNU_NORMAL, 0);
  mnu_QuickMisRowsFill();
  select_row(a - mnu_QuickMisTop);
  g_slider.list_moved = false;
  g_slider.list_invalid = false;
  slider_create();

  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "WndQuickMis");
  mnu_WindowShow(mnu_Context, "WndQuickMis");
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_AcceptHookSet([](int32_t) { cbQMAccept(0); });
  mnu_CancelHookSet([](int32_t) { cbQMBack(0); });
  mnu_HoverCount = 0;
  mnu_QuickMisTick();
  mnu_Update(mnu_Context);
  // Coming back from the briefing plays the outgoing transition without a shape; other ways in
  // play the incoming one with the main menu's shape.
  if (state_Chain.previous == &mnu_MisBriefScreen)
    mnu_TransitionSet(mnu_Context, mnu_TransOutKind, "WndQuickMis", mnu_QuickMisRedraw, "TRANSITION_OUT", nullptr);
  else
    mnu_TransitionSet(mnu_Context, mnu_TransInKind, "WndQuickMis", mnu_QuickMisRedraw, "TRANSITION_IN", &mnu_MainShape);
}

int32_t mnu_QuickMisUpdate() {
  if (mnu_ScreenUpdate()) return 1;
  mnu_QuickMisTick();
  // The arrow keys hold the arrow buttons down.
  const char* names[2] = {"BtnQMUp", "BtnQMDown"};
  // The key table is indexed by 128 plus the low seven bits of the key code: VK_UP, 38, is entry
  // 166 and VK_DOWN, 40, is entry 168.
  const int32_t keys[2] = {128 + (VK_UP & 0x7F), 128 + (VK_DOWN & 0x7F)};
  for (int32_t i = 0; i < 2; ++i) {
    if (!winput_Keys.down[keys[i]]) continue;
    const int32_t state = mnu_ButtonGetState(mnu_Context, names[i]);
    // A button already pressed is not pressed again, and a disabled one stays so, which stops the
    // keys at the ends of the list. The tick above has just brought those states up to date.
    if (state != MNU_PRESSED && state != MNU_DISABLED) mnu_ButtonSetState(mnu_Context, names[i], MNU_PRESSED);
  }
  return 0;
}

void mnu_QuickMisRedraw() {
  mnu_WindowsDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndQuickMis");
  mnu_ImageAreasDraw(mnu_Context);
  // A drag asks for one invalidation of the whole list rectangle, so the flag is cleared as soon
  // as that is done.
  if (g_slider.list_invalid) {
    mnu_Invalidate(mnu_Context, "WndQuickMis", kListRect, 0);
    g_slider.list_invalid = false;
  }
  g_slider.list_moved = false;
}

void mnu_QuickMisDraw() { mnu_ScreenDraw(mnu_QuickMisRedraw); }

void mnu_QuickMisLeave() {
  for (Row& r : g_rows) r.button = nullptr, r.area = nullptr;
  // The region has to be removed before the reset on the next line, which loses the pointer to it.
  if (g_slider.track) clk_RegionRemove(&clk_Panel, g_slider.track);
  g_slider = Slider{};
  if (mnu_QuickMisVisible) mem_Free(mnu_QuickMisVisible);
  mnu_QuickMisVisible = nullptr;
  mnu_QuickMisVisibleCount = 0;
}

void cbQMSel0(intptr_t) { select_row(0); }
void cbQMSel1(intptr_t) { select_row(1); }
void cbQMSel2(intptr_t) { select_row(2); }
void cbQMSel3(intptr_t) { select_row(3); }
void cbQMSel4(intptr_t) { select_row(4); }
void cbQMSel5(intptr_t) { select_row(5); }

void cbQMUp(intptr_t) {
  if (mnu_QuickMisTop > 0) mnu_QuickMisTop--;
  mnu_ButtonSetState(mnu_Context, "BtnQMDown", MNU_NORMAL);
  mnu_QuickMisRowsFill();
  mnu_ButtonGroupSet(mnu_Context, -1, kRowGroup, MNU_NORMAL, 1);
  if (g_slider.knob) move_knob(int32_t(float(mnu_QuickMisTop) * mnu_QuickMisStep) + kTrackTop);
}

void cbQMDown(intptr_t) {
  // At the last page the index stays, but the rest still runs and leaves the states consistent for
  // the next tick.
  if (mnu_QuickMisTop < max_top()) mnu_QuickMisTop++;
  mnu_ButtonSetState(mnu_Context, "BtnQMUp", MNU_NORMAL);
  mnu_QuickMisRowsFill();
  mnu_ButtonGroupSet(mnu_Context, -1, kRowGroup, MNU_NORMAL, 1);
  if (g_slider.knob) {
    int32_t y = int32_t(float(mnu_QuickMisTop) * mnu_QuickMisStep) + kTrackTop;
    // On the last page the formula gives the track's bottom, for ten missions 4 * 79 + 62 = 378,
    // so the knob's height is taken off to keep it inside.
    if (y > kTrackBottom - knob_height()) y = kTrackBottom - knob_height();
    move_knob(y);
  }
}

void cbQMUser(intptr_t) {
  if (!disp_Windowed()) {
    // In full screen the setting is raised just long enough for mnu_VideoModeSet to read it, so
    // the file dialog opens over a windowed menu. It is back at 0 before the second mode change
    // further down.
    settings_Current.windowed_menus = 1;
    mnu_VideoModeSet();
    mnu_Invalidate(mnu_Context, "WndQuickMis", nullptr, 0);
    settings_Current.windowed_menus = 0;
  }
  char filter[256];
  // A Windows file filter is a list of pairs ended by a double zero. The two zero characters close
  // the label and the pattern, and snprintf's own terminator supplies the last one.
  std::snprintf(filter, sizeof filter, "%s%c%s%c", str("USER_DLG_FILTER1"), 0, str("USER_DLG_FILTER2"), 0);
  const char* title = str("USER_DLG_TITLE");
  bool loaded = false;
  if (app_AskOpenFileName(title, filter, mnu_UserMissionFile, MNU_USER_FILE)) {
    mnu_UserMissionFile[MNU_USER_FILE - 1] = 0;
    // Loaded quietly: a file that is not a mission is refused with the loader's own text.
    loaded = std::strlen(mnu_UserMissionFile) < sizeof level_MissionFile && orf_Load(mnu_UserMissionFile, 0) >= 0;
    if (loaded) {
      mnu_UserMission = _QUICK_MISSION{};
      // Without texts in the mission, the dialog's title stands in for both title and description;
      // with a title but no description it fills just the latter.
      if (!mnu_QuickMissionTexts(&mnu_UserMission, 0)) {
        std::snprintf(mnu_UserMission.title, sizeof mnu_UserMission.title, "%s", title);
        std::snprintf(mnu_UserMission.description, sizeof mnu_UserMission.description, "%s", title);
      } else if (!mnu_UserMission.description[0]) {
        std::snprintf(mnu_UserMission.description, sizeof mnu_UserMission.description, "%s", title);
      }
      // The header is copied while the mission is still loaded, so this must stay ahead of
      // orf_Free.
      if (Level.mission.header) std::memcpy(mnu_UserMission.header, Level.mission.header, MNU_QM_HEADER);
      mnu_UserMission.unlocked = 1;
      orf_Free();
    } else {
      mnu_QuickMisRefuse(mnu_UserMissionFile);
    }
  }
  // Reached after a cancelled dialog as well as a refused file; both forget the file name and the
  // record.
  if (!loaded) {
    mnu_UserMissionFile[0] = 0;
    mnu_UserMission = _QUICK_MISSION{};
  }
  mnu_VideoModeSet();
  mnu_Invalidate(mnu_Context, "WndQuickMis", nullptr, 0);
  if (loaded) cbQMAccept(0);
}

void cbQMAccept(intptr_t) {
  // The first accept or back wins: once mnu_ScreenDone is set, later calls cannot change the next
  // screen. Accepting also needs a selected mission, which going back does not.
  if (mnu_ScreenDone || !mnu_QuickMissionSelected()) return;
  state_SetNext(&mnu_MisBriefScreen);
  state_SetReturnTo(&mnu_QuickMisScreen);
  mnu_BriefingOrigin = &mnu_QuickMisScreen;
  mnu_ScreenDone = 1;
}

void cbQMBack(intptr_t) {
  if (mnu_ScreenDone) return;
  state_SetNext(&mnu_MainMenu);
  mnu_ScreenDone = 1;
}

void mnu_QuickMisRefuse(const char* file_name) {
  char text[512];
  print_Format(app_StringGet(kBadMissionString), text, sizeof text, file_name);
  plat_MessageBox(app_State.main_window, text, app_Title(), MB_OK | MB_ICONERROR);
}
