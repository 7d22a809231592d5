// The display manager: mode changes over the back end and the plug-in, the frame's lock,
// present and clear, the viewport and the display callback lists.
#include "graphics/disp.h"

#include <cstring>

#include "graphics/dd.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/rast_tables.h"
#include "graphics/tri.h"
#include "shell/app_state.h"
#include "shell/emem.h"
#include "shell/emouse.h"
#include "shell/evp.h"

// Keeps one description of the current screen and moves it between software modes, made by the
// back end, and hardware modes, made by the plug-in. A mode change validates, applies, stores the
// geometry, resets the viewport, then rebuilds the overlay and runs callbacks; a failure past
// validation falls back to a software mode. Frame work follows lock, draw, unlock, flip, and the
// pixel pointer is valid only between lock and unlock. The screen view is shared with other code,
// while the lock flag, frame and overlay stay private here. The display must be initialised before
// locking or flipping has an effect.
_SCREEN_VIEW disp_ScreenView;
// Indexed by kind: 0 runs after a mode change, 1 before and 2 after a present, 3 on lock, 4 on
// unlock. The head is the newest node and the tail the oldest.
_OTW_LIST disp_OtwLists[DISP_OTW_KINDS];
// Requested size over window size, set by disp_FitWindow; 1 when the request is not larger than
// the window.
float disp_WindowScaleX = 1.0f;
float disp_WindowScaleY = 1.0f;

namespace {

constexpr int32_t kSoftwareCaps = 0x10F;

// Manager state: cleared together by disp_Init and disp_Shutdown.
struct DispState {
  bool initialised = false;
  int32_t windowed = 1;
  // Set only once a frame was obtained, so a failed lock needs no unlock and can be tried again.
  bool locked = false;
  uint8_t* frame = nullptr;
  // Owned here: destroyed when it is rebuilt and at shutdown.
  _EVP* overlay = nullptr;
};
DispState g_disp;

// The desktop size measured at start-up; kept across display restarts.
int32_t g_desktop_w = 0, g_desktop_h = 0;

// The callback lists are not part of the cleared state: start-up installs its callbacks
// before the display is initialised, and they stay until they are removed.
void clear_state() {
  // Forgets the overlay pointer without destroying the overlay, so disp_Shutdown takes a copy
  // first.
  g_disp = DispState{};
  std::memset(&disp_ScreenView, 0, sizeof(disp_ScreenView));
}

void run_oldest_first(int32_t kind) {
  for (_OTW_FUNCTION* n = disp_OtwLists[kind].tail; n;) {
    // Read before the call, so a callback may remove its own node, which frees it.
    _OTW_FUNCTION* newer = n->previous;
    n->function();
    n = newer;
  }
}

// Closing kinds run in the reverse order of the opening ones, so callbacks added in pairs nest.
void run_newest_first(int32_t kind) {
  for (_OTW_FUNCTION* n = disp_OtwLists[kind].head; n;) {
    _OTW_FUNCTION* older = n->next;
    n->function();
    n = older;
  }
}

void rebuild_overlay() {
  if (g_disp.overlay) evp_Destroy(g_disp.overlay);
  g_disp.overlay =
      evp_Create(disp_ScreenView.width, disp_ScreenView.height, disp_ScreenView.bytes, disp_ScreenView.pitch);
}

// Sets a software mode without validation (the back end, the geometry, the viewport, the
// palette and the window); 0, or -1 when the back end could not make it.
int32_t apply_software(int32_t width, int32_t height, int32_t bytes, int32_t windowed) {
  if (disp_ScreenView.hardware) hw3d_StopHardware();
  dd_SetBitsPerPixel(bytes * 8);
  // Display and render sizes are the same here. The geometry is stored only after this succeeds,
  // so a failure leaves the old size in the view.
  if (dd_SetModeEx(width, height, windowed, width, height) != 0) return -1;
  disp_StoreGeometry(width, height, bytes, windowed, 0, kSoftwareCaps);
  // Must follow disp_StoreGeometry, because the viewport is worked out from the view's new size
  // and hardware flag.
  disp_ResetViewport();
  if (bytes == 1) dd_ApplyPalette();
  if (windowed) disp_FitWindow(app_State.main_window, width, height);
  return 0;
}

// After a failure past validation: the previous software mode, else 640 x 480 x 16 in a window.
void recover_software(int32_t width, int32_t height, int32_t bytes, int32_t windowed, bool was_software) {
  // The width is 0 on the first mode after disp_Init, when there is no earlier mode to return to.
  if (was_software && width > 0 && apply_software(width, height, bytes, windowed) == 0) return;
  if (apply_software(640, 480, 2, 1) == 0) return;
  // Not even the start mode could be made: the geometry stays that of a software window.
  disp_StoreGeometry(640, 480, 2, 1, 0, kSoftwareCaps);
  disp_ResetViewport();
}

// The hardware path past validation; 0, or -1 when the plug-in could not open the mode.
int32_t apply_hardware(int32_t width, int32_t height, int32_t windowed) {
  disp_FitWindow(app_State.main_window, width, height);
  // The plug-in is started only when coming from software; between two hardware modes it keeps
  // running.
  if (!disp_ScreenView.hardware && hw3d_StartHardware() != 0) return -1;
  dd_SetBitsPerPixel(16);
  int32_t depth = 1;
  // Asks for a depth buffer first and settles for a mode without one; the outcome is kept in the
  // view's depth_buffer.
  if (hw3d_Descriptor.hw3d_SetMode(width, height, 16, 1) < 0) {
    depth = 0;
    if (hw3d_Descriptor.hw3d_SetMode(width, height, 16, 0) < 0) return -1;
  }
  int32_t caps = hw3d_Descriptor.hw3d_Control(3);
  disp_StoreGeometry(width, height, 2, windowed, 1, caps);
  disp_ScreenView.depth_buffer = depth;
  disp_ResetViewport();
  return 0;
}

}  // namespace

