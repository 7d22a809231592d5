// The video layer over an SDL renderer attached to the main window: surfaces in system
// memory, the full-screen primary, the 8-bit palette and the scaled present.
#include "platform/plat_video.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/plat_internal.h"

// Keeps pixel surfaces in memory and shows one image at a time in the main window. An image comes
// from plat_VideoPresentImage, from unlocking the primary or from a palette change, and show_last
// uploads it to a texture and draws it letterboxed. The source bytes are kept as given beside
// their true-colour form, so a repaint, a new palette or a read-back can work without the caller's
// buffer. All of this shares g_video. plat_VideoOpen must name a window before anything is drawn,
// but surfaces, the palette and the kept frame work without one.
struct PLAT_SURFACE {
  int32_t width = 0, height = 0, pitch = 0;
  PLAT_PIXEL_FORMAT format{};
  bool locked = false;
  // Set only on the surface made by plat_VideoSetFullScreen; it is what makes plat_SurfaceUnlock
  // present the image.
  bool primary = false;
  std::vector<uint8_t> pixels;
};

namespace {

// Layer state: set by plat_VideoOpen, cleared by plat_VideoClose and when the window goes.
struct VideoState {
  PLAT_HWND window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Belongs to the renderer and has the size of the last uploaded frame, not of the window.
  SDL_Texture* texture = nullptr;
  int32_t texture_w = 0, texture_h = 0;
  // Stops a new creation attempt on each present after both renderer kinds failed; drop_renderer
  // clears it, so another window gets a fresh try.
  bool renderer_failed = false;
  bool full_screen = false;
  PLAT_RECT windowed_rect{};  // the window's place before full screen, given back after it
  // Owned by the layer: plat_SurfaceRelease refuses it, and only release_primary deletes it.
  PLAT_SURFACE* primary = nullptr;
  // The last presented image as given (so a palette change can convert it again) and
  // converted to true colour.
  std::vector<uint8_t> last_source;
  int32_t last_w = 0, last_h = 0, last_pitch = 0;
  PLAT_PIXEL_FORMAT last_format{};
  std::vector<uint32_t> last_rgb;
  // True while last_rgb does not yet hold last_source: without a window to show it in, the
  // frame is converted only when it is read back.
  bool rgb_stale = false;
  // True while the window shows last_source as it is: an equal image is not drawn again.
  bool shown = false;
  // Frames drawn onto the window (renderer presents).
  int64_t window_draws = 0;
  // True colour of every 16-bit pixel of lut_format (built when the format changes).
  std::vector<uint32_t> lut16;
  PLAT_PIXEL_FORMAT lut_format{};
};
// The palette and the present watch stand outside this state, so the reset in plat_VideoClose
// leaves them alone.
VideoState g_video;

// The watch on shown images; set by tests, kept until changed.
PLAT_PRESENT_WATCH g_present_watch = nullptr;

// The palette of 8-bit images: kept across modes, black until set.
uint8_t g_palette[768];

int32_t bytes_of(int32_t bits) { return bits / 8; }

// Checks only the bit count. Masks are not examined: a 16- or 32-bit format whose colour masks are
// 0 is accepted and converts to black.
bool format_valid(const PLAT_PIXEL_FORMAT* f) { return f && (f->bits == 8 || f->bits == 16 || f->bits == 32); }

// One channel of a pixel scaled to 0-255.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no lowest bit to find and would make max 0, a division by zero below.
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  // Adding half of max rounds to nearest, and the full value always lands on 255. With the 5-bit
  // mask 0x1F, 16 gives (4080 + 15) / 31 = 132 and 31 gives (7905 + 15) / 31 = 255. An 8-bit
  // channel comes out unchanged.
  return (value * 255u + max / 2) / max;
}

// Packs the channels as 0x00RRGGBB whatever their order in the source. The alpha mask plays no
// part.
uint32_t true_colour(uint32_t p, const PLAT_PIXEL_FORMAT& f) {
  return (channel(p, f.red_mask) << 16) | (channel(p, f.green_mask) << 8) | channel(p, f.blue_mask);
}

// Every 16-bit pixel's true colour, built once per format: a frame converts by lookups.
const uint32_t* table16(const PLAT_PIXEL_FORMAT& f);

