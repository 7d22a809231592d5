// Menu text areas: values, partners, invalidation and drawing of single lines, blocks and inline images.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_internal.h"
#include "graphics/draw.h"

// Draws the texts of a window from their records, working by a redraw flag. Setting a value or
// invalidating an overlapping rectangle raises the flag; mnu_TextsDraw then draws the flagged
// texts of a visible window and clears it. Each text goes either to the image path or to the
// string path, which splits again into single lines and wrapped blocks. Block layout needs the
// line buffer declared here, which mnu_ContextFree resets to null.
char* mnu_FontLineBuffer = nullptr;

namespace {

// Falls back to the window's font when the text's own is not found. The record is then null, and
// set_ramp leaves the current colours alone.
const _FONT* text_font(_MNU_CONTEXT* c, const _MNU_TEXT& t, const _MNU_WINDOW& w, _MNU_FONT** record) {
  *record = mnu_FontFind(c, t.font_name);
  if (*record) return &(*record)->font;
  return w.font;
}

void set_ramp(const _MNU_FONT* font, int32_t state) {
  if (!font) return;
  // Each state uses two neighbouring colours, the ends of the ramp. Hover, pressed and selected
  // share the highlight pair.
  int32_t first = MNU_NORMAL_START;
  if (state == MNU_HOVER || state == MNU_PRESSED || state == MNU_SELECTED) first = MNU_HIGHLIGHT_START;
  if (state == MNU_DISABLED) first = MNU_DISABLED_START;
  const _MNU_RGB& a = font->colours[first];
  const _MNU_RGB& b = font->colours[first + 1];
  gfx_SetBlitColourRamp(a.red, a.green, a.blue, b.red, b.green, b.blue);
}

void draw_block(_MNU_TEXT* t, const _FONT* font, const std::string& text, int32_t x, int32_t y, int32_t width,
                int32_t height, int32_t line_height) {
  if (!mnu_FontLineBuffer || line_height <= 0) return;
  _TEXT_BLOCK block = {};
  block.lines = mnu_FontLineBuffer;
  block.capacity = MNU_LINE_BUFFER;
  block.width = static_cast<int16_t>(width);
  block.x = static_cast<int16_t>(x);
  block.y = static_cast<int16_t>(y);
  block.line_spacing = static_cast<int16_t>(line_height);
  gfx_LayoutTextBlock(text.c_str(), font, &block);
  // Written back to the record, so the number of laid-out lines is known outside this call.
  t->line_count = block.line_count;
  // Only whole lines count: a height of 100 with lines of 16 fits 6. The first line is clamped
  // between 0 and the line count, so 9 of 5 lines becomes 5.
  int32_t fit = height / line_height;
  int32_t first = t->first_line < t->line_count ? t->first_line : t->line_count;
  if (first < 0) first = 0;
  if (fit > 0) gfx_DrawTextBlock(&block, font, 0, 0, first, fit);
}

void draw_text(_MNU_CONTEXT* c, _MNU_TEXT* t, const _MNU_WINDOW& w) {
  _MNU_FONT* record = nullptr;
  const _FONT* font = text_font(c, *t, w, &record);
  if (!font || !t->text) return;
  int32_t W = t->right - t->left, H = t->bottom - t->top;
  // Measured without the caret, so a caret that comes and goes does not shift centred or
  // right-aligned text.
  int32_t tw = gfx_StringWidth(t->text, font), h = mnu_FontLineHeight(font);
  int32_t pad = 0, voff = 0;
  if (!(t->flags & MNU_TXT_BLOCK)) {
    pad = 8;
    voff = (H - h) / 2;
    if (voff < 0) voff = 0;
  }
  // Later flags override earlier ones. For a box 100 by 20 and a text 40 by 12, pad is 8 by
  // default, 52 right, 30 centred, -48 before and 108 after; the last two set voff to 8, on the
  // box's bottom edge, instead of the centred 4.
  if (t->flags & MNU_TXT_RIGHT) pad = W - tw - 8;
  if (t->flags & MNU_TXT_CENTRE) pad = (W - tw) / 2;
  if (t->flags & MNU_TXT_BEFORE) pad = -8 - tw, voff = H - h;
  if (t->flags & MNU_TXT_AFTER) pad = W + 8, voff = H - h;
  set_ramp(record, t->state);
  int32_t x = w.x + t->left + pad, y = w.y + t->top + voff;
  std::string shown = t->text;
  if (t->flags & MNU_TXT_CARET) shown += "_";
  if (t->flags & MNU_TXT_BLOCK)
    draw_block(t, font, shown, x, y, W, H, h);
  else
    gfx_DrawStringBoxed(shown.c_str(), font, x, y, 0, 0, 0);
  if (t->hot_key) {
    // Marks the first exact match with an underscore, offset by the width of the text before it.
    // Case matters: 'o' finds nothing in "Overview".
    if (const char* at = std::strchr(t->text, static_cast<char>(t->hot_key))) {
      std::string before(t->text, static_cast<size_t>(at - t->text));
      gfx_DrawStringBoxed("_", font, x + gfx_StringWidth(before.c_str(), font), y, 0, 0, 0);
    }
  }
}

void draw_image(_MNU_CONTEXT* c, const _MNU_TEXT& t, const _MNU_WINDOW& w) {
  // An image text's string id doubles as the name of its image.
  const _MNU_IMAGE* image = mnu_ImageFind(c, t.string_id);
  const uint16_t* pixels = image ? (image->display ? image->display : image->pixels) : nullptr;
  if (!pixels) return;
  int32_t W = t.right - t.left, H = t.bottom - t.top;
  // Frames are stacked vertically, so a height of 60 with 3 frames gives 20.
  int32_t iw = image->width, ih = image->height / (image->frames > 0 ? image->frames : 1);
  int32_t pad = 8, voff = 0;
  if (t.flags & MNU_TXT_RIGHT) pad = W - iw - 8;
  if (t.flags & MNU_TXT_CENTRE) pad = (W - iw) / 2;
  if (t.flags & MNU_TXT_BEFORE) pad = -iw - 8, voff = H - ih;
  if (t.flags & MNU_TXT_AFTER) pad = W + 8, voff = H - ih;
  mnu_BlitToView(pixels, iw, w.x + t.left + pad, w.y + t.top + voff, iw, ih, 0, 0, 1);
}

}  // namespace

