// The 3-D runtime's trace: every call, its arguments and its answer a line, in the file that
// ZPH_GLIDE_TRACE names.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/glide/glide_internal.h"

namespace {

// The trace file, opened anew by every board query (the start of a binding).
struct Trace {
  std::FILE* file = nullptr;
};
Trace g_trace;

}  // namespace

void glide_OpenTrace() {
  if (g_trace.file) std::fclose(g_trace.file);
  g_trace = Trace{};
  const char* named = std::getenv("ZPH_GLIDE_TRACE");
  if (!named || !named[0]) return;
  // Appended to, a line at a time, so that a reader sees each call once it returns.
  g_trace.file = std::fopen(named, "a");
  if (g_trace.file) std::setvbuf(g_trace.file, nullptr, _IOLBF, 0);
}

bool glide_Tracing() { return g_trace.file != nullptr; }

void glide_Trace(const char* format, ...) {
  if (!g_trace.file) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fputs(line, g_trace.file);
  std::fputc('\n', g_trace.file);
}

void glide_FormatVertex(const GrVertex* v, char* out, int32_t capacity) {
  if (!v) {
    std::snprintf(out, capacity, "{null}");
    return;
  }
  std::snprintf(out, capacity,
                "{x %.4f y %.4f r %.4f g %.4f b %.4f a %.4f oow %.4f s0 %.4f t0 %.4f w0 %.4f s1 %.4f t1 %.4f w1 %.4f}",
                v->x, v->y, v->r, v->g, v->b, v->a, v->oow, v->tmu[0].sow, v->tmu[0].tow, v->tmu[0].oow, v->tmu[1].sow,
                v->tmu[1].tow, v->tmu[1].oow);
}