// Writes w x h pixels without gaps: pitch is used only to step through the source, so row padding
// is dropped. For example, 5 pixels of 16 bits at pitch 12 leave 2 bytes unread per row.
void convert(const uint8_t* source, int32_t w, int32_t h, int32_t pitch, const PLAT_PIXEL_FORMAT& f,
             std::vector<uint32_t>& out) {
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint32_t colours[256];
  // The palette is looked up afresh on each conversion, so marking the frame stale is enough to
  // bring in new colours. Other depths skip the loop and never read the array.
  for (int32_t i = 0; f.bits == 8 && i < 256; ++i) {
    const uint8_t* e = g_palette + i * 3;
    colours[i] = (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | e[2];
  }
  const uint32_t* table = f.bits == 16 ? table16(f) : nullptr;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = source + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    uint32_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (f.bits == 8) {
      for (int32_t x = 0; x < w; ++x) dst[x] = colours[row[x]];
    } else if (f.bits == 16) {
      // The pixel is put together low byte first, which also avoids reading a 16-bit value from an
      // odd address.
      for (int32_t x = 0; x < w; ++x) dst[x] = table[row[x * 2] | (row[x * 2 + 1] << 8)];
    } else {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t p;
        // The caller's pitch need not be a multiple of 4, so the pixel is copied out rather than
        // read through a cast pointer.
        std::memcpy(&p, row + x * 4, 4);
        dst[x] = true_colour(p, f);
      }
    }
  }
}

// The kept frame in true colour, converted now if it was put off.
void bring_rgb_up_to_date() {
  if (!g_video.rgb_stale) return;
  convert(g_video.last_source.data(), g_video.last_w, g_video.last_h, g_video.last_pitch, g_video.last_format,
          g_video.last_rgb);
  g_video.rgb_stale = false;
}

// The texture goes first because destroying an SDL renderer frees its textures too, and the handle
// would then be dead. The kept frame stays, so a later renderer can show it again.
void drop_renderer() {
  if (g_video.texture) SDL_DestroyTexture(g_video.texture);
  if (g_video.renderer) SDL_DestroyRenderer(g_video.renderer);
  g_video.texture = nullptr;
  g_video.renderer = nullptr;
  g_video.texture_w = g_video.texture_h = 0;
  g_video.renderer_failed = false;
  g_video.shown = false;
}

bool ensure_renderer() {
  if (g_video.renderer) return true;
  // These cases do not set renderer_failed, so a call made once a live window exists can still
  // succeed.
  if (g_video.renderer_failed || plat_IsHeadless() || !plat_IsWindow(g_video.window)) return false;
  SDL_Window* sdl = plat_internal_SdlWindow(g_video.window);
  if (!sdl) return false;
  g_video.renderer = SDL_CreateRenderer(sdl, -1, 0);
  // With no flags SDL prefers an accelerated renderer; the software one is asked for only when
  // that fails.
  if (!g_video.renderer) g_video.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
  if (!g_video.renderer) g_video.renderer_failed = true;
  return g_video.renderer != nullptr;
}

