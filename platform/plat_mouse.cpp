// The system cursor over SDL: position, confinement to a window, display count, shapes.
#include "platform/plat_mouse.h"

#include <SDL.h>

#include <cstring>

#include "platform/plat_internal.h"

// Keeps the cursor's show count, confinement and current shape in g_cursor and passes them on to
// SDL once video has started. Cursor handles point into static objects, so they stay valid for the
// whole run and callers free nothing. The SDL cursor behind a handle is made only when
// plat_SetCursor needs it, and made again after a new video start. Confinement works through one
// window: plat_ClipCursor finds it, grabs it and remembers it, so that release_grab can undo the
// grab later.
struct PLAT_CURSOR {
  const char* name;
  SDL_SystemCursor shape;
  SDL_Cursor* sdl;     // made on first use; null where the desktop has no such cursor
  int32_t generation;  // the video start that made sdl
};

namespace {

// The program's cursors: the desktop's arrow and wait cursor, and the named cursors of
// the program's resources (the cockpit's plain, hot-spot and outside-view cursors).
PLAT_CURSOR g_arrow{"ARROW", SDL_SYSTEM_CURSOR_ARROW, nullptr, 0};
PLAT_CURSOR g_wait{"WAIT", SDL_SYSTEM_CURSOR_WAIT, nullptr, 0};
PLAT_CURSOR g_resources[] = {
    {"CURSOR1", SDL_SYSTEM_CURSOR_CROSSHAIR, nullptr, 0},
    {"CURSOR2", SDL_SYSTEM_CURSOR_HAND, nullptr, 0},
    {"CURSOR3", SDL_SYSTEM_CURSOR_ARROW, nullptr, 0},
};

// Cursor state of the layer: kept for the whole run.
struct CursorState {
  int32_t display_count = 0;
  bool clipped = false;
  PLAT_RECT clip{0, 0, 0, 0};
  PLAT_WINDOW* grabbed = nullptr;  // the window holding the cursor while confined
  PLAT_HCURSOR current = &g_arrow;
};
CursorState g_cursor;

bool video_started() { return plat_internal_VideoGeneration() != 0; }

// Undoes the grab on the remembered window; the pointer is cleared even when no SDL window is
// found for it.
void release_grab() {
  SDL_Window* sdl = plat_internal_SdlWindow(g_cursor.grabbed);
  if (sdl) {
    SDL_SetWindowMouseRect(sdl, nullptr);
    SDL_SetWindowGrab(sdl, SDL_FALSE);
  }
  g_cursor.grabbed = nullptr;
}

}  // namespace

void plat_GetCursorPos(int32_t* x, int32_t* y) {
  int gx = 0, gy = 0;
  if (video_started()) SDL_GetGlobalMouseState(&gx, &gy);
  if (x) *x = gx;
  if (y) *y = gy;
}

void plat_ScreenToClient(PLAT_HWND window, int32_t* x, int32_t* y) {
  PLAT_RECT r = plat_GetWindowRect(window);
  if (x) *x -= r.left;
  if (y) *y -= r.top;
}

PLAT_RECT plat_GetDesktopRect() {
  int32_t w = 0, h = 0;
  plat_GetDesktopMode(&w, &h, nullptr);
  return {0, 0, w, h};
}

void plat_ClipCursor(const PLAT_RECT* rect) {
  // The old window is let go first, since the new rectangle may fall in another window or in none.
  release_grab();
  PLAT_RECT desktop = plat_GetDesktopRect();
  if (!rect || (rect->left <= desktop.left && rect->top <= desktop.top && rect->right >= desktop.right &&
                rect->bottom >= desktop.bottom)) {
    g_cursor.clipped = false;
    g_cursor.clip = desktop;
    return;
  }
  g_cursor.clipped = true;
  g_cursor.clip = *rect;
  // The window under the rectangle's centre is the one to grab: 100..300 by 50..150 looks at (200,
  // 100). With no SDL window there, the rectangle stays recorded but nothing is grabbed.
  PLAT_WINDOW* w = plat_internal_WindowAt((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
  SDL_Window* sdl = plat_internal_SdlWindow(w);
  if (!sdl) return;
  PLAT_RECT wr = plat_GetWindowRect(w);
  // SDL takes this rectangle relative to the window: a left edge of 120 in a window at 100 becomes
  // 20.
  SDL_Rect inside{rect->left - wr.left, rect->top - wr.top, rect->right - rect->left, rect->bottom - rect->top};
  SDL_SetWindowGrab(sdl, SDL_TRUE);
  SDL_SetWindowMouseRect(sdl, &inside);
  g_cursor.grabbed = w;
}

PLAT_RECT plat_GetClipCursor() { return g_cursor.clipped ? g_cursor.clip : plat_GetDesktopRect(); }

bool plat_IsCursorClipped() { return g_cursor.clipped; }

int32_t plat_ShowCursor(bool show) {
  // Calls are counted: after two hides the count is -2, one show gives -1, still hidden, and the
  // second show gives 0, visible.
  g_cursor.display_count += show ? 1 : -1;
  if (video_started()) SDL_ShowCursor(g_cursor.display_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return g_cursor.display_count;
}

int32_t plat_CursorDisplayCount() { return g_cursor.display_count; }

PLAT_HCURSOR plat_LoadSystemCursor(int32_t which) {
  if (which == PLAT_CURSOR_ARROW) return &g_arrow;
  if (which == PLAT_CURSOR_WAIT) return &g_wait;
  return nullptr;
}

PLAT_HCURSOR plat_LoadCursorResource(const char* name) {
  if (!name) return nullptr;
  for (PLAT_CURSOR& c : g_resources) {
    if (SDL_strcasecmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

PLAT_HCURSOR plat_SetCursor(PLAT_HCURSOR cursor) {
  PLAT_HCURSOR previous = g_cursor.current;
  g_cursor.current = cursor;
  int32_t generation = plat_internal_VideoGeneration();
  if (cursor && generation) {
    // A cursor from an earlier video start is not reused. The generation is stored even if
    // creation fails, so a failure is not retried until video starts again.
    if (cursor->generation != generation) {
      cursor->sdl = SDL_CreateSystemCursor(cursor->shape);
      cursor->generation = generation;
    }
    if (cursor->sdl) SDL_SetCursor(cursor->sdl);
  }
  return previous;
}

PLAT_HCURSOR plat_GetCursor() { return g_cursor.current; }

const char* plat_CursorName(PLAT_HCURSOR cursor) { return cursor ? cursor->name : ""; }
