// The menu engine: the context's tables and look-ups, the resource loader, windows, images and the screen
// cycle, buttons and keys, texts, entries and scroll areas, the software cursor, sound events, transitions.
#pragma once
#include <cstdint>

#include "frontend/mnu_records.h"

struct _SCREEN_DESC;

// The one context, and the menu bank with the request the menus play through.
extern _MNU_CONTEXT* mnu_Context;
extern _SNDTRIG_BANK mnu_MenuSound;
extern _SOUND_REQUEST mnu_SoundRequest;
// The callback registry: 222 entries and an empty end entry (writable: scroll areas bind into it).
constexpr int32_t MNU_CALLBACK_COUNT = 222;
extern _MNU_CALLBACK mnu_Callbacks[MNU_CALLBACK_COUNT + 1];
// Keeps the compiled arguments (once), and puts them back when the context that bound scroll areas
// into the registry is freed.
void mnu_CallbacksKeep();
void mnu_CallbacksRestore();

// Context and tables.
void mnu_ContextSetup(_MNU_CONTEXT* context);
void mnu_ContextInit(_MNU_CONTEXT* context);
void mnu_ContextFree(_MNU_CONTEXT* context);
void mnu_ResourceLoad(const char* file_name, _MNU_CONTEXT* context);
int32_t mnu_NameCompare(const char* a, const char* b);
// A name that may become a file name: no separator, no "..", not absolute, not empty.
bool mnu_PlainFileName(const char* name);
// The load's progress (0-100) as a fraction, and the report.
extern float mnu_LoadPercent;
void mnu_LoadProgress(int32_t percent);

_MNU_WINDOW* mnu_WindowFind(_MNU_CONTEXT* context, const char* name);
_MNU_IMAGE* mnu_ImageFind(_MNU_CONTEXT* context, const char* name);
_MNU_IMAGE_AREA* mnu_ImageAreaFind(_MNU_CONTEXT* context, const char* name);
_MNU_BUTTON* mnu_ButtonFind(_MNU_CONTEXT* context, const char* name);
_MNU_FONT* mnu_FontFind(_MNU_CONTEXT* context, const char* name);
_MNU_FONT* mnu_FontFindByFile(_MNU_CONTEXT* context, const char* file);
_MNU_RGB* mnu_RGBFind(_MNU_CONTEXT* context, const char* name);
_MNU_TEXT* mnu_TextFind(_MNU_CONTEXT* context, const char* name);
_MNU_STRING* mnu_StringFind(_MNU_CONTEXT* context, const char* name);
_MNU_CURSOR* mnu_CursorFind(_MNU_CONTEXT* context, const char* name);
_MNU_SOUNDEVENT* mnu_SoundEventFind(_MNU_CONTEXT* context, const char* name);
_MNU_SCROLL* mnu_ScrollFind(_MNU_CONTEXT* context, const char* name);
_MNU_TEXTENTRY* mnu_TextEntryFind(_MNU_CONTEXT* context, const char* name);
_MNU_CALLBACK* mnu_CallbackFind(_MNU_CONTEXT* context, const char* name);

_MNU_WINDOW* mnu_WindowAdd(_MNU_CONTEXT* context, const _MNU_WINDOW* record);
_MNU_IMAGE* mnu_ImageAdd(_MNU_CONTEXT* context, const _MNU_IMAGE* record);
_MNU_IMAGE_AREA* mnu_ImageAreaAdd(_MNU_CONTEXT* context, const _MNU_IMAGE_AREA* record);
_MNU_IMAGE_AREA* mnu_ImageAreaAddSorted(_MNU_CONTEXT* context, const _MNU_IMAGE_AREA* record);
_MNU_BUTTON* mnu_ButtonAdd(_MNU_CONTEXT* context, const _MNU_BUTTON* record);
_MNU_FONT* mnu_FontAdd(_MNU_CONTEXT* context, const _MNU_FONT* record);
_MNU_TEXT* mnu_TextAdd(_MNU_CONTEXT* context, const _MNU_TEXT* record);
_MNU_STRING* mnu_StringAdd(_MNU_CONTEXT* context, const _MNU_STRING* record);
_MNU_TEXTENTRY* mnu_TextEntryAdd(_MNU_CONTEXT* context, const _MNU_TEXTENTRY* record);
int32_t mnu_RGBAdd(_MNU_CONTEXT* context, const _MNU_RGB* record);
int32_t mnu_ScrollAdd(_MNU_CONTEXT* context, const _MNU_SCROLL* record);
int32_t mnu_CursorAdd(_MNU_CONTEXT* context, const _MNU_CURSOR* record);
int32_t mnu_SoundEventAdd(_MNU_CONTEXT* context, const _MNU_SOUNDEVENT* record);
// Sorts each table by name (the loader does it at the end of every section).
enum : int32_t {
  MNU_T_WINDOWS,
  MNU_T_IMAGES,
  MNU_T_IMAGE_AREAS,
  MNU_T_BUTTONS,
  MNU_T_FONTS,
  MNU_T_COLOURS,
  MNU_T_TEXTS,
  MNU_T_STRINGS,
  MNU_T_CURSORS,
  MNU_T_SOUND_EVENTS,
  MNU_T_SCROLLS,
  MNU_T_ENTRIES
};
void mnu_TableSort(_MNU_CONTEXT* context, int32_t table);
void mnu_StringsFromBin(_MNU_CONTEXT* context, const char* file_name);
// The glyph height that serves as a font's line height (0 without a glyph table).
int32_t mnu_FontLineHeight(const _FONT* font);
void mnu_TextMeasure(_MNU_CONTEXT* context, const char* font_name, const char* text, int32_t* width, int32_t* height);

