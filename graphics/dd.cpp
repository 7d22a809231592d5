// The video back end: full-screen surfaces and the windowed frame buffer over the video
// layer, the 8-bit palettes, and the blit, planar, doubled and windowed presents.
#include "graphics/dd.h"

#include <cstdlib>
#include <cstring>

#include "platform/plat_msgbox.h"
#include "platform/plat_video.h"
#include "shell/app_fatal.h"
#include "shell/app_state.h"
#include "shell/mem.h"
#include "shell/winput.h"

namespace {

constexpr int32_t kPlanarPage = 0x4B00;  // 320 x 240 / 4 bytes per plane and page

typedef void (*PRESENT_ROUTINE)();

// The windowed image's description: a top-down bitmap with its 256-entry colour table.
struct BitmapDescription {
  int32_t width, height;  // height negative: rows run top-down
  int32_t planes, bit_count, image_size, colours_used, colours_important;
  uint8_t colour_table[256 * 4];  // blue, green, red, 0
};

// The emulated video adapter of the planar mode: four planes, the map mask and the start.
struct PlanarAdapter {
  // Three pages of 0x4B00 bytes end at 0xE100, so they fit in each plane's 0x10000 bytes.
  uint8_t planes[4][0x10000];
  uint8_t map_mask;
  int32_t start;
};

// Back-end state: cleared by dd_Init; the palettes live to the end of the program.
struct DdState {
  bool open = false;
  PLAT_SURFACE* primary = nullptr;
  PLAT_SURFACE* back_buffer = nullptr;
  PLAT_SURFACE* render = nullptr;
  bool palette_created = false;
  uint8_t* windowed_buffer = nullptr;
  BitmapDescription bitmap{};
  // The palette sent for a window; entries below is the one sent in full screen.
  // dd_SetPaletteScaled keeps both in step.
  DD_PALETTE_ENTRY gdi_palette[256]{};
  DD_PALETTE_ENTRY entries[256]{};
  int32_t display_w = 0, display_h = 0, render_w = 0, render_h = 0;
  // What the last dd_SetModeEx asked for. The applied flag below follows only when a mode
  // succeeds, so the two differ during a switch.
  int32_t requested_windowed = 1;
  int32_t applied_windowed = 1;
  bool full_screen = false;
  bool mode_set = false;
  // The areas dd_PresentBlit copies to and from; dd_PresentRect replaces them for the length of
  // one present.
  PLAT_RECT dirty_dst{}, dirty_src{};
  bool planar = false;
  int32_t planar_page = 0;
  bool planar_fallback = false;
  int32_t primary_pitch = 0;
  int32_t render_pitch = 0;
  DD_PRESENT_HOOK pre_hook = nullptr, post_hook = nullptr;
  int32_t double_buffered = 0;
  int32_t bits = 8;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
  PRESENT_ROUTINE present = nullptr;
};
DdState g_dd;
PlanarAdapter g_vga;

// System-pool blocks of the back end ("Windowed OTW", "Temp pal"), zero-filled; null while
// the system pool does not exist or has no room.
void* dd_SysAlloc(const char* label, size_t size) {
  // The pool takes a 32-bit size, so a larger request is refused here instead of being cut short
  // by the cast.
  if (size == 0 || size > UINT32_MAX) return nullptr;
  void* block = mem_SysAllocLabelled(static_cast<uint32_t>(size), label);
  if (block) std::memset(block, 0, size);
  return block;
}
void dd_SysFree(void* block) {
  if (block) mem_SysFree(block);
}

// The back end's fatal report: a box over the main window, then the program ends.
[[noreturn]] void dd_Fatal(const char* text) { app_FatalBox(text, "Quillmark", MB_OK | MB_ICONERROR); }

void free_windowed_buffer() {
  dd_SysFree(g_dd.windowed_buffer);
  // Clearing the pointer makes a second call harmless and lets dd_PresentWindowed see that there
  // is no image.
  g_dd.windowed_buffer = nullptr;
}

void release_surfaces() {
  plat_SurfaceRelease(g_dd.back_buffer);
  plat_SurfaceRelease(g_dd.render);
  g_dd.back_buffer = nullptr;
  g_dd.render = nullptr;
  // The primary comes from plat_VideoPrimary and is only forgotten here; just the two surfaces
  // made with plat_SurfaceCreate are released.
  g_dd.primary = nullptr;
}

PLAT_PIXEL_FORMAT current_format() {
  return {g_dd.bits, g_dd.red_mask, g_dd.green_mask, g_dd.blue_mask, g_dd.alpha_mask};
}

void store_entry(int32_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t flags) {
  g_dd.entries[index] = {r, g, b, flags};
  // The colour table holds the same colour in blue, green, red order with a zero fourth byte, so
  // it must be written together with the entry.
  uint8_t* t = g_dd.bitmap.colour_table + index * 4;
  t[0] = b;
  t[1] = g;
  t[2] = r;
  t[3] = 0;
}

// Sends 256 entries to the layer as its palette.
bool send_palette(const DD_PALETTE_ENTRY* entries) {
  uint8_t rgb[768];
  for (int32_t i = 0; i < 256; ++i) {
    rgb[i * 3] = entries[i].red;
    rgb[i * 3 + 1] = entries[i].green;
    rgb[i * 3 + 2] = entries[i].blue;
  }
  return plat_VideoSetPalette(rgb);
}

int32_t apply_full_screen(int32_t dw, int32_t dh, int32_t rw, int32_t rh) {
  // The old surfaces go before the mode switch, since they belong to the previous mode's size and
  // format.
  release_surfaces();
  if (plat_VideoSetFullScreen(true, dw, dh, g_dd.bits) != 0) return -1;
  g_dd.primary = plat_VideoPrimary();
  if (!g_dd.primary) return -1;
  PLAT_PIXEL_FORMAT primary_format;
  plat_SurfaceGetFormat(g_dd.primary, &primary_format);
  // The layer has no planar modes; the planar present stays reachable for a planar primary.
  g_dd.planar = false;
  // At other depths than 8 the masks are taken from the primary, so the render surface made below
  // has the same channel layout as the screen.
  if (g_dd.bits != 8) {
    g_dd.red_mask = primary_format.red_mask;
    g_dd.green_mask = primary_format.green_mask;
    g_dd.blue_mask = primary_format.blue_mask;
    g_dd.alpha_mask = primary_format.alpha_mask;
  }
  PLAT_PIXEL_FORMAT render_format = current_format();
  g_dd.render = plat_SurfaceCreate(rw, rh, &render_format);
  if (!g_dd.render) return -1;
  if (g_dd.double_buffered && !g_dd.planar) {
    // The back buffer has the display's size and format, while the render surface keeps the render
    // size.
    g_dd.back_buffer = plat_SurfaceCreate(dw, dh, &primary_format);
    if (!g_dd.back_buffer) {
      release_surfaces();
      return -1;
    }
  }
  if (g_dd.bits == 8) {
    g_dd.palette_created = true;
    if (!send_palette(g_dd.entries)) {
      release_surfaces();
      return -1;
    }
  }
  g_dd.dirty_dst = g_dd.dirty_src = {0, 0, dw, dh};
  // In full screen, drawing goes to the render surface, so the window's frame buffer is no longer
  // needed.
  free_windowed_buffer();
  g_dd.full_screen = true;
  winput_SetCapture();
  if (dw == 320 && dh == 240 && g_dd.planar) {
    g_dd.planar_page = 0;
    g_dd.present = dd_PresentPlanar;
  } else {
    g_dd.present = dd_PresentBlit;
  }
  return 0;
}

int32_t apply_window(int32_t dw, int32_t dh, int32_t rw, int32_t rh) {
  // Runs only when coming from full screen. The applied flag still holds the previous mode here
  // because dd_ApplyMode updates it after success.
  if (!g_dd.applied_windowed && g_dd.full_screen) {
    plat_VideoSetFullScreen(false, 0, 0, 0);
    release_surfaces();
    PLAT_RECT saved = app_State.window_rect;
    if (app_State.main_window) {
      // The window gets back its saved size and then its place: a rectangle of 100, 80, 740, 560
      // gives a 640 x 480 client area at 100, 80.
      plat_SetClientSize(app_State.main_window, saved.right - saved.left, saved.bottom - saved.top);
      plat_MoveWindow(app_State.main_window, saved.left, saved.top);
    }
    g_dd.full_screen = false;
  }
  g_dd.bitmap.width = dw;
  g_dd.bitmap.height = -dh;
  g_dd.bitmap.planes = 1;
  g_dd.bitmap.bit_count = g_dd.bits;
  g_dd.bitmap.image_size = dw * dh;
  g_dd.bitmap.colours_used = 0;
  g_dd.bitmap.colours_important = 256;
  if (g_dd.bits == 16) {
    // Five bits each for red, green and blue, with the top bit unused. In a window there is no
    // primary to take the masks from.
    g_dd.red_mask = 0x7C00;
    g_dd.green_mask = 0x3E0;
    g_dd.blue_mask = 0x1F;
    g_dd.alpha_mask = 0;
  }
  free_windowed_buffer();
  // Sized by the render dimensions, not the display's: 640 x 480 at 16 bits takes 614400 bytes.
  // The factors are widened before multiplying so that the product is not formed in 32-bit
  // integers.
  size_t size = static_cast<size_t>(g_dd.bits / 8) * static_cast<size_t>(rw) * static_cast<size_t>(rh);
  g_dd.windowed_buffer = static_cast<uint8_t*>(dd_SysAlloc("Windowed OTW", size));
  if (!g_dd.windowed_buffer) return -1;
  g_dd.present = dd_PresentWindowed;
  dd_SetNoStaticPalette();
  winput_ReleaseCapture();
  return 0;
}

}  // namespace

