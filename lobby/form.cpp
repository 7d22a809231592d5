// Forms: controls made while the page is laid out, moved between with Tab, and sent as a POST.
#include "lobby/form.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lobby/brw_exit.h"
#include "lobby/nav.h"
#include "lobby/web.h"
#include "platform/plat_win.h"

namespace {

// Collects the controls of a page's forms, gives them windows and posts what they hold. The layout
// calls form_BeginPage first, then opens, fills and closes forms in tag order; closed_count is
// both the number of finished forms and the index of the one being built. A control is counted
// only once it is complete, so a half-built one stays out of every loop. form_EndPage then fits
// the document's size, form_ControlProc handles the keys of the control windows, and form_Submit
// encodes the fields through form_Body and has the answer written to the page buffer.
FORM forms[FORM_MAX_FORMS];
int32_t closed_count = 0;
PLAT_HWND view_window = nullptr;
// The option being built, waiting for its text (-1 none).
int32_t pending_option = -1;
FORM_POST post = nullptr;

// Copies text into out, cut to fit with its terminator.
void copy(char* out, size_t capacity, const char* text) {
  // At most capacity - 1 bytes are taken: a field of 260 holds 259 characters and the terminator.
  // The capacity must be at least 1, or the subtraction wraps.
  size_t n = strnlen(text, capacity - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

const char* attribute(const HTML_TOKEN* token, const char* name) {
  for (int32_t i = 0; i < token->attribute_count; ++i) {
    if (strcasecmp(token->attributes[i].name, name) == 0) return token->attributes[i].value;
  }
  return nullptr;
}

bool has_attribute(const HTML_TOKEN* token, const char* name) { return attribute(token, name) != nullptr; }

// The form being built, or null when the page has no room for it.
FORM* building() { return closed_count < FORM_MAX_FORMS ? &forms[closed_count] : nullptr; }

// The next control slot of the form being built, or null when it is full.
FORM_CONTROL* next_slot() {
  // Only shows the slot without taking it; form_Input and form_CloseSelect raise control_count.
  // Until then repeated calls return the same slot, which is how the OPTION handling finds the
  // SELECT opened earlier.
  FORM* form = building();
  if (!form || form->control_count >= FORM_MAX_CONTROLS) return nullptr;
  return &form->controls[form->control_count];
}

DESK_WIDGET* create_window(FORM_CONTROL* control) {
  DESK_WIDGET* window = nullptr;
  switch (control->kind) {
    case FORM_SUBMIT:
      // The default goes into the control itself, since form_Input later computes the button's
      // width from this text.
      if (!control->texts[0][0]) copy(control->texts[0], FORM_TEXT_SIZE, "SUBMIT");
      window = desk_WidgetCreate(DESK_PUSH_BUTTON, control->texts[0], control->x, control->y, 200, 18, view_window, 1);
      break;
    case FORM_TEXT:
      window = desk_WidgetCreate(DESK_EDIT, control->texts[0], control->x, control->y, 164, 12, view_window, 3);
      break;
    case FORM_PASSWORD:
      window = desk_WidgetCreate(DESK_PASSWORD_EDIT, "", control->x, control->y, 164, 28, view_window, 3);
      break;
    case FORM_LIST:
      window = desk_WidgetCreate(DESK_DROP_DOWN, "COMBOBOX", control->x, control->y, 1, 1, view_window, 2);
      break;
    default: return nullptr;
  }
  // The procedure that was in place is kept, so that form_ControlProc can pass on the messages it
  // does not handle.
  if (window) control->class_procedure = desk_WidgetSetProc(window, form_ControlProc);
  return window;
}

// Puts the control at the pen: the column's left edge in a table row (the pen to its right
// edge), else the pen (which moves 200 to the right).
void place(FORM_CONTROL* control, FORM_PEN* pen) {
  control->table = pen->table;
  control->centred = pen->centred;
  // With a column at 100 of width 80 the control goes to x 100 and the pen to 180; outside a row a
  // pen at 10 places it at 10 and moves to 210.
  if (pen->in_row) {
    control->x = pen->column_left;
    pen->x = pen->column_left + pen->column_width;
  } else {
    control->x = pen->x;
    pen->x += 200;
  }
  control->y = pen->y;
}

bool is_closed_control(const DESK_WIDGET* window, FORM** form, int32_t* index) {
  for (int32_t f = 0; f < closed_count && f < FORM_MAX_FORMS; ++f) {
    for (int32_t c = 0; c < forms[f].control_count; ++c) {
      if (forms[f].controls[c].window == window) {
        *form = &forms[f];
        *index = c;
        return true;
      }
    }
  }
  return false;
}

// Appends text to out at *at, encoded as forms are: blanks as "+", every byte but letters,
// digits and "-_.*" as %XX.
bool encode(const char* text, char* out, int32_t capacity, int32_t* at) {
  // Unsigned bytes keep isalnum within its valid range and give two hex digits: an ampersand
  // becomes %26. The longest piece is three characters, which with the terminator fills the four
  // bytes.
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s) {
    char piece[4] = {static_cast<char>(*s), 0, 0, 0};
    if (*s == ' ') {
      piece[0] = '+';
    } else if (!std::isalnum(*s) && !std::strchr("-_.*", *s)) {
      std::snprintf(piece, sizeof piece, "%%%02X", *s);
    }
    int32_t n = static_cast<int32_t>(std::strlen(piece));
    if (*at + n >= capacity) return false;
    std::memcpy(out + *at, piece, static_cast<size_t>(n));
    *at += n;
  }
  out[*at] = 0;
  return true;
}

bool append(const char* text, char* out, int32_t capacity, int32_t* at) {
  int32_t n = static_cast<int32_t>(std::strlen(text));
  if (*at + n >= capacity) return false;
  std::memcpy(out + *at, text, static_cast<size_t>(n) + 1);
  *at += n;
  return true;
}

}  // namespace

void form_BeginPage(PLAT_HWND view) {
  view_window = view;
  for (FORM& form : forms) {
    for (int32_t c = 0; c < form.control_count; ++c) {
      // All the forms are visited, as an unclosed one can own windows too. The entry is cleared
      // only after the call, so a message arriving during it still finds its class procedure.
      if (form.controls[c].window) desk_WidgetDestroy(form.controls[c].window);
      form.controls[c].window = nullptr;
    }
    form.control_count = 0;
  }
  closed_count = 0;
  pending_option = -1;
}

void form_OpenForm(const HTML_TOKEN* token) {
  FORM* form = building();
  if (!form) return;
  form->control_count = 0;
  copy(form->action, sizeof form->action, attribute(token, "ACTION") ? attribute(token, "ACTION") : "");
}

void form_CloseForm() {
  if (closed_count < FORM_MAX_FORMS) ++closed_count;
}

void form_OpenSelect(const HTML_TOKEN* token) {
  FORM_CONTROL* control = next_slot();
  if (!control) return;
  // Wipes what an earlier page left in the slot; with selected at 0 the first option is the
  // default.
  std::memset(control, 0, sizeof *control);
  control->kind = FORM_LIST;
  control->table = -1;
  if (const char* name = attribute(token, "NAME")) copy(control->name, sizeof control->name, name);
}

void form_OpenOption(const HTML_TOKEN* token) {
  FORM_CONTROL* control = next_slot();
  pending_option = -1;
  // When the option is refused, pending_option stays -1 and form_OptionText leaves the following
  // text to its caller.
  if (!control || control->kind != FORM_LIST || control->option_count >= FORM_MAX_OPTIONS) return;
  int32_t i = control->option_count;
  control->texts[i][0] = 0;
  control->option_values[i][0] = 0;
  // The last SELECTED option wins. Until its text arrives the option is not counted, so one
  // without text gives its place to the next.
  if (has_attribute(token, "SELECTED")) control->selected = i;
  if (const char* value = attribute(token, "VALUE")) copy(control->option_values[i], FORM_TEXT_SIZE, value);
  pending_option = i;
}

bool form_OptionText(const char* text) {
  if (pending_option < 0) return false;
  FORM_CONTROL* control = next_slot();
  if (control && control->kind == FORM_LIST && pending_option == control->option_count) {
    copy(control->texts[pending_option], FORM_TEXT_SIZE, text);
    ++control->option_count;
  }
  pending_option = -1;
  return true;
}

int32_t form_CloseSelect(FORM_PEN* pen) {
  pending_option = -1;
  FORM_CONTROL* control = next_slot();
  if (!control || control->kind != FORM_LIST) return 0;
  // A copy of the pen is moved, so the caller's stays put when no window can be created.
  FORM_PEN moved = *pen;
  place(control, &moved);
  control->window = create_window(control);
  if (!control->window) return 0;
  *pen = moved;
  ++building()->control_count;
  size_t longest = 0;
  for (int32_t i = 0; i < control->option_count; ++i) {
    desk_ListAdd(control->window, control->texts[i]);
    longest = std::max(longest, std::strlen(control->texts[i]));
  }
  DESK_FONT_METRICS m;
  desk_FontGetMetrics(desk_WidgetFont(control->window), &m);
  control->width = static_cast<int32_t>(longest + 1) * m.average_width + 20;
  control->height = 1000;
  desk_WidgetMove(control->window, control->x, control->y, control->width, control->height);
  desk_ListSetSelection(control->window, control->selected);
  return m.height + m.external_leading + 12;
}

int32_t form_Input(const HTML_TOKEN* token, FORM_PEN* pen) {
  const char* type = attribute(token, "TYPE");
  int32_t kind = 0;
  if (type) {
    if (strcasecmp(type, "HIDDEN") == 0) kind = FORM_HIDDEN;
    if (strcasecmp(type, "TEXT") == 0) kind = FORM_TEXT;
    if (strcasecmp(type, "SUBMIT") == 0) kind = FORM_SUBMIT;
    if (strcasecmp(type, "PASSWORD") == 0) kind = FORM_PASSWORD;
  }
  FORM_CONTROL* control = next_slot();
  if (!kind || !control) return 0;
  std::memset(control, 0, sizeof *control);
  control->kind = kind;
  control->option_count = 1;
  control->max_length = FORM_DEFAULT_LENGTH;
  control->table = -1;
  if (const char* v = attribute(token, "NAME")) copy(control->name, sizeof control->name, v);
  if (const char* v = attribute(token, "VALUE")) copy(control->texts[0], FORM_TEXT_SIZE, v);
  if (const char* v = attribute(token, "MAXLENGTH")) {
    // A value of 5000 becomes 259; a negative one, or one that is no number, becomes 0.
    control->max_length = std::clamp(std::atoi(v), 0, FORM_DEFAULT_LENGTH);
  }
  // A hidden field takes a slot, to be sent with the form, but no window, pen movement or line
  // height.
  if (kind == FORM_HIDDEN) {
    ++building()->control_count;
    return 0;
  }
  FORM_PEN moved = *pen;
  place(control, &moved);
  control->window = create_window(control);
  if (!control->window) return 0;
  *pen = moved;
  ++building()->control_count;
  DESK_FONT_METRICS m;
  desk_FontGetMetrics(desk_WidgetFont(control->window), &m);
  if (kind == FORM_SUBMIT) {
    control->width = static_cast<int32_t>(std::strlen(control->texts[0])) * m.average_width + 40;
    control->height = (m.height * 7 + m.external_leading * 7) / 4;
  } else {
    desk_EditSetLimit(control->window, control->max_length);
    // At an average width of 8, the default length gives 12 * 8 + 20 = 116 and a MAXLENGTH of 20
    // gives 180. An explicit 259 is treated as the default.
    control->width = (control->max_length == FORM_DEFAULT_LENGTH ? 12 : control->max_length) * m.average_width + 20;
    control->height = m.height + m.external_leading + 8;
  }
  if (pen->in_row && control->width > pen->column_width) control->width = pen->column_width;
  desk_WidgetMove(control->window, control->x, control->y, control->width, control->height);
  return control->height + 6;
}

void form_EndPage(const int32_t* table_widths, int32_t table_count, int32_t* document_width, int32_t* document_height) {
  // Runs up to and including closed_count, to take in a form the page left unclosed; the second
  // test stops that at the array's end.
  for (int32_t f = 0; f <= closed_count && f < FORM_MAX_FORMS; ++f) {
    for (int32_t c = 0; c < forms[f].control_count; ++c) {
      FORM_CONTROL& control = forms[f].controls[c];
      bool in_table = control.table >= 0 && control.table < table_count;
      control.centring_width = in_table ? table_widths[control.table] : control.width;
      if (!control.window) continue;
      // A list's height was set to 1000, which would stretch the document, so 40 is counted in its
      // place.
      int32_t bottom = control.y + (control.kind == FORM_LIST ? 40 : control.height);
      *document_height = std::max(*document_height, bottom);
      *document_width = std::max(*document_width, control.x + control.width);
    }
  }
}

void form_ShowClosed() {
  for (int32_t f = 0; f < closed_count; ++f) {
    for (int32_t c = 0; c < forms[f].control_count; ++c) {
      if (forms[f].controls[c].window) desk_WidgetShow(forms[f].controls[c].window, true);
    }
  }
}

int32_t form_ClosedCount() { return closed_count; }

FORM* form_Get(int32_t index) { return index >= 0 && index < FORM_MAX_FORMS ? &forms[index] : nullptr; }

FORM* form_OfWindow(const DESK_WIDGET* window, int32_t* control) {
  FORM* form = nullptr;
  int32_t index = -1;
  // Hidden fields have a null window, so a null argument must be turned away before the search
  // could match one.
  if (!window || !is_closed_control(window, &form, &index)) return nullptr;
  if (control) *control = index;
  return form;
}

int32_t form_Body(FORM* form, char* out, int32_t capacity) {
  int32_t at = 0;
  bool first = true;
  if (capacity < 1) return -1;
  out[0] = 0;
  for (int32_t c = 0; c < form->control_count; ++c) {
    FORM_CONTROL& control = form->controls[c];
    if ((control.kind == FORM_TEXT || control.kind == FORM_PASSWORD) && control.window) {
      desk_WidgetGetText(control.window, control.texts[0], FORM_TEXT_SIZE);
    }
    if (control.kind == FORM_SUBMIT) continue;
    const char* value = control.texts[0];
    if (control.kind == FORM_LIST) {
      int32_t chosen = control.window ? desk_ListSelection(control.window) : control.selected;
      // No selection, or one out of range, falls back to the first option.
      if (chosen < 0 || chosen >= control.option_count) chosen = 0;
      value = control.option_values[chosen][0] ? control.option_values[chosen] : control.texts[chosen];
    }
    // Fields are joined as name=value with & between them: the name "a b" with the value "x&y"
    // gives a+b=x%26y. Names and values are encoded, the separators are not.
    if ((!first && !append("&", out, capacity, &at)) || !encode(control.name, out, capacity, &at) ||
        !append("=", out, capacity, &at) || !encode(value, out, capacity, &at)) {
      return -1;
    }
    first = false;
  }
  return at;
}

bool form_Submit(FORM* form) {
  char action[NAV_URL_SIZE];
  nav_SetStatus("Loading: ", form->action);
  // A page of the player's disk has no server to post to: the page stays.
  if (!nav_Resolve(form->action, action) || strncasecmp(action, "HTTP://", 7) != 0) {
    nav_SetStatus("Ready", "");
    return false;
  }
  std::unique_ptr<char[]> body(new char[NAV_PAGE_CAPACITY + 1]);
  int32_t length = form_Body(form, body.get(), NAV_PAGE_CAPACITY + 1);
  if (length < 0) brw_Exit();
  char host[NAV_URL_SIZE];
  const char* rest = action + 7;
  const char* slash = std::strchr(rest, '/');
  // After the scheme, h/cgi/a gives the host h and the path /cgi/a; without a slash the whole rest
  // is the host and the path is just a slash.
  size_t host_length = slash ? static_cast<size_t>(slash - rest) : std::strlen(rest);
  std::memcpy(host, rest, host_length);
  host[host_length] = 0;
  char path[NAV_URL_SIZE];
  std::snprintf(path, sizeof path, "/%s", slash ? slash + 1 : "");
  // Goes in as the buffer's capacity and is used afterwards as the length of the answer.
  int32_t size = NAV_PAGE_CAPACITY + 1;
  int32_t result = (post ? post : web_Post)(host, path, body.get(), length, nav_Page(), &size, nav_FrameWindow());
  if (result != 0) brw_Exit();
  nav_SetPageLength(size);
  nav_SetWebBases(action, host);
  nav_SetStatus("Ready", "");
  return true;
}

intptr_t form_ControlProc(DESK_WIDGET* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  FORM* form = nullptr;
  int32_t index = -1;
  // A window of a form not yet closed is looked up among all the forms; one not in the table, as
  // while it is being created, goes to the general class procedure.
  if (!is_closed_control(window, &form, &index)) {
    for (FORM& f : forms) {
      for (int32_t c = 0; c < f.control_count; ++c) {
        if (f.controls[c].window == window && f.controls[c].class_procedure) {
          return f.controls[c].class_procedure(window, message, wParam, lParam);
        }
      }
    }
    return desk_WidgetClassProc(window, message, wParam, lParam);
  }
  FORM_CONTROL& control = form->controls[index];
  if (message == WM_KEYDOWN && wParam == VK_RETURN && control.kind == FORM_SUBMIT) {
    if (view_window) {
      // Reports a click to the view: the notification in the high word and, in the low word, 1,
      // the id create_window gives the button.
      plat_SendMessage(view_window, DESK_WM_COMMAND, (DESK_BN_CLICKED << 16) | 1, reinterpret_cast<intptr_t>(window));
    }
    return 0;
  }
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    int32_t step = desk_ShiftDown() ? -1 : 1;
    for (int32_t n = 1; n < form->control_count; ++n) {
      // The added count keeps the index from going negative: from control 0 of 3 with Shift, (-1 %
      // 3 + 3) % 3 = 2, the last one. Slots without a window are passed over.
      int32_t at = ((index + step * n) % form->control_count + form->control_count) % form->control_count;
      if (form->controls[at].window) {
        desk_SetFocus(form->controls[at].window);
        return 0;
      }
    }
  }
  return control.class_procedure ? control.class_procedure(window, message, wParam, lParam)
                                 : desk_WidgetClassProc(window, message, wParam, lParam);
}

void form_SetPost(FORM_POST replacement) { post = replacement; }
