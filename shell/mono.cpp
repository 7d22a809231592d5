// The monochrome debug console: cells of character and attribute, tab stops every 4 columns.
#include "shell/mono.h"

#include <cstring>

#include "platform/plat_mono.h"
#include "shell/mem.h"

namespace {

// Draws text into an 80 x 25 page of character and attribute pairs, 80 * 25 * 2 = 4000 bytes.
// Clearing and printing write through one output pointer: the mapped page after an attach, the
// memory buffer once an output mode is set. In mode 2 the text reaches the page only when the
// flush copies the whole buffer. Without an attached page these calls do nothing, so attaching
// comes first.
constexpr int32_t kPageBytes = 4000;

// The console: attached by mono_Attach, detached by mono_Detach; the buffer stays.
struct MonoConsole {
  uint8_t* adapter = nullptr;
  uint8_t* output = nullptr;
  uint8_t* buffer = nullptr;
  int32_t mode = 0;
};
MonoConsole g_mono;

}  // namespace

void mono_Attach() {
  uint8_t* page = plat_MonoMap();
  if (!page) return;
  g_mono.adapter = page;
  g_mono.output = page;
  g_mono.mode = 1;
}

void mono_Detach() {
  if (!g_mono.adapter) return;
  plat_MonoUnmap();
  g_mono.adapter = nullptr;
  g_mono.output = nullptr;
}

void mono_SetOutputMode(int32_t mode) {
  if (!g_mono.adapter) return;
  // Allocated once and kept across a detach; if that fails, output and mode stay unchanged.
  if (!g_mono.buffer) {
    g_mono.buffer = static_cast<uint8_t*>(mem_Alloc(kPageBytes, 16, 0, "Mono Buffer"));
    if (!g_mono.buffer) return;
  }
  g_mono.output = g_mono.buffer;
  g_mono.mode = mode;
}

void mono_Clear() {
  if (!g_mono.adapter) return;
  for (int32_t i = 0; i < kPageBytes; i += 2) {
    g_mono.output[i] = 0x20;
    g_mono.output[i + 1] = 0;
  }
}

void mono_PrintAt(const char* text, int32_t column, int32_t row, int32_t attribute) {
  if (!g_mono.adapter || !text || column < 0 || column >= 80 || row < 0 || row >= 25) return;
  // Row 1, column 2 starts at byte (80 + 2) * 2 = 164.
  uint8_t* out = g_mono.output + (row * 80 + column) * 2;
  uint8_t attr = static_cast<uint8_t>(attribute);
  for (const char* p = text; *p && column < 80; ++p) {
    if (*p == '\t') {
      // Writes at least one blank: a tab at column 4 ends at 8.
      do {
        *out++ = 0x20;
        *out++ = attr;
        column++;
      } while (column < 80 && column % 4 != 0);
    } else {
      *out++ = static_cast<uint8_t>(*p);
      *out++ = attr;
      column++;
    }
  }
}

void mono_Flush() {
  if (!g_mono.adapter || g_mono.mode != 2 || !g_mono.buffer) return;
  std::memcpy(g_mono.adapter, g_mono.buffer, kPageBytes);
  plat_MonoShow();
}

bool mono_IsAttached() { return g_mono.adapter != nullptr; }
const uint8_t* mono_Page() { return g_mono.adapter; }
const uint8_t* mono_Buffer() { return g_mono.buffer; }
