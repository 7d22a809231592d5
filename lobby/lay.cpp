// Layout: the page's tokens walked once into runs, images and controls, committed at the end of the pass.
#include "lobby/lay.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "lobby/form.h"
#include "lobby/html.h"
#include "lobby/nav.h"
#include "lobby/pic.h"
#include "platform/plat_win.h"

namespace {

// Turns the page text held by nav into positioned text runs, images and form controls, and paints
// the runs and images. lay_LayoutPage walks the tokens once: text and tag move a pen kept in PASS
// and fill building, while form tags go on to the form module. finish then settles what needs the
// whole page, such as line widths and the document's size, and the result is copied into
// committed, which lay_Paint and the accessors read. Colours and the title go straight into page
// during the pass.
constexpr int32_t SIZE_TABLE[6] = {80, 100, 120, 140, 180, 240};
// The 120 and the 2 belong together: SIZE_TABLE[2] is 120, and relative FONT sizes count from that
// index.
constexpr LAY_FONT_STATE DEFAULT_FONT = {0, 120, 2, 0, 0};
constexpr const char* TITLE_HEAD = "Orbisnet 2.16 - [";

struct COLUMN {
  int32_t width, left;
};

// What a pass builds, and what the last pass committed.
struct LISTS {
  LAY_TEXT_RUN runs[LAY_MAX_RUNS];
  LAY_PAGE_IMAGE images[LAY_MAX_IMAGES];
  int32_t run_count, image_count;
};
LISTS committed;
LISTS building;
// One list for the whole page; finish hands the areas to the images by map name, so a MAP may come
// before or after its IMG.
LAY_IMAGE_AREA areas[LAY_MAX_AREAS];
int32_t area_count = 0;
LAY_PAGE page = {0xFFFFFF, -1, 0, 0xFF0000, "Orbisnet 2.16 - []", "", LAY_NEVER, 0, 0, 0, 0, 0, 0};

// Slot 0 has a second use: lay_PopFont returns it when the stack is empty.
LAY_FONT_STATE font_stack[LAY_FONT_STACK];
int32_t font_count = 0;

PLAT_HWND frame_window = nullptr;
PLAT_HWND view_window = nullptr;

// The pen and the rest of the pass's state.
struct PASS {
  int32_t pen_x, pen_y;
  // The height of the tallest item placed so far at line_y, which is how far break_line moves
  // down.
  int32_t line_height, line_y;
  // Gaps owed before the next run or image, each as high as that item; they wait while the pen is
  // still at the top of the page.
  int32_t pending_breaks;
  // A line break owed to the next text run, set by a closing P or heading.
  bool pending_new_line;
  LAY_FONT_STATE font;
  bool in_title, in_link, centre, in_row;
  char link[LAY_LINK_SIZE];
  // column_index counts the cells closed in this row, so the current column is one more;
  // cell_offset is the text width already used in the cell.
  int32_t column_index, cell_offset;
  // Counts closed tables, so while a table is open this is the index its width will get in
  // table_widths.
  int32_t table_counter;
  char map[LAY_NAME_SIZE];
  COLUMN columns[LAY_MAX_COLUMNS + 1];  // numbered from 1
  int32_t column_count;
  int32_t table_widths[LAY_MAX_TABLES];
  int32_t refresh_seconds;
  bool refresh;
  char background[LAY_NAME_SIZE];
};

// Copies text into out, cut to fit with its terminator.
void copy(char* out, size_t capacity, const char* text) {
  // One byte is kept back for the terminator, so capacity must be at least 1.
  size_t n = strnlen(text, capacity - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// The first match wins, whatever its case. The pointer leads into the tokenizer's single record,
// so a value needed after the next token must be copied. Null means absent; an attribute without
// "=" gives an empty string.
const char* attribute(const HTML_TOKEN* token, const char* name) {
  for (int32_t i = 0; i < token->attribute_count; ++i) {
    if (strcasecmp(token->attributes[i].name, name) == 0) return token->attributes[i].value;
  }
  return nullptr;
}

// Reads hexadecimal red, green, blue with or without "#"; when no number can be read, rgb stays 0,
// which is black.
uint32_t colour_of(const char* value) {
  unsigned int rgb = 0;
  std::sscanf(value, value[0] == '#' ? "#%x" : "%x", &rgb);
  return lay_RgbToColorref(rgb);
}

// line_height stays as it was until something is placed on the new line, so two BR tags after a
// 16-pixel line move down 32.
void break_line(PASS* p) {
  p->pen_x = 0;
  p->pen_y += p->line_height;
}

// The first item at a new y sets the line's height and later ones can only raise it: text 16 high
// followed by an image 40 high makes the next break move 40.
void place(PASS* p, int32_t y, int32_t height) {
  if (y != p->line_y) {
    p->line_y = y;
    p->line_height = height;
  } else {
    p->line_height = std::max(p->line_height, height);
  }
}

int32_t clamp_breaks(int32_t breaks) { return std::clamp(breaks, 0, 2); }

// A sign makes the size relative to the current index, and a plain number is absolute from 1. From
// index 2, "+1" gives index 3 and size 140, while "3" gives index 2 and size 120.
void font_size(PASS* p, const char* value) {
  int32_t n = std::atoi(value);
  int32_t index = 0;
  if (std::strchr(value, '+')) {
    index = std::min(p->font.index + n, 5);
  } else if (std::strchr(value, '-')) {
    index = std::max(p->font.index + n, 0);
  } else {
    index = std::clamp(n - 1, 0, 5);
  }
  // The signed branches each bound one end only, so this keeps the table lookup within 0 to 5.
  index = std::clamp(index, 0, 5);
  p->font.index = index;
  p->font.size = SIZE_TABLE[index];
}

void push(PASS* p) { lay_PushFont(&p->font); }
void pop(PASS* p) { p->font = lay_PopFont(); }

// Gives the form module the pen and, inside a row, the current cell. A cell past the last known
// column starts where that column ends, or at 2 when the table has no columns.
FORM_PEN pen_of(const PASS* p) {
  FORM_PEN pen{p->pen_x,
               p->pen_y,
               p->in_row ? 1 : 0,
               0,
               0,
               p->in_row ? p->table_counter : -1,
               (p->centre || p->font.centred) ? 1 : 0};
  int32_t column = p->column_index + 1;
  if (p->in_row && column <= p->column_count) {
    pen.column_left = p->columns[column].left;
    pen.column_width = p->columns[column].width;
  } else if (p->in_row) {
    pen.column_left = p->column_count ? p->columns[p->column_count].left + p->columns[p->column_count].width : 2;
  }
  return pen;
}

// The pen comes by reference because callers pass it in the same call that lets the form module
// change it; it is read here, after that change. A height of 0 or less places nothing and leaves
// the line alone.
void place_control(PASS* p, int32_t height, const FORM_PEN& pen) {
  if (height <= 0) return;
  p->pen_x = pen.x;
  place(p, pen.y, height);
}

void image(PASS* p, const HTML_TOKEN* token) {
  const char* source = attribute(token, "SRC");
  // This also disposes of a closing IMG tag, which carries no attributes.
  if (!source) return;
  // When the list is full the last slot is written again, so the index stays in range.
  LAY_PAGE_IMAGE* im = &building.images[std::min(building.image_count, LAY_MAX_IMAGES - 1)];
  std::memset(im, 0, sizeof *im);
  copy(im->source, sizeof im->source, source);
  // USEMAP is written as "#name" but the areas hold the bare MAP name, so the "#" is dropped for
  // the comparison in finish.
  if (const char* map = attribute(token, "USEMAP")) copy(im->map, sizeof im->map, map[0] == '#' ? map + 1 : map);
  im->cache_index = pic_Load(im->source);
  // The count has not moved yet, so the next image reuses this slot and the pen stays put.
  if (im->cache_index < 0) return;
  const PIC_ENTRY* entry = pic_Entry(im->cache_index);
  im->width = entry->picture->width;
  im->height = entry->picture->height;
  if (p->pending_breaks && p->pen_y) {
    // A small image still opens a gap of at least 16 pixels for each pending break.
    p->pen_y += clamp_breaks(p->pending_breaks) * std::max(im->height, 16);
    p->pending_breaks = 0;
  }
  im->x = p->pen_x;
  im->y = p->pen_y;
  p->pen_x += im->width;
  im->centred = (p->centre || p->font.centred) ? 1 : 0;
  place(p, im->y, im->height);
  if (building.image_count < LAY_MAX_IMAGES) ++building.image_count;
}

void text(PASS* p, const char* text) {
  if (p->in_title) {
    // The precision leaves room for the closing bracket and the terminator, so a long title loses
    // its own end and keeps the bracket.
    std::snprintf(page.title, sizeof page.title, "%s%.*s]", TITLE_HEAD,
                  static_cast<int>(sizeof page.title - std::strlen(TITLE_HEAD) - 2), text);
    return;
  }
  // Text that the form module takes for an option must not become a run as well.
  if (form_OptionText(text)) return;
  // White space at the left edge, such as that between two block tags, makes no run and leaves the
  // pending breaks for the next real text.
  if (p->pen_x == 0 && text[std::strspn(text, " \t\r\n\f\v")] == 0) return;
  if (p->pending_new_line) {
    break_line(p);
    p->pending_new_line = false;
  }
  LAY_TEXT_RUN* run = &building.runs[std::min(building.run_count, LAY_MAX_RUNS - 1)];
  std::memset(run, 0, sizeof *run);
  copy(run->text, sizeof run->text, text);
  run->font = p->font;
  run->centred = (p->centre || p->font.centred) ? 1 : 0;
  // Without a font the run keeps the zero width and height from the memset.
  DESK_FONT* font = lay_CreateFont(run->font.size, run->font.style);
  if (font) {
    desk_TextExtent(font, run->text, static_cast<int32_t>(std::strlen(run->text)), &run->width, &run->height);
    desk_FontFree(font);
  }
  if (p->in_row) {
    int32_t column = p->column_index + 1;
    int32_t left = column <= p->column_count ? p->columns[column].left : 0;
    // Runs in one cell follow each other from the column's left edge: in a column at 52, a first
    // run 24 wide puts the second at 76.
    run->x = left + p->cell_offset;
    p->cell_offset += run->width;
    p->pen_x = run->x + run->width;
    run->table = p->table_counter;
  } else {
    run->x = p->pen_x;
    p->pen_x += run->width;
    // Marks a run outside any table, whose line width finish has yet to add up.
    run->table = -1;
  }
  if (p->pending_breaks && p->pen_y) {
    p->pen_y += clamp_breaks(p->pending_breaks) * run->height;
    p->pending_breaks = 0;
  }
  run->y = p->pen_y;
  place(p, run->y, run->height);
  if (p->in_link) copy(run->link, sizeof run->link, p->link);
  if (building.run_count < LAY_MAX_RUNS) ++building.run_count;
}

void break_unless_left(PASS* p) {
  if (p->pen_x != 0) break_line(p);
}

void heading(PASS* p, const HTML_TOKEN* token, int32_t level) {
  static constexpr int32_t SIZES[6] = {240, 180, 140, 120, 100, 80};
  if (token->open) {
    push(p);
    p->font.style |= DESK_BOLD;
    p->font.size = SIZES[level];
    // Keeps the index in step with the size, since SIZE_TABLE is the reverse of SIZES: an H3 has
    // level 2, size 140 and index 3, so SIZE=+1 inside it gives 180.
    p->font.index = 5 - level;
    p->pending_breaks = 1;
    p->pending_new_line = false;
    break_unless_left(p);
    const char* align = attribute(token, "ALIGN");
    if (align && strcasecmp(align, "CENTER") == 0) p->font.centred = 1;
  } else {
    pop(p);
    // Must be read before break_line sets the pen back to 0; an empty heading owes no further
    // line.
    p->pending_new_line = p->pen_x != 0;
    break_line(p);
  }
}

void tag(PASS* p, const HTML_TOKEN* token) {
  const bool open = token->open != 0;
  switch (token->id) {
    case HTML_BODY:
      if (!open) break;
      if (const char* v = attribute(token, "BACKGROUND")) copy(p->background, sizeof p->background, v);
      if (const char* v = attribute(token, "BGCOLOR")) page.page_colour = colour_of(v);
      if (const char* v = attribute(token, "TEXT")) {
        page.text_colour = colour_of(v);
        // The pass began with the default colour already in its current font, so changing the page
        // colour alone would not reach the text that follows.
        p->font.colour = static_cast<int32_t>(page.text_colour);
      }
      if (const char* v = attribute(token, "LINK")) page.link_colour = colour_of(v);
      break;
    case HTML_CENTER:
      p->centre = open;
      // Inside a row the line is left whole, because the other cells share it.
      if (p->pen_x != 0 && !p->in_row) break_line(p);
      break;
    case HTML_MAP:
      if (!open) {
        p->map[0] = 0;
      } else if (const char* v = attribute(token, "NAME")) {
        copy(p->map, sizeof p->map, v);
      }
      break;
    case HTML_AREA: {
      if (!open) break;
      const char* coords = attribute(token, "COORDS");
      const char* href = attribute(token, "HREF");
      if (!coords || !href || area_count >= LAY_MAX_AREAS) break;
      LAY_IMAGE_AREA* a = &areas[area_count];
      std::memset(a, 0, sizeof *a);
      // Coordinates missing from the list stay 0 from the memset.
      std::sscanf(coords, "%d,%d,%d,%d", &a->left, &a->top, &a->right, &a->bottom);
      copy(a->link, sizeof a->link, href);
      copy(a->map, sizeof a->map, p->map);
      ++area_count;
      break;
    }
    case HTML_IMG: image(p, token); break;
    case HTML_META: {
      if (!open) break;
      bool marked = false;
      for (int32_t i = 0; i < token->attribute_count; ++i) {
        const HTML_ATTRIBUTE& a = token->attributes[i];
        if (strcasecmp(a.name, "HTTP-EQUIV") == 0) marked = true;
        // Attributes are taken in page order, so CONTENT counts only after HTTP-EQUIV. The
        // tokenizer has already split "5; URL=next.htm" into CONTENT 5 and a separate URL
        // attribute.
        if (marked && strcasecmp(a.name, "CONTENT") == 0) {
          p->refresh = true;
          p->refresh_seconds = std::atoi(a.value);
        }
        if (strcasecmp(a.name, "URL") == 0) copy(page.refresh_url, sizeof page.refresh_url, a.value);
      }
      break;
    }
    case HTML_TABLE:
      if (open) {
        push(p);
      } else {
        font_count = 0;
        // The right edge of the last column: columns of 50 and 300 start at 2 and 52, which makes
        // 352.
        int32_t width = p->column_count ? p->columns[p->column_count].left + p->columns[p->column_count].width : 0;
        if (p->table_counter < LAY_MAX_TABLES) p->table_widths[p->table_counter++] = width;
      }
      p->column_count = 0;
      break;
    case HTML_TR:
      if (!open) {
        if (p->pen_x == 0) p->pending_new_line = false;
        break_line(p);
      }
      p->in_row = open;
      p->column_index = 0;
      p->cell_offset = 0;
      p->font.style = 0;
      break;
    case HTML_TH:
    case HTML_TD:
      if (!open) {
        // The column advances when a cell closes, not when the next one opens.
        ++p->column_index;
        break;
      }
      p->cell_offset = 0;
      // Columns come only from TH cells with a WIDTH, in the order they appear; each starts where
      // the one before it ends.
      if (token->id == HTML_TH && p->column_count < LAY_MAX_COLUMNS) {
        if (const char* v = attribute(token, "WIDTH")) {
          COLUMN* c = &p->columns[++p->column_count];
          c->width = std::abs(std::atoi(v));
          c->left =
              p->column_count == 1 ? 2 : p->columns[p->column_count - 1].left + p->columns[p->column_count - 1].width;
        }
      }
      break;
    case HTML_BR:
      if (!open) break;
      // A BR on an empty line stands in for the break a closed paragraph still owes, so the two do
      // not add up.
      if (p->pen_x == 0) p->pending_new_line = false;
      break_line(p);
      break;
    case HTML_FONT:
      if (!open) {
        pop(p);
        break;
      }
      // Pushed even when neither attribute is present, so that the closing tag's pop has a
      // matching state.
      push(p);
      if (const char* v = attribute(token, "COLOR")) p->font.colour = static_cast<int32_t>(colour_of(v));
      if (const char* v = attribute(token, "SIZE")) font_size(p, v);
      break;
    case HTML_A:
      if (open) {
        if (const char* v = attribute(token, "HREF")) copy(p->link, sizeof p->link, v);
        p->in_link = true;
        p->font.colour = static_cast<int32_t>(page.link_colour);
        p->font.style |= DESK_UNDERLINE;
      } else {
        p->in_link = false;
        // The link's colour is not kept on the font stack, so closing it goes back to the page's
        // text colour.
        p->font.colour = static_cast<int32_t>(page.text_colour);
        p->font.style &= ~DESK_UNDERLINE;
      }
      break;
    case HTML_TITLE: p->in_title = open; break;
    case HTML_P:
      if (open) {
        p->pending_breaks = 1;
        p->pending_new_line = false;
        break_unless_left(p);
      } else {
        break_unless_left(p);
        p->pending_new_line = true;
      }
      break;
    case HTML_H1:
    case HTML_H2:
    case HTML_H3:
    case HTML_H4:
    case HTML_H5:
    case HTML_H6: heading(p, token, static_cast<int32_t>(token->id - HTML_H1)); break;
    case HTML_B:
    case HTML_I:
      if (!open) {
        pop(p);
        break;
      }
      push(p);
      p->font.style |= token->id == HTML_B ? DESK_BOLD : DESK_ITALIC;
      break;
    case HTML_FORM:
      if (open) {
        form_OpenForm(token);
      } else {
        form_CloseForm();
      }
      break;
    case HTML_SELECT:
      if (open) {
        form_OpenSelect(token);
      } else {
        // The list is placed when it closes, because its width depends on the options read until
        // then.
        FORM_PEN pen = pen_of(p);
        place_control(p, form_CloseSelect(&pen), pen);
      }
      break;
    case HTML_OPTION:
      if (open) form_OpenOption(token);
      break;
    case HTML_INPUT:
      if (open) {
        FORM_PEN pen = pen_of(p);
        place_control(p, form_Input(token, &pen), pen);
      }
      break;
    default: break;
  }
}

// The end of the pass: line widths, the document's size, the images' areas.
void finish(PASS* p) {
  page.document_width = 0;
  page.document_height = 0;
  // Runs after the sizes are zeroed and before the runs and images raise them, so the controls
  // count towards the document's size.
  form_EndPage(p->table_widths, p->table_counter, &page.document_width, &page.document_height);
  for (int32_t i = 0; i < building.run_count; ++i) {
    LAY_TEXT_RUN* run = &building.runs[i];
    // The first unsettled run of a line sums all runs outside tables at its y and marks them
    // settled, so each line is added up once. Runs 40 and 60 wide both get a line_width of 100 and
    // are later centred as one block.
    if (run->table == -1) {
      int32_t sum = 0;
      for (int32_t j = 0; j < building.run_count; ++j) {
        if (building.runs[j].y == run->y && building.runs[j].table < 0) sum += building.runs[j].width;
      }
      for (int32_t j = 0; j < building.run_count; ++j) {
        if (building.runs[j].y == run->y && building.runs[j].table < 0) {
          building.runs[j].line_width = sum;
          building.runs[j].table = LAY_LINE_SETTLED;
        }
      }
    } else if (run->table >= 0) {
      // Text in a table is centred by the table's width; a table that never closed has none
      // recorded and gives 0.
      run->line_width = run->table < p->table_counter ? p->table_widths[run->table] : 0;
    }
  }
  for (int32_t i = 0; i < building.run_count; ++i) {
    const LAY_TEXT_RUN& run = building.runs[i];
    page.document_height = std::max(page.document_height, run.y + run.height);
    page.document_width = std::max({page.document_width, run.line_width, run.x + run.width});
  }
  page.background = p->background[0] ? pic_Load(p->background) : -1;
  for (int32_t i = 0; i < building.image_count; ++i) {
    LAY_PAGE_IMAGE* im = &building.images[i];
    page.document_height = std::max(page.document_height, im->y + im->height);
    page.document_width = std::max(page.document_width, im->x + im->width);
    for (int32_t a = 0; a < area_count && im->area_count < LAY_MAX_AREAS; ++a) {
      if (std::strcmp(areas[a].map, im->map) == 0) im->areas[im->area_count++] = areas[a];
    }
  }
}

}  // namespace

// Swaps the red and blue bytes: 0x112233 becomes 0x332211.
uint32_t lay_RgbToColorref(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

void lay_PushFont(const LAY_FONT_STATE* state) {
  // A push onto a full stack is ignored.
  if (font_count < LAY_FONT_STACK) font_stack[font_count++] = *state;
}

LAY_FONT_STATE lay_PopFont() {
  if (font_count == 0) return font_stack[0];
  return font_stack[--font_count];
}

DESK_FONT* lay_CreateFont(int32_t size, int32_t style) {
  // Sizes are tenths of a point, and the division by ten comes last so that it can round. At 96
  // pixels an inch, 120 gives 160 and then a height of 16. The caller frees the font.
  int32_t pixels = DESK_PIXELS_PER_INCH * size / 72;
  int32_t height = static_cast<int32_t>(std::abs(pixels) / 10.0 + 0.5);
  return desk_FontCreate("Times New Roman", height, style);
}

void lay_SetWindows(PLAT_HWND frame, PLAT_HWND view) {
  frame_window = frame;
  view_window = view;
}

const LAY_PAGE* lay_Page() { return &page; }
// Null outside the committed range; the next layout overwrites what the pointer leads to.
const LAY_TEXT_RUN* lay_Run(int32_t index) {
  return index >= 0 && index < page.run_count ? &committed.runs[index] : nullptr;
}
const LAY_PAGE_IMAGE* lay_Image(int32_t index) {
  return index >= 0 && index < page.image_count ? &committed.images[index] : nullptr;
}

void lay_LayoutPage() {
  form_BeginPage(view_window);
  page.refresh_url[0] = 0;
  page.refresh_time = LAY_NEVER;
  font_count = 0;
  font_stack[0] = DEFAULT_FONT;
  page.page_colour = 0xFFFFFF;
  page.scroll_x = page.scroll_y = 0;
  std::snprintf(page.title, sizeof page.title, "%s]", TITLE_HEAD);
  page.link_colour = 0xFF0000;
  page.text_colour = 0;
  building.run_count = building.image_count = 0;
  area_count = 0;
  std::unique_ptr<PASS> p(new (std::nothrow) PASS{});
  int32_t length = nav_PageLength();
  std::unique_ptr<char[]> source(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
  // On failure the runs and images of the previous pass stay committed, since building has not
  // been copied over them.
  if (!p || !source) return;
  std::memcpy(source.get(), nav_Page(), static_cast<size_t>(length));
  source[static_cast<size_t>(length)] = 0;
  p->line_height = 16;
  // No item can have this y, so the first one placed sets the line's height instead of being
  // compared with the initial 16.
  p->line_y = -1;
  p->font = DEFAULT_FONT;
  int32_t position = 0;
  html_Rewind(&position);
  while (const HTML_TOKEN* token = html_NextToken(source.get(), length, &position)) {
    if (token->id == HTML_TEXT) {
      text(p.get(), token->text);
    } else {
      tag(p.get(), token);
    }
  }
  finish(p.get());
  committed.run_count = building.run_count;
  committed.image_count = building.image_count;
  std::memcpy(committed.runs, building.runs, sizeof(LAY_TEXT_RUN) * static_cast<size_t>(building.run_count));
  std::memcpy(committed.images, building.images, sizeof(LAY_PAGE_IMAGE) * static_cast<size_t>(building.image_count));
  page.run_count = committed.run_count;
  page.image_count = committed.image_count;
  // Forms left open at the page's end stay hidden.
  form_ShowClosed();
  // The delay counts from the end of the layout, not from when the META tag was read.
  if (p->refresh) page.refresh_time = static_cast<int64_t>(std::time(nullptr)) + p->refresh_seconds;
  if (frame_window) {
    plat_SetWindowText(frame_window, page.title);
    PLAT_RECT client = plat_GetClientRect(frame_window);
    // Sent with the frame's present client size, height in the high word and width in the low: 640
    // by 480 is 0x01E00280.
    plat_SendMessage(
        frame_window, WM_SIZE, 0,
        static_cast<intptr_t>(((client.bottom - client.top) << 16) | ((client.right - client.left) & 0xFFFF)));
  }
}

void lay_Paint(DESK_SURFACE* target, int32_t scroll_x, int32_t scroll_y) {
  const int32_t half = target->width / 2;
  if (page.background >= 0 && pic_Entry(page.background)) {
    PLAT_RECT all{0, 0, target->width, target->height};
    // The tiles start at the negative scroll offset, so the background moves with the page.
    desk_Tile(target, &all, pic_Entry(page.background)->picture, -scroll_x, -scroll_y);
  } else {
    desk_Fill(target, nullptr, page.page_colour);
  }
  for (int32_t i = 0; i < committed.image_count; ++i) {
    const LAY_PAGE_IMAGE& im = committed.images[i];
    // An image 200 wide on a target 640 wide moves right by 320 - 100 = 220; one wider than the
    // target is not moved.
    int32_t x = im.x + (im.centred ? std::max(0, half - im.width / 2) : 0);
    pic_Draw(target, im.cache_index, x - scroll_x, im.y - scroll_y);
  }
  for (int32_t i = 0; i < committed.run_count; ++i) {
    const LAY_TEXT_RUN& run = committed.runs[i];
    DESK_FONT* font = lay_CreateFont(run.font.size, run.font.style);
    if (!font) continue;
    // The whole line's width is used, not the run's own, so every run of a centred line shifts
    // equally and they keep their order and spacing.
    int32_t x = run.x + (run.centred ? std::max(0, half - run.line_width / 2) : 0);
    desk_DrawText(target, font, x - scroll_x, run.y - scroll_y, run.text, static_cast<int32_t>(std::strlen(run.text)),
                  static_cast<uint32_t>(run.font.colour));
    desk_FontFree(font);
  }
}
