// The renderer plug-in's statistics: the error text and its countdown, the last frame's counters
// as 80-character lines, the map of texture memory in a locked back buffer, and the dump file.
#include <cstdarg>
#include <cstdio>

#include "plugins/glide/hwg_internal.h"

namespace {

// Reports the last completed set of frame counters, either as fixed-width lines in a shared buffer
// or as a text file, together with the current use of each texture heap. Both routes read the same
// counters and take the error text through take_error, so either one uses up a report of its
// countdown. The line report can also paint a picture of unit 0's memory into the back buffer
// while that is locked. The lines lie in global storage, so the next report overwrites them.
constexpr int32_t kLine = 80;

// Appends lines to the global text, one row each. The limit of 14 is the fullest report: five
// lines of counters, two for each of two units, four more counters and the error.
struct Lines {
  int32_t count = 0;
  // The attribute counts the hidden this as argument 1, so the format is 2 and the values start at
  // 3; the compiler can then check them against the format.
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (count >= 14) return;
    va_list args;
    va_start(args, format);
    // A longer line is cut to 79 characters and its terminator, so a row never runs into the next.
    std::vsnprintf(hwg.stats_text[count], kLine, format, args);
    va_end(args);
    count += 1;
  }
};

// Whole kilobytes, rounded down: 2047 bytes show as 1.
long k(uint32_t bytes) { return static_cast<long>(bytes / 1024); }

// The error text while its countdown runs, counted down by the report that shows it.
const char* take_error() {
  if (hwg.frame.error_countdown <= 0) return nullptr;
  // Each call costs one showing, so call this once per report and only where the text is really
  // put out.
  hwg.frame.error_countdown -= 1;
  return hwg.frame.error;
}

// Colours two of a cell's four pixels, on the upper two rows of its band; first_pixel 0 is the
// left half and 2 the right. Cell 300 is band 2, column 44: rows 8 and 9 from pixel 176.
void fill_unit_cell(uint8_t* area, int32_t stride, uint32_t cell, int32_t first_pixel, uint16_t colour) {
  // 2048 cells of 2 KB make the 4 MB shown; anything above that is left out instead of being
  // written past the map.
  if (cell >= 128 * 16) return;
  uint32_t band = cell / 128, column = cell % 128;
  for (uint32_t row = 0; row < 2; ++row) {
    auto* p = reinterpret_cast<uint16_t*>(area + static_cast<size_t>(band * 4 + row) * stride) + column * 4;
    p[first_pixel] = p[first_pixel + 1] = colour;
  }
}

// Unit 0's memory as cells of 2 KB, 128 to a band of 4 rows, 4 MB in all, 4096 bytes into the
// buffer; only for a 16-bit lock, in its own stride.
void paint_memory_map() {
  // A row needs 128 cells of 4 pixels at 2 bytes, which is 1024 bytes, so a narrower stride cannot
  // hold the map.
  if (!hwg.locked_back || hwg.opened.options[3] || hwg.locked_stride < 1024) return;
  const int32_t stride = hwg.locked_stride;
  // The map starts two rows down, which is 4096 bytes when the stride is 2048.
  auto* area = static_cast<uint8_t*>(hwg.locked_back) + 2 * static_cast<size_t>(stride);
  for (int32_t row = 0; row < 64; ++row) {
    auto* p = reinterpret_cast<uint16_t*>(area + static_cast<size_t>(row) * stride);
    for (int32_t cell = 0; cell < 128; ++cell) {
      bool top = (row & 3) < 2;
      // Wipes the old map first: free memory is a 0xF000 mark in the left half of each cell, with
      // the right half and the lower two rows black as a gap.
      p[cell * 4] = p[cell * 4 + 1] = top ? 0xF000 : 0;
      p[cell * 4 + 2] = p[cell * 4 + 3] = 0;
    }
  }
  const HwgHeap& heap = hwg.heaps[0];
  for (const HwgBlock* b = heap.used.first; b; b = b->next) {
    uint32_t first = (b->start - heap.lowest) / 2048;
    // The last byte decides the last cell, hence the minus 1: a block at offset 4096 of 4096 bytes
    // covers cells 2 and 3, not 4. A block of size 0 marks just its first cell.
    uint32_t last = b->size ? (b->start - heap.lowest + b->size - 1) / 2048 : first;
    // The white cell marks where a block begins, so neighbouring blocks can be told apart.
    fill_unit_cell(area, stride, first, 0, 0xFFFF);
    for (uint32_t cell = first + 1; cell <= last && cell < 128 * 16; ++cell) {
      fill_unit_cell(area, stride, cell, 0, 0x03E0);
      // Fills the gap after the previous cell, joining the cells of one block. The right half of
      // the last cell stays black and separates it from the next block.
      fill_unit_cell(area, stride, cell - 1, 2, 0x0300);
    }
  }
}

}  // namespace

void hwg_SetError(const char* text) {
  // Goes through %s so that a percent sign in the text is not read as a format; text too long for
  // the field is cut. The copy also lets callers pass a local buffer.
  std::snprintf(hwg.frame.error, sizeof(hwg.frame.error), "%s", text);
  // Counted in reports, not in frames or seconds. A new error replaces the old one and starts the
  // count again.
  hwg.frame.error_countdown = 40;
}