// Draws the kept true-colour frame onto the window, centred and scaled keeping its aspect.
void show_last() {
  // The renderer is checked before the conversion, so a headless run never pays for converting
  // frames nobody reads back. Each early return in this function leaves shown false, and the next
  // present tries again even with an equal image.
  if (g_video.last_source.empty() || !ensure_renderer()) return;
  bring_rgb_up_to_date();
  if (g_video.last_rgb.empty()) return;
  // The texture is reused while the frame size stays the same; pixel format does not matter, since
  // it is always fed converted true colour.
  if (!g_video.texture || g_video.texture_w != g_video.last_w || g_video.texture_h != g_video.last_h) {
    if (g_video.texture) SDL_DestroyTexture(g_video.texture);
    g_video.texture = SDL_CreateTexture(g_video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        g_video.last_w, g_video.last_h);
    if (!g_video.texture) return;
    g_video.texture_w = g_video.last_w;
    g_video.texture_h = g_video.last_h;
  }
  if (SDL_UpdateTexture(g_video.texture, nullptr, g_video.last_rgb.data(), g_video.last_w * 4) != 0) return;
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(g_video.renderer, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;
  SDL_Rect dst{0, 0, out_w, out_h};
  // Cross-multiplying compares the two aspect ratios without fractions, in 64 bits so the products
  // fit. A 640x480 frame on 1920x1080 gives 921600 against 691200: the window is wider, so the
  // width becomes 691200 / 480 = 1440 and x becomes (1920 - 1440) / 2 = 240.
  int64_t lhs = static_cast<int64_t>(out_w) * g_video.last_h;
  int64_t rhs = static_cast<int64_t>(out_h) * g_video.last_w;
  if (lhs > rhs) {
    dst.w = static_cast<int>(rhs / g_video.last_h);
    dst.x = (out_w - dst.w) / 2;
  } else if (lhs < rhs) {
    dst.h = static_cast<int>(lhs / g_video.last_w);
    dst.y = (out_h - dst.h) / 2;
  }
  SDL_SetRenderDrawColor(g_video.renderer, 0, 0, 0, 255);
  // Clearing the whole output paints the bars beside or above and below the image black.
  SDL_RenderClear(g_video.renderer);
  SDL_RenderCopy(g_video.renderer, g_video.texture, nullptr, &dst);
  SDL_RenderPresent(g_video.renderer);
  g_video.shown = true;
  ++g_video.window_draws;
}

// The image equals the kept frame: same size, layout and bytes.
bool same_as_last(const uint8_t* bytes, int32_t width, int32_t height, int32_t pitch, const PLAT_PIXEL_FORMAT& f) {
  const PLAT_PIXEL_FORMAT& had = g_video.last_format;
  if (width != g_video.last_w || height != g_video.last_h || pitch != g_video.last_pitch || f.bits != had.bits ||
      f.red_mask != had.red_mask || f.green_mask != had.green_mask || f.blue_mask != had.blue_mask)
    return false;
  const size_t size = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  return g_video.last_source.size() == size && std::memcmp(g_video.last_source.data(), bytes, size) == 0;
}

// Pointers got earlier from plat_VideoPrimary are dead after this, so callers must fetch the
// primary again after a mode change.
void release_primary() {
  delete g_video.primary;
  g_video.primary = nullptr;
}

}  // namespace

// Only the window and what was built on it are dropped; the full-screen flag, the primary and the
// kept frame remain.
void plat_internal_VideoWindowGone(PLAT_WINDOW* window) {
  if (window != g_video.window) return;
  drop_renderer();
  g_video.window = nullptr;
}

void plat_internal_VideoRepaint(PLAT_WINDOW* window) {
  if (!window || window != g_video.window) return;
  // Cleared first so that the mark stays off if the redraw cannot be done.
  g_video.shown = false;
  show_last();
}

// Turns a point on the window into a pixel of the kept frame, undoing the scaling of show_last;
// the two placements must stay in step. For 640x480 on 1920x1080, x 240 maps to 0 and x 960 to 720
// * 640 / 1440 = 320. Points on the bars are clamped to the nearest edge, so x 1800 gives 639. The
// point is left untouched when there is no frame yet or the sizes are equal.
void plat_internal_VideoMapPoint(PLAT_WINDOW* window, int32_t* x, int32_t* y) {
  if (!window || window != g_video.window || g_video.last_w < 1 || g_video.last_h < 1) return;
  PLAT_RECT client = plat_GetClientRect(window);
  int64_t out_w = client.right - client.left, out_h = client.bottom - client.top;
  if (out_w < 1 || out_h < 1 || (out_w == g_video.last_w && out_h == g_video.last_h)) return;
  // The image's place on the window, as the present puts it there.
  int64_t dst_x = 0, dst_y = 0, dst_w = out_w, dst_h = out_h;
  int64_t lhs = out_w * g_video.last_h, rhs = out_h * g_video.last_w;
  if (lhs > rhs) {
    dst_w = rhs / g_video.last_h;
    dst_x = (out_w - dst_w) / 2;
  } else if (lhs < rhs) {
    dst_h = lhs / g_video.last_w;
    dst_y = (out_h - dst_h) / 2;
  }
  if (dst_w < 1 || dst_h < 1) return;
  int64_t px = (*x - dst_x) * g_video.last_w / dst_w, py = (*y - dst_y) * g_video.last_h / dst_h;
  *x = static_cast<int32_t>(px < 0 ? 0 : (px >= g_video.last_w ? g_video.last_w - 1 : px));
  *y = static_cast<int32_t>(py < 0 ? 0 : (py >= g_video.last_h ? g_video.last_h - 1 : py));
}

