// The remapping pages of the options screen: twelve rows of actions and their keyboard or joystick
// bindings, the capture of a new binding, conflicts, defaults, delete, revert and the scroll bar.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/input/inmap.h"
#include "frontend/clk.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_options.h"
#include "platform/plat_win.h"
#include "shell/settings.h"
#include "shell/winput.h"

namespace {

constexpr int32_t kRows = 12;
// This product's scroll bar: the thumb's x, the track's top and bottom, the click region's columns.
constexpr int32_t kThumbX = 39, kScrollTop = 125, kScrollBottom = 308;
constexpr int32_t kScrollLeft = 29, kScrollRight = 57;
constexpr int32_t kTextSize = 128;

struct Row {
  char text[2][kTextSize];
};

// A binding the page had when it was built, for the revert.
struct Kept {
  // Held as a copy of the name and not as a pointer to the action, so kept_restore can look the
  // action up again after the map has been reloaded.
  std::string action;
  int32_t kind, type, code;
  uint32_t modifiers;
  int32_t hold;
};

// State shared by the page's functions. Rows show the actions from scroll onward, and selected is
// a row counted from 0 relative to it. capture_start fills captured and sets capture; the key and
// joystick watchers then collect modifiers in held until assign or capture_end finishes.
struct Remap {
  Row rows[kRows] = {};
  int32_t scroll = 0, count = 0;
  // Pixels of thumb travel per action scrolled, or 0 when the actions fit on the page.
  float step = 0;
  bool capture = false;
  _INMAP_ACTION* captured = nullptr;
  int32_t selected = 0;
  uint32_t held = 0;
  _CLICK_REGION* region = nullptr;
  int32_t confirm = 0;  // the question open: 0 revert, 1 default all
  std::vector<Kept> kept;
  char status[kTextSize] = {};
  char question[256] = {};
};
Remap g_remap;

const char* str(const char* id) {
  _MNU_STRING* s = mnu_StringFind(mnu_Context, id);
  return s ? s->text : nullptr;
}

// Page 6 stands for the joystick and other pages for the keyboard. Bindings are read, removed and
// added through this kind and the type below, so one page's edits leave the other device alone.
int32_t page_kind() { return mnu_OptionPage() == 6 ? INMAP_JOYSTICK : INMAP_KEYBOARD; }
int32_t page_type() { return mnu_OptionPage() == 6 ? settings_Current.joystick_type : 0; }

// Returns the action's first binding for the page's device, or null. A keyboard binding matches
// whatever its type, while a joystick binding must have the type now set. Display and conflict
// checks both rest on this one binding.
const _INMAP_INPUT* page_binding(const _INMAP_ACTION* a) {
  const int32_t kind = page_kind(), type = page_type();
  for (const _INMAP_INPUT* i = a->first_input; i; i = i->action_next)
    if (i->kind == kind && (kind == INMAP_KEYBOARD || i->type == type)) return i;
  return nullptr;
}

// Walks the linked list from its head; a negative index or one past the end gives null, which
// callers take as no action.
_INMAP_ACTION* action_at(int32_t index) {
  if (!inmap_Current || index < 0) return nullptr;
  _INMAP_ACTION* a = inmap_Current->first_action;
  for (int32_t i = 0; a && i < index; ++i) a = a->next;
  return a;
}

// Looks through the whole map and not just the visible rows, so a conflict that is scrolled out of
// view is still reported.
void status_show() {
  const char* id = "OPT_INPUT_OFF";
  if (inmap_Current)
    for (const _INMAP_ACTION* a = inmap_Current->first_action; a; a = a->next)
      if (mnu_RemapBindingConflicts(a)) id = "OPT_CONFLICT";
  mnu_TextSetString(mnu_Context, "TxtOptP5Status", id);
}

// Adds a word, with a space before it unless the text is still empty: "Ctrl" and then "A" give
// "Ctrl A". The buffer must be a terminated one of kTextSize bytes; longer text is cut, and a null
// or empty word is skipped.
void append(char* out, const char* word) {
  if (!word || !word[0]) return;
  const size_t n = std::strlen(out);
  std::snprintf(out + n, kTextSize - n, "%s%s", n ? " " : "", word);
}

void row_names(int32_t r, char* button, char* a, char* b) {
  std::snprintf(button, MNU_NAME, "BtnOpt5Item%d", r + 1);
  std::snprintf(a, MNU_NAME, "TxtRemapItem%dA", r + 1);
  std::snprintf(b, MNU_NAME, "TxtRemapItem%dB", r + 1);
}

void rows_fill() {
  char button[MNU_NAME], a_name[MNU_NAME], b_name[MNU_NAME];
  // Outside a capture no row is chosen, so the highlight goes and the two buttons that act on a
  // single action are disabled. During a capture they keep their state, because this function also
  // runs at modifier changes.
  if (!g_remap.capture) {
    for (int32_t r = 0; r < kRows; ++r) {
      row_names(r, button, a_name, b_name);
      if (mnu_ButtonGetState(mnu_Context, button) == MNU_SELECTED) mnu_ButtonSetState(mnu_Context, button, MNU_NORMAL);
    }
    mnu_ButtonSetState(mnu_Context, "BtnOpt5DefaultItem", MNU_DISABLED);
    mnu_ButtonSetState(mnu_Context, "BtnOpt5DeleteItem", MNU_DISABLED);
    g_remap.selected = 0;
  }
  const _INMAP_ACTION* a = action_at(g_remap.scroll);
  for (int32_t r = 0; r < kRows; ++r, a = a ? a->next : nullptr) {
    row_names(r, button, a_name, b_name);
    Row& row = g_remap.rows[r];
    if (!a || a->number == 0) {
      row.text[0][0] = row.text[1][0] = 0;
    } else if (a->handler) {
      if (const char* t = inmap_Text(a->number)) std::snprintf(row.text[0], kTextSize, "%s", t);
      // The text for no binding goes in first and is replaced below only if the page's binding has
      // a known input name.
      std::snprintf(row.text[1], kTextSize, "%s", str("OPT_NONE") ? str("OPT_NONE") : "");
      const _INMAP_INPUT* b = page_binding(a);
      const _INMAP_INPUT_NAME* name = b ? inmap_InputFind(b->kind, b->code) : nullptr;
      if (name) {
        row.text[1][0] = 0;
        // The row being captured shows the modifiers held right now beside its old key; the others
        // show the stored ones.
        const uint32_t flags = (g_remap.capture && a == g_remap.captured) ? g_remap.held : b->modifiers;
        if (flags & INMAP_ALT) append(row.text[1], str("OPT_ALT"));
        if (flags & INMAP_CTRL) append(row.text[1], str("OPT_CTRL"));
        if (flags & INMAP_SHIFT) append(row.text[1], str("OPT_SHIFT"));
        append(row.text[1], inmap_Text(name->text));
        if (mnu_RemapBindingConflicts(a)) append(row.text[1], str("OPT_CONFLICT_MARKER"));
      }
    }
    mnu_TextSetValue(mnu_Context, a_name, row.text[0]);
    mnu_TextSetValue(mnu_Context, b_name, row.text[1]);
    if (_MNU_BUTTON* bt = mnu_ButtonFind(mnu_Context, button)) bt->flags |= MNU_BTN_REDRAW;
  }
}

// Moves the thumb without checking the track's limits. The size is read before the edges change,
// and just the old rectangle is invalidated, with the redraw flag covering the new place.
void thumb_place(int32_t y) {
  _MNU_IMAGE_AREA* t = mnu_ImageAreaFind(mnu_Context, "WndOptPage5Slider");
  if (!t) return;
  const int32_t w = t->right - t->x, h = t->bottom - t->y;
  const int32_t old[4] = {t->x, t->y, t->right, t->bottom};
  mnu_Invalidate(mnu_Context, "WndOption", old, 0);
  t->x = kThumbX;
  t->y = y;
  t->right = kThumbX + w;
  t->bottom = y + h;
  t->flags |= MNU_AREA_REDRAW;
}

// Leaves typing mode and the key lock alone; mnu_RemapKeyWatch releases both at the next key event
// that finds no capture.
void capture_end() {
  g_remap.capture = false;
  g_remap.captured = nullptr;
  g_remap.held = 0;
}

void assign(int32_t code) {
  _INMAP_ACTION* a = g_remap.captured;
  if (!a || !inmap_Current) return;
  // The old bindings for this device go before the new one is added, so the action ends up with
  // exactly the captured input. The held modifiers must be used before capture_end clears them.
  inmap_ActionInputsRemove(inmap_Current, a->name, page_kind(), page_type());
  inmap_InputAdd(a, page_kind(), page_type(), code, g_remap.held, a->flag);
  if (_MNU_IMAGE_AREA* t = mnu_ImageAreaFind(mnu_Context, "WndOptPage5Slider")) t->flags |= MNU_AREA_REDRAW;
  mnu_OptionBindingsChanged();
  capture_end();
  status_show();
  rows_fill();
}

// Clamps the index and refills the rows but leaves the thumb to its caller. If the index is
// unchanged it returns early, so small thumb movements do not refill the page or end a capture.
void scroll_to(int32_t index) {
  const int32_t top = g_remap.count - kRows > 0 ? g_remap.count - kRows : 0;
  if (index < 0) index = 0;
  if (index > top) index = top;
  if (index == g_remap.scroll) return;
  g_remap.scroll = index;
  g_remap.capture = false;
  mnu_TypingSet(0);
  status_show();
  rows_fill();
}

void scroll_drag(_CLICK_REGION*, intptr_t) {
  // The guard stops a second page action while one is pending, and the count test keeps the
  // divisor in index_of above 0.
  if (mnu_OptionPageGuard() || g_remap.count <= kRows) return;
  mnu_OptionPageGuardSet();
  clk_SetRepeatInterval(&clk_Panel, 1);
  _MNU_IMAGE_AREA* t = mnu_ImageAreaFind(mnu_Context, "WndOptPage5Slider");
  const int32_t thumb_y = t ? t->y : kScrollTop;
  int32_t y = 0;
  mnu_CursorHotPoint(nullptr, &y);
  // Thumb travel for one page of twelve rows. With 36 actions the step is 183 / 24 = 7.625, so a
  // jump is 91 pixels.
  const int32_t jump = int32_t(g_remap.step * kRows);
  const auto index_of = [](int32_t at) {
    return int32_t(float(at - kScrollTop) / float(kScrollBottom - kScrollTop) * float(g_remap.count - kRows));
  };
  // A pointer farther away than one page moves the thumb a page towards it, which cannot
  // overshoot. With 36 actions, a thumb at 125 and the pointer at 250, the thumb goes to 216 and
  // the index to 11. The next call is within reach, so the thumb goes to 250 and the index to 16.
  if (y - thumb_y > jump || thumb_y - y > jump) {
    const int32_t to = thumb_y + (y > thumb_y ? jump : -jump);
    thumb_place(to);
    clk_SetRepeatInterval(&clk_Panel, 8);
    scroll_to(index_of(to));
  } else {
    thumb_place(y);
    scroll_to(index_of(y));
    // thumb_place invalidates the rectangle it finds, so this second call covers the place the
    // thumb has just moved to.
    thumb_place(y);
  }
}

void scroll_hover(_CLICK_REGION*, intptr_t) { mnu_CursorSelect(mnu_Context, "Cursor2"); }
void scroll_leave(_CLICK_REGION*, intptr_t) { mnu_CursorSelect(mnu_Context, "Cursor1"); }

void kept_take() {
  g_remap.kept.clear();
  if (!inmap_Current) return;
  for (const _INMAP_ACTION* a = inmap_Current->first_action; a; a = a->next)
    for (const _INMAP_INPUT* i = a->first_input; i; i = i->action_next)
      if (i->kind == page_kind() && (i->kind == INMAP_KEYBOARD || i->type == page_type()))
        g_remap.kept.push_back({a->name, i->kind, i->type, i->code, i->modifiers, i->hold});
}

// Clears the page's device from every action before adding anything. An action that had no binding
// at the snapshot has no entry in it, so clearing is what makes it unbound again. Names no longer
// in the map are skipped.
void kept_restore(const std::vector<Kept>& kept) {
  if (!inmap_Current) return;
  for (_INMAP_ACTION* a = inmap_Current->first_action; a; a = a->next)
    inmap_ActionInputsRemove(inmap_Current, a->name, page_kind(), page_type());
  for (const Kept& k : kept)
    if (_INMAP_ACTION* a = inmap_ActionFind(inmap_Current, k.action.c_str()))
      inmap_InputAdd(a, k.kind, k.type, k.code, k.modifiers, k.hold);
  mnu_OptionBindingsChanged();
}

// Resets one action, or the whole map when given null. Old bindings are removed first so that the
// defaults replace them and are not added beside them.
void defaults(_INMAP_ACTION* only) {
  if (!inmap_Current) return;
  for (_INMAP_ACTION* a = inmap_Current->first_action; a; a = a->next) {
    if (only && a != only) continue;
    inmap_ActionInputsRemove(inmap_Current, a->name, page_kind(), page_type());
    inmap_ActionDefaultsApply(inmap_Current, a->name, page_kind(), page_type(), inmap_BuiltInDefaults);
  }
  mnu_OptionBindingsChanged();
  capture_end();
  status_show();
  rows_fill();
}

// Takes a row counted from 0; a row without an action starts nothing. The two buttons enabled here
// act on the row stored in selected.
void capture_start(int32_t row) {
  _INMAP_ACTION* a = action_at(g_remap.scroll + row);
  if (!a) return;
  mnu_ButtonSetState(mnu_Context, "BtnOpt5DefaultItem", MNU_NORMAL);
  mnu_ButtonSetState(mnu_Context, "BtnOpt5DeleteItem", MNU_NORMAL);
  g_remap.selected = row;
  g_remap.captured = a;
  const char* text = inmap_Text(a->number);
  const char* format = str("OPT_INPUT_ONFOR");
  if (text && format)
    std::snprintf(g_remap.status, sizeof g_remap.status, format, text);
  else
    std::snprintf(g_remap.status, sizeof g_remap.status, "%s", str("OPT_INPUT_ON") ? str("OPT_INPUT_ON") : "");
  mnu_TextSetValue(mnu_Context, "TxtOptP5Status", g_remap.status);
  g_remap.capture = true;
  g_remap.held = 0;
  mnu_TypingSet(1);
}

void confirm_open(int32_t which) {
  // While this flag is up the key and joystick watchers ignore input, so a key pressed in the
  // dialog cannot become a binding. confirm_close clears it as its last step.
  mnu_OptionDialogOpenSet(1);
  g_remap.confirm = which;
  mnu_PopupSet(mnu_Context, nullptr, nullptr, -1, MNU_POPUP_MIDDLE);
  mnu_PopupSetRect(0, 0, 640, 480, MNU_POPUP_MIDDLE);
  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "WndDlg");
  mnu_WindowShow(mnu_Context, "WndDlg");
  mnu_CancelHookSet([](int32_t) { cbOptCancel(0); });
  mnu_HoverCount = 0;
  mnu_CursorSelect(mnu_Context, "Cursor1");
  const char* page = str(mnu_OptionPage() == 5 ? "OPT_PAGE5_TITLE" : "OPT_PAGE6_TITLE");
  const char* format = str(which ? "OPT_DEFAULT_CONFIRM" : "OPT_REVERT_CONFIRM");
  if (format) {
    std::snprintf(g_remap.question, sizeof g_remap.question, format, page ? page : "");
    mnu_TextSetValue(mnu_Context, "TxtDlgText", g_remap.question);
  }
}

