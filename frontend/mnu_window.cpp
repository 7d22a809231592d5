// Menu windows, images and image areas: activation, showing and hiding, invalid rectangles, drawing in
// layer order, image loading and conversion, and the image areas' animation.
#include <algorithm>
#include <cstring>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_internal.h"
#include "graphics/draw.h"
#include "graphics/img.h"
#include "platform/plat_win.h"
#include "shell/app_fatal.h"
#include "shell/mem.h"
#include "shell/winput.h"

namespace {

// While set, the menus free their own images: a watched image's free is expected then.
int32_t g_menus_freeing = 0;

// Runs when a watched display block is freed. A free that does not come through mnu_FreeImageBlock
// or mnu_ReleaseToMark ends in the fatal box, since the menus would still point at the block.
void image_watch_freed(void*) {
  if (g_menus_freeing) return;
  app_FatalBox("Image unloaded.", "mnu ImageWatch", MB_OK | MB_ICONERROR);
}

// Gives left, top, right and bottom in screen coordinates, with right and bottom one past the last
// pixel.
void rect_of_window(const _MNU_WINDOW& w, int32_t* r) {
  r[0] = w.x;
  r[1] = w.y;
  r[2] = w.x + w.width;
  r[3] = w.y + w.height;
}

// The rectangle is relative to the window, as the widgets' own positions are.
void mark_widgets(_MNU_CONTEXT* c, const _MNU_WINDOW& w, const int32_t* invalid) {
  mnu_ImageAreasInvalidate(c, w.name, invalid);
  mnu_TextsInvalidate(c, w.name, invalid);
  mnu_ButtonsInvalidate(c, w.name, invalid);
}

}  // namespace

bool mnu_SameName(const char* a, const char* b) { return mnu_NameCompare(a, b) == 0; }

void mnu_FreeImageBlock(void* block) {
  if (!block) return;
  // A counter rather than a flag, so that nested frees keep it raised until the outermost one
  // ends.
  g_menus_freeing++;
  mem_Free(block);
  g_menus_freeing--;
}

// Raises the same counter for a bulk release, as watched images may be among the blocks released.
void mnu_ReleaseToMark(void* mark) {
  g_menus_freeing++;
  mem_ReleaseFrom(mark);
  g_menus_freeing--;
}

// The source pitch is in pixels, while the view's pitch is in bytes and is halved here.
// Destination, clip and source are set on each call, so nothing left over from an earlier blit
// matters.
void mnu_BlitToView(const uint16_t* pixels, int32_t pitch, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, int32_t transparent) {
  const _SCREEN_VIEW& view = draw_CurrentView;
  if (!pixels || !view.pixels || view.bytes != 2) return;
  draw_SetBlitDest(view.pixels, view.pitch / 2);
  draw_SetClipRect(0, 0, view.width, view.height);
  draw_SetBlitSource(reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(pixels)), pitch);
  draw_BlitEx(dx, dy, w, h, sx, sy, 16, transparent);
}

// Loads what the window needs but does not make it visible; mnu_WindowShow does that. A background
// that loads here also gives the window its size, which mnu_Invalidate later clamps to, so
// activation belongs before showing.
void mnu_WindowActivate(_MNU_CONTEXT* c, const char* name) {
  _MNU_WINDOW* w = mnu_WindowFind(c, name);
  if (!w) return;
  if (w->background && !w->background->pixels && mnu_ImageLoad(c, w->background)) {
    w->width = w->background->width;
    w->height = w->background->height;
  }
  // An empty name marks an unused slot, here and in the other tables.
  for (int32_t i = 0; i < c->button_count; ++i)
    if (c->buttons[i].name[0] && mnu_SameName(c->buttons[i].window_name, w->name))
      mnu_ButtonBindImage(c, &c->buttons[i]);
  for (int32_t i = 0; i < c->image_area_count; ++i)
    if (c->image_areas[i].name[0] && mnu_SameName(c->image_areas[i].window_name, w->name))
      mnu_ImageAreaBind(c, &c->image_areas[i]);
}

void mnu_WindowShow(_MNU_CONTEXT* c, const char* name) {
  _MNU_WINDOW* w = mnu_WindowFind(c, name);
  if (!w) return;
  // The flag must be set first: mnu_Invalidate does not pass the redraw on to the widgets of a
  // hidden window.
  w->flags |= MNU_WND_VISIBLE;
  mnu_Invalidate(c, name, nullptr, 0);
}

