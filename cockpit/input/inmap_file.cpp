// The input map file: its reader and writer, the readable names "INPUTMAP.BIN" and the binding texts.
#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cockpit/input/inmap.h"
#include "shell/bin.h"
#include "shell/efile.h"
#include "shell/emem.h"

namespace {

// Longest line kept, in characters without the ending NUL. inmap_MapParse drops what goes beyond
// it up to the next newline, and parse_line sizes its buffers from it.
constexpr int32_t kLineMax = 1023;

// The readable names: loaded at start-up and by the options screen, freed at shut-down.
_TEXT_RESOURCE* g_text = nullptr;

// The parser's current device types: 0 at the start of every text.
struct _PARSE_TYPES {
  // Each holds from its KEYBOARD or JOYSTICK line until the next such line, and parse_line stamps
  // it on the bindings in between.
  int32_t keyboard;
  int32_t joystick;
};

// Decimal with the leading-digits rule; beyond 32 bits the value stays at the nearest end.
int32_t read_number(const char* word) {
  const char* p = word;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    // The cap is one above INT32_MAX so that -2147483648 can still be reached after negation.
    // Capping at each digit also keeps a very long number from overflowing the 64-bit value.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  // Only a positive number can still be one too large here: 2147483648 becomes 2147483647.
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Splits a line into words at blanks; a pair of double quotes keeps blanks in one word and is dropped. The words
// go one after another into store (as big as the line), each ended by a NUL. Answers the count.
int32_t split_words(const char* line, char* store, const char* words[], int32_t max_words) {
  int32_t count = 0;
  const char* p = line;
  char* out = store;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    // Words beyond the array's size are ignored.
    if (count == max_words) break;
    words[count++] = out;
    bool quoted = false;
    // A quote may open or close in mid-word, so ab"c d"e gives the single word abc de. Without a
    // closing quote the word runs to the end of the line, and a bare pair of quotes gives an empty
    // word.
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '"')
        quoted = !quoted;
      else
        *out++ = *p;
      ++p;
    }
    *out++ = 0;
  }
  return count;
}

// Looks for a type name regardless of case, then falls back to a number. A word that is neither
// gives 0, because read_number stops at the first character that is not a digit.
int32_t type_from_word(const char* word, const _INMAP_TYPE_NAME* types, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (strcasecmp(types[i].name, word) == 0) return types[i].type;
  return read_number(word);
}

void parse_line(_INMAP* map, const char* line, _PARSE_TYPES* types) {
  if (!line[0] || (line[0] == '/' && line[1] == '/')) return;
  char store[kLineMax + 2];
  // The shortest words are one character and a blank, so 1023 characters hold at most 512 words;
  // the array has room for 513.
  const char* words[kLineMax / 2 + 2];
  const int32_t count = split_words(line, store, words, static_cast<int32_t>(sizeof words / sizeof words[0]));
  if (count == 0) return;
  const char* first = words[0];
  if (strcasecmp(first, "VERSION_NUMBER") == 0) {
    map->version = count > 1 ? read_number(words[1]) : 0;
    return;
  }
  if (strcasecmp(first, "THROTTLE_THRESHOLD") == 0) {
    int32_t t = count > 1 ? read_number(words[1]) : INMAP_THRESHOLD;
    map->threshold = t < 0 ? 0 : (t > 0xffff ? 0xffff : t);
    return;
  }
  // Without a type word the current type stays.
  if (strcasecmp(first, "KEYBOARD") == 0) {
    if (count > 1) types->keyboard = type_from_word(words[1], inmap_KeyboardTypes, INMAP_KEYBOARD_TYPES);
    return;
  }
  if (strcasecmp(first, "JOYSTICK") == 0) {
    if (count > 1) types->joystick = type_from_word(words[1], inmap_JoystickTypes, INMAP_JOYSTICK_TYPES);
    return;
  }
  // Looking up first lets several lines with the same name add their bindings to one action. An
  // unknown name is added even when no input follows, which is how a NONE line keeps an unbound
  // action in the map.
  _INMAP_ACTION* action = inmap_ActionFind(map, first);
  if (!action) action = inmap_ActionAdd(map, first, -1, 0, nullptr);
  if (!action) return;
  const _INMAP_INPUT_NAME* input = nullptr;
  uint32_t modifiers = 0;
  int32_t hold = 0;
  // The words may come in any order. Unknown ones are skipped, and of several input names the last
  // wins.
  for (int32_t i = 1; i < count; ++i) {
    const char* w = words[i];
    if (strcasecmp(w, "HOLD") == 0) {
      hold = 1;
    } else if (strcasecmp(w, "CTRL") == 0) {
      modifiers |= INMAP_CTRL;
    } else if (strcasecmp(w, "SHIFT") == 0) {
      modifiers |= INMAP_SHIFT;
    } else if (strcasecmp(w, "ALT") == 0) {
      modifiers |= INMAP_ALT;
    } else if (strcasecmp(w, "NONE") == 0) {
      // NONE discards what was read before it but not what follows: with F1 and F2 as input names,
      // CTRL F1 NONE F2 binds F2 without a modifier.
      input = nullptr;
      modifiers = 0;
      hold = 0;
    } else if (const _INMAP_INPUT_NAME* n = inmap_InputFindName(w)) {
      input = n;
    }
  }
  if (!input) return;
  const int32_t type = input->kind == INMAP_KEYBOARD   ? types->keyboard
                       : input->kind == INMAP_JOYSTICK ? types->joystick
                                                       : 0;
  inmap_InputAdd(action, input->kind, type, input->code, modifiers, hold);
}

