// The monochrome text page: a 4000-byte page written out as text on every show.
#include "platform/plat_mono.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The page and where it is shown: set by plat_MonoMap, cleared by plat_MonoUnmap.
struct MonoPage {
  bool mapped = false;
  uint8_t cells[PLAT_MONO_PAGE_BYTES];
  char target[512];
};
MonoPage g_mono;

}  // namespace

uint8_t* plat_MonoMap() {
  if (!g_mono.mapped) {
    std::memset(g_mono.cells, 0, sizeof(g_mono.cells));
    const char* named = std::getenv("ZPH_MONO");
    std::snprintf(g_mono.target, sizeof(g_mono.target), "%s", named && named[0] ? named : "MONO.TXT");
    g_mono.mapped = true;
  }
  return g_mono.cells;
}

void plat_MonoUnmap() { g_mono.mapped = false; }

void plat_MonoShow() {
  if (!g_mono.mapped) return;
  FILE* out = std::fopen(g_mono.target, "w");
  if (!out) return;
  // A terminal shows each page from its top-left corner on a cleared screen.
  if (std::strncmp(g_mono.target, "/dev/", 5) == 0) std::fputs("\033[H\033[2J", out);
  char line[81];
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      uint8_t c = g_mono.cells[(row * 80 + col) * 2];
      line[col] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
    }
    int end = 80;
    while (end > 0 && line[end - 1] == ' ') --end;
    line[end] = 0;
    std::fprintf(out, "%s\n", line);
  }
  std::fclose(out);
}