void confirm_close(bool confirmed) {
  mnu_WindowHide(mnu_Context, "WndDlg");
  mnu_HoverCount = 0;
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_WindowActivate(mnu_Context, "WndOption");
  mnu_WindowShow(mnu_Context, "WndOption");
  // Copied before mnu_OptionPageStep, so a snapshot taken anew during that call cannot replace the
  // one to be restored. The copy is put back below, and later reverts return to the same bindings.
  const std::vector<Kept> kept = g_remap.kept;
  mnu_OptionPageStep(0);
  mnu_CancelHookSet([](int32_t) { cbOptAccept(0); });
  if (confirmed && g_remap.confirm == 1) defaults(nullptr);
  if (confirmed && g_remap.confirm == 0) {
    kept_restore(kept);
    g_remap.kept = kept;
    rows_fill();
  }
  status_show();
  mnu_PopupClear();
  mnu_OptionDialogOpenSet(0);
}

}  // namespace

int32_t mnu_RemapCount() { return g_remap.count; }
int32_t mnu_RemapScrollIndex() { return g_remap.scroll; }
bool mnu_RemapCapturing() { return g_remap.capture; }
// Rows count from 1 here, unlike in the rest of the page; outside 1 to 12 the result is an empty
// string.
const char* mnu_RemapRowText(int32_t row, bool binding) {
  return row >= 1 && row <= kRows ? g_remap.rows[row - 1].text[binding ? 1 : 0] : "";
}

