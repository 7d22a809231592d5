// Controls: the state, the keys and clicks, and the drawing of the companions' widgets.
#include "platform/desk/desk_widget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_win.h"

// Keeps each control in one creation-ordered list, beside one focus pointer and one Shift flag
// that they share. Keys and clicks come in through desk_WidgetKeyEvent, desk_WidgetClick or
// desk_WidgetParentMessage and pass through desk_WidgetSend to the control's own procedure or else
// the class procedure, which changes the state and sends DESK_WM_COMMAND to the parent window.
// Drawing only reads that state: a control is painted on a surface of its own and then copied to
// the target. A change repaints nothing by itself, so the caller has to draw again.
struct DESK_WIDGET {
  DESK_WIDGET_KIND kind;
  std::string text;
  // The place is on the parent's page, before scrolling. Creating and moving keep the width and
  // height at 1 or more.
  int32_t x, y, width, height;
  bool visible;
  PLAT_HWND parent;
  int32_t id;
  // Null means that the class procedure takes the messages.
  DESK_WIDGET_PROC procedure;
  // Counts bytes and holds back typed characters only; desk_WidgetSetText may store more.
  int32_t limit;
  std::vector<std::string> items;
  // An index into items, or -1 for none. Items are only ever added, so a valid index stays valid.
  int32_t selection;
  bool open;
  // Made in desk_WidgetCreate and freed in desk_WidgetDestroy. While it is null, text measures 0
  // wide and is not drawn.
  DESK_FONT* font;
};

