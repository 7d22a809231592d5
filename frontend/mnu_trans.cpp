// Screen transitions: the old picture kept, the new one drawn off-line and revealed pixel by pixel as a
// rising level passes each pixel's threshold, in the pattern of a kind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/mnu_engine.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "shell/app_fatal.h"
#include "shell/mem.h"

// Keeps one transition at a time in a shared record and reveals a new screen over the old one.
// mnu_TransitionSet captures both pictures, builds a threshold map and installs the tick and frame
// handlers. From then on the tick raises the level and the frame copies the new pixels whose
// threshold is at least 255 minus that level, so high thresholds appear first. The tick after the
// level reaches 255 frees the pages and resets the record. The pages are packed 16-bit rows, while
// the screen has its own pitch.
_MNU_TRANSITION mnu_Transition;

namespace {

// Read as x, y pairs measured from the centre of the page: ten vertices. The shape is scaled by up
// to 5, so the first vertex, y = -44, lands 220 pixels above the centre.
constexpr int32_t kMainVertices[] = {0, -44, 0, -8, -20, 0, 8, -20, 0, -36, -20, 0, 36, -20, 0, -16, 4, 0, 12, 4};
// Three vertex indices per triangle, the highest being 9. Either winding will do, as fill_triangle
// accepts both.
constexpr int32_t kMainTriangles[] = {0, 1, 2, 3, 5, 1, 1, 5, 2, 2, 5, 7, 2, 7, 6, 2, 6, 4, 5, 8, 7, 6, 7, 9};

// The map generator: one state, seeded at the start of every map build.
struct Generator {
  // The fixed seed makes a map come out the same each time it is built for the same size and kind.
  uint32_t x = 721897921u;
  uint32_t next() {
    uint32_t v = x * 2049u + (x >> 21);
    // Rotates the 32-bit value left by 3; the arithmetic relies on unsigned wrap-around.
    x = (v << 3) | (v >> 29);
    return x;
  }
};

// Both pitches count pixels, not bytes. Copying row by row skips any padding at the end of the
// screen's rows.
void copy_rows(uint16_t* dst, int32_t dst_pitch, const uint16_t* src, int32_t src_pitch, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<intptr_t>(y) * dst_pitch, src + static_cast<intptr_t>(y) * src_pitch,
                static_cast<size_t>(w) * 2);
}

// The threshold follows the distance from the centre, taken without a square root as the longer
// side plus 5/16 of the shorter. For the corner of a 640 by 480 page that is 320 + 75 = 395,
// scaled to 189; opening then gives 66 to 129, so the corner shows at levels 126 to 189. Opening
// starts at the centre, the other direction at the edges.
void ring(uint16_t* t, int32_t w, int32_t h, bool opening) {
  Generator g;
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t col = 0; col + 1 < w + 1; col += 2) {
      uint32_t r = g.next();
      int32_t dx = std::abs(w / 2 - col), dy = std::abs(h / 2 - row);
      int32_t d = std::max(dx, dy) + 5 * std::min(dx, dy) / 16;
      int32_t x = static_cast<int32_t>(static_cast<float>(d) * 0.48f);
      // One random number serves two pixels, from bits 0 to 5 and 16 to 21. With an odd width the
      // last pair has one pixel, and the check on w keeps the write within the row.
      for (int32_t k = 0; k < 2 && col + k < w; ++k) {
        int32_t rk = static_cast<int32_t>((r >> (16 * k)) & 63);
        t[static_cast<intptr_t>(row) * w + col + k] = static_cast<uint16_t>(opening ? rk + 255 - x : rk + x);
      }
    }
  }
}

// Column pairs left to right, each top to bottom; value(pair) gives v, the threshold is v - r or r + v.
template <typename F>
void wipe(uint16_t* t, int32_t w, int32_t h, bool subtract, F value) {
  Generator g;
  for (int32_t col = 0, pair = 0; col < w; col += 2, ++pair) {
    int32_t v = value(pair);
    for (int32_t row = 0; row < h; ++row) {
      uint32_t r = g.next();
      for (int32_t k = 0; k < 2 && col + k < w; ++k) {
        int32_t rk = static_cast<int32_t>((r >> (16 * k)) & 63);
        // Subtracting needs v to be at least 63, or the unsigned result would wrap to a high
        // threshold and show at once.
        t[static_cast<intptr_t>(row) * w + col + k] = static_cast<uint16_t>(subtract ? v - rk : rk + v);
      }
    }
  }
}