// Windows, images, image areas.
void mnu_WindowActivate(_MNU_CONTEXT* context, const char* name);
void mnu_WindowShow(_MNU_CONTEXT* context, const char* name);
void mnu_WindowHide(_MNU_CONTEXT* context, const char* name);
void mnu_WindowHideAll(_MNU_CONTEXT* context);
// Rectangles are {left, top, right, bottom}.
int32_t mnu_Invalidate(_MNU_CONTEXT* context, const char* window, const int32_t* rect, int32_t no_propagate);
void mnu_WindowsDraw(_MNU_CONTEXT* context);
bool mnu_RectsOverlap(const int32_t* a, const int32_t* b);
bool mnu_ImageLoad(_MNU_CONTEXT* context, _MNU_IMAGE* image);
void mnu_ImageConvert(_MNU_IMAGE* image);
void mnu_ImageUnload(_MNU_CONTEXT* context, const char* name);
void mnu_ImagesReconvert(_MNU_CONTEXT* context);
void mnu_ImageAreaBind(_MNU_CONTEXT* context, _MNU_IMAGE_AREA* area);
void mnu_ImageAreaSetFrames(_MNU_CONTEXT* context, const char* name, int32_t first, int32_t last);
bool mnu_ImageAreaShowFrame(_MNU_CONTEXT* context, const char* name, int32_t frame);
void mnu_ImageAreasAnimate(_MNU_CONTEXT* context, int32_t visible_only);
void mnu_ImageAreasDraw(_MNU_CONTEXT* context);
void mnu_ImageAreasInvalidate(_MNU_CONTEXT* context, const char* window, const int32_t* rect);

// The cycle and its hooks.
typedef int32_t (*MNU_UPDATE_HOOK)();
typedef void (*MNU_HOOK)();
typedef void (*MNU_ACCEPT_HOOK)(int32_t argument);
extern int32_t mnu_ScreenDone;
int32_t mnu_Update(_MNU_CONTEXT* context);
int32_t mnu_ScreenUpdate();
void mnu_UpdateHookSet(MNU_UPDATE_HOOK routine);
void mnu_AfterDrawHookSet(MNU_HOOK routine);
void mnu_AcceptHookSet(MNU_ACCEPT_HOOK routine);
void mnu_CancelHookSet(MNU_ACCEPT_HOOK routine);
// Runs the update hook (0 without one).
int32_t mnu_RunUpdateHook();
void mnu_RunAfterDrawHook();
void mnu_ButtonDump(_MNU_CONTEXT* context);
// The screen draw slot's body: lock, the redraw routine, unlock and present; a transition's frame instead.
void mnu_ScreenDraw(void (*redraw)());
// The credits tick of the credits screen (its screen builds it).
void mnu_CreditsTick(_MNU_CONTEXT* context);

// Buttons and keys.
void mnu_KeyboardButtons(_MNU_CONTEXT* context);
int32_t mnu_ButtonGetState(_MNU_CONTEXT* context, const char* name);
void mnu_ButtonSetState(_MNU_CONTEXT* context, const char* name, int32_t state);
void mnu_ButtonRecordSetState(_MNU_BUTTON* button, int32_t state);
void mnu_ButtonGroupSet(_MNU_CONTEXT* context, int32_t except_index, int32_t group, int32_t state,
                        int32_t skip_disabled);
void mnu_ButtonSetRepeat(_MNU_CONTEXT* context, const char* name, int32_t first_delay, int32_t repeat_delay);
void mnu_ButtonSetFlags(_MNU_CONTEXT* context, const char* name, int32_t bits);
void mnu_ButtonSetLabel(_MNU_CONTEXT* context, const char* text_name, const char* button_name);
void mnu_ButtonBindImage(_MNU_CONTEXT* context, _MNU_BUTTON* button);
void mnu_ButtonsInvalidate(_MNU_CONTEXT* context, const char* window, const int32_t* rect);
void mnu_ButtonDraw(_MNU_BUTTON* button, int32_t window_x, int32_t window_y);
void mnu_ButtonsDraw(_MNU_CONTEXT* context, const _MNU_WINDOW* window);
void mnu_AcceptCancelRun();
void mnu_EntryButtonStep(_MNU_CONTEXT* context, _MNU_TEXTENTRY* entry, int32_t window_x, int32_t window_y);
// The accept, cancel and typing flags.
extern int32_t mnu_AcceptFlag;
extern int32_t mnu_CancelFlag;
extern int32_t mnu_Typing;

