// The menu resource loader: the sections of a menu file read in their fixed order into the context's tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/mnu_engine.h"
#include "graphics/pal.h"
#include "shell/bin.h"
#include "shell/cfg.h"
#include "shell/mem.h"

// Fills the menu context from one opened menu file. mnu_ResourceLoad calls the section loaders one
// after another, and mnu_LoadProgress runs the update hook between them. Each loader splits an
// entry's value with Fields, builds a zeroed record on the stack, hands it to the table's add
// function and then sorts the table. The order matters because later records look up earlier ones
// by name and may keep pointers to them: fonts copy colours, windows use images and fonts, buttons
// use strings, images and callbacks, and text entries use buttons.
float mnu_LoadPercent = 0;

namespace {

// Both the read buffers and the copy inside Fields have this size, so Fields never cuts a value
// that was read into such a buffer.
constexpr int32_t kValueSize = 256;
// Fields past this number are ignored. SCROLL, for comparison, reads 15 (indexes 0 to 14).
constexpr int32_t kMaxFields = 24;

// A value split into fields at runs of the separator characters.
struct Fields {
  // field[] points into this buffer, so the pointers from at() last only as long as the object,
  // and a copied Fields would still point into the original.
  char text[kValueSize];
  const char* field[kMaxFields];
  int32_t count = 0;