bool plat_VideoOpen(PLAT_HWND window) {
  if (!plat_IsWindow(window)) return false;
  if (g_video.window == window) return true;
  // A renderer is tied to its window, so moving to another window needs a new one, which is made
  // at the next draw.
  drop_renderer();
  g_video.window = window;
  return true;
}

void plat_VideoClose() {
  // Full screen is left while the window and its saved place are still known; the reset below
  // wipes both. It also returns the draw count to 0.
  if (g_video.full_screen) plat_VideoSetFullScreen(false, 0, 0, 0);
  drop_renderer();
  release_primary();
  g_video = VideoState{};
}

int32_t plat_VideoSetFullScreen(bool full_screen, int32_t width, int32_t height, int32_t bits) {
  // Without a live window or when headless, the switch still happens as state: the flag and the
  // primary change, and no window call is made.
  SDL_Window* sdl = plat_IsWindow(g_video.window) ? plat_internal_SdlWindow(g_video.window) : nullptr;
  if (!full_screen) {
    if (sdl && g_video.full_screen && !plat_IsHeadless()) {
      SDL_SetWindowFullscreen(sdl, 0);
      SDL_SetWindowBordered(sdl, SDL_TRUE);
      const PLAT_RECT& was = g_video.windowed_rect;
      plat_SetClientSize(g_video.window, was.right - was.left, was.bottom - was.top);
      plat_MoveWindow(g_video.window, was.left, was.top);
    }
    g_video.full_screen = false;
    release_primary();
    return 0;
  }
  PLAT_PIXEL_FORMAT format{bits, 0, 0, 0, 0};
  if (bits == 16)
    format = {16, 0xF800, 0x7E0, 0x1F, 0};
  else if (bits == 32)
    format = {32, 0xFF0000, 0xFF00, 0xFF, 0};
  // The new primary is made before the old one is released, so a refused size or depth returns -1
  // with the current mode and primary intact.
  PLAT_SURFACE* primary = plat_SurfaceCreate(width, height, &format);
  if (!primary) return -1;
  primary->primary = true;
  release_primary();
  g_video.primary = primary;
  // Skipped when already in full screen: a change of resolution only swaps the primary, and
  // windowed_rect keeps the true windowed place instead of the desktop-sized one.
  if (sdl && !g_video.full_screen && !plat_IsHeadless()) {
    // The window covers the desktop before it asks for full screen: a desktop without a window
    // manager never acts on that request, and the renderer draws for the desktop's size all the same.
    g_video.windowed_rect = plat_GetWindowRect(g_video.window);
    int32_t desk_w = 0, desk_h = 0;
    plat_GetDesktopMode(&desk_w, &desk_h, nullptr);
    SDL_SetWindowBordered(sdl, SDL_FALSE);
    plat_MoveWindow(g_video.window, 0, 0);
    plat_SetClientSize(g_video.window, desk_w, desk_h);
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  g_video.full_screen = true;
  return 0;
}

bool plat_VideoIsFullScreen() { return g_video.full_screen; }
PLAT_SURFACE* plat_VideoPrimary() { return g_video.primary; }

PLAT_SURFACE* plat_SurfaceCreate(int32_t width, int32_t height, const PLAT_PIXEL_FORMAT* format) {
  // The 4096 limit keeps the row pitch at 16384 bytes or less and the whole surface at 64 MB or
  // less.
  if (!format_valid(format) || width < 1 || height < 1 || width > 4096 || height > 4096) return nullptr;
  auto* s = new PLAT_SURFACE;
  s->width = width;
  s->height = height;
  s->format = *format;
  // An 8-bit pixel is a palette index, so masks passed by the caller are cleared rather than
  // reported back by plat_SurfaceGetFormat.
  if (format->bits == 8) s->format.red_mask = s->format.green_mask = s->format.blue_mask = s->format.alpha_mask = 0;
  s->pitch = width * bytes_of(format->bits);
  // Rows are packed without padding and start as zero bytes. The vector is not resized afterwards,
  // so a locked pointer stays good until the surface is deleted.
  s->pixels.assign(static_cast<size_t>(s->pitch) * static_cast<size_t>(height), 0);
  return s;
}

void plat_SurfaceRelease(PLAT_SURFACE* surface) {
  // The primary is released by leaving full screen or closing the layer; deleting it here would
  // leave g_video.primary dangling.
  if (!surface || surface == g_video.primary) return;
  delete surface;
}

void* plat_SurfaceLock(PLAT_SURFACE* surface, int32_t* pitch) {
  // Locks do not nest: a second lock gets null and leaves the pitch unwritten.
  if (!surface || surface->locked) return nullptr;
  surface->locked = true;
  if (pitch) *pitch = surface->pitch;
  return surface->pixels.data();
}

void plat_SurfaceUnlock(PLAT_SURFACE* surface) {
  if (!surface || !surface->locked) return;
  surface->locked = false;
  if (surface->primary) plat_VideoPresentSurface(surface);
}

void plat_SurfaceGetFormat(const PLAT_SURFACE* surface, PLAT_PIXEL_FORMAT* format) {
  if (!format) return;
  *format = surface ? surface->format : PLAT_PIXEL_FORMAT{};
}

// Copies raw pixels, so only the bit counts must agree and differing masks are not converted. A
// rectangle clipped away completely still answers 0; an empty or reversed one answers -1. Blitting
// onto the primary does not show it: that takes an unlock or plat_VideoPresentSurface.
int32_t plat_SurfaceBlit(PLAT_SURFACE* dst, const PLAT_RECT* dst_rect, PLAT_SURFACE* src, const PLAT_RECT* src_rect) {
  if (!dst || !src || dst->locked || src->locked || dst->format.bits != src->format.bits) return -1;
  PLAT_RECT d = dst_rect ? *dst_rect : PLAT_RECT{0, 0, dst->width, dst->height};
  PLAT_RECT s = src_rect ? *src_rect : PLAT_RECT{0, 0, src->width, src->height};
  if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top) return -1;
  int32_t bpp = bytes_of(dst->format.bits);
  int32_t dw = d.right - d.left, dh = d.bottom - d.top;
  int32_t sw = s.right - s.left, sh = s.bottom - s.top;
  if (dw == sw && dh == sh) {
    // Unscaled: whole clipped rows at a time, the same pixels the scaled walk would copy.
    int32_t x0 = std::max({d.left, 0, d.left - s.left});
    // The bounds are the destination columns that both surfaces cover. Copying source columns 2-4
    // of a 4-wide surface to column -1 gives x0 = max(-1, 0, -3) = 0 and x1 = min(2, 4, -1 + 2) =
    // 1: one column, read from source column 2 + 1 = 3.
    int32_t x1 = std::min({d.right, dst->width, d.left + (src->width - s.left)});
    for (int32_t y = d.top; y < d.bottom && x0 < x1; ++y) {
      int32_t sy = s.top + (y - d.top);
      if (y < 0 || y >= dst->height || sy < 0 || sy >= src->height) continue;
      std::memcpy(
          dst->pixels.data() + static_cast<size_t>(y) * dst->pitch + static_cast<size_t>(x0) * bpp,
          src->pixels.data() + static_cast<size_t>(sy) * src->pitch + static_cast<size_t>(s.left + (x0 - d.left)) * bpp,
          static_cast<size_t>(x1 - x0) * bpp);
    }
    return 0;
  }
  for (int32_t y = d.top; y < d.bottom; ++y) {
    if (y < 0 || y >= dst->height) continue;
    // The position is scaled from the unclipped rectangle and rounded down, so clipping never
    // shifts the picture. Stretching 2 rows to 4 takes source rows 0, 0, 1, 1.
    int32_t sy = s.top + static_cast<int32_t>(static_cast<int64_t>(y - d.top) * sh / dh);
    if (sy < 0 || sy >= src->height) continue;
    uint8_t* drow = dst->pixels.data() + static_cast<size_t>(y) * dst->pitch;
    const uint8_t* srow = src->pixels.data() + static_cast<size_t>(sy) * src->pitch;
    for (int32_t x = d.left; x < d.right; ++x) {
      if (x < 0 || x >= dst->width) continue;
      int32_t sx = s.left + static_cast<int32_t>(static_cast<int64_t>(x - d.left) * sw / dw);
      if (sx < 0 || sx >= src->width) continue;
      std::memcpy(drow + x * bpp, srow + sx * bpp, static_cast<size_t>(bpp));
    }
  }
  return 0;
}