int32_t disp_Init(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware) {
  if (g_disp.initialised) disp_Shutdown();
  // A size already given through disp_SetDesktopSize is kept and not measured again.
  if (g_desktop_w <= 0 || g_desktop_h <= 0) plat_GetDesktopMode(&g_desktop_w, &g_desktop_h, nullptr);
  dd_Init();
  clear_state();
  g_disp.windowed = 1;
  // Set before the mode change, because disp_Lock, which that change uses, returns at once without
  // it.
  g_disp.initialised = true;
  return disp_SetMode(DISP_ALL_FIELDS, width, height, bytes, windowed, hardware);
}

void disp_Shutdown() {
  if (!g_disp.initialised) return;
  // Done while the state still says locked, so the surface is given back and the unlock callbacks
  // run.
  disp_Unlock();
  _EVP* overlay = g_disp.overlay;
  clear_state();
  if (overlay) evp_Destroy(overlay);
  g_disp.initialised = false;
}

void disp_SetDesktopSize(int32_t width, int32_t height) {
  g_desktop_w = width;
  g_desktop_h = height;
}

int32_t disp_ValidateMode(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware) {
  if (hardware) {
    if (!hw3d_Descriptor.hw3d_ModeFits) return -1;
    return hw3d_Descriptor.hw3d_ModeFits(width, height, bytes * 8, 0) != 0 ? -1 : 0;
  }
  if (windowed) {
    // A window must be smaller than the desktop in both directions, so 1024 x 768 is refused on a
    // desktop of that size. The one exception is 640 x 480 on a 640 x 480 desktop.
    if (g_desktop_w == 640 && g_desktop_h == 480 && width == 640 && height == 480) return 0;
    return (width < g_desktop_w && height < g_desktop_h) ? 0 : -1;
  }
  // Any full-screen size passes here; the back end may still refuse it when the mode is applied.
  return 0;
}

void disp_StoreGeometry(int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware,
                        int32_t caps) {
  g_disp.windowed = windowed;
  g_disp.locked = false;
  g_disp.frame = nullptr;
  _SCREEN_VIEW& v = disp_ScreenView;
  v.pixels = nullptr;
  // Assumes rows without padding; a hardware lock replaces it with the plug-in's pitch.
  v.pitch = width * bytes;
  v.bytes = bytes;
  v.bits = bytes * 8;
  v.height = height;
  v.width = width;
  v.size = width * height * bytes;
  // Width over 320 in 16.16 fixed point: 640 gives 0x20000. The 64-bit step keeps the shift from
  // overflowing for widths of 32768 and up.
  v.width_ratio = static_cast<int32_t>((static_cast<int64_t>(width) << 16) / 320);
  // The same ratio with 8 fraction bits: 640 gives 512.
  v.scale = width * 256 / 320;
  v.hardware = hardware;
  v.caps = caps;
}