void upper(char* text) {
  // toupper is defined only for unsigned char values and EOF, so a negative char must be converted
  // first.
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// One binding line of the writer: the padded name, the words and the input's first name, upper-cased.
void write_binding(_EFILE* f, const _INMAP_INPUT* b, int32_t width) {
  char line[1200];
  const _INMAP_INPUT_NAME* n = inmap_InputFind(b->kind, b->code);
  if (!n) {
    // The format pads the name to width and cuts it at 256 characters, which bounds the line. An
    // input without a known name is written as NONE.
    std::snprintf(line, sizeof line, "%-*.256s NONE", width, b->action->name);
  } else {
    std::snprintf(line, sizeof line, "%-*.256s %s%s%s%s%s", width, b->action->name, b->hold ? "HOLD " : "",
                  (b->modifiers & INMAP_CTRL) ? "CTRL " : "", (b->modifiers & INMAP_SHIFT) ? "SHIFT " : "",
                  (b->modifiers & INMAP_ALT) ? "ALT " : "", n->name);
  }
  upper(line);
  efile_WriteLine(f, line);
}

// Walks the whole action list once per type, so bindings come out grouped under their type. The
// heading must precede its group, since parse_line gives a binding the type named last. A type
// without bindings still gets its heading.
void write_device(_EFILE* f, const _INMAP* map, const char* word, const _INMAP_TYPE_NAME* types, int32_t type_count,
                  int32_t kind, int32_t width) {
  for (int32_t t = 0; t < type_count; ++t) {
    efile_WriteLine(f, "");
    efile_WriteLine(f, "");
    efile_Print(f, "%s %s\r\n", word, types[t].name);
    efile_WriteLine(f, "");
    for (const _INMAP_ACTION* a = map->first_action; a; a = a->next) {
      // The name is the first word of a line; if it were empty, the reader would take the next
      // word for the action.
      if (!a->name || !a->name[0]) continue;
      for (const _INMAP_INPUT* b = a->first_input; b; b = b->action_next)
        if (b->kind == kind && b->type == types[t].type) write_binding(f, b, width);
    }
  }
}

// Appends text to out (size bytes), always terminated.
void append(char* out, int32_t size, const char* text) {
  const size_t used = std::strlen(out);
  // A full buffer is left as it is; otherwise snprintf cuts the text to the room left.
  if (used + 1 >= static_cast<size_t>(size)) return;
  std::snprintf(out + used, static_cast<size_t>(size) - used, "%s", text);
}

}  // namespace

// Answers null if the file can't be loaded or the map can't be created; lines that make no sense
// do not fail the read. The loaded bytes are freed either way.
_INMAP* inmap_MapRead(const char* path) {
  if (!path) return nullptr;
  int32_t length = 0;
  void* data = efile_LoadWhole(path, &length);
  if (!data) return nullptr;
  _INMAP* map = inmap_MapCreate(nullptr);
  if (map) inmap_MapParse(map, static_cast<const char*>(data), length);
  emem_Free(data);
  return map;
}

// Adds to what the map already holds. The text needs no ending NUL, as length alone bounds it.
int32_t inmap_MapParse(_INMAP* map, const char* text, int32_t length) {
  if (!map || !text || length < 0) return -1;
  _PARSE_TYPES types = {0, 0};
  char line[kLineMax + 1];
  int32_t used = 0;
  // Runs one step past the text, where a newline is supplied instead of reading text[length], so a
  // last line without a newline is parsed too.
  for (int32_t i = 0; i <= length; ++i) {
    const bool end = i == length;
    const char c = end ? '\n' : text[i];
    if (c == '\n') {
      line[used] = 0;
      parse_line(map, line, &types);
      used = 0;
      if (end) break;
      continue;
    }
    // Dropping carriage returns makes CR LF and plain LF files read alike.
    if (c == '\r') continue;
    // A NUL byte would end the line's text early: it reads as a blank.
    if (used < kLineMax) line[used++] = c ? c : ' ';
  }
  return 0;
}