void mnu_WindowHide(_MNU_CONTEXT* c, const char* name) {
  _MNU_WINDOW* w = mnu_WindowFind(c, name);
  if (!w) return;
  w->flags &= ~MNU_WND_VISIBLE;
  // Frees the background's pixels, so mnu_WindowActivate has to load them again before the window
  // can draw it.
  if (w->background) mnu_ImageUnload(c, w->background->name);
  for (int32_t i = 0; i < c->button_count; ++i) {
    _MNU_BUTTON& b = c->buttons[i];
    if (!b.name[0] || !mnu_SameName(b.window_name, w->name)) continue;
    if (b.image) mnu_ImageUnload(c, b.image->name);
    // Drops passing states back to normal, while disabled and selected buttons keep theirs for the
    // next showing.
    if (b.state != MNU_DISABLED && b.state != MNU_SELECTED) mnu_ButtonRecordSetState(&b, MNU_NORMAL);
  }
}

void mnu_WindowHideAll(_MNU_CONTEXT* c) {
  // Pending keys and the accept and cancel flags are cleared even without a context, so they don't
  // carry over to the next screen.
  winput_FlushKeys();
  mnu_AcceptFlag = 0;
  mnu_CancelFlag = 0;
  if (!c) return;
  for (int32_t i = 0; i < c->window_count; ++i)
    if (c->windows[i].name[0]) mnu_WindowHide(c, c->windows[i].name);
}

// Touching counts as overlap. {0,0,10,10} and {10,0,20,10} fail the strict test, but the corner
// (10,0) lies within the other's inclusive bounds. The strict test is still needed for rectangles
// that cross like a plus sign, where neither has a corner inside the other.
bool mnu_RectsOverlap(const int32_t* a, const int32_t* b) {
  auto inside = [](int32_t x, int32_t y, const int32_t* r) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; };
  if (a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) return true;
  return inside(a[0], a[1], b) || inside(a[2], a[1], b) || inside(a[0], a[3], b) || inside(a[2], a[3], b) ||
         inside(b[0], b[1], a) || inside(b[2], b[1], a) || inside(b[0], b[3], a) || inside(b[2], b[3], a);
}

// Takes a rectangle relative to the window, or null for all of it, and returns 0 if there is no
// such window. The area is added to what is already invalid, then passed to the widgets and to
// overlapping visible windows on higher layers. The recursion ends because it goes only to higher
// layers, up to 10.
int32_t mnu_Invalidate(_MNU_CONTEXT* c, const char* window, const int32_t* rect, int32_t no_propagate) {
  _MNU_WINDOW* w = mnu_WindowFind(c, window);
  if (!w) return 0;
  // Treats the four invalid fields as one array, so they must stay adjacent and in the order left,
  // top, right, bottom.
  int32_t* r = &w->invalid_left;
  if (!rect) {
    r[0] = r[1] = 0;
    r[2] = w->width;
    r[3] = w->height;
  } else if (w->flags & MNU_WND_INVALID) {
    // Grows one bounding box instead of keeping a list: {0,0,10,10} and {50,50,60,60} become
    // {0,0,60,60}.
    r[0] = std::min(r[0], rect[0]);
    r[1] = std::min(r[1], rect[1]);
    r[2] = std::max(r[2], rect[2]);
    r[3] = std::max(r[3], rect[3]);
  } else {
    std::memcpy(r, rect, 4 * sizeof(int32_t));
  }
  r[0] = std::clamp(r[0], 0, std::max(w->width, 0));
  r[1] = std::clamp(r[1], 0, std::max(w->height, 0));
  // Right and bottom are clamped against the already clamped left and top, so the rectangle may
  // become empty but not inverted.
  r[2] = std::clamp(r[2], r[0], std::max(w->width, 0));
  r[3] = std::clamp(r[3], r[1], std::max(w->height, 0));
  w->flags |= MNU_WND_INVALID;
  // A hidden window still remembers its invalid area, but its widgets and the windows above are
  // left alone.
  if (no_propagate || !(w->flags & MNU_WND_VISIBLE)) return 1;
  int32_t invalid[4] = {r[0], r[1], r[2], r[3]};
  mark_widgets(c, *w, invalid);
  int32_t screen[4] = {w->x + r[0], w->y + r[1], w->x + r[2], w->y + r[3]};
  int32_t layer = w->layer;
  // Windows above must be repainted too, because redrawing this one paints over them.
  for (int32_t above = layer + 1; above <= 10; ++above) {
    for (int32_t i = 0; i < c->window_count; ++i) {
      _MNU_WINDOW& o = c->windows[i];
      if (!o.name[0] || o.layer != above || !(o.flags & MNU_WND_VISIBLE)) continue;
      int32_t area[4];
      rect_of_window(o, area);
      if (!mnu_RectsOverlap(area, screen)) continue;
      // Goes through screen coordinates into the other window's own: screen x 120 is 20 in a
      // window at x 100. Parts outside it are clamped by the call below.
      int32_t local[4] = {screen[0] - o.x, screen[1] - o.y, screen[2] - o.x, screen[3] - o.y};
      mnu_Invalidate(c, o.name, local, 0);
    }
  }
  return 1;
}