bool mnu_RemapBindingConflicts(const _INMAP_ACTION* action) {
  if (!action || !inmap_Current) return false;
  const _INMAP_INPUT* b = page_binding(action);
  if (!b) return false;
  for (const _INMAP_ACTION* a = inmap_Current->first_action; a; a = a->next) {
    const _INMAP_INPUT* other = page_binding(a);
    // A conflict needs the same input and the same modifiers, so a key alone and that key with
    // Ctrl do not clash. The action's own binding is left out, and unbound actions never conflict.
    if (other && other != b && other->code == b->code && other->modifiers == b->modifiers) return true;
  }
  return false;
}

void mnu_RemapPageBuild() {
  g_remap.scroll = 0;
  g_remap.count = 0;
  thumb_place(kScrollTop);
  char button[MNU_NAME], a_name[MNU_NAME], b_name[MNU_NAME];
  for (int32_t r = 0; r < kRows; ++r) {
    row_names(r, button, a_name, b_name);
    g_remap.rows[r] = Row{};
    mnu_ButtonSetLabel(mnu_Context, a_name, button);
    mnu_ButtonSetLabel(mnu_Context, b_name, button);
    mnu_TextLink(mnu_Context, b_name, a_name);
    mnu_ButtonSetFlags(mnu_Context, button, MNU_BTN_RADIO | MNU_BTN_LATCH);
  }
  // The map is loaded afresh, so the steps below have to follow in order: count the usable
  // actions, derive the step from the count, take the snapshot, then clear the capture, whose
  // pointer belonged to the former map, before the rows are drawn.
  inmap_Free();
  inmap_Load();
  inmap_UnboundActionsRemove(inmap_Current);
  if (inmap_Current)
    for (const _INMAP_ACTION* a = inmap_Current->first_action; a; a = a->next)
      if (a->number != 0 && a->handler) g_remap.count++;
  // With 36 actions this is 183 / 24 = 7.625. Up to twelve actions give 0, which also avoids
  // dividing by zero.
  g_remap.step = g_remap.count > kRows ? float(kScrollBottom - kScrollTop) / float(g_remap.count - kRows) : 0;
  kept_take();
  capture_end();
  status_show();
  rows_fill();
}

