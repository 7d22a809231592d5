// The menu context's twelve name-sorted tables: set-up, freeing, adding, sorting and the look-ups by name.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "flight/model/level_load.h"
#include "frontend/clk.h"
#include "frontend/mnu_engine.h"
#include "frontend/mnu_internal.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "shell/bin.h"
#include "shell/mem.h"

namespace {

// Stores each kind of menu record in its own heap array inside the context, where an empty name
// marks a free slot. Adds go through a linear scan that works in any order, while look-ups by name
// use a binary search, so a table must be sorted with mnu_TableSort after adding and before
// finding. Growing or sorting an array moves its records, which makes earlier record pointers and
// slot indices stale. Pictures, text tables and buffers come from the main pool above the
// context's mark instead, so mnu_ContextFree releases them together and then frees the arrays.
_MNU_CONTEXT g_context;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns the difference of the first unequal characters after lowering A to Z, or 0 when both
// strings end together. "Ab" against "aC" gives 'b' - 'c' = -1. The unsigned casts put bytes above
// 127 after the ASCII letters whatever the sign of char.
int32_t compare_no_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int32_t ca = static_cast<unsigned char>(lower(*a)), cb = static_cast<unsigned char>(lower(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}

// Reads the record's own address as its name, so each table's record type must begin with its
// zero-terminated name or id. Moving that field would break the scan, the sort, the search and the
// free-slot test.
template <typename T>
const char* name_of(const T& record) {
  return reinterpret_cast<const char*>(&record);
}

// The table's slots, its count and its growth step.
template <typename T>
struct Table {
  // These point into the context rather than copy from it, so growing or freeing through a
  // temporary Table updates the context itself.
  T** items;
  int32_t* count;
  int32_t grow;
};

// Each table's place in the context.
Table<_MNU_WINDOW> windows(_MNU_CONTEXT* c) { return {&c->windows, &c->window_count, 4}; }
Table<_MNU_IMAGE> images(_MNU_CONTEXT* c) { return {&c->images, &c->image_count, 4}; }
Table<_MNU_IMAGE_AREA> image_areas(_MNU_CONTEXT* c) { return {&c->image_areas, &c->image_area_count, 2}; }
Table<_MNU_BUTTON> buttons(_MNU_CONTEXT* c) { return {&c->buttons, &c->button_count, 4}; }
Table<_MNU_FONT> fonts(_MNU_CONTEXT* c) { return {&c->fonts, &c->font_count, 4}; }
Table<_MNU_RGB> colours(_MNU_CONTEXT* c) { return {&c->colours, &c->colour_count, 2}; }
Table<_MNU_TEXT> texts(_MNU_CONTEXT* c) { return {&c->texts, &c->text_count, 8}; }
Table<_MNU_STRING> strings(_MNU_CONTEXT* c) { return {&c->strings, &c->string_count, 8}; }
Table<_MNU_CURSOR> cursors(_MNU_CONTEXT* c) { return {&c->cursors, &c->cursor_count, 2}; }
Table<_MNU_SOUNDEVENT> sound_events(_MNU_CONTEXT* c) { return {&c->sound_events, &c->sound_event_count, 2}; }
Table<_MNU_SCROLL> scrolls(_MNU_CONTEXT* c) { return {&c->scrolls, &c->scroll_count, 2}; }
Table<_MNU_TEXTENTRY> entries(_MNU_CONTEXT* c) { return {&c->entries, &c->entry_count, 8}; }

template <typename T>
void table_free(Table<T> t) {
  std::free(*t.items);
  *t.items = nullptr;
  *t.count = 0;
}

// The used slot of that name (slots are not sorted while a section is read), or null.
template <typename T>
T* table_scan(Table<T> t, const char* name) {
  // The count covers free slots too, so they are skipped here by their empty names.
  for (int32_t i = 0; i < *t.count; ++i)
    if (name_of((*t.items)[i])[0] && compare_no_case(name_of((*t.items)[i]), name) == 0) return &(*t.items)[i];
  return nullptr;
}

// The first free slot, growing the array when there is none; null when it cannot grow.
template <typename T>
T* table_free_slot(Table<T> t) {
  for (int32_t i = 0; i < *t.count; ++i)
    if (!name_of((*t.items)[i])[0]) return &(*t.items)[i];
  // With 4 slots in use and a step of 4, the array grows to 8 and the slot at index 4 is handed
  // out.
  int32_t count = *t.count + t.grow;
  T* grown = static_cast<T*>(std::realloc(*t.items, sizeof(T) * static_cast<size_t>(count)));
  // A failed realloc leaves the old array valid, and the context still points at it with its old
  // count.
  if (!grown) return nullptr;
  // Zeroing the new slots gives them empty names, which is what makes them free.
  std::memset(static_cast<void*>(grown + *t.count), 0, sizeof(T) * static_cast<size_t>(t.grow));
  T* slot = grown + *t.count;
  *t.items = grown;
  *t.count = count;
  return slot;
}

// Keeps the first record of a name.
template <typename T>
T* table_add_first(Table<T> t, const T* record) {
  if (!record || !name_of(*record)[0]) return nullptr;
  // A duplicate is not an error: the caller gets the record already stored, and the new one is
  // dropped.
  if (T* existing = table_scan(t, name_of(*record))) return existing;
  T* slot = table_free_slot(t);
  if (slot) *slot = *record;
  return slot;
}

// Replaces the record of the same name in place; the slot index, or -1.
template <typename T>
int32_t table_add_replace(Table<T> t, const T* record) {
  if (!record || !name_of(*record)[0]) return -1;
  T* slot = table_scan(t, name_of(*record));
  if (!slot) slot = table_free_slot(t);
  if (!slot) return -1;
  *slot = *record;
  // The index is taken after any growth, against the current array. It holds until the next sort.
  return static_cast<int32_t>(slot - *t.items);
}

// Orders the whole array, free slots included, by mnu_NameCompare. That order is descending, so
// the empty names of free slots gather at the end and the used records stand together at the
// front.
template <typename T>
void table_sort(Table<T> t) {
  if (!*t.items) return;
  std::stable_sort(*t.items, *t.items + *t.count,
                   [](const T& a, const T& b) { return mnu_NameCompare(name_of(a), name_of(b)) < 0; });
}

// Binary search over every slot with the table's order. An empty name is "none": it would match a
// free slot, whose name is empty too.
template <typename T>
T* table_find(Table<T> t, const char* name) {
  if (!name || !name[0] || !*t.items) return nullptr;
  int32_t low = 0, high = *t.count - 1;
  while (low <= high) {
    int32_t middle = (low + high) / 2;
    int32_t order = mnu_NameCompare(name, name_of((*t.items)[middle]));
    if (order == 0) return &(*t.items)[middle];
    // A negative order means the wanted name sorts before the middle record. This must use the
    // same comparison as table_sort, or the search would turn the wrong way and miss names that
    // are present.
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return nullptr;
}

// Does nothing with the release; it only gives the full-screen root region a handler.
void root_up(_CLICK_REGION*, intptr_t) {}

}  // namespace

_MNU_CONTEXT* mnu_Context = &g_context;

// Negated, so names sort from Z down to A and an empty name comes last: "" against "abc" gives 97,
// which places it after. A null name counts as empty.
int32_t mnu_NameCompare(const char* a, const char* b) { return -compare_no_case(a ? a : "", b ? b : ""); }

// Accepts a bare name such as "menu.pcx" and refuses null, empty names, path separators, drive
// colons and two dots in a row, so "a..b" is refused as well. This keeps the names read from menu
// data within one folder.
bool mnu_PlainFileName(const char* name) {
  if (!name || !name[0] || name[0] == '/' || name[0] == '\\') return false;
  if (std::strpbrk(name, "/\\:")) return false;
  return !std::strstr(name, "..");
}

// Clears the context without freeing its arrays, so it is for a context that owns none. It must
// come before mnu_ContextInit, because the callbacks kept here are the ones mnu_ContextFree
// restores.
void mnu_ContextSetup(_MNU_CONTEXT* context) {
  if (!context) return;
  std::memset(context, 0, sizeof(*context));
  mnu_CallbacksKeep();
  context->registry = mnu_Callbacks;
}

// Empties the context first, so it can be called again for the next menu. The mark is allocated
// before anything else of the menu, since releasing to it drops the pool blocks that were
// allocated later.
void mnu_ContextInit(_MNU_CONTEXT* context) {
  if (!context) return;
  mnu_ContextFree(context);
  context->registry = mnu_Callbacks;
  context->mark = mem_Alloc(0, 4, 0, "Menu Sentinel");
  level_SetPaletteColours();
  disp_SetFullViewport();
  clk_PanelReset(&clk_Panel);
  clk_SetRepeatInterval(&clk_Panel, 1);
  clk_HookMouse();
  _CLICK_REGION* root = clk_RegionAdd(&clk_Panel, 0, 0, 640, 480, 0);
  clk_HandlerAdd(root, CLK_LEFT_UP, root_up, 0);
}

// Can run twice in a row: the second call finds a null mark, null arrays and zero counts. The
// registry pointer is kept.
void mnu_ContextFree(_MNU_CONTEXT* context) {
  if (!context) return;
  clk_UnhookMouse();
  clk_PanelReset(&clk_Panel);
  // The pages, the cursor's save buffer and the line buffer live above the mark.
  mnu_TransitionFree();
  mnu_CursorReset();
  // The buffer goes with the mark, so the global pointer is cleared; block text is not drawn while
  // it is null.
  mnu_FontLineBuffer = nullptr;
  snd_FreeTriggerBank(&mnu_MenuSound);
  mnu_CallbacksRestore();
  if (context->mark) mnu_ReleaseToMark(context->mark);
  context->mark = nullptr;
  context->text_table = nullptr;
  // The arrays come from realloc, not from the pool, so releasing the mark does not cover them.
  table_free(windows(context));
  table_free(images(context));
  table_free(image_areas(context));
  table_free(buttons(context));
  table_free(fonts(context));
  table_free(colours(context));
  table_free(texts(context));
  table_free(strings(context));
  table_free(cursors(context));
  table_free(sound_events(context));
  table_free(scrolls(context));
  table_free(entries(context));
}

// Call this once a table's records are added and before looking them up by name. Pointers taken
// earlier then refer to whatever record landed in that slot. An unknown table number does nothing.
void mnu_TableSort(_MNU_CONTEXT* c, int32_t table) {
  switch (table) {
    case MNU_T_WINDOWS: table_sort(windows(c)); break;
    case MNU_T_IMAGES: table_sort(images(c)); break;
    case MNU_T_IMAGE_AREAS: table_sort(image_areas(c)); break;
    case MNU_T_BUTTONS: table_sort(buttons(c)); break;
    case MNU_T_FONTS: table_sort(fonts(c)); break;
    case MNU_T_COLOURS: table_sort(colours(c)); break;
    case MNU_T_TEXTS: table_sort(texts(c)); break;
    case MNU_T_STRINGS: table_sort(strings(c)); break;
    case MNU_T_CURSORS: table_sort(cursors(c)); break;
    case MNU_T_SOUND_EVENTS: table_sort(sound_events(c)); break;
    case MNU_T_SCROLLS: table_sort(scrolls(c)); break;
    case MNU_T_ENTRIES: table_sort(entries(c)); break;
    default: break;
  }
}

// This and the finders below return a pointer into the table, or null for a null context, an empty
// name or no match. On an unsorted table they can miss a record that is there.
_MNU_WINDOW* mnu_WindowFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(windows(c), n) : nullptr; }
_MNU_IMAGE* mnu_ImageFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(images(c), n) : nullptr; }
_MNU_IMAGE_AREA* mnu_ImageAreaFind(_MNU_CONTEXT* c, const char* n) {
  return c ? table_find(image_areas(c), n) : nullptr;
}
_MNU_BUTTON* mnu_ButtonFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(buttons(c), n) : nullptr; }
_MNU_FONT* mnu_FontFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(fonts(c), n) : nullptr; }
_MNU_RGB* mnu_RGBFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(colours(c), n) : nullptr; }
_MNU_TEXT* mnu_TextFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(texts(c), n) : nullptr; }
_MNU_STRING* mnu_StringFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(strings(c), n) : nullptr; }
_MNU_CURSOR* mnu_CursorFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(cursors(c), n) : nullptr; }
_MNU_SOUNDEVENT* mnu_SoundEventFind(_MNU_CONTEXT* c, const char* n) {
  return c ? table_find(sound_events(c), n) : nullptr;
}
_MNU_SCROLL* mnu_ScrollFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(scrolls(c), n) : nullptr; }
_MNU_TEXTENTRY* mnu_TextEntryFind(_MNU_CONTEXT* c, const char* n) { return c ? table_find(entries(c), n) : nullptr; }

