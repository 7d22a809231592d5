// Menu text entries and scroll areas: editing a caller's buffer from the key ring, and block texts stepped
// by arrow buttons and a draggable thumb.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/clk.h"
#include "frontend/mnu_engine.h"
#include "frontend/mnu_internal.h"
#include "shell/winput.h"

namespace {

// Edits text entries and moves scroll areas once per menu tick. An entry joins a text record of
// the same name to a buffer owned by the caller: it must be bound before editing can begin, and
// keys then change the buffer directly while the text shows the part that fits. A scroll area
// likewise drives the text of its name; buttons and thumb both change first_line, and the tick
// then enables or disables the buttons to match. This one undo buffer serves every entry, so it
// holds the text of the last one begun.
char g_undo[256];  // mnu_UndoText: the buffer as it was when editing began

// The text's own font comes first, then its window's font; the result is null when neither is
// found.
const _FONT* entry_font(_MNU_CONTEXT* c, const _MNU_TEXT* t) {
  if (_MNU_FONT* f = mnu_FontFind(c, t->font_name)) return &f->font;
  _MNU_WINDOW* w = mnu_WindowFind(c, t->window_name);
  return w ? w->font : nullptr;
}

void invalidate_entry(_MNU_CONTEXT* c, const _MNU_TEXTENTRY* e) {
  int32_t rect[4] = {e->left, e->top, e->right, e->bottom};
  mnu_Invalidate(c, e->window_name, rect, 0);
}

bool printable(int32_t character) { return character >= 0x20 && character < 0x7F; }

void entry_keys(_MNU_CONTEXT* c, _MNU_TEXTENTRY* e) {
  _MNU_TEXT* t = e->text;
  const _FONT* font = entry_font(c, t);
  int32_t width = e->right - e->left;
  // The end routine may stop the editing, and then no further key is popped; the rest stay in the
  // ring.
  for (uint32_t key = winput_PopKey(); key; key = e->editing ? winput_PopKey() : 0) {
    invalidate_entry(c, e);
    // The second byte is the character and the lowest byte the key code. A key with a printable
    // character is typed and never compared with the codes below.
    int32_t character = static_cast<int32_t>((key >> 8) & 0xFF);
    int32_t code = static_cast<int32_t>(key & 0xFF);
    size_t length = std::strlen(e->buffer);
    // The shown part keeps its start while the text still points into the buffer; otherwise it
    // starts again at the front.
    const char* start = t->text && t->text >= e->buffer && t->text <= e->buffer + length ? t->text : e->buffer;
    if (printable(character)) {
      // One byte is kept for the terminator, so a size of 8 takes 7 characters and further ones
      // are dropped.
      if (static_cast<int32_t>(length) < e->size - 1) {
        e->buffer[length] = static_cast<char>(character);
        e->buffer[length + 1] = 0;
      }
      // The shown part starts later while it and the caret do not fit.
      const char* end = e->buffer + std::strlen(e->buffer);
      while (font && start < end && gfx_StringWidth(start, font) + gfx_StringWidth("_", font) >= width) ++start;
      mnu_TextSetValue(c, t->name, start);
    } else if (code == 8 || code == 46) {
      if (length == 0) continue;  // an empty entry stays as it is
      e->buffer[length - 1] = 0;
      // Moves the shown part back with the deletion, so it keeps its length: with 5 characters
      // shown from index 2, deleting one shows indices 1 to 3.
      if (start > e->buffer) --start;
      mnu_TextSetValue(c, t->name, start);
    } else if (code == 27) {
      std::strncpy(e->buffer, g_undo, static_cast<size_t>(e->size));
      // strncpy writes no terminator when the undo text fills the whole size.
      e->buffer[e->size - 1] = 0;
      mnu_TextSetValue(c, t->name, e->buffer);
      // The old text is already back in the buffer when the routine runs. Return calls it with the
      // same argument but leaves the edited text.
      if (e->end_routine) e->end_routine(0);
    } else if (code == 13) {
      if (e->end_routine) e->end_routine(0);
    }
  }
}

_MNU_IMAGE_AREA* thumb_of(_MNU_SCROLL* s) {
  // Found again by name each time: binding another scroll area re-sorts the image areas.
  s->thumb = s->context ? mnu_ImageAreaFind(s->context, s->name) : nullptr;
  return s->thumb;
}

void invalidate_text(_MNU_SCROLL* s) {
  if (!s->text) return;
  s->text->flags |= MNU_TXT_REDRAW;
  int32_t rect[4] = {s->text->left, s->text->top, s->text->right, s->text->bottom};
  mnu_Invalidate(s->context, s->window_name, rect, 0);
}

// Callers must have checked s->text. With 40 lines, 10 per step and first_line 20, steps is 4 and
// step is 2, so a track from 100 to 190 puts the thumb at 160.
void place_thumb(_MNU_SCROLL* s) {
  int32_t steps = s->lines_per_step > 0 ? s->text->line_count / s->lines_per_step : 0;
  int32_t j = s->text->first_line;
  s->step = s->lines_per_step > 0 ? j / s->lines_per_step : 0;
  // With a single step there is nowhere to move, and the division by steps - 1 below would be by
  // zero.
  if (steps <= 1) return;
  _MNU_IMAGE_AREA* thumb = thumb_of(s);
  if (!thumb) return;
  float y = static_cast<float>(s->track_top) + static_cast<float>(s->track_bottom - s->track_top) /
                                                   static_cast<float>(steps - 1) * static_cast<float>(s->step);
  mnu_ScrollThumbMove(s, thumb->x, static_cast<int32_t>(y));
}

// With 40 lines and 10 per step the last start is 29; a short text gives 0.
int32_t last_first_line(const _MNU_SCROLL* s) { return std::max(0, s->text->line_count - s->lines_per_step - 1); }

// True while every line of the text fits in its rectangle.
bool text_fits(_MNU_CONTEXT* c, const _MNU_SCROLL* s) {
  const _FONT* font = entry_font(c, s->text);
  int32_t h = mnu_FontLineHeight(font);
  // A font without a line height counts as fitting, which also avoids dividing by zero. A
  // rectangle 100 high with 12-high lines holds 8.
  return h <= 0 || s->text->line_count <= (s->text->bottom - s->text->top) / h;
}

}  // namespace