namespace {

// The dialogs' face at 8 points on the 96-dpi device.
constexpr int32_t DIALOG_EM_PIXELS = 11;
constexpr int32_t DEFAULT_LIMIT = 30000;
constexpr uint32_t FACE = 0xC0C0C0;
constexpr uint32_t SHADOW = 0x808080;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t HIGHLIGHT = 0x800000;
constexpr uint32_t VK_SPACE_KEY = 0x20;
constexpr uint32_t VK_F4_KEY = 0x73;

// The order is the stacking order: desk_WidgetDrawAll paints from the front, so later controls lie
// on top, and desk_WidgetClick searches from the back to meet the topmost first.
std::vector<DESK_WIDGET*> widgets;
DESK_WIDGET* focus = nullptr;
bool shift = false;

void notify(DESK_WIDGET* w, uint32_t code) {
  if (w->parent) {
    // A selection change (1) of control 2 is sent as 0x10002. The cast to 16 bits keeps a negative
    // id from spilling into the notification code.
    plat_SendMessage(w->parent, DESK_WM_COMMAND, (static_cast<uintptr_t>(code) << 16) | static_cast<uint16_t>(w->id),
                     reinterpret_cast<intptr_t>(w));
  }
}

int32_t text_width(const DESK_FONT* font, const std::string& text) {
  int32_t width = 0;
  if (font) desk_TextExtent(font, text.c_str(), static_cast<int32_t>(text.size()), &width, nullptr);
  return width;
}

// Without a font the metrics stay zero, but row_height still comes to 2, so the class procedure
// can divide by it.
int32_t font_height(const DESK_WIDGET* w) {
  DESK_FONT_METRICS m{};
  if (w->font) desk_FontGetMetrics(w->font, &m);
  return m.height;
}

// The drop-down's closed field and one row of its open list.
int32_t field_height(const DESK_WIDGET* w) { return font_height(w) + 8; }
int32_t row_height(const DESK_WIDGET* w) { return font_height(w) + 2; }

// Serves the arrow keys and clicks on the open list, and tells the parent only of a real change.
// With three items, Down at index 2 asks for 3, is clamped back to 2 and sends nothing. From no
// selection (-1), Down and Up both land on 0.
void select(DESK_WIDGET* w, int32_t index) {
  // An empty list would give std::clamp an upper bound of -1, below its lower one, which it does
  // not allow.
  if (w->items.empty()) return;
  index = std::clamp(index, 0, static_cast<int32_t>(w->items.size()) - 1);
  if (index == w->selection) return;
  w->selection = index;
  notify(w, DESK_CBN_SELCHANGE);
}

void frame(DESK_SURFACE* s, int32_t width, int32_t height, uint32_t light, uint32_t dark) {
  PLAT_RECT top{0, 0, width, 1}, left{0, 0, 1, height}, bottom{0, height - 1, width, height},
      right{width - 1, 0, width, height};
  desk_Fill(s, &top, dark);
  desk_Fill(s, &left, dark);
  // The bottom and right edges come last, so they win the corners they share with the top and left
  // ones.
  desk_Fill(s, &bottom, light);
  desk_Fill(s, &right, light);
}

void text_at(DESK_SURFACE* s, const DESK_WIDGET* w, int32_t x, int32_t y, const std::string& text, uint32_t colour) {
  if (w->font) desk_DrawText(s, w->font, x, y, text.c_str(), static_cast<int32_t>(text.size()), colour);
}

// What an edit shows: the tail of its text that fits, stars for a password.
std::string shown_text(const DESK_WIDGET* w) {
  std::string text = w->kind == DESK_PASSWORD_EDIT ? std::string(w->text.size(), '*') : w->text;
  // Drops bytes from the front until the rest fits, leaving 3 pixels free on each side: a control
  // 60 wide shows at most 54 pixels of text. A password is already turned into stars here, so
  // their width decides how many show.
  size_t start = 0;
  while (start < text.size() && text_width(w->font, text.substr(start)) > w->width - 6) ++start;
  return text.substr(start);
}

void draw_into(DESK_SURFACE* s, const DESK_WIDGET* w) {
  const int32_t height = font_height(w);
  const bool focused = focus == w;
  switch (w->kind) {
    case DESK_PUSH_BUTTON: {
      desk_Fill(s, nullptr, FACE);
      // The colours are passed the other way round from the edit's: white above and left with
      // black below and right makes the button look raised rather than sunken.
      frame(s, s->width, s->height, BLACK, WHITE);
      int32_t tw = text_width(w->font, w->text);
      text_at(s, w, (s->width - tw) / 2, (s->height - height) / 2, w->text, BLACK);
      if (focused) {
        // The focus mark is a line one pixel high near the bottom, 3 pixels in from either side.
        PLAT_RECT inner{3, s->height - 4, s->width - 3, s->height - 3};
        desk_Fill(s, &inner, BLACK);
      }
      break;
    }
    case DESK_EDIT:
    case DESK_PASSWORD_EDIT: {
      desk_Fill(s, nullptr, WHITE);
      frame(s, s->width, s->height, WHITE, SHADOW);
      std::string shown = shown_text(w);
      // A font taller than the box starts just below the top frame line instead of at a negative
      // row.
      int32_t ty = std::max(1, (s->height - height) / 2);
      text_at(s, w, 3, ty, shown, BLACK);
      if (focused) {
        // The caret stands right behind the last character shown, because typing and Backspace
        // work only at the end of the text.
        PLAT_RECT caret{3 + text_width(w->font, shown), ty, 4 + text_width(w->font, shown), ty + height};
        desk_Fill(s, &caret, BLACK);
      }
      break;
    }
    case DESK_DROP_DOWN: {
      desk_Fill(s, nullptr, WHITE);
      // The field's height comes from the font, not from the control's height, which also has to
      // hold the open list.
      const int32_t field = field_height(w);
      PLAT_RECT button{s->width - field, 1, s->width - 1, field - 1};
      desk_Fill(s, &button, FACE);
      // Four rows, 8, 6, 4 and 2 pixels wide, form a triangle that points down.
      for (int32_t i = 0; i < 4; ++i) {
        PLAT_RECT arrow{s->width - field / 2 - 4 + i, field / 2 - 2 + i, s->width - field / 2 + 4 - i,
                        field / 2 - 1 + i};
        desk_Fill(s, &arrow, BLACK);
      }
      frame(s, s->width, field, WHITE, SHADOW);
      if (w->selection >= 0 && w->selection < static_cast<int32_t>(w->items.size())) {
        // While the list is open the highlight belongs to the chosen row below, so the field is
        // drawn plain.
        if (focused && !w->open) {
          PLAT_RECT mark{2, 2, s->width - field, field - 2};
          desk_Fill(s, &mark, HIGHLIGHT);
        }
        text_at(s, w, 3, (field - height) / 2, w->items[static_cast<size_t>(w->selection)],
                focused && !w->open ? WHITE : BLACK);
      }
      if (w->open) {
        const int32_t row = row_height(w);
        for (int32_t i = 0; i < static_cast<int32_t>(w->items.size()); ++i) {
          int32_t top = field + i * row;
          bool chosen = i == w->selection;
          PLAT_RECT r{0, top, s->width, top + row};
          desk_Fill(s, &r, chosen ? HIGHLIGHT : WHITE);
          text_at(s, w, 3, top + 1, w->items[static_cast<size_t>(i)], chosen ? WHITE : BLACK);
        }
        // Goes over the rows and the field's own frame. The extra pixel is the bottom line, which
        // drawn_height counts as well.
        frame(s, s->width, field + row * static_cast<int32_t>(w->items.size()) + 1, BLACK, BLACK);
      }
      break;
    }
    case DESK_STATIC_TEXT:
      desk_Fill(s, nullptr, FACE);
      text_at(s, w, 0, 0, w->text, BLACK);
      break;
    case DESK_STATUS_BAR: {
      desk_Fill(s, nullptr, FACE);
      PLAT_RECT top{0, 0, s->width, 1};
      desk_Fill(s, &top, SHADOW);
      text_at(s, w, 4, std::max(1, (s->height - height) / 2), w->text, BLACK);
      break;
    }
  }
}

// The height a widget covers when drawn: a drop-down only its field and open list.
int32_t drawn_height(const DESK_WIDGET* w) {
  if (w->kind != DESK_DROP_DOWN) return w->height;
  int32_t rows = w->open ? static_cast<int32_t>(w->items.size()) : 0;
  // With a font 13 high the field is 21 and a row 15, so three open items need 21 + 45 + 1 = 67
  // pixels, and the closed control 21. The control's own height is the upper bound, so a list too
  // long for it is cut off.
  return std::min(w->height, field_height(w) + rows * row_height(w) + (w->open ? 1 : 0));
}

}  // namespace