// Keeps the pointer, not a copy, so the characters must outlive their use by the record. A null
// text is accepted and draws nothing.
_MNU_TEXT* mnu_TextSetValue(_MNU_CONTEXT* c, const char* name, const char* text) {
  _MNU_TEXT* t = mnu_TextFind(c, name);
  if (!t) return nullptr;
  t->text = text;
  t->flags |= MNU_TXT_REDRAW;
  int32_t rect[4] = {t->left, t->top, t->right, t->bottom};
  mnu_Invalidate(c, t->window_name, rect, 0);
  return t;
}

void mnu_TextSetString(_MNU_CONTEXT* c, const char* name, const char* string_id) {
  _MNU_STRING* s = mnu_StringFind(c, string_id);
  _MNU_TEXT* t = mnu_TextFind(c, name);
  if (!s || !t) return;
  std::memcpy(t->string_id, s->id, sizeof(t->string_id));
  // The flag is set or cleared each time, so a text can change between words and a picture.
  if (s->kind & MNU_STR_IMAGE)
    t->flags |= MNU_TXT_IMAGE;
  else
    t->flags &= ~MNU_TXT_IMAGE;
  mnu_TextSetValue(c, name, s->text);
}

// The partner is a raw pointer into the text table, so link after the texts are added and sorted.
// An unknown partner name removes the link.
void mnu_TextLink(_MNU_CONTEXT* c, const char* name, const char* partner) {
  if (_MNU_TEXT* t = mnu_TextFind(c, name)) t->partner = mnu_TextFind(c, partner);
}

void mnu_TextsInvalidate(_MNU_CONTEXT* c, const char* window, const int32_t* rect) {
  if (!c || !rect) return;
  for (int32_t i = 0; i < c->text_count; ++i) {
    _MNU_TEXT& t = c->texts[i];
    if (!t.name[0] || !mnu_SameName(t.window_name, window)) continue;
    int32_t r[4] = {t.left, t.top, t.right, t.bottom};
    if (mnu_RectsOverlap(r, rect)) t.flags |= MNU_TXT_REDRAW;
  }
}

void mnu_TextsDraw(_MNU_CONTEXT* c, const char* window_name) {
  _MNU_WINDOW* w = mnu_WindowFind(c, window_name);
  if (!w || !(w->flags & MNU_WND_VISIBLE) || w->x > 640 || w->y > 480) return;
  // Stops at the first free slot, which relies on the sort having put the empty names last.
  for (int32_t i = 0; i < c->text_count && c->texts[i].name[0]; ++i) {
    _MNU_TEXT* t = &c->texts[i];
    if (!mnu_SameName(t->window_name, w->name) || !t->text || !(t->flags & MNU_TXT_REDRAW)) continue;
    // A partner later in the table is drawn in this same pass if it belongs to this window;
    // otherwise its flag waits for another call.
    if (t->partner) {
      t->partner->flags |= MNU_TXT_REDRAW;
      t->partner->state = t->state;
    }
    if (t->flags & MNU_TXT_IMAGE)
      draw_image(c, *t, *w);
    else
      draw_text(c, t, *w);
    t->flags &= ~MNU_TXT_REDRAW;
  }
}

// Draws through a temporary record and window, leaving the tables untouched. That window has no
// font, so an unknown font name draws nothing.
void mnu_TextDraw(_MNU_CONTEXT* c, const char* font_name, const char* text, const int32_t* rect, int32_t window_x,
                  int32_t window_y, int32_t flags, int32_t state, int32_t hot_key) {
  if (!c || !text || !rect) return;
  _MNU_TEXT t = {};
  if (font_name) std::snprintf(t.font_name, sizeof t.font_name, "%s", font_name);
  t.text = text;
  t.left = rect[0];
  t.top = rect[1];
  t.right = rect[2];
  t.bottom = rect[3];
  t.flags = flags;
  t.state = state;
  t.hot_key = hot_key;
  _MNU_WINDOW w = {};
  w.x = window_x;
  w.y = window_y;
  draw_text(c, &t, w);
}