void dd_Init() {
  // A restart gives back what an earlier start held, the desktop included.
  release_surfaces();
  free_windowed_buffer();
  if (plat_VideoIsFullScreen()) plat_VideoSetFullScreen(false, 0, 0, 0);
  // This also clears the present hooks and the double-buffer flag, so callers must set those after
  // dd_Init.
  g_dd = DdState{};
  if (!plat_VideoOpen(app_State.main_window)) {
    dd_Fatal(
        "Unable to initiate DirectDraw\n\nPlease make sure you DirectDraw was successfully installed on this system.");
  }
  g_dd.open = true;
  // The palette goes black first and then to the grey ramp that dd_CreateGdiPalette builds.
  dd_ResetSystemPalette();
  dd_CreateGdiPalette(app_State.main_window);
  g_dd.planar_fallback = true;
  g_dd.bits = 8;
}

// Only the number changes here: surfaces and buffer keep their old depth until the next
// dd_ApplyMode, while the windowed pitch uses the new value at once. Follow it with a mode call
// before drawing.
void dd_SetBitsPerPixel(int32_t bits) { g_dd.bits = bits; }
int32_t dd_BitsPerPixel() { return g_dd.bits; }
// Read when a full-screen mode is applied, so a change has no effect on the mode already running.
void dd_SetDoubleBuffered(int32_t flag) { g_dd.double_buffered = flag; }

