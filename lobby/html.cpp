// The HTML tokenizer: the tag table, text runs with their entities and white space, and attributes.
#include "lobby/html.h"

#include <cstring>

namespace {

struct TAG {
  const char* name;
  const char* const* allowed;  // null-terminated; null for a tag without attributes
};

const char* const kBody[] = {"BACKGROUND", "BGCOLOR", "TEXT", "LINK", nullptr};
const char* const kMap[] = {"NAME", nullptr};
const char* const kImg[] = {"SRC", "USEMAP", nullptr};
const char* const kMeta[] = {"HTTP-EQUIV", "CONTENT", "URL", nullptr};
const char* const kArea[] = {"COORDS", "HREF", nullptr};
const char* const kTh[] = {"ALIGN", "WIDTH", nullptr};
const char* const kFont[] = {"SIZE", "COLOR", nullptr};
const char* const kA[] = {"HREF", "SPAWN", nullptr};
const char* const kHeading[] = {"ALIGN", nullptr};
const char* const kForm[] = {"ACTION", "METHOD", nullptr};
const char* const kSelect[] = {"NAME", nullptr};
const char* const kOption[] = {"SELECTED", "VALUE", nullptr};
const char* const kInput[] = {"TYPE", "NAME", "VALUE", "MAXLENGTH", nullptr};

// Searched in this order: the first entry that matches wins.
const TAG kTags[HTML_TAG_COUNT] = {
    {"HTML", nullptr},  {"HEAD", nullptr}, {"BODY", kBody},     {"CENTER", nullptr}, {"MAP", kMap},
    {"IMG", kImg},      {"META", kMeta},   {"AREA", kArea},     {"TABLE", nullptr},  {"TR", nullptr},
    {"TH", kTh},        {"TD", nullptr},   {"BR", nullptr},     {"FONT", kFont},     {"A", kA},
    {"TITLE", nullptr}, {"P", nullptr},    {"H1", kHeading},    {"H2", kHeading},    {"H3", kHeading},
    {"H4", kHeading},   {"H5", kHeading},  {"H6", kHeading},    {"B", nullptr},      {"I", nullptr},
    {"!--", nullptr},   {"FORM", kForm},   {"SELECT", kSelect}, {"OPTION", kOption}, {"INPUT", kInput},
};

// An attribute name or value this long ends its reading (the stream, or the tag).
constexpr int32_t READ_LIMIT = 256;

// The record every call overwrites.
HTML_TOKEN token;

// A zero byte is an ordinary character, never one of the stops.
bool is_stop(const char* stops, char c) { return c != 0 && std::strchr(stops, c) != nullptr; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

// True when the page holds word (any case) at at, within length.
bool has_word(const char* page, int32_t length, int32_t at, const char* word) {
  for (; *word; ++word, ++at)
    if (at >= length || upper(page[at]) != *word) return false;
  return true;
}

// The tag's name at at, followed by ">" or white space: the index past the name, or -1.
int32_t match_name(const char* page, int32_t length, int32_t at, const char* name) {
  if (!has_word(page, length, at, name)) return -1;
  at += static_cast<int32_t>(std::strlen(name));
  if (at >= length || (page[at] != '>' && !is_space(page[at]))) return -1;
  return at;
}

// Past the next ">" from at, or the page's end.
int32_t skip_past(const char* page, int32_t length, int32_t at, char c) {
  while (at < length && page[at] != c) ++at;
  return at < length ? at + 1 : length;
}

void begin_token(uint32_t id, int32_t open) {
  token.attribute_count = 0;
  token.text[0] = 0;
  token.open = open;
  token.id = id;
  token.name = id == HTML_TEXT ? "TEXT" : kTags[id].name;
}

bool allowed(const TAG& tag, const char* name) {
  for (const char* const* a = tag.allowed; *a; ++a)
    if (same_name(*a, name)) return true;
  return false;
}

// The text run from *at up to the next "<" or the page's end, at most HTML_TEXT_SIZE - 1
// characters; true when it holds a string.
bool read_text(const char* page, int32_t length, int32_t* at) {
  struct ENTITY {
    const char* written;
    char becomes;
  };
  static const ENTITY kEntities[] = {{"&AMP;", '&'}, {"&LT;", '<'}, {"&GT;", '>'}, {"&QUOT;", '"'}, {"&NBSP;", ' '}};
  begin_token(HTML_TEXT, 0);
  int32_t p = *at, n = 0;
  while (p < length && page[p] != '<' && n < HTML_TEXT_SIZE - 1) {
    char c = page[p];
    if (c == '\r' && p + 1 < length && page[p + 1] == '\n') {
      token.text[n++] = ' ';
      p += 2;
      while (p < length && is_space(page[p])) ++p;
      continue;
    }
    if (c == '&') {
      const ENTITY* found = nullptr;
      for (const ENTITY& e : kEntities)
        if (has_word(page, length, p, e.written)) found = &e;
      if (found) {
        token.text[n++] = found->becomes;
        p += static_cast<int32_t>(std::strlen(found->written));
        continue;
      }
    }
    token.text[n++] = c;
    ++p;
  }
  token.text[n] = 0;
  *at = p;
  // Line ends left become blanks; white space at the end keeps its first character.
  int32_t used = static_cast<int32_t>(std::strlen(token.text));
  for (int32_t i = 0; i < used; ++i)
    if (token.text[i] == '\n' || token.text[i] == '\r') token.text[i] = ' ';
  int32_t end = used;
  while (end > 0 && is_space(token.text[end - 1])) --end;
  if (end < used) token.text[end + 1] = 0;
  return token.text[0] != 0;
}

// Reads up to READ_LIMIT - 1 characters from *at into field (keeping size - 1 of them) until
// one of stops; false when READ_LIMIT characters came without one (the position is left there).
bool read_field(const char* page, int32_t length, int32_t* at, const char* stops, char* field, int32_t size,
                bool* cut) {
  int32_t p = *at, n = 0;
  *cut = false;
  while (p < length && !is_stop(stops, page[p])) {
    if (n == READ_LIMIT - 1) {
      *at = p;
      return false;
    }
    if (n < size - 1)
      field[n] = page[p];
    else
      *cut = true;
    ++n;
    ++p;
  }
  field[n < size - 1 ? n : size - 1] = 0;
  *at = p;
  return true;
}

// The attributes of an opening tag from just past its name. false when an attribute name of
// READ_LIMIT characters ends the stream.
bool read_attributes(const TAG& tag, const char* page, int32_t length, int32_t* at) {
  int32_t p = *at;
  while (p < length) {
    if (page[p] == '>') {
      ++p;
      break;
    }
    ++p;  // one separator
    char name[HTML_NAME_SIZE];
    char value[HTML_VALUE_SIZE];
    bool long_name = false, cut = false;
    if (!read_field(page, length, &p, ">= ", name, HTML_NAME_SIZE, &long_name)) {
      *at = length;
      return false;
    }
    value[0] = 0;
    if (p < length && page[p] == '=') {
      ++p;
      bool quoted = p < length && page[p] == '"';
      if (quoted) ++p;
      if (!read_field(page, length, &p, quoted ? "\";" : ";\" >", value, HTML_VALUE_SIZE, &cut)) {
        *at = p;
        return true;  // the token with what was read; the position stays inside the value
      }
      if (quoted && p < length && page[p] == '"') ++p;
    }
    if (!long_name && allowed(tag, name) && token.attribute_count < HTML_MAX_ATTRIBUTES) {
      HTML_ATTRIBUTE& a = token.attributes[token.attribute_count++];
      std::memcpy(a.name, name, sizeof a.name);
      std::memcpy(a.value, value, sizeof a.value);
    }
  }
  *at = p;
  return true;
}

}  // namespace

void html_Rewind(int32_t* position) { *position = 0; }

const HTML_TOKEN* html_NextToken(const char* page, int32_t length, int32_t* position) {
  int32_t& p = *position;
  while (p < length) {
    if (page[p] != '<') {
      if (read_text(page, length, &p)) return &token;
      continue;
    }
    int32_t id = -1, past = -1, open = 1;
    for (int32_t i = 0; i < static_cast<int32_t>(HTML_TAG_COUNT) && id < 0; ++i) {
      if ((past = match_name(page, length, p + 1, kTags[i].name)) >= 0) {
        id = i;
      } else if (p + 1 < length && page[p + 1] == '/' && (past = match_name(page, length, p + 2, kTags[i].name)) >= 0) {
        id = i;
        open = 0;
      }
    }
    if (id < 0) {
      p = skip_past(page, length, p, '>');
      continue;
    }
    begin_token(static_cast<uint32_t>(id), open);
    const TAG& tag = kTags[id];
    if (open && id == static_cast<int32_t>(HTML_COMMENT)) {
      int32_t q = past;
      while (q < length && !has_word(page, length, q, "-->")) ++q;
      p = q < length ? q + 3 : length;
    } else if (open && tag.allowed) {
      p = past;
      if (!read_attributes(tag, page, length, &p)) return nullptr;
    } else {
      p = skip_past(page, length, past, '>');
    }
    return &token;
  }
  return nullptr;
}