  // Since a run of separators counts as one, an empty field can't be written: "a,,b" gives two
  // fields and every later index moves down by one. Entries therefore use "NULL" or "0" as
  // placeholders.
  Fields(const char* value, const char* separators) {
    std::snprintf(text, sizeof(text), "%s", value);
    char* p = text;
    while (*p && count < kMaxFields) {
      while (*p && std::strchr(separators, *p)) *p++ = 0;
      if (!*p) break;
      field[count++] = p;
      while (*p && !std::strchr(separators, *p)) ++p;
    }
  }
  const char* at(int32_t i) const { return i < count ? field[i] : ""; }
  // A missing field and one that doesn't start with a number both read as 0, so optional trailing
  // numbers can be left out.
  int32_t number(int32_t i) const { return i < count ? static_cast<int32_t>(std::atol(field[i])) : 0; }
  // Copies field i cut to size - 1 characters; a missing field leaves the name empty.
  void name(int32_t i, char* out, int32_t size) const { std::snprintf(out, static_cast<size_t>(size), "%s", at(i)); }
};

// The comparison is case-sensitive, and a missing field counts as null too.
bool is_null(const char* name) { return !name[0] || std::strcmp(name, "NULL") == 0; }

// Each entry of key in the current section, from the section's start.
template <typename F>
void each_entry(const char* section, const char* key, F handle) {
  // Without the section, handle never runs and the table gets nothing from it. The value buffer is
  // reused for the next entry, so handle must copy what it keeps.
  if (!cfg_FindSection(section)) return;
  char value[kValueSize];
  while (cfg_GetNextValue(key, value, sizeof(value), nullptr)) handle(value);
}

void remove_marker(char* text, char* at, size_t length) {
  // The two ranges overlap, hence memmove; the + 1 brings the terminator along. With length 5,
  // "{hot}Back" becomes "Back".
  std::memmove(at, at + length, std::strlen(at + length) + 1);
  (void)text;
}

// The text pointer of one string, then its "{hot}" and "{image}" markers.
void resolve_string(_MNU_CONTEXT* c, _MNU_STRING* s) {
  char* text = nullptr;
  // The low byte of kind names the text's source; the bits above it are masked off here. A
  // literal's text pointer leads into the record's own own_text, so it holds only while the record
  // stays where it is.
  if ((s->kind & 0xFF) == MNU_STR_LITERAL) {
    text = s->own_text;
  } else if ((s->kind & 0xFF) == MNU_STR_TABLE) {
    // For a table string, own_text holds the entry's number in decimal, not the text to show.
    const _TEXT_RESOURCE_ENTRY* entry = bin_GetEntryC(c->text_table, std::atoi(s->own_text));
    // The table's copy of its file is the context's own block: markers are taken out in place.
    if (entry && entry->data) text = const_cast<char*>(entry->data);
  }
  if (!text) {
    // A visible placeholder, so that s->text is never left null. The early return also skips the
    // marker search, which needs a real, writable text.
    s->text = "Load Failure";
    return;
  }
  s->text = text;
  if (char* hot = std::strstr(text, "{hot}")) {
    // The key is the character right after the five-character marker, so "{hot}Back" gives 'B'. It
    // must be read before the marker is taken out.
    s->hot_key = static_cast<signed char>(hot[5]);
    if (std::strlen(text) < 256) remove_marker(text, hot, 5);
  }
  // What follows the seven-character marker is a picture's file name: "{image}LOGO.PCX" adds a
  // one-frame image with file LOGO.PCX, named after the string's id so that it can be found by
  // that id. Unlike "{hot}", this marker stays in the text.
  if (char* image = std::strstr(text, "{image}")) {
    s->kind |= MNU_STR_IMAGE;
    _MNU_IMAGE record = {};
    std::snprintf(record.name, sizeof(record.name), "%s", s->id);
    std::snprintf(record.file, sizeof(record.file), "%s", image + 7);
    record.frames = 1;
    record.flags = 1;
    record.load_at_once = 1;
    if (!mnu_PlainFileName(record.file)) record.file[0] = 0;
    mnu_ImageAdd(c, &record);
  }
}

void load_strings(_MNU_CONTEXT* c) {
  char value[kValueSize];
  // STRING entries are read only if the section has a RESOURCE value, so even a file with nothing
  // but literal strings must name one.
  if (cfg_GetValue("STRINGS", "RESOURCE", value, sizeof(value), nullptr)) {
    Fields f(value, ", ");
    mnu_StringsFromBin(c, f.at(0));
    while (cfg_GetNextValue("STRING", value, sizeof(value), nullptr)) {
      Fields parts(value, ",");
      _MNU_STRING s = {};
      // The id runs to the first comma, the text from it to the next (blanks kept).
      const char* comma = std::strchr(value, ',');
      // For "Back,{hot}Back" the comma is at 4, so the id is "Back" and the text the 9 characters
      // after it. Splitting at blanks as the other sections do would break up texts of several
      // words. Both parts are cut to 63 characters, and anything after a second comma is dropped.
      size_t id_length = comma ? static_cast<size_t>(comma - value) : std::strlen(value);
      std::snprintf(s.id, sizeof(s.id), "%.*s", static_cast<int>(id_length < 63 ? id_length : 63), value);
      if (comma) {
        const char* end = std::strchr(comma + 1, ',');
        size_t n = end ? static_cast<size_t>(end - comma - 1) : std::strlen(comma + 1);
        std::snprintf(s.own_text, sizeof(s.own_text), "%.*s", static_cast<int>(n < 63 ? n : 63), comma + 1);
      }
      s.kind = MNU_STR_LITERAL;
      mnu_StringAdd(c, &s);
    }
  }
  // Sorting comes before resolving because a resolved literal points into its own record, and
  // moving the record afterwards would leave that pointer on the wrong text.
  mnu_TableSort(c, MNU_T_STRINGS);
  for (int32_t i = 0; i < c->string_count; ++i)
    if (c->strings[i].id[0]) resolve_string(c, &c->strings[i]);
}

void load_images(_MNU_CONTEXT* c) {
  each_entry("IMAGES", "IMAGE", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_IMAGE image = {};
    f.name(0, image.name, sizeof(image.name));
    f.name(1, image.file, sizeof(image.file));
    // A refused file name is blanked, but the image is still added under its name.
    if (!mnu_PlainFileName(image.file)) image.file[0] = 0;
    image.flags = f.number(2);
    // A missing, zero or negative frame count becomes 1.
    image.frames = f.number(3) > 0 ? f.number(3) : 1;
    image.x_offset = f.number(4);
    image.y_offset = f.number(5);
    image.load_at_once = f.number(6);
    mnu_ImageAdd(c, &image);
  });
  // This also puts in order the images that resolve_string added for "{image}" strings.
  mnu_TableSort(c, MNU_T_IMAGES);
}

void load_sounds(_MNU_CONTEXT* c) {
  char value[kValueSize];
  // Without a PWF value no SOUND entry is read, but the sound events below are loaded either way.
  // The names are first marked one by one, then preloaded together.
  if (cfg_GetValue("SOUNDS", "PWF", value, sizeof(value), nullptr)) {
    Fields f(value, ", ");
    if (mnu_PlainFileName(f.at(0))) snd_LoadTriggerBank(f.at(0), &mnu_MenuSound);
    while (cfg_GetNextValue("SOUND", value, sizeof(value), nullptr)) {
      Fields sound(value, ", ");
      snd_MarkForPreload(sound.at(0), &mnu_MenuSound);
    }
    snd_PreloadMarked(&mnu_MenuSound);
  }
  each_entry("SOUNDEVENTS", "SOUNDEVENT", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_SOUNDEVENT event = {};
    f.name(0, event.name, sizeof(event.name));
    _SOUND_REQUEST& r = event.request;
    r.pitch = f.number(1);
    r.pan = f.number(2);
    r.volume = f.number(3);
    r.channel = f.number(4);
    r.flags = static_cast<uint32_t>(f.number(5));
    r.distance = f.number(6);
    // Field 7 is not read. In "TRANSITION_IN, 0, 0, 255, -1, 0, 0, 0, 1, 3, 0, 0" the volume is
    // 255, the channel -1, and keys become 1, 3 and 0.
    for (int32_t k = 0; k < 3; ++k) r.keys[k] = static_cast<uint16_t>(f.number(8 + k));
    r.fourth_key = static_cast<uint16_t>(f.number(11));
    mnu_SoundEventAdd(c, &event);
  });
  mnu_TableSort(c, MNU_T_SOUND_EVENTS);
}