void mnu_RemapEnd() {
  capture_end();
  g_remap.scroll = 0;
  thumb_place(kScrollTop);
}

void mnu_RemapScrollButtons() {
  const int32_t top = g_remap.count - kRows;
  const auto set = [](const char* name, bool enabled) {
    const int32_t state = mnu_ButtonGetState(mnu_Context, name);
    // The state is changed only when it is wrong, so an enabled button that is being pressed is
    // not reset by this check.
    if (enabled && state == MNU_DISABLED) mnu_ButtonSetState(mnu_Context, name, MNU_NORMAL);
    if (!enabled && state != MNU_DISABLED) mnu_ButtonSetState(mnu_Context, name, MNU_DISABLED);
  };
  set("BtnOpt5Up", top > 0 && g_remap.scroll > 0);
  set("BtnOpt5Down", top > 0 && g_remap.scroll < top);
}

void mnu_RemapRegionsAdd() {
  g_remap.region = clk_RegionAdd(&clk_Panel, kScrollLeft, kScrollTop, kScrollRight, kScrollBottom, 0);
  if (!g_remap.region) return;
  clk_HandlerAdd(g_remap.region, CLK_LEFT_DOWN, scroll_drag, 0);
  clk_HandlerAdd(g_remap.region, CLK_MOVE, scroll_hover, 0);
  clk_HandlerAdd(g_remap.region, CLK_LEAVE, scroll_leave, 0);
  // The region starts out disabled and reacts only after mnu_RemapRegionEnable turns it on.
  clk_RegionDisable(g_remap.region);
}