// Scans linearly because the fonts are ordered by name, not by file.
_MNU_FONT* mnu_FontFindByFile(_MNU_CONTEXT* c, const char* file) {
  if (!c || !file || !file[0]) return nullptr;
  for (int32_t i = 0; i < c->font_count; ++i)
    if (c->fonts[i].name[0] && compare_no_case(c->fonts[i].file, file) == 0) return &c->fonts[i];
  return nullptr;
}

// The registry has no count: an entry with an empty name ends it.
_MNU_CALLBACK* mnu_CallbackFind(_MNU_CONTEXT* c, const char* name) {
  if (!c || !c->registry || !name || !name[0]) return nullptr;
  for (_MNU_CALLBACK* entry = c->registry; entry->name[0]; ++entry)
    if (compare_no_case(entry->name, name) == 0) return entry;
  return nullptr;
}

_MNU_WINDOW* mnu_WindowAdd(_MNU_CONTEXT* c, const _MNU_WINDOW* r) { return table_add_first(windows(c), r); }
_MNU_IMAGE* mnu_ImageAdd(_MNU_CONTEXT* c, const _MNU_IMAGE* r) {
  _MNU_IMAGE* image = table_add_first(images(c), r);
  // Also covers a duplicate add, so a stored image still without pixels is loaded then.
  if (image && image->load_at_once && !image->pixels) mnu_ImageLoad(c, image);
  return image;
}
_MNU_IMAGE_AREA* mnu_ImageAreaAdd(_MNU_CONTEXT* c, const _MNU_IMAGE_AREA* r) {
  int32_t index = table_add_replace(image_areas(c), r);
  return index < 0 ? nullptr : &c->image_areas[index];
}
// Adds one area to a table that is already in use and leaves it searchable. Sorting may move the
// new record, so its address is looked up again by a copy of the name.
_MNU_IMAGE_AREA* mnu_ImageAreaAddSorted(_MNU_CONTEXT* c, const _MNU_IMAGE_AREA* r) {
  if (!r || !mnu_ImageAreaAdd(c, r)) return nullptr;
  char name[MNU_NAME];
  std::memcpy(name, r->name, sizeof(name));
  name[MNU_NAME - 1] = 0;
  table_sort(image_areas(c));
  return mnu_ImageAreaFind(c, name);
}
_MNU_BUTTON* mnu_ButtonAdd(_MNU_CONTEXT* c, const _MNU_BUTTON* r) {
  if (!r) return nullptr;
  // An existing button returns here, before the lines below could reset its delays and flags.
  if (_MNU_BUTTON* existing = table_scan(buttons(c), r->name)) return existing;
  _MNU_BUTTON* button = table_add_first(buttons(c), r);
  if (button) {
    button->first_delay = 12;
    button->repeat_delay = 6;
    button->flags |= MNU_BTN_REDRAW;
  }
  return button;
}
_MNU_FONT* mnu_FontAdd(_MNU_CONTEXT* c, const _MNU_FONT* r) {
  // Null and duplicate records go straight to table_add_first, so no font sheet is loaded for
  // them.
  if (!r || table_scan(fonts(c), r->name)) return table_add_first(fonts(c), r);
  _MNU_FONT record = *r;
  // The caller's font data is discarded. If the file name is refused below, the font stays zeroed
  // and its line height is 0.
  std::memset(&record.font, 0, sizeof(record.font));
  // A second name for the same file copies the font already loaded instead of reading the sheet
  // again.
  if (_MNU_FONT* shared = mnu_FontFindByFile(c, r->file)) {
    record.font = shared->font;
  } else if (mnu_PlainFileName(r->file)) {
    if (uint8_t* sheet = gfx_LoadFont(r->file, &record.font, FONT_BUILD))
      gfx_ImageToGrey(sheet, pal_ImagePalette, record.font.width * record.font.height);
  }
  return table_add_first(fonts(c), &record);
}
_MNU_TEXT* mnu_TextAdd(_MNU_CONTEXT* c, const _MNU_TEXT* r) {
  // Must be tested before the add, after which the name would be found either way. An existing
  // text keeps its flags.
  bool fresh = r && !table_scan(texts(c), r->name);
  _MNU_TEXT* text = table_add_first(texts(c), r);
  if (!text || !fresh) return text;
  text->flags |= MNU_TXT_REDRAW;
  // This is a binary search, so the strings must be sorted before texts are added, or an image
  // string may go unnoticed.
  _MNU_STRING* s = mnu_StringFind(c, text->string_id);
  if (s && (s->kind & MNU_STR_IMAGE)) text->flags |= MNU_TXT_IMAGE;
  return text;
}
_MNU_STRING* mnu_StringAdd(_MNU_CONTEXT* c, const _MNU_STRING* r) {
  int32_t index = table_add_replace(strings(c), r);
  return index < 0 ? nullptr : &c->strings[index];
}
_MNU_TEXTENTRY* mnu_TextEntryAdd(_MNU_CONTEXT* c, const _MNU_TEXTENTRY* r) { return table_add_first(entries(c), r); }
// The four adds from here return a slot index, or -1 for a null or unnamed record or when the
// table cannot grow.
int32_t mnu_RGBAdd(_MNU_CONTEXT* c, const _MNU_RGB* r) { return table_add_replace(colours(c), r); }
int32_t mnu_ScrollAdd(_MNU_CONTEXT* c, const _MNU_SCROLL* r) { return table_add_replace(scrolls(c), r); }
int32_t mnu_CursorAdd(_MNU_CONTEXT* c, const _MNU_CURSOR* r) { return table_add_replace(cursors(c), r); }
int32_t mnu_SoundEventAdd(_MNU_CONTEXT* c, const _MNU_SOUNDEVENT* r) { return table_add_replace(sound_events(c), r); }

