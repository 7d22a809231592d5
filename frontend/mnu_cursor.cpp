// The menus' software cursor, put on each presented frame and taken off after it, and the named sound events.
#include <algorithm>
#include <cstring>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_internal.h"
#include "graphics/dd.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "shell/mem.h"
#include "shell/winput.h"

// Keeps a cursor image on the 16-bit screen only while a frame is presented. The hook before the
// present saves the pixels under the cursor and draws the current animation frame over them; the
// hook after it copies the saved pixels back. Both work on the one mnu_Cursor record, so the
// position must not change between the two. In windowed mode the hooks are removed and the system
// pointer is shown instead. Sound events are looked up by name and played through one shared
// request.
_MNU_CURSOR_STATE mnu_Cursor;
_SNDTRIG_BANK mnu_MenuSound;
_SOUND_REQUEST mnu_SoundRequest;

namespace {

bool windowed() { return disp_Windowed() != 0; }

// Copies between the save buffer and the screen rectangle at the cursor, or draws the frame.
void with_frame_buffer(void (*step)(uint16_t* screen, int32_t pitch)) {
  disp_Lock();
  // The steps address 16-bit pixels, so other depths are skipped and the pitch is turned from
  // bytes into pixels: 1280 becomes 640.
  if (disp_ScreenView.pixels && disp_ScreenView.bytes == 2)
    step(reinterpret_cast<uint16_t*>(disp_ScreenView.pixels), disp_ScreenView.pitch / 2);
  disp_Unlock();
  draw_SetCurrentView(&disp_ScreenView);
}

// The part of the cursor's rectangle that lies on the screen: columns and rows.
bool visible_part(int32_t* x0, int32_t* y0, int32_t* w, int32_t* h) {
  // On a 640-wide screen, a 32-wide cursor at x 630 gives x0 630, x1 640 and w 10. A cursor wholly
  // outside gives a width or height of zero or less, and the result is false.
  const _MNU_CURSOR_STATE& k = mnu_Cursor;
  *x0 = std::max(0, k.x);
  *y0 = std::max(0, k.y);
  int32_t x1 = std::min(disp_ScreenView.width, k.x + k.width);
  int32_t y1 = std::min(disp_ScreenView.height, k.y + k.frame_height);
  *w = x1 - *x0;
  *h = y1 - *y0;
  return *w > 0 && *h > 0;
}

// Saved rows lie k.width pixels apart even when the cursor is clipped, and restore() reads them
// with the same spacing. A pixel of value 0 in the frame is transparent.
void save_and_draw(uint16_t* screen, int32_t pitch) {
  _MNU_CURSOR_STATE& k = mnu_Cursor;
  int32_t x0, y0, w, h;
  if (!k.save || !visible_part(&x0, &y0, &w, &h)) return;
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(k.save + row * k.width, screen + static_cast<intptr_t>(y0 + row) * pitch + x0,
                static_cast<size_t>(w) * 2);
  const uint16_t* frame = k.frame0 + static_cast<intptr_t>(k.frame_index) * k.width * k.frame_height;
  for (int32_t row = 0; row < h; ++row) {
    const uint16_t* s = frame + static_cast<intptr_t>(y0 - k.y + row) * k.width + (x0 - k.x);
    uint16_t* d = screen + static_cast<intptr_t>(y0 + row) * pitch + x0;
    for (int32_t col = 0; col < w; ++col)
      if (s[col]) d[col] = s[col];
  }
}

void restore(uint16_t* screen, int32_t pitch) {
  _MNU_CURSOR_STATE& k = mnu_Cursor;
  int32_t x0, y0, w, h;
  if (!k.save || !visible_part(&x0, &y0, &w, &h)) return;
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(screen + static_cast<intptr_t>(y0 + row) * pitch + x0, k.save + row * k.width,
                static_cast<size_t>(w) * 2);
}

// The lower bound is applied last, so the hot spot wins if the screen is smaller than the frame.
// With hot_x 0, a width of 640 and a 32-wide cursor, x 630 becomes 608.
void clamp_position(int32_t width, int32_t height) {
  _MNU_CURSOR_STATE& k = mnu_Cursor;
  k.x = std::max(k.hot_x, std::min(k.x, width - k.width));
  k.y = std::max(k.hot_y, std::min(k.y, height - k.frame_height));
}

}  // namespace

void mnu_CursorReset() {
  dd_SetPrePresentHook(nullptr);
  dd_SetPostPresentHook(nullptr);
  mnu_Cursor = _MNU_CURSOR_STATE{};
}

bool mnu_CursorSelect(_MNU_CONTEXT* c, const char* name) {
  _MNU_CURSOR* cursor = mnu_CursorFind(c, name);
  if (!cursor) return false;
  if (_MNU_IMAGE* image = mnu_ImageFind(c, cursor->image_name)) {
    mnu_CursorSet(c, cursor->image_name, image->frames, cursor->ticks_per_frame);
    // This must follow mnu_CursorSet, which clears the hot spot when it takes a new image.
    mnu_CursorSetHotSpot(cursor->hot_x, cursor->hot_y);
  }
  if (windowed()) {
    mnu_CursorClearHotSpot();
    mnu_CursorHide();
    winput_ShowCursorFully();
  }
  return true;
}

