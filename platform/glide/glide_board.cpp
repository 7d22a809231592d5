// The 3-D runtime's board: its facts from ZPH_GLIDE_BOARD, the board query, initialisation,
// version text and the board's selection.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/glide/glide_internal.h"

namespace {

// Answers queries about a 3-D board described by an environment variable, with one session holding
// all the state. glide_ReadEnvironment replaces the session's board, and grSstQueryBoards does so
// on every call; grGlideInit then builds a fresh session around that board. The detailed hardware
// query succeeds only between grGlideInit and grGlideShutdown, and only if a board is present.
GlideSession g_session;

// One "key=value" of the board's description; unknown keys and bad numbers are left out.
void take_fact(GlideBoard* b, const std::string& key, const std::string& value) {
  if (key == "version") {
    std::snprintf(b->version, sizeof(b->version), "%s", value.c_str());
    return;
  }
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 0);
  // Base 0 also accepts hexadecimal and octal, so "0x10" is 16. Trailing characters, as in "4x",
  // reject the value, and an empty one needs its own check because strtol stops right at its final
  // zero.
  if (value.empty() || *end != 0 || n < 0 || n > 0x10000) return;
  int32_t v = static_cast<int32_t>(n);
  if (key == "boards") b->boards = v < GR_MAX_BOARDS ? v : GR_MAX_BOARDS;
  if (key == "type") b->type = v;
  if (key == "revision") b->revision = v;
  // The session has texture memory and palettes for two units, so a higher number is cut to 2.
  if (key == "units") b->units = v < 2 ? v : 2;
  if (key == "fb") b->fb_megabytes = v < 64 ? v : 64;
  if (key == "tex") b->tex_megabytes = v < 16 ? v : 16;
  if (key == "sli") b->sli = v != 0;
  if (key == "draw") b->draw = v != 0;
}

// The board of ZPH_GLIDE_BOARD: comma-separated "key=value" facts over the default board.
GlideBoard read_board() {
  GlideBoard b;
  const char* text = std::getenv("ZPH_GLIDE_BOARD");
  if (!text) return b;
  std::string all = text;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string item = all.substr(start, end - start);
    size_t equals = item.find('=');
    // An item without an equals sign, such as the empty one between two commas, is skipped. The
    // split is at the first sign, so a value may contain more of them.
    if (equals != std::string::npos) take_fact(&b, item.substr(0, equals), item.substr(equals + 1));
    start = end + 1;
  }
  return b;
}

// The boards there are: none when drawing is asked for, since this runtime cannot draw.
int32_t boards_present(const GlideBoard& b) { return b.draw ? 0 : b.boards; }

void fill_configuration(GrHwConfiguration* hw) {
  const GlideBoard& b = g_session.board;
  hw->num_boards = boards_present(b);
  for (int32_t i = 0; i < hw->num_boards; ++i) {
    GrBoardConfig& c = hw->boards[i];
    c.type = b.type;
    // The type decides which record is filled in: anything but Rush gets the Voodoo one, with the
    // same texture memory given for both units.
    if (b.type == GR_SSTTYPE_RUSH) {
      c.board.rush = GrRushConfig{b.fb_megabytes, b.units, b.tex_megabytes};
    } else {
      c.board.voodoo = GrVoodooConfig{b.fb_megabytes, b.revision, b.units, {b.tex_megabytes, b.tex_megabytes}, b.sli};
    }
  }
}

}  // namespace

GlideSession& glide_Session() { return g_session; }

void glide_ReadEnvironment() {
  glide_OpenTrace();
  g_session.board = read_board();
}

extern "C" {

FxBool grSstQueryBoards(GrHwConfiguration* hw) {
  // Comes before the null check, so even a call that fails refreshes the board.
  glide_ReadEnvironment();
  if (!hw) return 0;
  const GlideBoard& b = g_session.board;
  hw->num_boards = boards_present(b);
  for (int32_t i = 0; i < hw->num_boards; ++i) hw->boards[i].type = b.type;
  glide_Trace("grSstQueryBoards() = 1 {boards %d type %d}", hw->num_boards, b.type);
  return 1;
}

FxBool grSstQueryHardware(GrHwConfiguration* hw) {
  bool ok = hw && g_session.initialised && boards_present(g_session.board) > 0;
  if (ok) fill_configuration(hw);
  const GlideBoard& b = g_session.board;
  glide_Trace("grSstQueryHardware() = %d {type %d fb %d revision %d units %d tex %d sli %d}", ok ? 1 : 0, b.type,
              b.fb_megabytes, b.revision, b.units, b.tex_megabytes, b.sli);
  return ok ? 1 : 0;
}

void grGlideInit() {
  // A new session: the window of an earlier one is gone.
  GlideBoard board = g_session.board;
  // This wipes the whole session, which is why the board is copied out first and put back after.
  g_session = GlideSession{};
  g_session.board = board;
  const GlideBoard& b = g_session.board;
  g_session.initialised = true;
  for (int32_t unit = 0; unit < 2; ++unit) {
    // Shifting by 20 turns megabytes into bytes: 2 becomes 2097152. A unit the board lacks gets an
    // empty memory.
    size_t bytes = unit < b.units ? static_cast<size_t>(b.tex_megabytes) << 20 : 0;
    g_session.texture_memory[unit].assign(bytes, 0);
    std::memset(g_session.palette[unit], 0, sizeof(g_session.palette[unit]));
  }
  glide_Trace("grGlideInit()");
}

void grGlideShutdown() {
  // Just the two flags fall; the board and the texture memory stay until the next grGlideInit.
  g_session.initialised = false;
  g_session.window_open = false;
  glide_Trace("grGlideShutdown()");
}

void grGlideGetVersion(char version[80]) {
  if (version) std::snprintf(version, 80, "%s", g_session.board.version);
  glide_Trace("grGlideGetVersion() {\"%s\"}", g_session.board.version);
}

void grSstSelect(int32_t board) { glide_Trace("grSstSelect(%d)", board); }

}  // extern "C"