void mnu_TypingSet(int32_t flag) { mnu_Typing = flag; }

void mnu_TextEntryBind(_MNU_CONTEXT* c, const char* name, char* buffer, int32_t size, void (*end_routine)(int32_t),
                       const char* font_name) {
  _MNU_TEXTENTRY* e = mnu_TextEntryFind(c, name);
  _MNU_TEXT* t = mnu_TextFind(c, name);
  if (!e || !t || !buffer || size < 1) return;
  // Ends the caller's text within its size, so the later strlen calls stay inside the buffer. The
  // buffer must outlive the binding.
  buffer[size - 1] = 0;
  e->size = size;
  e->buffer = buffer;
  e->text = t;
  e->end_routine = end_routine;
  e->bound = 1;
  std::snprintf(t->font_name, sizeof(t->font_name), "%s", font_name ? font_name : "");
  mnu_TextSetValue(c, name, buffer);
}

void mnu_TextEntryBegin(_MNU_CONTEXT* c, const char* name) {
  _MNU_TEXTENTRY* e = mnu_TextEntryFind(c, name);
  // An unbound entry has no text or buffer to use below.
  if (!e || !e->bound) return;
  e->editing = 1;
  mnu_TypingSet(1);
  e->text->state = MNU_HOVER;
  e->text->flags |= MNU_TXT_CARET | MNU_TXT_REDRAW;
  std::snprintf(g_undo, sizeof(g_undo), "%s", e->buffer);
}

void mnu_TextEntryEnd(_MNU_CONTEXT* c, const char* name) {
  _MNU_TEXTENTRY* e = mnu_TextEntryFind(c, name);
  if (!e) return;
  e->editing = 0;
  // Lets mnu_AcceptCancelRun act on the accept and cancel flags again.
  mnu_TypingSet(0);
  if (e->text) {
    e->text->state = MNU_NORMAL;
    e->text->flags &= ~MNU_TXT_CARET;
    e->text->flags |= MNU_TXT_REDRAW;
  }
  invalidate_entry(c, e);
  g_undo[0] = 0;
}