DESK_WIDGET* desk_WidgetCreate(DESK_WIDGET_KIND kind, const char* text, int32_t x, int32_t y, int32_t width,
                               int32_t height, PLAT_HWND parent, int32_t id) {
  // The values follow the order of the fields, so a field added to DESK_WIDGET needs its value at
  // the same place here.
  DESK_WIDGET* w = new DESK_WIDGET{kind,
                                   text ? text : "",
                                   x,
                                   y,
                                   std::max(width, 1),
                                   std::max(height, 1),
                                   false,
                                   parent,
                                   id,
                                   nullptr,
                                   DEFAULT_LIMIT,
                                   {},
                                   -1,
                                   false,
                                   nullptr};
  w->font = desk_FontCreate("MS Sans Serif", DIALOG_EM_PIXELS, 0);
  widgets.push_back(w);
  return w;
}

void desk_WidgetDestroy(DESK_WIDGET* w) {
  if (!w) return;
  // The focus is cleared without a WM_KILLFOCUS. desk_WidgetKeyEvent relies on the clearing to
  // notice that a key destroyed its target.
  if (focus == w) focus = nullptr;
  widgets.erase(std::remove(widgets.begin(), widgets.end(), w), widgets.end());
  desk_FontFree(w->font);
  delete w;
}

DESK_WIDGET_KIND desk_WidgetKind(const DESK_WIDGET* w) { return w->kind; }

void desk_WidgetMove(DESK_WIDGET* w, int32_t x, int32_t y, int32_t width, int32_t height) {
  w->x = x;
  w->y = y;
  w->width = std::max(width, 1);
  w->height = std::max(height, 1);
}

PLAT_RECT desk_WidgetRect(const DESK_WIDGET* w) { return PLAT_RECT{w->x, w->y, w->x + w->width, w->y + w->height}; }
void desk_WidgetShow(DESK_WIDGET* w, bool visible) { w->visible = visible; }
bool desk_WidgetVisible(const DESK_WIDGET* w) { return w->visible; }
const DESK_FONT* desk_WidgetFont(const DESK_WIDGET* w) { return w->font; }

void desk_WidgetSetText(DESK_WIDGET* w, const char* text) { w->text = text ? text : ""; }