int32_t disp_SetMode(int32_t mask, int32_t width, int32_t height, int32_t bytes, int32_t windowed, int32_t hardware) {
  if (mask == 0) return 0;
  if (!hw3d_Available) hardware = 0;
  // A copy, not a reference, since applying the mode overwrites the view and recovery needs the
  // old values.
  const _SCREEN_VIEW before = disp_ScreenView;
  const int32_t windowed_before = g_disp.windowed;
  // Fields left out of the mask keep their current values, whatever was passed for them.
  if (!(mask & DISP_WIDTH)) width = before.width;
  if (!(mask & DISP_HEIGHT)) height = before.height;
  if (!(mask & DISP_BYTES)) bytes = before.bytes;
  if (!(mask & DISP_WINDOWED)) windowed = windowed_before;
  if (!(mask & DISP_HARDWARE)) hardware = before.hardware;
  hardware = hardware ? 1 : 0;
  windowed = windowed ? 1 : 0;
  // Hardware modes always count as windowed.
  if (hardware) windowed = 1;
  // Without DISP_FORCE an identical mode returns here, so no clear takes place and no callback
  // runs.
  if (!(mask & DISP_FORCE) && width == before.width && height == before.height && bytes == before.bytes &&
      windowed == windowed_before && hardware == before.hardware) {
    return 0;
  }

  int32_t result = 0;
  if (hardware) {
    // Hardware is always 16 bits, so 2 bytes are checked whatever was asked for. A refusal here
    // leaves the current mode untouched.
    if (disp_ValidateMode(width, height, 2, windowed, 1) != 0) return -1;
    if (apply_hardware(width, height, windowed) != 0) {
      // The plug-in could not open the mode: the same size in a software window, or the
      // mode in force before.
      result = -1;
      hw3d_StopHardware();
      // Cleared so that the software path does not stop the plug-in a second time. The result
      // stays -1 even when the software window succeeds.
      disp_ScreenView.hardware = 0;
      if (disp_ValidateMode(width, height, 2, 1, 0) != 0 || apply_software(width, height, 2, 1) != 0) {
        recover_software(before.width, before.height, before.bytes, windowed_before, !before.hardware);
      }
    }
  } else {
    if (disp_ValidateMode(width, height, bytes, windowed, 0) != 0) return -1;
    if (apply_software(width, height, bytes, windowed) != 0) {
      result = -1;
      recover_software(before.width, before.height, before.bytes, windowed_before, !before.hardware);
    }
  }

  const _SCREEN_VIEW& now = disp_ScreenView;
  // The windowed flag is not compared: the overlay depends only on size, depth and pitch.
  bool changed = now.width != before.width || now.height != before.height || now.bytes != before.bytes ||
                 now.hardware != before.hardware;
  if (changed) {
    // The overlay is rebuilt first, so that no lock callback sees one of the old size.
    rebuild_overlay();
    int32_t pitch = now.pitch;
    // The real pitch of a hardware frame is known only after a lock, so one lock is made to learn
    // it and the overlay is built again if it differs.
    disp_Lock();
    disp_Unlock();
    if (disp_ScreenView.pitch != pitch) rebuild_overlay();
  }
  disp_ClipCursor();
  if (!(g_disp.windowed && !disp_ScreenView.hardware)) disp_Clear();
  // Also runs after a recovered failure, since the mode may have changed then too.
  run_oldest_first(0);
  return result;
}