void load_colours(_MNU_CONTEXT* c) {
  each_entry("RGBS", "RGB", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_RGB rgb = {};
    f.name(0, rgb.name, sizeof(rgb.name));
    rgb.red = f.number(1);
    rgb.green = f.number(2);
    rgb.blue = f.number(3);
    mnu_RGBAdd(c, &rgb);
  });
  mnu_TableSort(c, MNU_T_COLOURS);
}

void load_fonts(_MNU_CONTEXT* c) {
  each_entry("FONTS", "FONT", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_FONT font = {};
    f.name(0, font.name, sizeof(font.name));
    f.name(1, font.file, sizeof(font.file));
    // Colours are named from field 2 on and copied by value, so load_colours has to run first. A
    // name that isn't found leaves its slot zero.
    for (int32_t k = 0; k < MNU_FONT_COLOURS; ++k)
      if (_MNU_RGB* rgb = mnu_RGBFind(c, f.at(2 + k))) font.colours[k] = *rgb;
    mnu_FontAdd(c, &font);
  });
  mnu_TableSort(c, MNU_T_FONTS);
}

void load_cursors(_MNU_CONTEXT* c) {
  each_entry("CURSORS", "CURSOR", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_CURSOR cursor = {};
    f.name(0, cursor.name, sizeof(cursor.name));
    f.name(1, cursor.image_name, sizeof(cursor.image_name));
    cursor.ticks_per_frame = f.number(2);
    cursor.hot_x = f.number(3);
    cursor.hot_y = f.number(4);
    mnu_CursorAdd(c, &cursor);
  });
  mnu_TableSort(c, MNU_T_CURSORS);
}

void load_windows(_MNU_CONTEXT* c) {
  each_entry("WINDOWS", "WND", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_WINDOW w = {};
    f.name(0, w.name, sizeof(w.name));
    w.layer = f.number(1);
    w.x = f.number(2);
    w.y = f.number(3);
    w.reserved[0] = w.reserved[1] = -1;
    // The window keeps pointers to the image and, below, into the font's record, so both tables
    // must be filled and sorted by now. With no background found, the window takes the full 640 by
    // 480 screen.
    w.background = mnu_ImageFind(c, f.at(4));
    w.width = w.background ? w.background->width : 640;
    w.height = w.background ? w.background->height : 480;
    _MNU_FONT* font = mnu_FontFind(c, f.at(5));
    w.font = font ? &font->font : nullptr;
    mnu_WindowAdd(c, &w);
  });
  mnu_TableSort(c, MNU_T_WINDOWS);
}

