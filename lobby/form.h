// The lobby browser's forms: the controls the layout builds from FORM, SELECT, OPTION and INPUT, Tab between them, and
// the POST.
#pragma once
#include <cstdint>

#include "lobby/html.h"
#include "platform/desk/desk_widget.h"

constexpr int32_t FORM_MAX_FORMS = 16;
constexpr int32_t FORM_MAX_CONTROLS = 16;
constexpr int32_t FORM_MAX_OPTIONS = 32;
constexpr int32_t FORM_TEXT_SIZE = 260;
constexpr int32_t FORM_ACTION_SIZE = 256;
// The maximum length of a text or password field without MAXLENGTH.
constexpr int32_t FORM_DEFAULT_LENGTH = 259;

enum : int32_t {
  FORM_LIST = 1,
  FORM_HIDDEN = 2,
  FORM_TEXT = 3,
  FORM_SUBMIT = 4,
  FORM_PASSWORD = 5,
};

struct FORM_CONTROL {
  int32_t kind;
  char name[FORM_TEXT_SIZE];
  char texts[FORM_MAX_OPTIONS][FORM_TEXT_SIZE];          // the value (entry 0), or a list's options
  char option_values[FORM_MAX_OPTIONS][FORM_TEXT_SIZE];  // a list's option values
  int32_t selected;
  int32_t option_count;
  int32_t x, y, width, height;
  int32_t max_length;
  DESK_WIDGET* window;  // none for hidden fields
  DESK_WIDGET_PROC class_procedure;
  int32_t table;
  int32_t centring_width;
  int32_t centred;
};

struct FORM {
  FORM_CONTROL controls[FORM_MAX_CONTROLS];
  int32_t control_count;
  char action[FORM_ACTION_SIZE];
};

// Where the layout's pen stands when a control is placed.
struct FORM_PEN {
  int32_t x, y;
  int32_t in_row;                     // a table row is open
  int32_t column_left, column_width;  // the current column's
  int32_t table;                      // the table counter in a row, else -1
  int32_t centred;
};

// The start of a page's layout: every control window of the last page destroyed, no forms.
void form_BeginPage(PLAT_HWND view);
void form_OpenForm(const HTML_TOKEN* token);
void form_CloseForm();
void form_OpenSelect(const HTML_TOKEN* token);
void form_OpenOption(const HTML_TOKEN* token);
// The text token that follows an OPTION: true when it was taken as the option's text.
bool form_OptionText(const char* text);
// Closing SELECT and an INPUT: the control placed at the pen (which they move); the height it
// counts for the line, or 0 when nothing was placed.
int32_t form_CloseSelect(FORM_PEN* pen);
int32_t form_Input(const HTML_TOKEN* token, FORM_PEN* pen);
// The end of the layout: centring widths from the tables' widths, and the document's size
// grown to cover the controls that have a window.
void form_EndPage(const int32_t* table_widths, int32_t table_count, int32_t* document_width, int32_t* document_height);
// Shows the windows of the closed forms' controls.
void form_ShowClosed();

int32_t form_ClosedCount();
FORM* form_Get(int32_t index);
// The form and control of a control window (null when it is no control of this page).
FORM* form_OfWindow(const DESK_WIDGET* window, int32_t* control);

// The body of the form, the edits' texts taken first, encoded into out: its length, or -1 when
// it does not fit.
int32_t form_Body(FORM* form, char* out, int32_t capacity);
// Posts the form to its action; the answer is in the page buffer. A failed POST ends the
// program; an action relative to a local page is not posted (false).
bool form_Submit(FORM* form);

// The window procedure of every control: Enter on a button, Tab and Shift+Tab within the form.
intptr_t form_ControlProc(DESK_WIDGET* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The POST of a submission (web_Post unless a test puts its own in place; null puts it back).
typedef int32_t (*FORM_POST)(const char* host, const char* path, const char* body, int32_t body_length, char* buffer,
                             int32_t* size, PLAT_HWND window);
void form_SetPost(FORM_POST post);