int32_t hwg_GetStatsLines(const char** text, int32_t* stride, int32_t* count) {
  const int32_t* c = hwg.frame.last;
  Lines out;
  out.add("Num Polys:       %ld", static_cast<long>(c[HWG_POLYGONS]));
  out.add("Num Palettes:     %ld", static_cast<long>(c[HWG_PALETTES]));
  out.add("Num LFB Locks:  %ld", static_cast<long>(c[HWG_LOCKS]));
  out.add("Cache Misses:     %ld", static_cast<long>(c[HWG_CACHE_MISSES]));
  out.add("Texture Upload:   %ld k", static_cast<long>(c[HWG_UPLOAD_BYTES] / 1024));
  for (int32_t unit = 0; unit < hwg.bound.texture_units && unit < 2; ++unit) {
    const HwgHeap& heap = hwg.heaps[unit];
    uint32_t used = 0, free = 0;
    hwg_HeapUsage(&heap, &used, &free);
    out.add("TMU %d:          %ld used    %ld free", unit, static_cast<long>(heap.used.count),
            static_cast<long>(heap.free.count));
    out.add("TMU %d:          %ld k used  %ld k free", unit, k(used), k(free));
  }
  out.add("Alloc fails:        %ld", static_cast<long>(c[HWG_ALLOC_FAILS]));
  out.add("Upload fails:      %ld", static_cast<long>(c[HWG_BUDGET_REFUSALS]));
  // Each counter is read as the requests that got at least that far, so a difference gives those
  // that ended at a stage. With 10 requests and 4, 3, 1 and 1 for the later counters the line
  // reads 6 1 2 0 1, which adds up to the 10 again.
  out.add("Alloc stages:     %ld  %ld  %ld  %ld  %ld", static_cast<long>(c[HWG_ALLOC_REQUESTS] - c[HWG_REACHED_STAGE2]),
          static_cast<long>(c[HWG_REACHED_STAGE2] - c[HWG_REACHED_STAGE3]),
          static_cast<long>(c[HWG_REACHED_STAGE3] - c[HWG_REACHED_STAGE4]),
          static_cast<long>(c[HWG_REACHED_STAGE4] - c[HWG_ALLOC_FAILED_ALL]),
          static_cast<long>(c[HWG_ALLOC_FAILED_ALL]));
  out.add("Color Switches:   %ld", static_cast<long>(c[HWG_COLOUR_SWITCHES]));
  if (const char* error = take_error()) out.add("ERR: %s", error);
  if (hwg.settings.locked) paint_memory_map();
  // Each of the three results may be null when the caller does not want it. The text pointer leads
  // into the shared rows, which stay valid but change with the next report.
  if (text) *text = hwg.stats_text[0];
  if (stride) *stride = kLine;
  if (count) *count = out.count;
  return 0;
}

void hwg_DumpStatistics(const char* file_name) {
  std::FILE* f = std::fopen(file_name, "wt");
  // Returns before take_error, so a file that cannot be opened does not use up a showing of the
  // error.
  if (!f) return;
  const int32_t* c = hwg.frame.last;
  std::fprintf(f, "HW3D Statistics File");
  std::fprintf(f, "Num Polys:       %ld", static_cast<long>(c[HWG_POLYGONS]));
  std::fprintf(f, "Num Palettes:    %ld", static_cast<long>(c[HWG_PALETTES]));
  std::fprintf(f, "Num LFB Locks:   %ld", static_cast<long>(c[HWG_LOCKS]));
  std::fprintf(f, "Cache Misses:    %ld", static_cast<long>(c[HWG_CACHE_MISSES]));
  std::fprintf(f, "Texture Upload:  %ld k", static_cast<long>(c[HWG_UPLOAD_BYTES] / 1024));
  for (int32_t unit = 0; unit < hwg.bound.texture_units && unit < 2; ++unit) {
    const HwgHeap& heap = hwg.heaps[unit];
    uint32_t used = 0, free = 0;
    hwg_HeapUsage(&heap, &used, &free);
    std::fprintf(f, "TMU %d:           %ld used    %ld free", unit, static_cast<long>(heap.used.count),
                 static_cast<long>(heap.free.count));
    std::fprintf(f, "TMU %d:           %ld k used  %ld k free", unit, k(used), k(free));
  }
  std::fprintf(f, "Alloc fails:     %ld", static_cast<long>(c[HWG_ALLOC_FAILS]));
  std::fprintf(f, "Upload fails:    %ld", static_cast<long>(c[HWG_BUDGET_REFUSALS]));
  std::fprintf(
      f, "Alloc stages:    %ld  %ld  %ld  %ld  %ld", static_cast<long>(c[HWG_ALLOC_REQUESTS] - c[HWG_REACHED_STAGE2]),
      static_cast<long>(c[HWG_REACHED_STAGE2] - c[HWG_REACHED_STAGE3]),
      static_cast<long>(c[HWG_REACHED_STAGE3] - c[HWG_REACHED_STAGE4]),
      static_cast<long>(c[HWG_REACHED_STAGE4] - c[HWG_ALLOC_FAILED_ALL]), static_cast<long>(c[HWG_ALLOC_FAILED_ALL]));
  std::fprintf(f, "Color Switches:  %ld", static_cast<long>(c[HWG_COLOUR_SWITCHES]));
  if (const char* error = take_error()) std::fprintf(f, "ERR: %s", error);
  std::fclose(f);
}