void mnu_StringsFromBin(_MNU_CONTEXT* c, const char* file_name) {
  if (!c || !mnu_PlainFileName(file_name)) return;
  // A block of the main pool above the mark: it goes with the context.
  c->text_table = bin_Load(file_name);
  int32_t count = bin_GetCount(c->text_table);
  for (int32_t i = 0; i < count; ++i) {
    const _TEXT_RESOURCE_ENTRY* entry = bin_GetEntryC(c->text_table, i);
    const char* item = bin_GetItemNameC(c->text_table, i);
    // Entries without text or without a name make no string.
    if (!entry || !entry->data || !entry->data[0] || !item || !item[0]) continue;
    _MNU_STRING s = {};
    std::snprintf(s.id, sizeof(s.id), "%s", item);
    // Stores the entry's number rather than its text: entry 17 gets "17", and the kind tells that
    // it refers to the text table.
    std::snprintf(s.own_text, sizeof(s.own_text), "%d", i);
    s.kind = MNU_STR_TABLE;
    mnu_StringAdd(c, &s);
  }
}

// An unknown font leaves both results untouched, so callers should set them beforehand. Either
// pointer may be null.
void mnu_TextMeasure(_MNU_CONTEXT* c, const char* font_name, const char* text, int32_t* width, int32_t* height) {
  _MNU_FONT* font = mnu_FontFind(c, font_name);
  if (!font) return;
  if (width) *width = gfx_StringWidth(text ? text : "", &font->font);
  if (height) *height = mnu_FontLineHeight(&font->font);
}

// Takes the height of 'A' as the line height, or that of the space when the font has no 'A'. It
// gives 0 without glyphs, and block drawing checks for that before dividing by it.
int32_t mnu_FontLineHeight(const _FONT* font) {
  if (!font || !font->glyphs) return 0;
  return font->glyphs['A'].present ? font->glyphs['A'].height : font->glyphs[' '].height;
}