// Fills one triangle of the page with a value (pixel centres inside or on an edge).
void fill_triangle(uint16_t* t, int32_t w, int32_t h, const int32_t* p, uint16_t value) {
  // The box is clipped to the page, so vertices may lie outside it.
  int32_t x0 = std::max(0, std::min({p[0], p[2], p[4]})), x1 = std::min(w - 1, std::max({p[0], p[2], p[4]}));
  int32_t y0 = std::max(0, std::min({p[1], p[3], p[5]})), y1 = std::min(h - 1, std::max({p[1], p[3], p[5]}));
  auto edge = [](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  int64_t area = edge(p[0], p[1], p[2], p[3], p[4], p[5]);
  if (area == 0) return;
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      int64_t e0 = edge(p[0], p[1], p[2], p[3], x, y), e1 = edge(p[2], p[3], p[4], p[5], x, y);
      int64_t e2 = edge(p[4], p[5], p[0], p[1], x, y);
      // The sign of the area gives the winding, and the three edge values must agree with it; zero
      // counts as inside.
      bool inside = area > 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
      if (inside) t[static_cast<intptr_t>(y) * w + x] = value;
    }
  }
}

void shape(uint16_t* t, int32_t w, int32_t h, const _MNU_SHAPE* s) {
  if (!s || !s->triangles || !s->vertices) return;
  std::memset(t, 0, static_cast<size_t>(w) * h * 2);
  // Goes from the largest copy to the smallest, so that the inner ones overwrite the outer: 255 at
  // scale 5 down to 251 at scale 1. The zero background waits until level 255.
  for (int32_t scale = 5; scale >= 1; --scale) {
    uint16_t value = static_cast<uint16_t>(250 + scale);
    for (int32_t i = 0; i < s->triangle_count; ++i) {
      int32_t p[6];
      for (int32_t k = 0; k < 3; ++k) {
        int32_t v = s->triangles[3 * i + k];
        p[2 * k] = w / 2 + s->vertices[2 * v] * scale;
        p[2 * k + 1] = h / 2 + s->vertices[2 * v + 1] * scale;
      }
      fill_triangle(t, w, h, p, value);
    }
  }
}

}  // namespace

const _MNU_SHAPE mnu_MainShape = {8, kMainTriangles, kMainVertices};

// The map must hold w * h values. An unknown kind leaves it untouched.
void mnu_TransBuildMap(uint16_t* t, int32_t w, int32_t h, int32_t kind, const _MNU_SHAPE* s) {
  if (!t || w < 1 || h < 1) return;
  // The number of column pairs that share one wipe value. At width 640 it is 2, so the 320 pairs
  // run from 255 down to 96.
  int32_t a = w / 510 + 1;
  switch (kind) {
    case 1: {
      Generator g;
      for (int32_t i = 0; i < w * h; i += 2) {
        uint32_t r = g.next();
        t[i] = static_cast<uint16_t>(r & 0xFF);
        if (i + 1 < w * h) t[i + 1] = static_cast<uint16_t>((r >> 16) & 0xFF);
      }
      break;
    }
    case 2:
    case 7: ring(t, w, h, true); break;
    case 3: ring(t, w, h, false); break;
    case 4:
      wipe(t, w, h, true, [a](int32_t pair) {
        int32_t v = 255 - pair / a;
        // The floor of 63 leaves room for subtracting up to 63. At width 508 the last pair would
        // give 2 and gets 63 instead.
        return v < 65 ? 63 : v;
      });
      break;
    // Stopping at 192 keeps the sum with up to 63 within 255.
    case 5: wipe(t, w, h, false, [a](int32_t pair) { return std::min(192, pair / a); }); break;
    case 6: shape(t, w, h, s); break;
    default: break;
  }
}

void mnu_TransitionFree() {
  if (mnu_Transition.old_page) mem_Free(mnu_Transition.old_page);
  if (mnu_Transition.new_page) mem_Free(mnu_Transition.new_page);
  if (mnu_Transition.thresholds) mem_Free(mnu_Transition.thresholds);
  // Also clears the handlers and the running flag, so a repeated call finds nothing to free.
  mnu_Transition = _MNU_TRANSITION{};
}