void plat_VideoPresentImage(const void* pixels, int32_t width, int32_t height, int32_t pitch,
                            const PLAT_PIXEL_FORMAT* format) {
  // The caller must provide pitch x height readable bytes, padding of the last row included, since
  // the whole block is copied below.
  if (!pixels || !format_valid(format) || width < 1 || height < 1 || pitch < width * bytes_of(format->bits)) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
  // An unchanged frame stays on the window as it is.
  if (!g_video.shown || !same_as_last(bytes, width, height, pitch, *format)) {
    g_video.last_source.assign(bytes, bytes + static_cast<size_t>(pitch) * static_cast<size_t>(height));
    g_video.last_w = width;
    g_video.last_h = height;
    g_video.last_pitch = pitch;
    g_video.last_format = *format;
    g_video.rgb_stale = true;
    g_video.shown = false;
    show_last();
  }
  // Told of unchanged images too, with the caller's own pointer rather than the kept copy.
  if (g_present_watch) g_present_watch(pixels, width, height, pitch, format);
}

void plat_VideoPresentSurface(PLAT_SURFACE* surface) {
  if (!surface) return;
  plat_VideoPresentImage(surface->pixels.data(), surface->width, surface->height, surface->pitch, &surface->format);
}

namespace {

// Rebuilt only when a colour mask differs from the last build, so alternating between two 16-bit
// formats converts all 65536 values at each switch. The pointer is good until the next rebuild or
// plat_VideoClose.
const uint32_t* table16(const PLAT_PIXEL_FORMAT& f) {
  const PLAT_PIXEL_FORMAT& had = g_video.lut_format;
  if (g_video.lut16.empty() || had.red_mask != f.red_mask || had.green_mask != f.green_mask ||
      had.blue_mask != f.blue_mask) {
    g_video.lut16.resize(65536);
    for (uint32_t p = 0; p < 65536; ++p) g_video.lut16[p] = true_colour(p, f);
    g_video.lut_format = f;
  }
  return g_video.lut16.data();
}

}  // namespace

