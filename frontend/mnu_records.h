// The menu context and its records: windows, images, image areas, buttons, fonts, colours, texts, strings,
// cursors, sound events, scroll areas, text entries, and the callback registry.
#pragma once
#include <cstdint>

#include "graphics/draw_view.h"
#include "graphics/gfx_font.h"
#include "sound/snd_bank.h"

// Defines the data the menu screens are built from, all reached through one context that holds a
// pointer for each kind of record and, for most kinds, a count. Records refer to each other by
// name, and many also hold a pointer to the record named, such as a button's window, image and
// label. Input and drawing state sits in the same records as the layout, so a button carries its
// position as well as its countdown and current frame. Actions go through registry entries, which
// pair a routine with its argument.
struct _CLICK_REGION;
struct _TEXT_RESOURCE;
struct _MNU_CONTEXT;

constexpr int32_t MNU_NAME = 64;
constexpr int32_t MNU_FILE = 16;

// Button and text states.
constexpr int32_t MNU_NORMAL = 1;
// The state is not the frame number: a hovered button shows frame 1 and a pressed one frame 2.
constexpr int32_t MNU_HOVER = 2;
constexpr int32_t MNU_PRESSED = 4;
constexpr int32_t MNU_DISABLED = 8;
constexpr int32_t MNU_SELECTED = 16;

// Window flags.
constexpr int32_t MNU_WND_VISIBLE = 0x2;
// While this is set, the window's invalid rectangle holds the area to redraw; drawing the window
// clears it.
constexpr int32_t MNU_WND_INVALID = 0x200;

// Button flags.
constexpr int32_t MNU_BTN_LATCH = 0x4;
constexpr int32_t MNU_BTN_LABEL_AT = 0x80;
constexpr int32_t MNU_BTN_LABEL_LEFT = 0x100;
constexpr int32_t MNU_BTN_LABEL_CENTRE = 0x200;
constexpr int32_t MNU_BTN_REDRAW = 0x400;
constexpr int32_t MNU_BTN_HOVERED = 0x800;
// Written as 4096 in a menu file's button record.
constexpr int32_t MNU_BTN_NO_REPEAT = 0x1000;
constexpr int32_t MNU_BTN_RADIO = 0x2000;
constexpr int32_t MNU_BTN_LABEL_BEFORE = 0x4000;
constexpr int32_t MNU_BTN_LABEL_AFTER = 0x8000;

// Text flags.
constexpr int32_t MNU_TXT_CARET = 0x2;
constexpr int32_t MNU_TXT_REDRAW = 0x4;
// Button and text flags share some bits but not their meaning: 0x200 centres in both, while 0x100
// is left for a button's label and right here. Translate them one by one instead of copying the
// word.
constexpr int32_t MNU_TXT_RIGHT = 0x100;
constexpr int32_t MNU_TXT_CENTRE = 0x200;
constexpr int32_t MNU_TXT_BLOCK = 0x400;
constexpr int32_t MNU_TXT_IMAGE = 0x800;
constexpr int32_t MNU_TXT_BEFORE = 0x4000;
constexpr int32_t MNU_TXT_AFTER = 0x8000;

// Image flags.
constexpr int32_t MNU_IMG_PIXEL_EXACT = 0x4;
constexpr int32_t MNU_IMG_WATCHED = 0x8;

// Image area flag.
constexpr int32_t MNU_AREA_REDRAW = 0x400;

// String kinds.
constexpr int32_t MNU_STR_LITERAL = 1;
constexpr int32_t MNU_STR_TABLE = 2;
constexpr int32_t MNU_STR_IMAGE = 0x800;

// A registry entry: a routine of the program by name, with its argument (pointer-sized, since a
// bound scroll area stores its record there).
struct _MNU_CALLBACK {
  char name[MNU_NAME];
  void (*routine)(intptr_t argument);
  intptr_t argument;
};

// When text points into own_text, a plain copy of the record still points into the old one, so set
// the pointer again after a move.
struct _MNU_STRING {
  char id[MNU_NAME];
  const char* text;  // into own_text, or into the text table
  char own_text[72];
  int32_t hot_key;
  int32_t kind;
};

struct _MNU_IMAGE {
  char name[MNU_NAME];
  char file[MNU_FILE];
  uint16_t* pixels;   // as loaded, 5-5-5
  uint16_t* display;  // in the display's format ("mnu CON_DATA_PTR")
  int32_t width, height, bits, size;
  int32_t x_offset, y_offset;
  int32_t load_at_once;
  int32_t flags;
  int32_t frames;
};

struct _MNU_RGB {
  char name[MNU_NAME];
  int32_t red, green, blue;
};

// Colour pairs of a font: the ramp of each state.
enum : int32_t {
  MNU_NORMAL_START,
  MNU_NORMAL_END,
  MNU_HIGHLIGHT_START,
  MNU_HIGHLIGHT_END,
  MNU_DISABLED_START,
  MNU_DISABLED_END,
  // Counts the entries above and sizes the font's colour array, so new colours go before it. Each
  // state takes a start and an end: highlight is 2 and 3.
  MNU_FONT_COLOURS
};

struct _MNU_FONT {
  char name[MNU_NAME];
  char file[MNU_FILE];
  _FONT font;
  // Held by value, so a later change to the context's colour records does not reach the font.
  _MNU_RGB colours[MNU_FONT_COLOURS];
};

struct _MNU_SOUNDEVENT {
  char name[MNU_NAME];
  _SOUND_REQUEST request;
};