void mnu_TransitionSet(_MNU_CONTEXT* c, int32_t kind, const char* window_name, void (*redraw)(),
                       const char* sound_event, const _MNU_SHAPE* shape_record) {
  mnu_TransitionFree();
  _MNU_TRANSITION& t = mnu_Transition;
  if (sound_event && sound_event[0]) mnu_SoundEventPlay(c, sound_event);
  disp_Lock();
  draw_SetCurrentView(&disp_ScreenView);
  const _SCREEN_VIEW& view = disp_ScreenView;
  bool captured = false;
  if (view.pixels && view.bytes == 2) {
    auto* screen = reinterpret_cast<uint16_t*>(view.pixels);
    int32_t pitch = view.pitch / 2;
    t.width = view.width;
    t.height = view.height;
    t.page_size = view.width * view.height * 2;
    t.old_page = static_cast<uint16_t*>(mem_Alloc(static_cast<uint32_t>(t.page_size), 4, 0, "mnu Trans Out Page"));
    if (t.old_page) copy_rows(t.old_page, t.width, screen, pitch, t.width, t.height);
    // The new screen is drawn straight into the locked screen, so the old one must have been
    // copied before this.
    if (redraw)
      redraw();
    else
      disp_Clear();
    if (t.old_page) {
      t.new_page = static_cast<uint16_t*>(mem_Alloc(static_cast<uint32_t>(t.page_size), 4, 0, "mnu Trans In Page"));
      if (!t.new_page) app_CantAllocateBox("mnu_TransitionSet", "TransitionMgr.in_page");
      copy_rows(t.new_page, t.width, screen, pitch, t.width, t.height);
      // Puts the old picture back once the new one is saved, so the reveal starts from it.
      copy_rows(screen, pitch, t.old_page, t.width, t.width, t.height);
      captured = true;
    }
  }
  disp_Unlock();
  t.kind = kind;
  t.context = c;
  std::snprintf(t.window_name, sizeof(t.window_name), "%s", window_name ? window_name : "");
  std::snprintf(t.sound_name, sizeof(t.sound_name), "%s", sound_event ? sound_event : "");
  if (kind < 1 || kind > 7) return;
  if (captured) {
    t.thresholds =
        static_cast<uint16_t*>(mem_Alloc(static_cast<uint32_t>(t.page_size), 4, 0, "mnu Trans Scatter Page"));
    if (!t.thresholds) {
      // No transition: the new screen is drawn normally, whole.
      mnu_TransitionFree();
      // Uses the parameter, because the record's copy of the name has just been cleared.
      mnu_Invalidate(c, window_name, nullptr, 0);
      return;
    }
    mnu_TransBuildMap(t.thresholds, t.width, t.height, kind, shape_record);
  }
  t.running = 1;
  // Steps of 16 reach 240 at tick 15 and are capped at 255 at tick 16.
  t.step = 16;
  t.tick = mnu_TransitionTick;
  t.frame = mnu_TransitionFrame;
}

int32_t mnu_TransitionTick() {
  _MNU_TRANSITION& t = mnu_Transition;
  t.level = std::min(255, t.level + t.step);
  // The end waits for the tick after done is set, so a frame can still be drawn at level 255
  // before the pages go.
  if (t.done) {
    mnu_TransitionFree();
    return 0;
  }
  if (t.level >= 255) {
    t.done = 1;
    // Hands the screen back to normal drawing by marking the whole window for a repaint.
    mnu_Invalidate(t.context, t.window_name, nullptr, 0);
  }
  return mnu_RunUpdateHook();
}

void mnu_TransitionFrame() {
  _MNU_TRANSITION& t = mnu_Transition;
  disp_Lock();
  draw_SetCurrentView(&disp_ScreenView);
  const _SCREEN_VIEW& view = disp_ScreenView;
  if (view.pixels && view.bytes == 2 && t.new_page && t.thresholds && view.width == t.width &&
      view.height == t.height) {
    auto* screen = reinterpret_cast<uint16_t*>(view.pixels);
    int32_t pitch = view.pitch / 2;
    // Level 16 gives 239; level 255 gives 0, which every unsigned threshold passes, so the last
    // frame is complete.
    uint16_t due = static_cast<uint16_t>(255 - t.level);
    for (int32_t y = 0; y < t.height; ++y) {
      const uint16_t* thresholds = t.thresholds + static_cast<intptr_t>(y) * t.width;
      const uint16_t* source = t.new_page + static_cast<intptr_t>(y) * t.width;
      uint16_t* row = screen + static_cast<intptr_t>(y) * pitch;
      for (int32_t x = 0; x < t.width; ++x)
        if (thresholds[x] >= due) row[x] = source[x];
    }
  }
  disp_Unlock();
  disp_Flip();
}

void mnu_TransitionStep() {
  if (mnu_Transition.frame) mnu_Transition.frame();
  mnu_RunUpdateHook();
  mnu_RunAfterDrawHook();
}