void mnu_RemapRegionsRemove() {
  if (g_remap.region) clk_RegionRemove(&clk_Panel, g_remap.region);
  // Resets the whole page state, snapshot included, and must follow the removal because it clears
  // the region pointer.
  g_remap = Remap{};
}

void mnu_RemapRegionEnable(bool enabled) {
  if (!g_remap.region) return;
  if (enabled)
    clk_RegionEnable(g_remap.region);
  else
    clk_RegionDisable(g_remap.region);
}

// Scrolls by a signed number of rows. Unlike scroll_to it also places the thumb: with 36 actions,
// index 10 puts it at 125 + 76 = 201. A capture in progress is dropped, since its row moves away.
void mnu_RemapScroll(int32_t step) {
  if (mnu_OptionPageGuard()) return;
  mnu_OptionPageGuardSet();
  const int32_t top = g_remap.count - kRows > 0 ? g_remap.count - kRows : 0;
  int32_t index = g_remap.scroll + step;
  if (index > top) index = top;
  if (index < 0) index = 0;
  g_remap.scroll = index;
  thumb_place(kScrollTop + int32_t(float(index) * g_remap.step));
  g_remap.capture = false;
  mnu_TypingSet(0);
  status_show();
  rows_fill();
}

void mnu_RemapKeyWatch(uint32_t vk, int32_t down) {
  if (mnu_OptionPage() < 5 || mnu_OptionDialogOpen()) return;
  // With no capture running, a key event serves to hand typing and the keys back to the rest of
  // the program.
  if (!g_remap.capture) {
    mnu_TypingSet(0);
    winput_LockKeys(0);
    return;
  }
  winput_LockKeys(1);
  if (vk == VK_ESCAPE) {
    if (down) {
      capture_end();
      mnu_TextSetString(mnu_Context, "TxtOptP5Status", "OPT_INPUT_OFF");
    }
  } else if (vk == VK_CONTROL || vk == VK_SHIFT) {
    // Ctrl and Shift are collected as modifiers and never assigned by themselves; releasing one
    // takes it out again before the final key is chosen.
    const uint32_t flag = vk == VK_CONTROL ? INMAP_CTRL : INMAP_SHIFT;
    if (down)
      g_remap.held |= flag;
    else
      g_remap.held &= ~flag;
  } else if (vk == VK_MENU) {
    if (!down) g_remap.held &= ~INMAP_ALT;
  } else if (mnu_OptionPage() == 5) {
    assign(int32_t(vk));
    return;
  }
  // Refreshes the captured row so that it shows the modifiers now held, or the stored binding
  // after Escape.
  rows_fill();
}