void mnu_WindowsDraw(_MNU_CONTEXT* c) {
  if (!c) return;
  // Lowest layer first, so that higher windows end up on top. A window with a layer outside 0 to
  // 10 is not drawn.
  for (int32_t layer = 0; layer <= 10; ++layer) {
    for (int32_t i = 0; i < c->window_count; ++i) {
      _MNU_WINDOW& w = c->windows[i];
      if (!w.name[0] || w.layer != layer || !(w.flags & MNU_WND_VISIBLE)) continue;
      if (w.flags & MNU_WND_INVALID) {
        const _MNU_IMAGE* image = w.background;
        // Prefers the converted copy and falls back to the loaded pixels when there is none.
        const uint16_t* pixels = image ? (image->display ? image->display : image->pixels) : nullptr;
        if (pixels) {
          // Source and destination are shifted by the same amount, so just the invalid part is
          // copied. With invalid_left 20 in a window at x 100 and no image offset, column 20 goes
          // to x 120.
          mnu_BlitToView(pixels, image->width, w.x + image->x_offset + w.invalid_left,
                         w.y + image->y_offset + w.invalid_top, w.invalid_right - w.invalid_left,
                         w.invalid_bottom - w.invalid_top, w.invalid_left, w.invalid_top, 1);
        }
        // Cleared even when there was no picture to draw, so the window does not stay invalid.
        w.flags &= ~MNU_WND_INVALID;
        w.invalid_left = w.invalid_top = w.invalid_right = w.invalid_bottom = 0;
        mnu_RunUpdateHook();
      }
      // Called for each visible window on every pass, even if the window itself was not invalid.
      mnu_ButtonsDraw(c, &w);
    }
  }
  mnu_RunAfterDrawHook();
}

// Fills two buffers: the pixels as loaded, and a display copy converted for drawing. Returns false
// when the name or file is "NULL", the file is empty or the picture cannot be read.
bool mnu_ImageLoad(_MNU_CONTEXT* c, _MNU_IMAGE* image) {
  if (!image || std::strcmp(image->name, "NULL") == 0 || std::strcmp(image->file, "NULL") == 0 || !image->file[0])
    return false;
  // Frees the earlier buffers first, which also stops a cursor that is using them.
  if (image->pixels || image->display) mnu_ImageUnload(c, image->name);
  mnu_RunUpdateHook();
  // Menu pictures are loaded as 5-5-5 pixels; the loader's masks are put back after.
  _IMAGE_CHANNEL saved[3] = {img_Info.red, img_Info.green, img_Info.blue};
  img_SetColourMasks(0x7C00, 0x03E0, 0x001F);
  auto* pixels = static_cast<uint16_t*>(Pcx_loadimage(image->file, 16));
  // Restored before the result is checked, so a failed load does not leave the menu masks in
  // place.
  img_Info.red = saved[0];
  img_Info.green = saved[1];
  img_Info.blue = saved[2];
  if (!pixels) return false;
  image->pixels = pixels;
  image->width = img_Info.width;
  image->height = img_Info.height;
  image->bits = 16;
  image->size = image->width * image->height * 2;
  // At least one frame, because the image height is divided by this count.
  if (image->frames < 1) image->frames = 1;
  mnu_RunUpdateHook();
  image->display = static_cast<uint16_t*>(mem_Alloc(static_cast<uint32_t>(image->size), 4, 0, "mnu CON_DATA_PTR"));
  mnu_ImageConvert(image);
  // The watch is on the display copy, not on the loaded pixels.
  if (image->display && (image->flags & MNU_IMG_WATCHED)) mem_AddFreeCallback(image->display, image_watch_freed);
  return true;
}