int32_t dd_ApplyMode(int32_t dw, int32_t dh, int32_t rw, int32_t rh) {
  g_dd.display_w = dw;
  g_dd.display_h = dh;
  g_dd.render_w = rw;
  g_dd.render_h = rh;
  // Both routines return 0 or -1 and may stop halfway; the cleanup below covers whatever they had
  // already made.
  int32_t result = g_dd.requested_windowed ? apply_window(dw, dh, rw, rh) : apply_full_screen(dw, dh, rw, rh);
  if (result != 0) {
    // A mode that could not be made leaves no mode set: nothing presents or locks.
    release_surfaces();
    free_windowed_buffer();
    g_dd.mode_set = false;
    g_dd.present = nullptr;
    return -1;
  }
  // Updated only now because apply_window needs the old value to tell whether it is leaving full
  // screen.
  g_dd.applied_windowed = g_dd.requested_windowed;
  g_dd.mode_set = true;
  return 0;
}

int32_t dd_SetModeEx(int32_t dw, int32_t dh, int32_t windowed, int32_t rw, int32_t rh) {
  g_dd.requested_windowed = windowed ? 1 : 0;
  int32_t result = dd_ApplyMode(dw, dh, rw, rh);
  // A failed 320-wide full-screen request is tried once more at 640 x 480 with the render size
  // unchanged. A 320 x 240 image can then fill that screen with each pixel shown as a 2 x 2 block.
  if (result != 0 && dw == 320 && !g_dd.requested_windowed && g_dd.planar_fallback) {
    result = dd_ApplyMode(640, 480, rw, rh);
    dd_UsePixelDoubling();
  }
  return result;
}

int32_t dd_SetMode(int32_t width, int32_t height, int32_t windowed) {
  return dd_SetModeEx(width, height, windowed, width, height);
}

int32_t dd_ApplyModeWithFallback(int32_t width, int32_t height) {
  // Keeps the last requested choice between window and full screen and changes only the size.
  return dd_SetModeEx(width, height, g_dd.requested_windowed, width, height);
}