void mnu_RemapJoyWatch(int32_t input, int32_t down) {
  if (mnu_OptionPage() != 6 || mnu_OptionDialogOpen()) return;
  if (!g_remap.capture || !down) {
    mnu_TypingSet(0);
    return;
  }
  // An input number outside the range is ignored and the capture goes on waiting.
  if (input >= 0 && input < INMAP_JOY_INPUTS) assign(input);
}

void cbOptRemapPageUp(intptr_t argument) { mnu_RemapScroll(int32_t(argument)); }
void cbOptRemapPageDown(intptr_t argument) { mnu_RemapScroll(int32_t(argument)); }
// In these twelve callbacks the row comes from the argument, counted from 0, and not from the
// number in the function's name.
void cbOptRemap1(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap2(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap3(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap4(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap5(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap6(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap7(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap8(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap9(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap10(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap11(intptr_t argument) { capture_start(int32_t(argument)); }
void cbOptRemap12(intptr_t argument) { capture_start(int32_t(argument)); }
// The argument picks the question, 0 for revert and 1 for the defaults, and confirm_close later
// acts on the stored value.
void cbOptRevert(intptr_t argument) { confirm_open(int32_t(argument)); }
void cbOptDefaultAll(intptr_t argument) { confirm_open(int32_t(argument)); }
void cbOptOk(intptr_t) { confirm_close(true); }
void cbOptCancel(intptr_t) { confirm_close(false); }

void cbOptDefault1(intptr_t) {
  if (_INMAP_ACTION* a = action_at(g_remap.scroll + g_remap.selected)) defaults(a);
}

// Removes the binding for this page's device alone. The action stays in the list, and its row then
// shows the text for no binding.
void cbOptDelete1(intptr_t) {
  _INMAP_ACTION* a = action_at(g_remap.scroll + g_remap.selected);
  if (!a || !inmap_Current) return;
  inmap_ActionInputsRemove(inmap_Current, a->name, page_kind(), page_type());
  mnu_OptionBindingsChanged();
  status_show();
  rows_fill();
}