// Rebuilds the display copy by making it the current drawing view and blitting the 5-5-5 pixels
// into it. The loaded pixels are kept unchanged, so this can be repeated at any time.
void mnu_ImageConvert(_MNU_IMAGE* image) {
  if (!image || !image->display || !image->pixels) return;
  std::memset(image->display, 0, static_cast<size_t>(image->size));
  // Saved by value and put back at the end, so the caller goes on drawing where it was.
  _SCREEN_VIEW saved = draw_CurrentView;
  _SCREEN_VIEW view;
  draw_InitView(&view, image->display, image->width, image->height, 2);
  draw_SetCurrentView(&view);
  draw_SetBlitDest(reinterpret_cast<uint8_t*>(image->display), image->width);
  draw_SetClipRect(0, 0, image->width, image->height);
  draw_SetBlitSource(reinterpret_cast<uint8_t*>(image->pixels), image->width);
  draw_BlitEx(0, 0, image->width, image->height, 0, 0, 15, 0);
  draw_SetCurrentView(&saved);
}

void mnu_ImageUnload(_MNU_CONTEXT* c, const char* name) {
  _MNU_IMAGE* image = mnu_ImageFind(c, name);
  if (!image) return;
  // A cursor drawn from this picture stops before its pixels go.
  if (mnu_Cursor.frame0 && (mnu_Cursor.frame0 == image->display || mnu_Cursor.frame0 == image->pixels)) {
    mnu_Cursor.active = 0;
    mnu_Cursor.draw = 0;
    mnu_Cursor.frame0 = mnu_Cursor.frame = nullptr;
  }
  mnu_FreeImageBlock(image->pixels);
  mnu_FreeImageBlock(image->display);
  // Null pointers are what mnu_WindowActivate and mnu_ImageAreaBind look for when deciding whether
  // to load again.
  image->pixels = image->display = nullptr;
  image->width = image->height = image->bits = image->size = 0;
}

void mnu_ImagesReconvert(_MNU_CONTEXT* c) {
  if (!c) return;
  // Stops at the first empty name, so images after a gap in the table are not converted.
  for (int32_t i = 0; i < c->image_count && c->images[i].name[0]; ++i) mnu_ImageConvert(&c->images[i]);
}

namespace {

int32_t frame_count(const _MNU_IMAGE* image) { return image && image->frames > 0 ? image->frames : 1; }

// Points the area at its image's current frame (null pixels without an image).
void area_show(_MNU_IMAGE_AREA* a, int32_t frame) {
  const _MNU_IMAGE* image = a->image;
  uint16_t* base = image ? (image->display ? image->display : image->pixels) : nullptr;
  a->frame_base = base;
  if (!base) {
    a->frame_pixels = nullptr;
    return;
  }
  int32_t frames = frame_count(image);
  // Frames are stacked from top to bottom, and an index out of range goes to the nearest one. A
  // picture 16 wide and 64 high with 4 frames has 512 bytes a frame, so frame 2 starts 512 pixels
  // in.
  frame = std::clamp(frame, 0, frames - 1);
  a->bits = 16;
  a->frame_bytes = 2 * image->width * (image->height / frames);
  a->right = a->x + image->width;
  a->bottom = a->y + image->height / frames;
  a->frame_pixels = base + static_cast<intptr_t>(frame) * (a->frame_bytes / 2);
}

}  // namespace

void mnu_ImageAreaBind(_MNU_CONTEXT* c, _MNU_IMAGE_AREA* a) {
  if (!a) return;
  a->image = mnu_ImageFind(c, a->image_name);
  if (a->image && !a->image->pixels) mnu_ImageLoad(c, a->image);
  int32_t frames = frame_count(a->image);
  // A last frame of -1, or one out of range, means play to the end of the picture.
  if (a->last == -1 || a->last >= frames || a->last < 0) a->last = frames - 1;
  if (a->first < 0 || a->first >= frames) a->first = 0;
  a->current = a->first;
  area_show(a, a->current);
  a->flags |= MNU_AREA_REDRAW;
}