int32_t desk_WidgetGetText(const DESK_WIDGET* w, char* text, int32_t capacity) {
  if (capacity <= 0) return 0;
  // Without a newline, find gives npos and substr takes the whole text. The line is then cut to
  // capacity - 1 to leave room for the final zero: "first line" with a capacity of 4 becomes "fir"
  // and answers 3.
  std::string line = w->text.substr(0, w->text.find('\n'));
  int32_t n = std::min(static_cast<int32_t>(line.size()), capacity - 1);
  std::memcpy(text, line.data(), static_cast<size_t>(n));
  text[n] = 0;
  return n;
}

// Zero or less brings back the default. Text already longer than the new limit is kept; it just
// takes no more typing.
void desk_EditSetLimit(DESK_WIDGET* w, int32_t limit) { w->limit = limit > 0 ? limit : DEFAULT_LIMIT; }

int32_t desk_ListAdd(DESK_WIDGET* w, const char* text) {
  w->items.emplace_back(text ? text : "");
  return static_cast<int32_t>(w->items.size()) - 1;
}

void desk_ListSetSelection(DESK_WIDGET* w, int32_t index) {
  // Unlike select, this turns an index outside the list into no selection instead of clamping it,
  // and the parent is not told.
  w->selection = index >= 0 && index < static_cast<int32_t>(w->items.size()) ? index : -1;
}

int32_t desk_ListSelection(const DESK_WIDGET* w) { return w->selection; }
bool desk_ListIsOpen(const DESK_WIDGET* w) { return w->open; }

void desk_SetFocus(DESK_WIDGET* w) {
  if (focus == w) return;
  DESK_WIDGET* old = focus;
  // The focus changes before either message goes out, so a procedure that asks desk_Focus during
  // WM_KILLFOCUS already sees the new control.
  focus = w;
  if (old) desk_WidgetSend(old, WM_KILLFOCUS, 0, 0);
  if (w) desk_WidgetSend(w, WM_SETFOCUS, 0, 0);
}

DESK_WIDGET* desk_Focus() { return focus; }
bool desk_ShiftDown() { return shift; }

DESK_WIDGET_PROC desk_WidgetSetProc(DESK_WIDGET* w, DESK_WIDGET_PROC procedure) {
  // With no replacement in place the class procedure is answered instead of null, so the new
  // procedure can pass messages on to whatever it gets here.
  DESK_WIDGET_PROC old = w->procedure ? w->procedure : desk_WidgetClassProc;
  w->procedure = procedure;
  return old;
}

intptr_t desk_WidgetClassProc(DESK_WIDGET* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const bool edit = w->kind == DESK_EDIT || w->kind == DESK_PASSWORD_EDIT;
  switch (message) {
    case WM_KEYDOWN:
      // Backspace acts on the key press. The character 8 that may follow is below 32 and WM_CHAR
      // drops it, so one press removes one byte.
      if (edit && wParam == VK_BACK && !w->text.empty()) w->text.pop_back();
      if (w->kind == DESK_PUSH_BUTTON && (wParam == VK_SPACE_KEY || wParam == VK_RETURN)) notify(w, DESK_BN_CLICKED);
      if (w->kind == DESK_DROP_DOWN) {
        if (wParam == VK_F4_KEY) w->open = !w->open;
        // Both keys merely close the list. The arrows have already changed the selection, so
        // Escape does not bring back the earlier one.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) w->open = false;
        if (wParam == VK_DOWN) select(w, w->selection + 1);
        if (wParam == VK_UP) select(w, w->selection - 1);
      }
      return 0;
    case WM_CHAR:
      // The unsigned cast lets characters from 128 up through, which a signed char would make
      // negative, while Tab, Return and other codes below 32 are dropped.
      if (edit && static_cast<unsigned char>(wParam) >= 32 && static_cast<int32_t>(w->text.size()) < w->limit) {
        w->text.push_back(static_cast<char>(wParam));
      }
      return 0;
    case WM_LBUTTONDOWN: {
      int32_t x = static_cast<int16_t>(lParam & 0xFFFF);
      int32_t y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
      if (w->kind == DESK_PUSH_BUTTON) notify(w, DESK_BN_CLICKED);
      if (w->kind == DESK_DROP_DOWN) {
        int32_t field = field_height(w);
        if (w->open && y >= field && x >= 0 && x < w->width) {
          // With a field of 21 and rows of 15, y = 52 gives (52 - 21) / 15 = 2, the third item.
          // The frame line under the last row works out one too high, and select clamps it to the
          // last item.
          select(w, (y - field) / row_height(w));
          w->open = false;
        } else {
          w->open = !w->open;
        }
      }
      return 0;
    }
    // Moving the focus away closes an open list; for the other kinds the flag is false already.
    case WM_KILLFOCUS: w->open = false; return 0;
    default: return 0;
  }
}