void load_buttons(_MNU_CONTEXT* c) {
  each_entry("BUTTONS", "BUTTON", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_BUTTON b = {};
    b.previous_state = MNU_NORMAL;
    f.name(0, b.window_name, sizeof(b.window_name));
    f.name(1, b.image_name, sizeof(b.image_name));
    f.name(2, b.name, sizeof(b.name));
    b.group = f.number(3);
    b.x = f.number(4);
    b.y = f.number(5);
    f.name(6, b.label_id, sizeof(b.label_id));
    f.name(7, b.label_font, sizeof(b.label_font));
    // A label needs both a string and a font; if either is null, the button gets no text record.
    if (is_null(b.label_id) || is_null(b.label_font)) b.label_id[0] = 0;
    b.flags = f.number(8);
    b.press = mnu_CallbackFind(c, f.at(9));
    b.hover_enter = mnu_CallbackFind(c, f.at(10));
    b.hover_leave = mnu_CallbackFind(c, f.at(11));
    f.name(12, b.sound_event, sizeof(b.sound_event));
    _MNU_STRING* label = b.label_id[0] ? mnu_StringFind(c, b.label_id) : nullptr;
    b.image = mnu_ImageFind(c, b.image_name);
    if (b.image) {
      mnu_ButtonBindImage(c, &b);
    } else if (label) {
      // With no picture, the button takes its size from the label, plus 16 pixels of width. With
      // neither picture nor label, the size stays 0.
      mnu_TextMeasure(c, b.label_font, label->text, &b.width, &b.height);
      b.width += 16;
    }
    if (b.label_id[0]) {
      // The label becomes a text record with the button's own name and window. If its string isn't
      // found, the record is still added, with null text and no hot key.
      _MNU_TEXT t = {};
      std::memcpy(t.name, b.name, sizeof(t.name));
      std::memcpy(t.window_name, b.window_name, sizeof(t.window_name));
      std::memcpy(t.font_name, b.label_font, sizeof(t.font_name));
      std::memcpy(t.string_id, b.label_id, sizeof(t.string_id));
      t.text = label ? label->text : nullptr;
      t.hot_key = label ? label->hot_key : 0;
      b.hot_key = t.hot_key;
      t.flags = b.flags;
      // The label's rectangle from the placement bits; a label without one is placed at the position.
      int32_t w = b.width, h = b.height;
      // MNU_BTN_LABEL_AT overrides the other two bits, and left wins over centre. For a button of
      // 80 by 30 at (200, 300), left gives a label from x 120 to 200 at y 300, centre one from
      // (160, 285) to (240, 315).
      if (!(b.flags & MNU_BTN_LABEL_AT) && (b.flags & MNU_BTN_LABEL_LEFT)) {
        t.left = b.x - w;
        t.top = b.y;
      } else if (!(b.flags & MNU_BTN_LABEL_AT) && (b.flags & MNU_BTN_LABEL_CENTRE)) {
        t.left = b.x - static_cast<int32_t>(static_cast<uint32_t>(w) / 2);
        t.top = b.y - static_cast<int32_t>(static_cast<uint32_t>(h) / 2);
      } else {
        t.left = b.x;
        t.top = b.y;
      }
      t.right = t.left + w;
      t.bottom = t.top + h;
      // The button moves to the label's corner so that the two rectangles coincide. This happens
      // only with a label; otherwise the placement bits don't shift the button here.
      b.x = t.left;
      b.y = t.top;
      t.state = MNU_NORMAL;
      mnu_TextAdd(c, &t);
    }
    mnu_ButtonAdd(c, &b);
  });
  mnu_TableSort(c, MNU_T_BUTTONS);
  // Labels went into the text table as well, so it is sorted again; the next two loaders do the
  // same.
  mnu_TableSort(c, MNU_T_TEXTS);
}

void load_entries(_MNU_CONTEXT* c) {
  each_entry("TEXT_ENTRY_AREAS", "TEXTENTRY", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_TEXTENTRY e = {};
    f.name(0, e.window_name, sizeof(e.window_name));
    f.name(1, e.name, sizeof(e.name));
    e.left = f.number(2);
    e.top = f.number(3);
    e.right = f.number(4);
    e.bottom = f.number(5);
    // The button is optional and is looked up by name, which is why buttons are loaded before
    // entries.
    e.button = f.count > 6 ? mnu_ButtonFind(c, f.at(6)) : nullptr;
    // A text record with the same name, window and rectangle goes with the entry area. It has no
    // string id, so load_texts finds no string through it.
    _MNU_TEXT t = {};
    std::memcpy(t.name, e.name, sizeof(t.name));
    std::memcpy(t.window_name, e.window_name, sizeof(t.window_name));
    t.left = e.left;
    t.top = e.top;
    t.right = e.right;
    t.bottom = e.bottom;
    t.state = MNU_NORMAL;
    mnu_TextAdd(c, &t);
    mnu_TextEntryAdd(c, &e);
  });
  mnu_TableSort(c, MNU_T_ENTRIES);
  mnu_TableSort(c, MNU_T_TEXTS);
}

void load_scrolls(_MNU_CONTEXT* c) {
  each_entry("SCROLL_AREAS", "SCROLL", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_SCROLL s = {};
    f.name(0, s.window_name, sizeof(s.window_name));
    f.name(1, s.name, sizeof(s.name));
    f.name(2, s.up_name, sizeof(s.up_name));
    f.name(3, s.down_name, sizeof(s.down_name));
    f.name(4, s.font_name, sizeof(s.font_name));
    f.name(5, s.thumb_name, sizeof(s.thumb_name));
    s.text_left = f.number(6);
    s.text_top = f.number(7);
    s.text_right = f.number(8);
    s.text_bottom = f.number(9);
    s.track_left = f.number(10);
    s.track_top = f.number(11);
    s.track_right = f.number(12);
    s.track_bottom = f.number(13);
    s.jump = f.number(14);
    // Fixed here, not read from the file.
    s.lines_per_step = 1;
    s.context = c;
    _MNU_TEXT t = {};
    std::memcpy(t.name, s.name, sizeof(t.name));
    std::memcpy(t.window_name, s.window_name, sizeof(t.window_name));
    std::memcpy(t.font_name, s.font_name, sizeof(t.font_name));
    t.left = s.text_left;
    t.top = s.text_top;
    t.right = s.text_right;
    t.bottom = s.text_bottom;
    // The scroll's text record covers the text rectangle (fields 6 to 9), not the track (fields 10
    // to 13).
    t.flags = MNU_TXT_BLOCK;
    t.state = MNU_NORMAL;
    mnu_TextAdd(c, &t);
    mnu_ScrollAdd(c, &s);
  });
  mnu_TableSort(c, MNU_T_SCROLLS);
  mnu_TableSort(c, MNU_T_TEXTS);
}