struct _MNU_CURSOR {
  char name[MNU_NAME];
  // Only the name is kept here, with no image pointer beside it.
  char image_name[MNU_NAME];
  int32_t ticks_per_frame;
  int32_t hot_x, hot_y;
};

struct _MNU_IMAGE;
struct _MNU_WINDOW {
  char name[MNU_NAME];
  int32_t layer, x, y, width, height;
  int32_t reserved[2];
  _MNU_IMAGE* background;
  _FONT* font;
  int32_t flags;
  // In the window's own coordinates, not the screen's. A window at y 120 and 50 high, under a
  // change that spans screen rows 100 to 200, gets top 0 and bottom 50.
  int32_t invalid_left, invalid_top, invalid_right, invalid_bottom;
  void* reserved_pointer;
};

struct _MNU_TEXT;
struct _MNU_BUTTON {
  char name[MNU_NAME];
  char window_name[MNU_NAME];
  char image_name[MNU_NAME];
  int32_t hot_key;
  int32_t frame, width, height, frame_bytes;
  int32_t group;
  int32_t x, y;
  int32_t countdown;
  char sound_event[MNU_NAME];
  char label_id[MNU_NAME];
  char label_font[MNU_NAME];
  // These point at registry entries, so replacing an entry's routine changes what the button runs
  // at its next press. The entries must stay where they are while buttons refer to them.
  _MNU_CALLBACK* press;
  _MNU_CALLBACK* hover_enter;
  _MNU_CALLBACK* hover_leave;
  _MNU_IMAGE* image;
  _MNU_WINDOW* window;
  _MNU_TEXT* label;
  int32_t state, previous_state, after_press_state;
  int32_t flags;
  int32_t first_delay, repeat_delay;
};

struct _MNU_TEXTENTRY {
  char name[MNU_NAME];
  char window_name[MNU_NAME];
  int32_t left, top, right, bottom;
  // Takes an int32_t, unlike the registry's routines, so the two kinds of pointer cannot be
  // exchanged.
  void (*end_routine)(int32_t value);
  _MNU_BUTTON* button;
  int32_t editing;
  int32_t bound;
  _MNU_TEXT* text;
  char* buffer;
  int32_t size;
};

struct _MNU_IMAGE_AREA;
struct _MNU_SCROLL {
  char name[MNU_NAME];
  char window_name[MNU_NAME];
  char up_name[MNU_NAME];
  char down_name[MNU_NAME];
  char font_name[MNU_NAME];
  char thumb_name[MNU_NAME];
  int32_t text_left, text_top, text_right, text_bottom;
  int32_t track_left, track_top, track_right, track_bottom;
  int32_t lines_per_step;
  int32_t jump;
  int32_t step;
  int32_t dragging;
  _MNU_TEXT* text;
  _MNU_IMAGE_AREA* thumb;
  _MNU_BUTTON* up;
  _MNU_BUTTON* down;
  _CLICK_REGION* track;
  // A registry routine receives a single argument; when that is the scroll record, this is the way
  // back to the context.
  _MNU_CONTEXT* context;
};

struct _MNU_TEXT {
  char name[MNU_NAME];
  char window_name[MNU_NAME];
  char font_name[MNU_NAME];
  char string_id[MNU_NAME];
  int32_t hot_key;
  // The record has no storage for the characters, so whatever holds them must outlive it.
  const char* text;
  _MNU_TEXT* partner;
  int32_t left, top, right, bottom;
  int32_t flags;
  int32_t state;
  int32_t first_line, line_count;
  _MNU_BUTTON* button;
};

struct _MNU_IMAGE_AREA {
  char name[MNU_NAME];
  char window_name[MNU_NAME];
  char image_name[MNU_NAME];
  uint16_t* frame_base;
  uint16_t* frame_pixels;
  // Right and bottom are edges, whereas a window or button stores a width and height.
  int32_t x, y, right, bottom;
  _MNU_IMAGE* image;
  int32_t first, last, current;
  int32_t ticks_per_frame;
  int32_t frame_bytes;
  int32_t bits;
  int32_t flags;
  int32_t tick;
};

// The credits scroller's state, kept in the context.
struct _MNU_CREDITS {
  _SCREEN_VIEW view;
  int32_t left, top, right, bottom;
  int32_t countdown, delay, rate;
  int32_t spacers[2];
  int32_t running, finished, redraw_pending;
  void* lines;
};

struct _MNU_CONTEXT {
  void* mark;  // the "Menu Sentinel" block; non-null while the menus are loaded
  _TEXT_RESOURCE* text_table;
  _MNU_CALLBACK* registry;
  _MNU_WINDOW* windows;
  _MNU_IMAGE* images;
  _MNU_IMAGE_AREA* image_areas;
  _MNU_BUTTON* buttons;
  _MNU_FONT* fonts;
  _MNU_RGB* colours;
  _MNU_TEXT* texts;
  _MNU_STRING* strings;
  _MNU_CURSOR* cursors;
  _MNU_SOUNDEVENT* sound_events;
  _MNU_SCROLL* scrolls;
  _MNU_TEXTENTRY* entries;
  // The counts do not follow the order of the pointers above: entry_count comes before
  // string_count, but entries is the last pointer. Match them by name, never by position.
  int32_t window_count;
  int32_t image_count;
  int32_t image_area_count;
  int32_t button_count;
  int32_t font_count;
  int32_t colour_count;
  int32_t text_count;
  int32_t entry_count;
  int32_t string_count;
  int32_t cursor_count;
  int32_t sound_event_count;
  int32_t scroll_count;
  _MNU_CREDITS credits;
};