// Texts, entries, scroll areas.
extern char* mnu_FontLineBuffer;
constexpr int32_t MNU_LINE_BUFFER = 65536;
_MNU_TEXT* mnu_TextSetValue(_MNU_CONTEXT* context, const char* name, const char* text);
void mnu_TextSetString(_MNU_CONTEXT* context, const char* name, const char* string_id);
void mnu_TextLink(_MNU_CONTEXT* context, const char* name, const char* partner);
void mnu_TextsInvalidate(_MNU_CONTEXT* context, const char* window, const int32_t* rect);
void mnu_TextsDraw(_MNU_CONTEXT* context, const char* window_name);
// Draws one text in a rectangle {left, top, right, bottom} of a window at (window_x, window_y), with
// the text flags, the state's colours and an underlined hot key (0 none).
void mnu_TextDraw(_MNU_CONTEXT* context, const char* font_name, const char* text, const int32_t* rect, int32_t window_x,
                  int32_t window_y, int32_t flags, int32_t state, int32_t hot_key);
void mnu_TextEntryBind(_MNU_CONTEXT* context, const char* name, char* buffer, int32_t size,
                       void (*end_routine)(int32_t), const char* font_name);
void mnu_TextEntryBegin(_MNU_CONTEXT* context, const char* name);
void mnu_TextEntryEnd(_MNU_CONTEXT* context, const char* name);
void mnu_TextEntriesUpdate(_MNU_CONTEXT* context);
void mnu_TypingSet(int32_t flag);
void mnu_ScrollBind(_MNU_CONTEXT* context, const char* name);
void mnu_ScrollUnbind(_MNU_CONTEXT* context, const char* name);
void mnu_ScrollSetText(_MNU_CONTEXT* context, const char* name, const char* text);
void mnu_ScrollUp(_MNU_SCROLL* scroll);
void mnu_ScrollDown(_MNU_SCROLL* scroll);
void mnu_ScrollsUpdate(_MNU_CONTEXT* context);
void mnu_ScrollThumbMove(_MNU_SCROLL* scroll, int32_t x, int32_t y);
void mnu_ScrollDrag(_CLICK_REGION* region, intptr_t argument);

// The software cursor and sound events.
bool mnu_CursorSelect(_MNU_CONTEXT* context, const char* name);
void mnu_CursorSet(_MNU_CONTEXT* context, const char* image_name, int32_t frames, int32_t ticks_per_frame);
void mnu_CursorTick();
void mnu_CursorShow();
void mnu_CursorHide();
void mnu_CursorMoveTo(int32_t x, int32_t y);
void mnu_CursorSetHotSpot(int32_t x, int32_t y);
void mnu_CursorClearHotSpot();
void mnu_CursorDrawHook(int32_t width, int32_t height);
void mnu_CursorRestoreHook(int32_t width, int32_t height);
// The pointer's hot point (position plus hot spot) and the cursor's state for tests and screens.
void mnu_CursorHotPoint(int32_t* x, int32_t* y);
struct _MNU_CURSOR_STATE {
  uint16_t* frame0;
  uint16_t* save;
  uint16_t* frame;
  int32_t frame_count, frame_index, tick, ticks_per_frame;
  int32_t frame_bytes, bits, width, frame_height;
  int32_t x, y, hot_x, hot_y;
  int32_t active, draw;
};
extern _MNU_CURSOR_STATE mnu_Cursor;
void mnu_CursorReset();
int32_t mnu_SoundEventPlay(_MNU_CONTEXT* context, const char* name);

// Screen transitions.
struct _MNU_SHAPE {
  int32_t triangle_count;
  const int32_t* triangles;  // three vertex indices each
  const int32_t* vertices;   // x, y pairs
};
extern const _MNU_SHAPE mnu_MainShape;
struct _MNU_TRANSITION {
  int32_t kind, running, done;
  int32_t level, step;
  _MNU_CONTEXT* context;
  char window_name[MNU_NAME];
  char sound_name[MNU_NAME];
  uint16_t* old_page;
  uint16_t* new_page;
  uint16_t* thresholds;
  int32_t page_size, width, height;
  int32_t (*tick)();
  void (*frame)();
};
extern _MNU_TRANSITION mnu_Transition;
void mnu_TransitionSet(_MNU_CONTEXT* context, int32_t kind, const char* window_name, void (*redraw)(),
                       const char* sound_event, const _MNU_SHAPE* shape);
int32_t mnu_TransitionTick();
void mnu_TransitionFrame();
void mnu_TransitionStep();
void mnu_TransitionFree();
// Fills thresholds (width x height, width even) for a kind.
void mnu_TransBuildMap(uint16_t* thresholds, int32_t width, int32_t height, int32_t kind, const _MNU_SHAPE* shape);
