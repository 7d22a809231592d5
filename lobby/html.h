// The lobby browser's HTML tokenizer: text runs and the tags of its thirty-tag subset, one token a call.
#pragma once
#include <cstdint>

constexpr int32_t HTML_MAX_ATTRIBUTES = 64;
constexpr int32_t HTML_TEXT_SIZE = 4096;
constexpr int32_t HTML_VALUE_SIZE = 260;
constexpr int32_t HTML_NAME_SIZE = 36;
// The id of a text token.
constexpr uint32_t HTML_TEXT = 255;

// The tags' ids, in the order the table is searched.
enum : uint32_t {
  HTML_HTML,
  HTML_HEAD,
  HTML_BODY,
  HTML_CENTER,
  HTML_MAP,
  HTML_IMG,
  HTML_META,
  HTML_AREA,
  HTML_TABLE,
  HTML_TR,
  HTML_TH,
  HTML_TD,
  HTML_BR,
  HTML_FONT,
  HTML_A,
  HTML_TITLE,
  HTML_P,
  HTML_H1,
  HTML_H2,
  HTML_H3,
  HTML_H4,
  HTML_H5,
  HTML_H6,
  HTML_B,
  HTML_I,
  HTML_COMMENT,
  HTML_FORM,
  HTML_SELECT,
  HTML_OPTION,
  HTML_INPUT,
  HTML_TAG_COUNT
};

struct HTML_ATTRIBUTE {
  char value[HTML_VALUE_SIZE];  // empty when the attribute had no "="
  char name[HTML_NAME_SIZE];    // as the page wrote it
};

// The one token record, overwritten by every call.
struct HTML_TOKEN {
  HTML_ATTRIBUTE attributes[HTML_MAX_ATTRIBUTES];
  int32_t attribute_count;
  char text[HTML_TEXT_SIZE];  // a text token's text
  int32_t open;               // 1 an opening tag, 0 a closing one
  uint32_t id;                // the tag's id, or HTML_TEXT
  const char* name;           // the tag's name in the table, or "TEXT"
};

// Sets the position to the page's start.
void html_Rewind(int32_t* position);
// The next token of the page's length bytes from *position, which it advances; null at the
// end of the page (and once an attribute name of 256 characters has ended the stream).
const HTML_TOKEN* html_NextToken(const char* page, int32_t length, int32_t* position);