void disp_Lock() {
  if (!g_disp.initialised || g_disp.locked) return;
  uint8_t* frame;
  if (disp_ScreenView.hardware) {
    int32_t pitch = 0;
    frame = hw3d_Descriptor.hw3d_LockFrameBuffer ? static_cast<uint8_t*>(hw3d_Descriptor.hw3d_LockFrameBuffer(&pitch))
                                                 : nullptr;
    if (frame) disp_ScreenView.pitch = pitch;
  } else {
    frame = static_cast<uint8_t*>(dd_LockRenderSurface());
  }
  g_disp.frame = frame;
  disp_ScreenView.pixels = frame;
  draw_SetCurrentView(&disp_ScreenView);
  // On failure the current view has null pixels and the display stays unlocked.
  if (!frame) return;
  if (g_disp.overlay) {
    // Attached on each lock, as the frame's address may differ from the last one.
    evp_AttachBuffer(g_disp.overlay, frame);
    evp_SetCurrent(g_disp.overlay);
  }
  // Runs before the flag is set, so these callbacks must not call disp_Lock: it would not see the
  // lock in progress.
  run_oldest_first(3);
  g_disp.locked = true;
}

void disp_Unlock() {
  if (!g_disp.initialised || !g_disp.locked) return;
  if (disp_ScreenView.hardware) {
    if (hw3d_Descriptor.hw3d_UnlockFrameBuffer) hw3d_Descriptor.hw3d_UnlockFrameBuffer();
  } else {
    dd_UnlockRenderSurface();
  }
  g_disp.frame = nullptr;
  disp_ScreenView.pixels = nullptr;
  evp_SetCurrent(nullptr);
  // The pixels are already null here, so unlock callbacks cannot draw through the view.
  run_newest_first(4);
  g_disp.locked = false;
}

void disp_LockForCaps(int32_t mask) {
  // Locks when the mode has any capability in the mask, else unlocks. With the software value
  // 0x10F, mask 0x100 locks and mask 0x10 unlocks.
  if (disp_ScreenView.caps & mask) {
    if (!g_disp.locked) disp_Lock();
  } else if (g_disp.locked) {
    disp_Unlock();
  }
}

void disp_Flip() {
  if (!g_disp.initialised) return;
  run_oldest_first(1);
  // A hardware mode runs only the callbacks here; nothing in this function swaps its buffers.
  if (!disp_ScreenView.hardware) dd_Present();
  run_newest_first(2);
}

void disp_Clear() {
  if (disp_ScreenView.hardware) {
    bool was_locked = g_disp.locked;
    // The plug-in clears with its frame buffer unlocked, and the caller's lock is taken again
    // afterwards.
    if (was_locked) disp_Unlock();
    hw3d_Descriptor.hw3d_SetColourEntry(3, 0, 0, 0);
    hw3d_Descriptor.hw3d_ClearRect();
    if (was_locked) disp_Lock();
    return;
  }
  // A lock taken by the caller is used and left in place; only one taken here is released.
  bool locked_here = !g_disp.locked;
  if (locked_here) disp_Lock();
  if (g_disp.frame) {
    std::memset(g_disp.frame, 0,
                static_cast<size_t>(disp_ScreenView.width) * disp_ScreenView.height * disp_ScreenView.bytes);
  }
  if (locked_here) disp_Unlock();
}

void disp_ClearAllBuffers() {
  bool was_locked = g_disp.locked;
  if (was_locked) disp_Unlock();
  // Clearing between the swaps blanks the buffers as they come round, and the last clear leaves
  // the one now being drawn blank.
  if (disp_ScreenView.hardware) {
    disp_Clear();
    hw3d_Descriptor.hw3d_SwapBuffers();
    disp_Clear();
    hw3d_Descriptor.hw3d_SwapBuffers();
    disp_Clear();
  } else {
    disp_Clear();
    disp_Flip();
  }
  if (was_locked) disp_Lock();
}

void disp_SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  _SCREEN_VIEW& v = disp_ScreenView;
  v.clip_x0 = x0;
  v.clip_y0 = y0;
  v.clip_x1 = x1;
  v.clip_y1 = y1;
  // Edges in 1/128 pixel. A 640-wide viewport ends at 81920 and its centre is 40960, or 320
  // pixels, measured from the viewport's own left edge.
  v.sub_x0 = x0 << 7;
  v.sub_y0 = y0 << 7;
  v.sub_x1 = x1 << 7;
  v.sub_y1 = y1 << 7;
  v.centre_x = static_cast<int32_t>(static_cast<uint32_t>(v.sub_x1 - v.sub_x0) / 2u);
  v.centre_y = static_cast<int32_t>(static_cast<uint32_t>(v.sub_y1 - v.sub_y0) / 2u);
  // The standard shade table becomes the rasteriser's current one again.
  if (rast_Tables.shade8) rast_SetShadeTable8(&rast_Tables.shade8->rows[0][0]);
  tri_SetNearPlane(0x1000);
  if (v.hardware) {
    hw3d_Descriptor.hw3d_SetClipWindow(x0, y0, x1, y1);
    hw3d_Descriptor.hw3d_SetClearRect(0, 0, v.width, v.height);
  }
  // The right and bottom edges are exclusive in the view but inclusive for the overlay, hence the
  // minus one.
  if (g_disp.overlay) evp_SetClip(g_disp.overlay, x0, y0, x1 - 1, y1 - 1);
}

