// Menu buttons: the per-tick step of every visible button, hot keys, hover routines, the press countdown
// and auto-repeat, states and frames, and drawing.
#include <cctype>
#include <cstring>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_internal.h"
#include "platform/plat_win.h"
#include "shell/winput.h"

namespace {

// Steps and draws the menu buttons. Once per tick mnu_KeyboardButtons takes one key and walks the
// buttons of visible windows: a matching hot key or the pointer sets the state, a change from the
// previous state asks for a redraw, and the state then picks the frame and runs the press
// countdown. Drawing is separate: mnu_ButtonsDraw paints the buttons whose redraw flag is set.
// State changes from outside go through mnu_ButtonRecordSetState, which keeps the frame, the
// countdown and the label in step.
const uint16_t* image_pixels(const _MNU_IMAGE* image) {
  return image ? (image->display ? image->display : image->pixels) : nullptr;
}

// The pixel of the button's current frame at (x, y) of the frame, 0 outside it.
uint16_t frame_pixel(const _MNU_BUTTON& b, int32_t x, int32_t y) {
  const uint16_t* pixels = image_pixels(b.image);
  if (!pixels || x < 0 || y < 0 || x >= b.width || y >= b.height) return 0;
  int32_t frames = b.image->frames > 0 ? b.image->frames : 1;
  // The frame's offset is computed from the button's width, so a width that no longer matches the
  // image would read the wrong pixels.
  if (b.frame < 0 || b.frame >= frames || b.width != b.image->width) return 0;
  // Frames lie one below the other. For a 40 x 20 button, frame 2 at (5, 3) is pixel 2 * 800 + 3 *
  // 40 + 5 = 1725.
  return pixels[static_cast<intptr_t>(b.frame) * b.width * b.height + static_cast<intptr_t>(y) * b.width + x];
}

void run(const _MNU_CALLBACK* entry) {
  if (entry && entry->routine) entry->routine(entry->argument);
}

void press(_MNU_CONTEXT* c, _MNU_BUTTON* b) {
  // A previous state of pressed means the button is being held, so the shorter path applies: the
  // repeat delay and no sound.
  bool first = b->previous_state != MNU_PRESSED;
  b->state = MNU_PRESSED;
  b->countdown = first ? b->first_delay : b->repeat_delay;
  if (first) mnu_SoundEventPlay(c, b->sound_event);
}

// The pointer part of a step over the hot area (screen left, top, right, bottom; right and bottom
// excluded), the pixel test relative to (origin x, origin y). True when a held no-repeat press keeps
// the previous state.
bool pointer_step(_MNU_CONTEXT* c, _MNU_BUTTON* b, const int32_t* area, int32_t origin_x, int32_t origin_y) {
  int32_t hx = 0, hy = 0;
  mnu_CursorHotPoint(&hx, &hy);
  bool inside = hx >= area[0] && hx < area[2] && hy >= area[1] && hy < area[3];
  if (!inside) {
    if ((b->flags & MNU_BTN_HOVERED) && b->hover_leave && b->hover_leave->routine) {
      run(b->hover_leave);
      b->flags &= ~MNU_BTN_HOVERED;
    }
    return false;
  }
  // The flag makes the enter routine run once per visit. It goes by the rectangle alone, before
  // the pixel test below.
  if (b->state != MNU_DISABLED && !(b->flags & MNU_BTN_HOVERED) && b->hover_enter && b->hover_enter->routine) {
    run(b->hover_enter);
    b->flags |= MNU_BTN_HOVERED;
  }
  // Pressed, selected and disabled buttons keep their state here; a running countdown goes on even
  // if the pointer button is released.
  if (b->state != MNU_NORMAL) return false;
  bool hovered = true;
  if (b->image && (b->image->flags & MNU_IMG_PIXEL_EXACT))
    hovered = frame_pixel(*b, winput_MouseX - origin_x - 1, winput_MouseY - origin_y - 1) != 0;
  if (hovered) b->state = MNU_HOVER;
  // This tests the button being down, not the moment it went down, so dragging onto a button with
  // the mouse held presses it too.
  if (!(winput_MouseButtons & MK_LBUTTON)) return false;
  if (b->previous_state == MNU_PRESSED && (b->flags & MNU_BTN_NO_REPEAT)) {
    // Held on after a press of a button without repeat: quiet until the mouse button is released.
    b->state = MNU_NORMAL;
    return true;
  }
  if (hovered) press(c, b);
  return false;
}

bool button_step(_MNU_CONTEXT* c, _MNU_BUTTON* b, int32_t wx, int32_t wy, uint32_t key) {
  int32_t character = static_cast<int32_t>((key >> 8) & 0xFF);
  // The character sits in bits 8 to 15 of the key: 0x6D4D gives 0x6D, 'm', which matches hot key
  // 'M'. A match skips the pointer step for this tick.
  if (b->hot_key && (b->state == MNU_NORMAL || b->state == MNU_HOVER) && key &&
      std::tolower(character) == std::tolower(b->hot_key & 0xFF)) {
    if (b->previous_state == MNU_PRESSED) {
      b->state = MNU_PRESSED;
      b->countdown = b->repeat_delay;
    } else {
      b->state = MNU_PRESSED;
      b->countdown = b->first_delay;
      mnu_SoundEventPlay(c, b->sound_event);
    }
    return false;
  }
  int32_t area[4] = {wx + b->x, wy + b->y, wx + b->x + b->width, wy + b->y + b->height};
  return pointer_step(c, b, area, wx + b->x, wy + b->y);
}

// Looks the label up on first use and keeps it; null while the button has no label id or the text
// is not found.
_MNU_TEXT* label_of(_MNU_CONTEXT* c, _MNU_BUTTON* b) {
  if (!b->label && b->label_id[0]) b->label = mnu_TextFind(c, b->name);
  return b->label;
}

}  // namespace