void mnu_TextEntriesUpdate(_MNU_CONTEXT* c) {
  if (!c) return;
  for (int32_t i = 0; i < c->entry_count; ++i) {
    _MNU_TEXTENTRY* e = &c->entries[i];
    if (e->name[0] && e->editing && e->bound) entry_keys(c, e);
  }
  // A second pass, because bound entries need their button step whether or not they are being
  // edited.
  for (int32_t i = 0; i < c->entry_count; ++i) {
    _MNU_TEXTENTRY* e = &c->entries[i];
    if (!e->name[0] || !e->bound) continue;
    _MNU_WINDOW* w = mnu_WindowFind(c, e->window_name);
    if (w && (w->flags & MNU_WND_VISIBLE)) mnu_EntryButtonStep(c, e, w->x, w->y);
  }
}

void mnu_ScrollBind(_MNU_CONTEXT* c, const char* name) {
  _MNU_SCROLL* s = mnu_ScrollFind(c, name);
  _MNU_TEXT* t = mnu_TextFind(c, name);
  if (!s || !t || (t->flags & MNU_TXT_IMAGE)) return;
  s->context = c;
  s->text = t;
  t->first_line = 0;
  s->up = mnu_ButtonFind(c, s->up_name);
  s->down = mnu_ButtonFind(c, s->down_name);
  if (!s->up || !s->down) return;
  // The scroll record becomes the argument of each button's press callback, so the record must not
  // move while bound.
  if (s->up->press) s->up->press->argument = reinterpret_cast<intptr_t>(s);
  if (s->down->press) s->down->press->argument = reinterpret_cast<intptr_t>(s);
  _MNU_IMAGE_AREA a = {};
  std::memcpy(a.name, s->name, sizeof(a.name));
  std::memcpy(a.window_name, s->window_name, sizeof(a.window_name));
  std::memcpy(a.image_name, s->thumb_name, sizeof(a.image_name));
  a.x = s->track_left;
  a.y = s->track_top;
  mnu_ImageAreaBind(c, &a);
  s->thumb = mnu_ImageAreaAddSorted(c, &a);
  // Binding again replaces the old click region instead of leaving two on the panel.
  if (s->track) clk_RegionRemove(&clk_Panel, s->track);
  // The region reaches 15 pixels left of the track. It carries the scroll record and its handler
  // carries the context, which is how mnu_ScrollDrag gets both.
  s->track = clk_RegionAdd(&clk_Panel, s->track_left - 15, s->track_top, s->track_right, s->track_bottom,
                           reinterpret_cast<intptr_t>(s));
  clk_HandlerAdd(s->track, CLK_LEFT_DOWN, mnu_ScrollDrag, reinterpret_cast<intptr_t>(c));
}

void mnu_ScrollUnbind(_MNU_CONTEXT* c, const char* name) {
  _MNU_SCROLL* s = mnu_ScrollFind(c, name);
  if (!s || !s->track) return;
  // Only the click region goes; the text, buttons and thumb stay attached.
  clk_RegionRemove(&clk_Panel, s->track);
  s->track = nullptr;
}

void mnu_ScrollSetText(_MNU_CONTEXT* c, const char* name, const char* text) {
  _MNU_SCROLL* s = mnu_ScrollFind(c, name);
  _MNU_TEXT* t = s ? (s->text ? s->text : mnu_TextFind(c, name)) : nullptr;
  // Only the pointer is stored, so the caller must keep the characters alive. first_line is not
  // reset.
  if (t) t->text = text;
}

void mnu_ScrollUp(_MNU_SCROLL* s) {
  if (!s || !s->text) return;
  s->text->first_line = std::max(0, s->text->first_line - s->lines_per_step);
  invalidate_text(s);
  place_thumb(s);
}

void mnu_ScrollDown(_MNU_SCROLL* s) {
  if (!s || !s->text) return;
  // With 40 lines and 10 per step, a start of 25 goes to 29 rather than 35.
  s->text->first_line = std::min(s->text->first_line + s->lines_per_step, last_first_line(s));
  invalidate_text(s);
  place_thumb(s);
}