intptr_t desk_WidgetSend(DESK_WIDGET* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return (w->procedure ? w->procedure : desk_WidgetClassProc)(w, message, wParam, lParam);
}

void desk_WidgetKeyEvent(uint32_t vk, bool down, char character) {
  if (vk == VK_SHIFT) shift = down;
  if (!focus) return;
  DESK_WIDGET* target = focus;
  desk_WidgetSend(target, down ? WM_KEYDOWN : WM_KEYUP, vk, 0);
  // The key may have moved the focus or destroyed the control: its character goes nowhere then.
  if (down && character && focus == target) desk_WidgetSend(target, WM_CHAR, static_cast<unsigned char>(character), 0);
}

DESK_WIDGET* desk_WidgetClick(int32_t x, int32_t y) {
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    DESK_WIDGET* w = *it;
    // Static texts and status bars let a click through to whatever lies beneath them.
    if (!w->visible || w->kind == DESK_STATIC_TEXT || w->kind == DESK_STATUS_BAR) continue;
    // The right and bottom edges are outside. Using the drawn height keeps a closed drop-down from
    // taking clicks in the empty room kept for its list.
    if (x < w->x || x >= w->x + w->width || y < w->y || y >= w->y + drawn_height(w)) continue;
    // Comes before the click, so a drop-down losing the focus has closed its list by the time this
    // control acts.
    desk_SetFocus(w);
    // Packs the point relative to the control, y high and x low, as the class procedure unpacks
    // it: (15, 105) on a control at (10, 100) becomes 0x50005.
    intptr_t point = static_cast<intptr_t>((static_cast<uint32_t>(y - w->y) << 16) | static_cast<uint16_t>(x - w->x));
    desk_WidgetSend(w, WM_LBUTTONDOWN, 0, point);
    return w;
  }
  return nullptr;
}

bool desk_WidgetParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t scroll_x, int32_t scroll_y) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (wParam == VK_SHIFT) shift = message == WM_KEYDOWN;
      if (!focus) return false;
      // No character is made from the key here, unlike in desk_WidgetKeyEvent: it comes as a
      // WM_CHAR of its own and goes to whichever control has the focus by then.
      desk_WidgetSend(focus, message, wParam, lParam);
      return true;
    case WM_CHAR:
      if (!focus) return false;
      desk_WidgetSend(focus, message, wParam, lParam);
      return true;
    case WM_LBUTTONDOWN: {
      int32_t x = static_cast<int16_t>(lParam & 0xFFFF);
      int32_t y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
      // Adding the scroll position turns the client point into a page point: y = 15 on a page
      // scrolled by 90 is 105.
      return desk_WidgetClick(x + scroll_x, y + scroll_y) != nullptr;
    }
    default: return false;
  }
}

void desk_WidgetDraw(DESK_SURFACE* target, const DESK_WIDGET* w, int32_t offset_x, int32_t offset_y) {
  // The surface is only as high as what is drawn, so a closed drop-down does not paint over the
  // page below its field.
  DESK_SURFACE* s = desk_SurfaceCreate(w->width, drawn_height(w), 24);
  if (!s) return;
  draw_into(s, w);
  desk_Blit(target, w->x - offset_x, w->y - offset_y, s, DESK_COPY);
  desk_SurfaceFree(s);
}

void desk_WidgetDrawAll(DESK_SURFACE* target, int32_t offset_x, int32_t offset_y) {
  for (const DESK_WIDGET* w : widgets) {
    if (w->visible) desk_WidgetDraw(target, w, offset_x, offset_y);
  }
}