int32_t dd_UsePixelDoubling() {
  // Refused in a window, where there is no primary surface to write to. A later dd_ApplyMode picks
  // its own present routine, so this must be called again after each mode change.
  if (g_dd.applied_windowed) return -1;
  g_dd.present = dd_PresentDoubled;
  return 0;
}

void* dd_LockRenderSurface() {
  if (g_dd.applied_windowed) {
    // The windowed buffer has no padding, so 640 pixels at 16 bits give a pitch of 1280. In full
    // screen the pitch comes from the lock, so read dd_RenderPitch only after locking.
    g_dd.render_pitch = g_dd.render_w * (g_dd.bits / 8);
    return g_dd.windowed_buffer;
  }
  if (!g_dd.render) return nullptr;
  return plat_SurfaceLock(g_dd.render, &g_dd.render_pitch);
}

int32_t dd_RenderPitch() { return g_dd.render_pitch; }

void dd_UnlockRenderSurface() {
  // The windowed buffer is plain memory and was never locked, so there is nothing to undo for it.
  if (!g_dd.applied_windowed) plat_SurfaceUnlock(g_dd.render);
}

void* dd_LockPrimary() {
  // In a window the primary is the same buffer that dd_LockRenderSurface returns, so both locks
  // write to one image.
  if (g_dd.applied_windowed) return g_dd.windowed_buffer;
  dd_RestoreIfLost();
  if (!g_dd.primary) return nullptr;
  return plat_SurfaceLock(g_dd.primary, &g_dd.primary_pitch);
}

void dd_UnlockPrimary() {
  if (!g_dd.applied_windowed) plat_SurfaceUnlock(g_dd.primary);
}

int32_t dd_PrimaryPitch() { return g_dd.primary_pitch; }

// Surfaces of the layer are never lost: there is nothing to restore.
void dd_RestoreIfLost() {}
// The layer shows each present whole, so there is no retrace to wait for.
void dd_WaitVerticalBlank() {}

void dd_Present() { dd_PresentRect(nullptr); }

void dd_PresentRect(const PLAT_RECT* rect) {
  // Presents are dropped without an error while the program lacks the focus or no mode is set.
  if (!app_State.focus.load() || !g_dd.mode_set || !g_dd.present) return;
  if (rect) {
    PLAT_RECT dst = g_dd.dirty_dst, src = g_dd.dirty_src;
    // The same rectangle serves as source and destination, so a partial present copies without
    // scaling. The full areas are put back afterwards, and the hooks run only for whole presents.
    g_dd.dirty_dst = g_dd.dirty_src = *rect;
    g_dd.present();
    g_dd.dirty_dst = dst;
    g_dd.dirty_src = src;
    return;
  }
  if (g_dd.pre_hook) g_dd.pre_hook(g_dd.display_w, g_dd.display_h);
  g_dd.present();
  if (g_dd.post_hook) g_dd.post_hook(g_dd.display_w, g_dd.display_h);
}

void dd_SetPrePresentHook(DD_PRESENT_HOOK hook) { g_dd.pre_hook = hook; }
void dd_SetPostPresentHook(DD_PRESENT_HOOK hook) { g_dd.post_hook = hook; }

void dd_PresentBlit() {
  dd_RestoreIfLost();
  if (!g_dd.primary || !g_dd.render) return;
  if (g_dd.back_buffer) {
    // If this copy fails the function returns before the primary is touched, so the screen keeps
    // its previous image.
    if (plat_SurfaceBlit(g_dd.back_buffer, &g_dd.dirty_dst, g_dd.render, &g_dd.dirty_src) != 0) return;
    // The flip: the back buffer's image becomes the shown one.
    plat_SurfaceBlit(g_dd.primary, nullptr, g_dd.back_buffer, nullptr);
  } else if (plat_SurfaceBlit(g_dd.primary, &g_dd.dirty_dst, g_dd.render, &g_dd.dirty_src) != 0) {
    return;
  }
  plat_VideoPresentSurface(g_dd.primary);
}