bool plat_VideoSetPalette(const uint8_t rgb[768]) {
  if (!rgb) return false;
  std::memcpy(g_palette, rgb, sizeof(g_palette));
  // Frames of 16 or 32 bits do not use the palette, so they are neither redrawn nor reported. Here
  // the watch gets the kept copy, as the caller's image may be gone.
  if (!g_video.last_source.empty() && g_video.last_format.bits == 8) {
    g_video.rgb_stale = true;
    g_video.shown = false;
    show_last();
    if (g_present_watch)
      g_present_watch(g_video.last_source.data(), g_video.last_w, g_video.last_h, g_video.last_pitch,
                      &g_video.last_format);
  }
  return plat_IsWindow(g_video.window);
}

void plat_VideoGetPalette(uint8_t rgb[768]) {
  if (rgb) std::memcpy(rgb, g_palette, sizeof(g_palette));
}

bool plat_VideoLastFrame(uint32_t* pixels, int32_t capacity, int32_t* width, int32_t* height) {
  // A frame presented without a window is converted here, on first reading. Width and height are
  // written only on success.
  bring_rgb_up_to_date();
  size_t count = g_video.last_rgb.size();
  if (count == 0 || !pixels || capacity < 0 || static_cast<size_t>(capacity) < count) return false;
  std::memcpy(pixels, g_video.last_rgb.data(), count * 4);
  if (width) *width = g_video.last_w;
  if (height) *height = g_video.last_h;
  return true;
}

void plat_VideoSetPresentWatch(PLAT_PRESENT_WATCH watch) { g_present_watch = watch; }

int64_t plat_VideoWindowDraws() { return g_video.window_draws; }

// Unlike plat_VideoLastFrame, this reads at the renderer's output size, with scaling and bars
// included, so capacity must cover the window rather than the image.
bool plat_VideoReadScreen(uint32_t* pixels, int32_t capacity, int32_t* width, int32_t* height) {
  if (!pixels || !ensure_renderer()) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_video.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  if (capacity < 0 || static_cast<int64_t>(capacity) < static_cast<int64_t>(w) * h) return false;
  if (SDL_RenderReadPixels(g_video.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels, w * 4) != 0) return false;
  // The top byte of this SDL format carries no colour, so it is cleared to give plain 0x00RRGGBB
  // values.
  for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i) pixels[i] &= 0xFFFFFF;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}
