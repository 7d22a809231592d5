// The renderer plug-in's binding of the 3-D runtime: the library and its entry points, the
// board query and the board's facts; and the runtime's release.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/plat_library.h"
#include "plugins/glide/hwg_internal.h"

namespace {

// Every entry point by its name; false when one is missing, and then no entry is kept, so that
// nothing is ever called through a missing one.
bool look_up_entries(PLAT_LIBRARY* runtime, HwgEntries* gr) {
  bool complete = true;
#define HWG_LOOK_UP(name)                                                               \
  gr->name = reinterpret_cast<decltype(gr->name)>(plat_GetProcAddress(runtime, #name)); \
  if (!gr->name) complete = false;
  HWG_ENTRIES(HWG_LOOK_UP)
#undef HWG_LOOK_UP
  if (!complete) *gr = HwgEntries{};
  return complete;
}

// The runtime's version number: the number read from the first "2." of its version text, or
// none when the text holds no "2.".
bool runtime_version(const HwgEntries& gr, double* version) {
  char text[80] = {};
  gr.grGlideGetVersion(text);
  text[sizeof(text) - 1] = 0;
  const char* at = std::strstr(text, "2.");
  return at && std::sscanf(at, "%lf", version) == 1;
}

// The facts of the first board; 0, or the status that refuses the board.
int32_t take_board(HwgBound* b) {
  const GrBoardConfig& board = b->hw.boards[0];
  switch (board.type) {
    case GR_SSTTYPE_VOODOO: {
      const GrVoodooConfig& v = board.board.voodoo;
      b->texture_units = v.n_tmus;
      b->frame_buffer_bytes = static_cast<uint32_t>(v.fb_ram) << 20;
      double version = 0;
      bool known = runtime_version(b->gr, &version);
      if (v.fbi_rev < 256) {
        if (known && version < 2.43) return -4;
      } else {
        if (known && version < 2.5) return -4;
        if (v.n_tmus >= 2) b->two_unit = 1;
      }
      if (v.sli_detect) b->scan_line_interleave = 1;
      return 0;
    }
    case GR_SSTTYPE_VOODOO2: {
      const GrVoodooConfig& v = board.board.voodoo;
      b->texture_units = v.n_tmus;
      b->frame_buffer_bytes = static_cast<uint32_t>(v.fb_ram) << 20;
      if (v.n_tmus >= 2) b->two_unit = 1;
      return 0;
    }
    case GR_SSTTYPE_RUSH:
      b->texture_units = board.board.rush.n_tmus;
      b->frame_buffer_bytes = static_cast<uint32_t>(board.board.rush.fb_ram) << 20;
      return 0;
  }
  return -7;
}

void release_runtime() {
  HwgBound& b = hwg.bound;
  plat_FreeLibrary(b.runtime);
  b.runtime = nullptr;
  b.gr = HwgEntries{};
  b.ready = false;
}

}  // namespace

HWG_EXPORT int32_t hw3d_InitOnce() {
  HwgBound& b = hwg.bound;
  // A runtime of an earlier binding gives way to the one named now.
  release_runtime();
  b.runtime = plat_LoadLibrary(plat_Runtime3DPath());
  if (!b.runtime) return -8;
  if (!look_up_entries(b.runtime, &b.gr)) return -8;
  b.hw = GrHwConfiguration{};
  // A runtime that leaves the count as it was passes.
  b.hw.num_boards = 0x12345678;
  b.gr.grSstQueryBoards(&b.hw);
  if (b.hw.num_boards != 0x12345678 && b.hw.num_boards < 1) return -7;
  b.gr.grGlideInit();
  if (!b.gr.grSstQueryHardware(&b.hw)) return -5;
  b.two_unit = 0;
  b.scan_line_interleave = 0;
  b.active_unit = 0;
  b.texture_units = 0;
  int32_t status = take_board(&b);
  if (status != 0) return status;
  if (b.texture_units < 1) return -1;
  if (b.two_unit && b.descriptor) b.descriptor->hw3d_DrawTexturedPolygon = hwg_DrawTexturedTwoUnit;
  b.gr.grSstSelect(0);
  hwg.opened.window_open = false;
  b.ready = true;
  return 0;
}

HWG_EXPORT int32_t hw3d_UninitOnce() {
  HwgBound& b = hwg.bound;
  if (b.gr.grGlideShutdown) b.gr.grGlideShutdown();
  std::free(hwg.opened.conversion_buffer);
  hwg.opened.conversion_buffer = nullptr;
  hwg.opened.opened = false;
  hwg.opened.window_open = false;
  release_runtime();
  return 0;
}