int32_t inmap_MapWrite(_INMAP* map, const char* path) {
  if (!map || !path) return -1;
  _EFILE* f = efile_Open(path, EFILE_WRITE | EFILE_CREATE);
  if (!f) return -1;
  int32_t width = 0;
  for (const _INMAP_ACTION* a = map->first_action; a; a = a->next) {
    const int32_t n = static_cast<int32_t>(std::strlen(a->name));
    if (n > width) width = n;
  }
  // The cap matches the 256-character cut in the line formats. If the longest name has 12
  // characters, width is 14 and a 4-character name gets 10 blanks of padding.
  width = (width > 256 ? 256 : width) + 2;
  efile_WriteLine(f, "//#################################################");
  efile_WriteLine(f, "//#  Quillmark Input Mapping System Resource File");
  efile_WriteLine(f, "//#################################################");
  efile_WriteLine(f, "");
  efile_Print(f, "// %ld Actions, %ld Inputs\r\n", static_cast<long>(map->action_count),
              static_cast<long>(map->input_count));
  efile_WriteLine(f, "");
  efile_WriteLine(f, "");
  efile_Print(f, "VERSION_NUMBER %ld\r\n", static_cast<long>(map->version));
  efile_WriteLine(f, "");
  efile_Print(f, "THROTTLE_THRESHOLD %ld\r\n", static_cast<long>(map->threshold));
  efile_WriteLine(f, "");
  efile_WriteLine(f, "");
  write_device(f, map, "KEYBOARD", inmap_KeyboardTypes, INMAP_KEYBOARD_TYPES, INMAP_KEYBOARD, width);
  write_device(f, map, "JOYSTICK", inmap_JoystickTypes, INMAP_JOYSTICK_TYPES, INMAP_JOYSTICK, width);
  efile_WriteLine(f, "");
  // Actions without inputs appear in no device group, so they get a NONE line here, which
  // recreates them on reading. The device type in force does not matter, as NONE binds nothing.
  for (const _INMAP_ACTION* a = map->first_action; a; a = a->next) {
    if (!a->name[0] || a->input_count) continue;
    char line[1200];
    std::snprintf(line, sizeof line, "%-*.256s NONE", width, a->name);
    upper(line);
    efile_WriteLine(f, line);
  }
  efile_Close(f);
  return 0;
}

int32_t inmap_TextLoad() {
  // Frees the earlier names first, so loading again does not leak; pointers got from inmap_Text
  // before this call become invalid.
  inmap_TextFree();
  g_text = bin_LoadC("INPUTMAP.BIN");
  return g_text ? 0 : -1;
}

void inmap_TextFree() {
  if (g_text) emem_Free(g_text);
  // Clearing the pointer makes a second call harmless and lets inmap_BindingText refuse to work
  // without names.
  g_text = nullptr;
}

// An empty entry counts as missing. The text belongs to the loaded resource and must not be kept
// beyond the next inmap_TextLoad or inmap_TextFree.
const char* inmap_Text(int32_t number) {
  const _TEXT_RESOURCE_ENTRY* e = bin_GetEntryC(g_text, number);
  if (!e || !e->data || !e->data[0]) return nullptr;
  return e->data;
}

int32_t inmap_BindingText(const _INMAP_INPUT* input, char* input_text, int32_t input_size, char* action_text,
                          int32_t action_size) {
  // Emptied before any check, so after a failure the caller finds empty strings in the buffers it
  // gave, not old text.
  if (input_text && input_size > 0) input_text[0] = 0;
  if (action_text && action_size > 0) action_text[0] = 0;
  if (!input || !input_text || !action_text || input_size <= 0 || action_size <= 0 || !g_text || !input->action)
    return -1;
  const _INMAP_INPUT_NAME* name = inmap_InputFind(input->kind, input->code);
  const char* input_name = name ? inmap_Text(name->text) : nullptr;
  const char* action_name = inmap_Text(input->action->number);
  const char* hold = inmap_Text(434);
  const char* ctrl = inmap_Text(431);
  const char* shift = inmap_Text(432);
  const char* alt = inmap_Text(433);
  // A missing hold or modifier text matters only if this binding uses it. Checking everything
  // before the first append means a failure never leaves half a text.
  if (!input_name || !action_name || (input->hold && !hold) || ((input->modifiers & INMAP_CTRL) && !ctrl) ||
      ((input->modifiers & INMAP_SHIFT) && !shift) || ((input->modifiers & INMAP_ALT) && !alt))
    return -1;
  if (input->hold) {
    append(input_text, input_size, hold);
    append(input_text, input_size, " ");
  }
  const char* words[3] = {ctrl, shift, alt};
  const uint32_t bits[3] = {INMAP_CTRL, INMAP_SHIFT, INMAP_ALT};
  // The order is fixed by the arrays, whatever the order in the map file. With the names Hold,
  // Ctrl, Shift and F5, a held binding with both modifiers reads Hold Ctrl + Shift + F5.
  for (int32_t i = 0; i < 3; ++i)
    if (input->modifiers & bits[i]) {
      append(input_text, input_size, words[i]);
      append(input_text, input_size, " + ");
    }
  append(input_text, input_size, input_name);
  append(action_text, action_size, action_name);
  return 0;
}