void mnu_ScrollThumbMove(_MNU_SCROLL* s, int32_t x, int32_t y) {
  _MNU_IMAGE_AREA* thumb = s ? thumb_of(s) : nullptr;
  if (!thumb) return;
  // The size is taken before the move so that the thumb keeps it. On a track from 100 to 190, a
  // 20-high thumb asked to go to 185 stops at 170.
  int32_t height = thumb->bottom - thumb->y, width = thumb->right - thumb->x;
  y = std::max(s->track_top, std::min(y, s->track_bottom - height));
  thumb->x = x;
  thumb->y = y;
  thumb->right = x + width;
  thumb->bottom = y + height;
  int32_t track[4] = {s->track_left, s->track_top, s->track_right, s->track_bottom};
  // Invalidates the whole track, which covers both the place the thumb left and its new one.
  mnu_Invalidate(s->context, s->window_name, track, 0);
  thumb->flags |= MNU_AREA_REDRAW;
}

void mnu_ScrollDrag(_CLICK_REGION* region, intptr_t argument) {
  auto* c = reinterpret_cast<_MNU_CONTEXT*>(argument);
  auto* s = region ? reinterpret_cast<_MNU_SCROLL*>(region->user) : nullptr;
  if (!c || !s || !s->text || !s->text->text || !s->up || !s->down) return;
  if (s->up->state == MNU_DISABLED && s->down->state == MNU_DISABLED) return;
  _MNU_IMAGE_AREA* thumb = thumb_of(s);
  _MNU_WINDOW* w = mnu_WindowFind(c, s->window_name);
  if (!thumb || !w) return;
  s->dragging = 1;
  clk_SetRepeatInterval(&clk_Panel, 1);
  int32_t n = s->text->line_count, step = s->lines_per_step > 0 ? s->lines_per_step : 1;
  int32_t track = s->track_bottom - s->track_top;
  int32_t ih = thumb->bottom - thumb->y;
  // The panel's pointer is made relative to the window, as the track and thumb are.
  int32_t pointer_y = region->panel->y - w->y;
  int32_t y = thumb->y;
  if (std::abs(pointer_y - y) > 4 * ih) {
    if (n / step > 1) {
      int32_t jump = static_cast<int32_t>(static_cast<float>(s->jump) * static_cast<float>(track) /
                                          static_cast<float>(n / step - 1));
      y += pointer_y > y ? jump : -jump;
    }
    clk_SetRepeatInterval(&clk_Panel, 8);
  } else {
    y = pointer_y;
  }
  // A track without height scrolls to the top.
  int32_t j = track > 0 ? static_cast<int32_t>(static_cast<float>(y - s->track_top) / static_cast<float>(track) *
                                               static_cast<float>(n))
                        : 0;
  s->step = j / step;
  // The position may lie above or below the track, so the line is limited here;
  // mnu_ScrollThumbMove limits the thumb itself.
  s->text->first_line = std::clamp(j, 0, last_first_line(s));
  invalidate_text(s);
  mnu_ScrollThumbMove(s, thumb->x, y);
}

void mnu_ScrollsUpdate(_MNU_CONTEXT* c) {
  if (!c) return;
  clk_RepeatTick(&clk_Panel);
  for (int32_t i = 0; i < c->scroll_count; ++i) {
    _MNU_SCROLL* s = &c->scrolls[i];
    if (!s->name[0] || !s->text || !s->text->text || !s->up || !s->down) continue;
    _MNU_WINDOW* w = mnu_WindowFind(c, s->window_name);
    if (!w || !(w->flags & MNU_WND_VISIBLE)) continue;
    int32_t j = s->text->first_line, n = s->text->line_count;
    // States are set only when they differ, so an unchanged button is left alone on each tick.
    if (j == 0 && s->up->state != MNU_DISABLED) mnu_ButtonRecordSetState(s->up, MNU_DISABLED);
    if (j > 0 && s->up->state == MNU_DISABLED) mnu_ButtonRecordSetState(s->up, MNU_NORMAL);
    // The end is reached at the last allowed start, or at once when the text is too short to
    // scroll.
    bool at_end = j == n - s->lines_per_step - 1 || s->lines_per_step + 1 >= n || text_fits(c, s);
    if (at_end && s->down->state != MNU_DISABLED) mnu_ButtonRecordSetState(s->down, MNU_DISABLED);
    if (!at_end && s->down->state == MNU_DISABLED) mnu_ButtonRecordSetState(s->down, MNU_NORMAL);
    s->dragging = 0;
  }
}