void mnu_ImageAreaSetFrames(_MNU_CONTEXT* c, const char* name, int32_t first, int32_t last) {
  _MNU_IMAGE_AREA* a = mnu_ImageAreaFind(c, name);
  if (!a || !a->image) return;
  int32_t frames = a->image->frames;
  if (first >= frames || first < 0) first = 0;
  if (last >= frames || last < -1) last = 0;
  // Here -1 means rest on the final frame, unlike in mnu_ImageAreaBind. With 4 frames first
  // becomes 3 and last stays -1, so each advance goes past last and returns to 3.
  if (last == -1) first = frames > 0 ? frames - 1 : 0;
  a->first = first;
  a->last = last;
  a->current = first;
  area_show(a, first);
  a->flags |= MNU_AREA_REDRAW;
}

bool mnu_ImageAreaShowFrame(_MNU_CONTEXT* c, const char* name, int32_t frame) {
  _MNU_IMAGE_AREA* a = mnu_ImageAreaFind(c, name);
  if (!a) return false;
  a->image = mnu_ImageFind(c, a->image_name);
  if (a->image && !a->image->pixels) mnu_ImageLoad(c, a->image);
  if (!a->image || !a->image->pixels) return false;
  area_show(a, frame);
  a->flags |= MNU_AREA_REDRAW;
  return true;
}

void mnu_ImageAreasAnimate(_MNU_CONTEXT* c, int32_t visible_only) {
  if (!c) return;
  for (int32_t i = 0; i < c->image_area_count; ++i) {
    _MNU_IMAGE_AREA& a = c->image_areas[i];
    // Equal first and last frames mean a still picture, which needs no ticking.
    if (!a.name[0] || a.first == a.last) continue;
    _MNU_WINDOW* w = mnu_WindowFind(c, a.window_name);
    if (!w || (visible_only && !(w->flags & MNU_WND_VISIBLE))) continue;
    // A frame lasts one call more than ticks_per_frame: with 2, two calls count up and the third
    // advances.
    if (a.tick < a.ticks_per_frame) {
      a.tick++;
      continue;
    }
    a.tick = 0;
    a.current++;
    if (a.current > a.last) a.current = a.first;
    area_show(&a, a.current);
    a.flags |= MNU_AREA_REDRAW;
  }
}

void mnu_ImageAreasDraw(_MNU_CONTEXT* c) {
  if (!c) return;
  for (int32_t i = 0; i < c->image_area_count; ++i) {
    _MNU_IMAGE_AREA& a = c->image_areas[i];
    if (!a.name[0] || !(a.flags & MNU_AREA_REDRAW)) continue;
    _MNU_WINDOW* w = mnu_WindowFind(c, a.window_name);
    // The redraw flag is left set for a hidden window, so the area is drawn once the window is
    // visible.
    if (!w || !(w->flags & MNU_WND_VISIBLE)) continue;
    // The frame is taken from the image now: its pixels may have been loaded again since.
    area_show(&a, a.current);
    if (!a.frame_pixels) continue;
    // The area's position is relative to its window. The whole frame is drawn, even if just a part
    // was invalid.
    mnu_BlitToView(a.frame_pixels, a.image->width, w->x + a.x, w->y + a.y, a.image->width,
                   a.image->height / frame_count(a.image), 0, 0, 1);
    a.flags &= ~MNU_AREA_REDRAW;
  }
}

void mnu_ImageAreasInvalidate(_MNU_CONTEXT* c, const char* window, const int32_t* rect) {
  if (!c || !rect) return;
  for (int32_t i = 0; i < c->image_area_count; ++i) {
    _MNU_IMAGE_AREA& a = c->image_areas[i];
    if (!a.name[0] || !mnu_SameName(a.window_name, window)) continue;
    // Right and bottom come from the last area_show that found pixels, so they match the size of
    // the frame shown then.
    int32_t r[4] = {a.x, a.y, a.right, a.bottom};
    if (mnu_RectsOverlap(r, rect)) a.flags |= MNU_AREA_REDRAW;
  }
}