void disp_SetFullViewport() { disp_SetViewport(0, 0, disp_ScreenView.width, disp_ScreenView.height); }

// Software modes leave two rows free at the top and bottom: 480 rows give 2 to 478.
void disp_ResetViewport() {
  if (disp_ScreenView.hardware)
    disp_SetFullViewport();
  else
    disp_SetViewport(0, 2, disp_ScreenView.width, disp_ScreenView.height - 2);
}

// Returns the node as the handle for disp_RemoveOtwCallback, or null for a bad kind, a null
// function or a failed allocation.
_OTW_FUNCTION* disp_AddOtwCallback(int32_t kind, void (*function)()) {
  if (kind < 0 || kind >= DISP_OTW_KINDS || !function) return nullptr;
  auto* node = static_cast<_OTW_FUNCTION*>(emem_Alloc("_OTW_FUNCTION", sizeof(_OTW_FUNCTION)));
  if (!node) return nullptr;
  node->kind = kind;
  node->function = function;
  _OTW_LIST& list = disp_OtwLists[kind];
  elist_PushFront(list, node);
  return node;
}

void disp_RemoveOtwCallback(_OTW_FUNCTION* node) {
  if (!node) return;
  if (node->kind >= 0 && node->kind < DISP_OTW_KINDS) {
    _OTW_LIST& list = disp_OtwLists[node->kind];
    // A node of a list cleared by a display restart is only freed.
    bool linked = false;
    // Looks for the node itself before unlinking, since unlinking one that is not in the list
    // would damage the links.
    for (_OTW_FUNCTION* n = list.tail; n; n = n->previous) linked = linked || n == node;
    if (linked) elist_Unlink(list, node);
  }
  emem_Free(node);
}

void disp_ClipCursor() {
  if (disp_ScreenView.hardware)
    emouse_ClipToWindow();
  else
    emouse_ClipToDesktop();
}

void disp_FitWindow(PLAT_HWND window, int32_t w, int32_t h) {
  if (!plat_IsWindow(window)) return;
  int32_t desk_w = 0, desk_h = 0;
  plat_GetDesktopMode(&desk_w, &desk_h, nullptr);
  PLAT_RECT wr = plat_GetWindowRect(window);
  PLAT_RECT cr = plat_GetClientRect(window);
  // Border and title size: the outer window less its client area.
  int32_t frame_w = (wr.right - wr.left) - (cr.right - cr.left);
  int32_t frame_h = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  int32_t new_w = frame_w + (w < desk_w ? w : desk_w);
  int32_t new_h = frame_h + (h < desk_h ? h : desk_h);
  if (new_w > desk_w) new_w = desk_w;
  if (new_h > desk_h) new_h = desk_h;
  // With a 1024-wide desktop, a request for 1280 is held to 1024 and the scale becomes 1.25.
  disp_WindowScaleX = w > new_w ? static_cast<float>(w) / static_cast<float>(new_w) : 1.0f;
  disp_WindowScaleY = h > new_h ? static_cast<float>(h) / static_cast<float>(new_h) * 1.01f : 1.0f;
  plat_SetClientSize(window, new_w - frame_w, new_h - frame_h);
  // Centres the outer window, borders included.
  plat_MoveWindow(window, desk_w / 2 - new_w / 2, desk_h / 2 - new_h / 2);
}

bool disp_IsHardware() { return disp_ScreenView.hardware != 0; }
// Still false inside the lock callbacks, and still true inside the unlock ones.
bool disp_IsLocked() { return g_disp.locked; }
bool disp_IsInitialised() { return g_disp.initialised; }
int32_t disp_Windowed() { return g_disp.windowed; }