void mnu_KeyboardButtons(_MNU_CONTEXT* c) {
  if (!c) return;
  uint32_t key = 0;
  // While text is being typed no key is taken here, so hot keys and the accept and cancel flags
  // rest, but the pointer still works.
  if (!mnu_Typing) {
    key = winput_PopKey();
    uint32_t code = key & 0xFF;
    if (code == 13 || code == 32) mnu_AcceptFlag = 1;
    if (code == 27) mnu_CancelFlag = 1;
  }
  for (int32_t i = 0; i < c->button_count && c->buttons[i].name[0]; ++i) {
    _MNU_BUTTON* b = &c->buttons[i];
    if (!b->window) b->window = mnu_WindowFind(c, b->window_name);
    if (!b->window || !(b->window->flags & MNU_WND_VISIBLE)) continue;
    bool keep_previous = button_step(c, b, b->window->x, b->window->y, key);
    if (b->state != b->previous_state) b->flags |= MNU_BTN_REDRAW;
    if (!keep_previous) b->previous_state = b->state;
    if (_MNU_TEXT* label = label_of(c, b)) {
      // Must come before the switch, which turns a hover back to normal; the label would otherwise
      // miss the hover state.
      if ((b->flags & MNU_BTN_REDRAW) || b->state == MNU_HOVER) {
        label->flags |= MNU_TXT_REDRAW;
        label->state = b->state;
        label->button = b;
      }
    }
    switch (b->state) {
      case MNU_NORMAL: b->frame = 0; break;
      case MNU_HOVER:
        b->frame = 1;
        // Hover lasts one tick and has to be earned again. When the pointer has gone, the next
        // step finds normal against a previous hover and redraws.
        b->state = MNU_NORMAL;
        break;
      case MNU_PRESSED:
        // Reset on each pressed tick, so a state chosen during an earlier press does not carry
        // over.
        b->after_press_state = MNU_NORMAL;
        if (b->flags & MNU_BTN_RADIO) mnu_ButtonGroupSet(c, i, b->group, MNU_NORMAL, 1);
        b->frame = 2;
        // A delay of n runs the routine on the nth pressed tick, counting the tick of the press; 0
        // and 1 both run it at once.
        if (b->countdown > 0) b->countdown--;
        if (b->countdown == 0) {
          // The routine may set the button's state, which becomes its after-press state.
          run(b->press);
          b->state = (b->flags & MNU_BTN_LATCH) ? MNU_SELECTED : b->after_press_state;
        }
        break;
      case MNU_DISABLED: b->frame = 3; break;
      case MNU_SELECTED: b->frame = 2; break;
      default: break;
    }
  }
}

int32_t mnu_ButtonGetState(_MNU_CONTEXT* c, const char* name) {
  _MNU_BUTTON* b = mnu_ButtonFind(c, name);
  return b ? b->state : -1;
}

// Setting the state a button already has changes nothing, not even its countdown. From a press
// routine, asking for pressed therefore leaves the after-press state at normal.
void mnu_ButtonRecordSetState(_MNU_BUTTON* b, int32_t state) {
  if (!b || b->state == state) return;
  // The flag is cleared below, so this is the last chance for the leave routine to undo what the
  // enter routine did.
  if (state == MNU_DISABLED && (b->flags & MNU_BTN_HOVERED)) run(b->hover_leave);
  b->state = state;
  b->after_press_state = state;
  b->countdown = 0;
  switch (state) {
    case MNU_NORMAL: b->frame = 0; break;
    case MNU_HOVER: b->frame = 1; break;
    case MNU_PRESSED:
      b->frame = 2;
      b->countdown = b->repeat_delay;
      break;
    case MNU_DISABLED: b->frame = 3; break;
    case MNU_SELECTED: b->frame = 2; break;
    default: break;
  }
  b->flags |= MNU_BTN_REDRAW;
  b->flags &= ~MNU_BTN_HOVERED;
  if (b->label) {
    b->label->state = state;
    b->label->flags |= MNU_TXT_REDRAW;
  }
}

void mnu_ButtonSetState(_MNU_CONTEXT* c, const char* name, int32_t state) {
  _MNU_BUTTON* b = mnu_ButtonFind(c, name);
  if (!b) return;
  // The record version has no context to search with, so the label is resolved first.
  label_of(c, b);
  mnu_ButtonRecordSetState(b, state);
}