void load_texts(_MNU_CONTEXT* c) {
  each_entry("TEXT_AREAS", "TEXT", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_TEXT t = {};
    f.name(0, t.window_name, sizeof(t.window_name));
    f.name(1, t.name, sizeof(t.name));
    f.name(2, t.string_id, sizeof(t.string_id));
    f.name(3, t.font_name, sizeof(t.font_name));
    t.left = f.number(4);
    t.top = f.number(5);
    t.right = f.number(6);
    t.bottom = f.number(7);
    t.flags = f.number(8);
    t.state = MNU_NORMAL;
    mnu_TextAdd(c, &t);
  });
  mnu_TableSort(c, MNU_T_TEXTS);
  // This goes over the whole table, so button labels with a known string id are set here too, not
  // just the TEXT entries read above.
  for (int32_t i = 0; i < c->text_count; ++i) {
    _MNU_TEXT& t = c->texts[i];
    if (!t.name[0]) continue;
    if (_MNU_STRING* s = mnu_StringFind(c, t.string_id)) mnu_TextSetValue(c, t.name, s->text);
  }
}

void load_image_areas(_MNU_CONTEXT* c) {
  each_entry("IMAGE_AREAS", "IMAGE_AREA", [c](const char* value) {
    Fields f(value, ", ");
    _MNU_IMAGE_AREA a = {};
    f.name(0, a.window_name, sizeof(a.window_name));
    f.name(1, a.name, sizeof(a.name));
    f.name(2, a.image_name, sizeof(a.image_name));
    a.x = f.number(3);
    a.y = f.number(4);
    a.ticks_per_frame = f.number(5);
    a.first = f.number(6);
    a.last = f.number(7);
    mnu_ImageAreaBind(c, &a);
    mnu_ImageAreaAdd(c, &a);
  });
  mnu_TableSort(c, MNU_T_IMAGE_AREAS);
}

}  // namespace

void mnu_LoadProgress(int32_t percent) {
  // mnu_FrontEndTick turns this fraction into the last quarter of the loading bar: 50 gives 0.5
  // and shows 75 + 12 = 87. The value must be set before the hook runs, since the hook reads it.
  mnu_LoadPercent = static_cast<float>(percent) / 100.0f;
  mnu_RunUpdateHook();
}

void mnu_ResourceLoad(const char* file_name, _MNU_CONTEXT* context) {
  // A file that can't be opened returns before mnu_ContextInit, leaving the context as it was and
  // the update hook uncalled.
  if (!context || !file_name || !cfg_OpenKeepCase(file_name)) return;
  mnu_LoadProgress(0);
  mnu_ContextInit(context);
  mnu_LoadProgress(5);
  load_strings(context);
  mnu_LoadProgress(10);
  load_images(context);
  mnu_LoadProgress(20);
  load_sounds(context);
  mnu_LoadProgress(25);
  load_colours(context);
  mnu_LoadProgress(30);
  load_fonts(context);
  mnu_LoadProgress(35);
  load_cursors(context);
  mnu_LoadProgress(50);
  load_windows(context);
  mnu_LoadProgress(60);
  load_buttons(context);
  mnu_LoadProgress(70);
  load_entries(context);
  mnu_LoadProgress(80);
  load_scrolls(context);
  mnu_LoadProgress(85);
  load_texts(context);
  mnu_LoadProgress(90);
  load_image_areas(context);
  mnu_LoadProgress(95);
  mnu_FontLineBuffer = static_cast<char*>(mem_Alloc(MNU_LINE_BUFFER, 4, 0, "mnu FontLine Buffer"));
  // The file stays open up to here because the section loaders all read from it.
  cfg_Close();
  pal_SelectMatchMode(0);
  draw_InstallShadeTable();
  mnu_TransitionFree();
  mnu_LoadProgress(100);
}