void dd_PresentPlanar() {
  if (!g_dd.render || !g_dd.primary) return;
  const uint8_t* pixels = static_cast<const uint8_t*>(plat_SurfaceLock(g_dd.render, nullptr));
  if (!pixels) return;
  // The three pages are used in turn and start at 0, 0x4B00 and 0x9600 in each plane.
  int32_t page = g_dd.planar_page * kPlanarPage;
  for (int32_t p = 0; p < 4; ++p) {
    g_vga.map_mask = static_cast<uint8_t>(1 << p);  // sequencer index 2: the plane written
    uint8_t* plane = g_vga.planes[p] + page;
    // Plane p takes every fourth pixel starting at p: pixel 5 goes to plane 1 at offset 1, and the
    // loop below finds it there again through 5 & 3 and 5 >> 2.
    for (int32_t i = 0; i < kPlanarPage; ++i) plane[i] = pixels[p + i * 4];
  }
  g_vga.start = page;  // CRTC 0x0C and 0x0D: the display start
  g_dd.planar_page = g_dd.planar_page == 2 ? 0 : g_dd.planar_page + 1;
  plat_SurfaceUnlock(g_dd.render);
  // The adapter shows the page at the display start: its four planes interleaved.
  int32_t pitch = 0;
  uint8_t* shown = static_cast<uint8_t*>(plat_SurfaceLock(g_dd.primary, &pitch));
  if (!shown) return;
  for (int32_t i = 0; i < 320 * 240; ++i) {
    shown[(i / 320) * pitch + i % 320] = g_vga.planes[i & 3][g_vga.start + (i >> 2)];
  }
  plat_SurfaceUnlock(g_dd.primary);
}

void dd_PresentDoubled() {
  if (!g_dd.render || !g_dd.primary) return;
  const uint8_t* source = static_cast<const uint8_t*>(plat_SurfaceLock(g_dd.render, nullptr));
  int32_t pitch = 0;
  uint8_t* dest = static_cast<uint8_t*>(plat_SurfaceLock(g_dd.primary, &pitch));
  g_dd.primary_pitch = pitch;
  PLAT_PIXEL_FORMAT render_format, primary_format;
  plat_SurfaceGetFormat(g_dd.render, &render_format);
  plat_SurfaceGetFormat(g_dd.primary, &primary_format);
  // The doubling reads 8-bit pixels; it copies only between 8-bit surfaces big enough for it.
  bool fits = render_format.bits == 8 && primary_format.bits == 8 && g_dd.render_w >= 320 && g_dd.render_h >= 240 &&
              g_dd.display_w >= 640 && g_dd.display_h >= 480;
  if (source && dest && fits) {
    for (int32_t y = 0; y < 240; ++y) {
      const uint8_t* row = source + y * 320;
      uint8_t* d0 = dest + static_cast<size_t>(y) * 2 * pitch;
      uint8_t* d1 = d0 + pitch;
      for (int32_t x = 0; x < 320; ++x) {
        // Each source pixel fills a 2 x 2 block: the one at (10, 5) lands on (20, 10), (21, 10),
        // (20, 11) and (21, 11).
        d0[x * 2] = d0[x * 2 + 1] = row[x];
        d1[x * 2] = d1[x * 2 + 1] = row[x];
      }
    }
  }
  // The two locks can fail separately, so each surface is unlocked only if its own lock succeeded.
  if (source) plat_SurfaceUnlock(g_dd.render);
  if (dest) plat_SurfaceUnlock(g_dd.primary);
}

void dd_PresentWindowed() {
  if (!g_dd.windowed_buffer) return;
  // The palette goes out with each 8-bit present, so colours stored by dd_SetPalette appear in a
  // window even without dd_ApplyPalette.
  if (g_dd.bits == 8) send_palette(g_dd.gdi_palette);
  // The description has the display size; only what the render-size buffer holds is shown.
  int32_t w = g_dd.display_w < g_dd.render_w ? g_dd.display_w : g_dd.render_w;
  int32_t h = g_dd.display_h < g_dd.render_h ? g_dd.display_h : g_dd.render_h;
  PLAT_PIXEL_FORMAT format = current_format();
  plat_VideoPresentImage(g_dd.windowed_buffer, w, h, g_dd.render_w * (g_dd.bits / 8), &format);
}

void dd_SetPalette(const uint8_t* rgb) { dd_SetPaletteScaled(rgb, 256); }

void dd_SetPaletteScaled(const uint8_t* rgb, int32_t factor) {
  // The table holds three bytes per colour, indexed from entry 0, though entry 0 itself is never
  // read or changed.
  if (!rgb) return;
  for (int32_t i = 1; i < 255; ++i) {
    // A factor of 256 keeps the colour and 128 halves it, so 200 becomes 100. Keep the factor
    // within 0 to 256, because the result is cut to a byte.
    uint8_t r = static_cast<uint8_t>(rgb[i * 3] * factor / 256);
    uint8_t g = static_cast<uint8_t>(rgb[i * 3 + 1] * factor / 256);
    uint8_t b = static_cast<uint8_t>(rgb[i * 3 + 2] * factor / 256);
    store_entry(i, r, g, b, 1);
  }
  // The last entry is white whatever the table or factor says, so it does not darken during a
  // fade.
  store_entry(255, 255, 255, 255, 0);
  for (int32_t i = 1; i < 256; ++i) g_dd.gdi_palette[i] = g_dd.entries[i];
}

