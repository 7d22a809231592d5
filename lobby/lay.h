// The lobby browser's page layout: one pass over the page's tokens into text runs, images and their areas, and the page
// values.
#pragma once
#include <cstdint>

#include "platform/desk/desk_font.h"
#include "platform/desk/desk_surface.h"
#include "platform/plat_window.h"

constexpr int32_t LAY_RUN_TEXT_SIZE = 512;
constexpr int32_t LAY_LINK_SIZE = 256;
constexpr int32_t LAY_NAME_SIZE = 260;
constexpr int32_t LAY_MAX_RUNS = 2048;
constexpr int32_t LAY_MAX_IMAGES = 64;
constexpr int32_t LAY_MAX_AREAS = 32;
constexpr int32_t LAY_MAX_TABLES = 32;
constexpr int32_t LAY_MAX_COLUMNS = 512;
constexpr int32_t LAY_FONT_STACK = 256;
constexpr int32_t LAY_TITLE_SIZE = 300;
// A refresh time that never comes.
constexpr int64_t LAY_NEVER = -1;
// A run's table once its line width is settled.
constexpr int32_t LAY_LINE_SETTLED = -2;

struct LAY_FONT_STATE {
  int32_t style;   // DESK_BOLD, DESK_ITALIC, DESK_UNDERLINE, DESK_STRIKEOUT
  int32_t size;    // tenths of a point
  int32_t index;   // 0-5 into 80, 100, 120, 140, 180, 240
  int32_t colour;  // 0x00BBGGRR
  int32_t centred;
};

struct LAY_TEXT_RUN {
  char text[LAY_RUN_TEXT_SIZE];
  char link[LAY_LINK_SIZE];  // empty outside links
  int32_t x, y, width, height;
  LAY_FONT_STATE font;
  int32_t centred;
  int32_t line_width;  // the width centred on
  int32_t table;       // its table, -1 outside tables, LAY_LINE_SETTLED after the pass
};

struct LAY_IMAGE_AREA {
  int32_t left, top, right, bottom;  // from the image's corner
  char link[LAY_NAME_SIZE];
  char map[LAY_NAME_SIZE];
};

struct LAY_PAGE_IMAGE {
  char source[LAY_NAME_SIZE];
  char map[LAY_NAME_SIZE];  // USEMAP without its "#"
  int32_t x, y, width, height, centred;
  LAY_IMAGE_AREA areas[LAY_MAX_AREAS];
  int32_t area_count;
  int32_t cache_index;
};

struct LAY_PAGE {
  uint32_t page_colour;
  int32_t background;  // image cache index, -1 without one
  uint32_t text_colour;
  uint32_t link_colour;
  char title[LAY_TITLE_SIZE];
  char refresh_url[LAY_NAME_SIZE];  // empty without one
  int64_t refresh_time;             // seconds of std::time, LAY_NEVER
  int32_t document_width, document_height;
  int32_t scroll_x, scroll_y;
  int32_t run_count, image_count;
};

// Lays out the page buffer and commits the runs, images and page values; the frame window
// (when set) gets the title and a WM_SIZE of its client size.
void lay_LayoutPage();
const LAY_PAGE* lay_Page();
const LAY_TEXT_RUN* lay_Run(int32_t index);
const LAY_PAGE_IMAGE* lay_Image(int32_t index);
// The frame window and the view window (the parent of the controls); either may be null.
void lay_SetWindows(PLAT_HWND frame, PLAT_HWND view);

// The font stack: pop gives the default state when it is empty.
void lay_PushFont(const LAY_FONT_STATE* state);
LAY_FONT_STATE lay_PopFont();
// 0xRRGGBB as 0x00BBGGRR.
uint32_t lay_RgbToColorref(uint32_t rgb);
// The "Times New Roman" font of the size (tenths of a point) and style on the 96-dpi device.
DESK_FONT* lay_CreateFont(int32_t size, int32_t style);

// Paints the committed page into the target at the scroll position: background, images, runs
// (centred items moved by half the target's width less half their width).
void lay_Paint(DESK_SURFACE* target, int32_t scroll_x, int32_t scroll_y);