void mnu_CursorSet(_MNU_CONTEXT* c, const char* image_name, int32_t frames, int32_t ticks_per_frame) {
  _MNU_CURSOR_STATE& k = mnu_Cursor;
  if (windowed()) {
    dd_SetPrePresentHook(nullptr);
    dd_SetPostPresentHook(nullptr);
    k.draw = 0;
    winput_ShowCursorFully();
  } else {
    dd_SetPrePresentHook(mnu_CursorDrawHook);
    dd_SetPostPresentHook(mnu_CursorRestoreHook);
    if (k.active) k.draw = 1;
    winput_HideCursorFully();
  }
  _MNU_IMAGE* image = mnu_ImageFind(c, image_name);
  if (image && !image->pixels) mnu_ImageLoad(c, image);
  // Without pixels the earlier cursor's frames and save buffer stay in use, though the hooks have
  // already been switched.
  if (!image || !image->pixels) return;
  if (frames < 1) frames = 1;
  mnu_CursorClearHotSpot();
  // The frames still belong to the image, so it must stay loaded while the cursor uses it; only
  // the save buffer is allocated here.
  k.frame0 = image->display ? image->display : image->pixels;
  if (k.save) mem_Free(k.save);
  k.save = nullptr;
  k.frame_count = frames;
  k.ticks_per_frame = ticks_per_frame;
  k.width = image->width;
  // Frames are stacked vertically: an image 64 high with 2 frames gives 32 rows each.
  k.frame_height = image->height / frames;
  k.frame_bytes = image->size / frames;
  k.bits = image->bits;
  k.frame_index = 0;
  k.tick = 0;
  k.frame = k.frame0;
  k.x = winput_MouseX;
  k.y = winput_MouseY;
  k.save = static_cast<uint16_t*>(mem_Alloc(static_cast<uint32_t>(k.frame_bytes) + 2, 4, 0, "XCursor.scratch"));
  k.active = k.save != nullptr;
  if (k.active && !windowed()) k.draw = 1;
}

void mnu_CursorTick() {
  _MNU_CURSOR_STATE& k = mnu_Cursor;
  k.x = winput_MouseX;
  k.y = winput_MouseY;
  if (!k.active) return;
  // The count reaches ticks_per_frame before the frame changes on the next tick, so a value of 3
  // changes it on every fourth tick.
  if (k.tick < k.ticks_per_frame) {
    k.tick++;
    return;
  }
  k.tick = 0;
  k.frame_index = (k.frame_index + 1) % std::max(1, k.frame_count);
  k.frame = k.frame0 + static_cast<intptr_t>(k.frame_index) * k.width * k.frame_height;
}

void mnu_CursorShow() {
  if (mnu_Cursor.active) mnu_Cursor.draw = 1;
}

void mnu_CursorHide() {
  if (!mnu_Cursor.active) return;
  if (mnu_Cursor.draw) with_frame_buffer(restore);
  mnu_Cursor.draw = 0;
  mnu_CursorClearHotSpot();
}

void mnu_CursorMoveTo(int32_t x, int32_t y) {
  mnu_Cursor.x = x;
  mnu_Cursor.y = y;
}

void mnu_CursorSetHotSpot(int32_t x, int32_t y) {
  mnu_Cursor.hot_x = x;
  mnu_Cursor.hot_y = y;
}

void mnu_CursorClearHotSpot() { mnu_CursorSetHotSpot(0, 0); }

void mnu_CursorHotPoint(int32_t* x, int32_t* y) {
  // Uses the mouse position itself, because mnu_Cursor.x and y may have been clamped.
  if (x) *x = winput_MouseX + mnu_Cursor.hot_x;
  if (y) *y = winput_MouseY + mnu_Cursor.hot_y;
}

void mnu_CursorDrawHook(int32_t width, int32_t height) {
  if (!mnu_Cursor.active) return;
  clamp_position(width, height);
  if (mnu_Cursor.draw) with_frame_buffer(save_and_draw);
}

void mnu_CursorRestoreHook(int32_t, int32_t) {
  if (mnu_Cursor.active && mnu_Cursor.draw) with_frame_buffer(restore);
}

int32_t mnu_SoundEventPlay(_MNU_CONTEXT* c, const char* name) {
  _MNU_SOUNDEVENT* event = name && name[0] ? mnu_SoundEventFind(c, name) : nullptr;
  if (!event) return 0;
  mnu_SoundRequest = _SOUND_REQUEST{};
  // The request is copied, so the event's own record is not what gets passed on; the next event
  // overwrites the copy.
  mnu_SoundRequest = event->request;
  return snd_PlayTrigger(&mnu_SoundRequest, &mnu_MenuSound);
}
