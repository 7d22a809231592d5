// The 3-D runtime's own state and its trace, shared by the runtime's files.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_glide.h"

// The board that ZPH_GLIDE_BOARD describes, read anew by every board query.
struct GlideBoard {
  int32_t boards = 1;
  int32_t type = GR_SSTTYPE_VOODOO2;
  int32_t revision = 2;
  char version[80] = "2.60";
  int32_t units = 2;
  int32_t fb_megabytes = 8;
  int32_t tex_megabytes = 4;
  int32_t sli = 0;
  int32_t draw = 0;  // asked to draw: this runtime only records, so such a board is not there
};

// The runtime's session: set by the board query and the initialisation, the window by its open and
// close, the buffers' CPU copies for the window's life.
struct GlideSession {
  GlideBoard board;
  bool initialised = false;
  bool window_open = false;
  int32_t width = 0, height = 0;
  int32_t colour_buffers = 0, aux_buffers = 0;
  std::vector<uint16_t> front, back;  // 1024 pixels a row (2048 bytes), one row a screen line
  std::vector<uint32_t> wide;         // a 32-bit lock's buffer, 1024 pixels a row
  int32_t wide_buffer = -1;           // the buffer the 32-bit lock covers, -1 when none
  std::vector<uint8_t> texture_memory[2];
  uint32_t palette[2][256] = {};
};
GlideSession& glide_Session();

// The rows of a buffer copy, in pixels.
constexpr int32_t GLIDE_ROW_PIXELS = 1024;

// Reads ZPH_GLIDE_BOARD and ZPH_GLIDE_TRACE again (the start of a binding).
void glide_ReadEnvironment();
// Opens the trace file that ZPH_GLIDE_TRACE names now (appending), closing the one before.
void glide_OpenTrace();
// True while a trace file is open.
bool glide_Tracing();
// Writes one line to the trace (printf format).
void glide_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A vertex field by field, into out.
void glide_FormatVertex(const GrVertex* v, char* out, int32_t capacity);
