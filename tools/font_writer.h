// Font sheets rendered from an outline font: 16 bands of 16 glyph cells with the column-0
// band markers, the baseline marker and one spacing pixel, as 8-bit PCX bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What to render: an outline font file at a pixel height.
struct FONTW_SPEC {
  std::string sheet_name;  // the file name the game loads ("small640.pcx")
  std::string font_file;   // an outline font on this machine
  int32_t pixel_height;
};

// A rendered sheet and, for tests, each code's cell column and width.
struct FONTW_SHEET {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height palette indices
  uint8_t palette[768] = {};
  int32_t cell_x[256] = {};
  int32_t cell_width[256] = {};
  int32_t band_height = 0;
  int32_t baseline = 0;  // row within a band
};

// Ink values: coverage maps onto 8..255, brightest at 255 (white in the sheet's palette).
constexpr int32_t FONTW_INK_FIRST = 8;

// Renders codes 0-255 (Latin-1; codes without an outline get a one-column blank cell).
bool fontw_Render(const FONTW_SPEC& spec, FONTW_SHEET* sheet, std::string* error);
// The sheet as an 8-bit run-length PCX file with its 256-colour palette.
std::vector<uint8_t> fontw_PcxBytes(const FONTW_SHEET& sheet);
// The sheets the game loads by name, with the fonts of this machine they are made from.
std::vector<FONTW_SPEC> fontw_GameSheets();
// The menus' sheets, which the menu file names.
std::vector<FONTW_SPEC> fontw_MenuSheets();