// Gives the other buttons of a group one state; an except_index outside the list spares none.
void mnu_ButtonGroupSet(_MNU_CONTEXT* c, int32_t except_index, int32_t group, int32_t state, int32_t skip_disabled) {
  if (!c) return;
  for (int32_t i = 0; i < c->button_count; ++i) {
    _MNU_BUTTON* b = &c->buttons[i];
    if (!b->name[0] || i == except_index || b->group != group) continue;
    if (skip_disabled && b->state == MNU_DISABLED) continue;
    label_of(c, b);
    mnu_ButtonRecordSetState(b, state);
  }
}

// Delays count menu steps and are read when a press starts or repeats; a countdown already running
// keeps its value.
void mnu_ButtonSetRepeat(_MNU_CONTEXT* c, const char* name, int32_t first_delay, int32_t repeat_delay) {
  if (_MNU_BUTTON* b = mnu_ButtonFind(c, name)) {
    b->first_delay = first_delay;
    b->repeat_delay = repeat_delay;
  }
}

void mnu_ButtonSetFlags(_MNU_CONTEXT* c, const char* name, int32_t bits) {
  if (_MNU_BUTTON* b = mnu_ButtonFind(c, name)) b->flags |= bits;
}

void mnu_ButtonSetLabel(_MNU_CONTEXT* c, const char* text_name, const char* button_name) {
  _MNU_BUTTON* b = mnu_ButtonFind(c, button_name);
  _MNU_TEXT* t = mnu_TextFind(c, text_name);
  if (!b || !t) return;
  b->label = t;
  t->button = b;
  t->state = b->state;
  t->flags |= MNU_TXT_REDRAW;
}

void mnu_ButtonBindImage(_MNU_CONTEXT* c, _MNU_BUTTON* b) {
  if (!b || !b->image) return;
  if (!b->image->pixels) mnu_ImageLoad(c, b->image);
  int32_t frames = b->image->frames > 0 ? b->image->frames : 1;
  b->frame = 0;
  b->width = b->image->width;
  // The image holds all its frames in one column: height 80 with 4 frames gives buttons 20 high.
  b->height = b->image->height / frames;
  b->frame_bytes = 2 * b->width * b->height;
}

void mnu_ButtonsInvalidate(_MNU_CONTEXT* c, const char* window, const int32_t* rect) {
  if (!c || !rect) return;
  for (int32_t i = 0; i < c->button_count; ++i) {
    _MNU_BUTTON* b = &c->buttons[i];
    if (!b->name[0] || !mnu_SameName(b->window_name, window)) continue;
    // Compared without the window's position, so rect must be relative to the window.
    int32_t r[4] = {b->x, b->y, b->x + b->width, b->y + b->height};
    if (!mnu_RectsOverlap(r, rect)) continue;
    b->flags |= MNU_BTN_REDRAW;
    if (_MNU_TEXT* label = label_of(c, b)) label->flags |= MNU_TXT_REDRAW;
  }
}

void mnu_ButtonDraw(_MNU_BUTTON* b, int32_t wx, int32_t wy) {
  if (!b || !(b->flags & MNU_BTN_REDRAW)) return;
  // Cleared before the checks below, so a button that cannot be drawn is not tried again until
  // something invalidates it.
  b->flags &= ~MNU_BTN_REDRAW;
  const uint16_t* pixels = image_pixels(b->image);
  int32_t frames = b->image && b->image->frames > 0 ? b->image->frames : 1;
  if (!pixels || b->frame < 0 || b->frame >= frames || b->width != b->image->width) return;
  mnu_BlitToView(pixels + static_cast<intptr_t>(b->frame) * b->width * b->height, b->width, wx + b->x, wy + b->y,
                 b->width, b->height, 0, 0, 1);
}

void mnu_ButtonsDraw(_MNU_CONTEXT* c, const _MNU_WINDOW* w) {
  if (!c || !w) return;
  for (int32_t i = 0; i < c->button_count; ++i) {
    _MNU_BUTTON* b = &c->buttons[i];
    if (!b->name[0] || !mnu_SameName(b->window_name, w->name)) continue;
    mnu_ButtonDraw(b, w->x, w->y);
    mnu_RunUpdateHook();
  }
}

// Steps the button of a text entry, using the entry's rectangle as the hot area but the button's
// own position for the pixel test. It sets no frame and runs neither the countdown nor the press
// routine.
void mnu_EntryButtonStep(_MNU_CONTEXT* c, _MNU_TEXTENTRY* e, int32_t wx, int32_t wy) {
  if (!e || !e->button) return;
  _MNU_BUTTON* b = e->button;
  int32_t area[4] = {wx + e->left, wy + e->top, wx + e->right, wy + e->bottom};
  bool keep_previous = pointer_step(c, b, area, wx + b->x, wy + b->y);
  if (b->state != b->previous_state) b->flags |= MNU_BTN_REDRAW;
  if (!keep_previous) b->previous_state = b->state;
}