int32_t dd_ApplyPalette() {
  // At other depths there is no palette to send, and that counts as success.
  if (g_dd.bits != 8) return 0;
  bool sent = g_dd.full_screen ? send_palette(g_dd.entries) : send_palette(g_dd.gdi_palette);
  return sent ? 0 : -1;
}

void dd_SetAndApplyPalette(const uint8_t* rgb) {
  dd_SetPalette(rgb);
  dd_ApplyPalette();
}

void dd_ResetSystemPalette() {
  DD_PALETTE_ENTRY black[256]{};
  send_palette(black);
}

void dd_CreateGdiPalette(PLAT_HWND) {
  auto* description = static_cast<DD_PALETTE_ENTRY*>(dd_SysAlloc("Temp pal", sizeof(DD_PALETTE_ENTRY) * 256));
  // Without the block the window palette keeps its present contents and nothing is sent.
  if (!description) return;
  description[0] = {0, 0, 0, 0};
  // Builds a grey ramp in which entry i has all three channels at i, with black and white fixed at
  // the ends. Only the window palette is filled; g_dd.entries is left alone.
  for (int32_t i = 1; i < 255; ++i) {
    description[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 1};
  }
  description[255] = {255, 255, 255, 0};
  std::memcpy(g_dd.gdi_palette, description, sizeof(g_dd.gdi_palette));
  send_palette(g_dd.gdi_palette);
  dd_SysFree(description);
}

// The layer shows every palette entry as given: there are no static colours to take over.
void dd_SetNoStaticPalette() {}

void dd_RestoreDisplayMode() {
  plat_VideoSetFullScreen(false, 0, 0, 0);
  // The mode still counts as set after this, but dd_PresentBlit and the full-screen locks find
  // null surfaces and do nothing until the next dd_ApplyMode.
  release_surfaces();
  g_dd.full_screen = false;
}

void dd_SetChannelMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  // These values last only until a mode is applied at a depth that sets its own masks, such as 16
  // bits in a window.
  g_dd.red_mask = red;
  g_dd.green_mask = green;
  g_dd.blue_mask = blue;
  g_dd.alpha_mask = alpha;
}

void dd_GetChannelMasks(uint32_t* red, uint32_t* green, uint32_t* blue, uint32_t* alpha) {
  if (red) *red = g_dd.red_mask;
  if (green) *green = g_dd.green_mask;
  if (blue) *blue = g_dd.blue_mask;
  if (alpha) *alpha = g_dd.alpha_mask;
}

// True before any mode is set, because the applied flag starts at 1. It is not simply the opposite
// of dd_IsFullScreen: after dd_RestoreDisplayMode leaves a full-screen mode, both are false.
bool dd_IsWindowed() { return g_dd.applied_windowed != 0; }
bool dd_ModeSet() { return g_dd.mode_set; }
bool dd_IsFullScreen() { return g_dd.full_screen; }

void dd_GetDisplaySize(int32_t* width, int32_t* height) {
  if (width) *width = g_dd.display_w;
  if (height) *height = g_dd.display_h;
}

void dd_GetRenderSize(int32_t* width, int32_t* height) {
  if (width) *width = g_dd.render_w;
  if (height) *height = g_dd.render_h;
}

void dd_GetDirtyRects(PLAT_RECT* destination, PLAT_RECT* source) {
  // The rectangles are set by full-screen modes only, so they stay empty if just windowed modes
  // have been applied since dd_Init.
  if (destination) *destination = g_dd.dirty_dst;
  if (source) *source = g_dd.dirty_src;
}

int32_t dd_PlanarStart() { return g_vga.start; }
// Points into the live state, so the contents change with the next dd_SetPaletteScaled; copy them
// if they must last.
const DD_PALETTE_ENTRY* dd_PaletteEntries() { return g_dd.entries; }
// Four bytes per entry with blue first, so entry i starts at offset i x 4.
const uint8_t* dd_ColourTable() { return g_dd.bitmap.colour_table; }
