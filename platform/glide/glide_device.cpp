// The 3-D runtime's window: open and close within the frame-buffer memory, the clip window,
// clears, the swap, the buffers' locks and read-back, and the board's control.
#include <algorithm>
#include <cstring>

#include "platform/glide/glide_internal.h"

namespace {

// Keeps one window's front and back buffers as plain memory in the shared session and records the
// calls in the trace; nothing is drawn. Opening needs an initialised session and checks the size
// against the board's memory, then allocates both copies. Locks hand out pointers into them, an
// unlock converts 32-bit pixels, the swap exchanges the two, and the read-back copies pixels out;
// all of these depend on the window being open. Clip, clear, mask and control calls only leave a
// trace line.
bool resolution_size(int32_t resolution, int32_t* width, int32_t* height) {
  switch (resolution) {
    case GR_RESOLUTION_640x480: *width = 640, *height = 480; return true;
    case GR_RESOLUTION_800x600: *width = 800, *height = 600; return true;
    case GR_RESOLUTION_1024x768: *width = 1024, *height = 768; return true;
  }
  return false;
}

// Null for a buffer that has no copy, which makes the lock, unlock and read-back answer 0.
std::vector<uint16_t>* buffer_copy(int32_t buffer) {
  GlideSession& s = glide_Session();
  if (buffer == GR_BUFFER_FRONTBUFFER) return &s.front;
  if (buffer == GR_BUFFER_BACKBUFFER) return &s.back;
  return nullptr;
}

// Alpha drops out and each colour keeps its top bits: 0x00FF8040 gives 0xF800, 0x0400 and 0x0008,
// together 0xFC08.
uint16_t to_565(uint32_t argb) {
  return static_cast<uint16_t>((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F));
}

}  // namespace

extern "C" {

FxBool grSstWinOpen(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colour_format, int32_t origin,
                    int32_t colour_buffers, int32_t aux_buffers) {
  GlideSession& s = glide_Session();
  int32_t width = 0, height = 0;
  bool ok = s.initialised && !s.window_open && resolution_size(resolution, &width, &height) && colour_buffers >= 1 &&
            colour_buffers <= 3 && aux_buffers >= 0 && aux_buffers <= 1;
  if (ok) {
    // Every buffer holds 16-bit pixels; two boards in scan-line interleave hold half the lines each.
    uint64_t needed = static_cast<uint64_t>(colour_buffers + aux_buffers) * width * height * 2;
    // At 800 x 600 with two colour buffers and one auxiliary, 2880000 bytes are needed: too many
    // for 2 MB (2097152), but within the 4194304 of an interleaved pair.
    uint64_t memory = static_cast<uint64_t>(s.board.fb_megabytes) << 20;
    if (s.board.sli) memory *= 2;
    ok = needed <= memory;
  }
  if (ok) {
    s.window_open = true;
    s.width = width, s.height = height;
    s.colour_buffers = colour_buffers, s.aux_buffers = aux_buffers;
    // Rows are 1024 pixels apart at every resolution, so pixel (x, y) is at y * 1024 + x; the
    // memory check above counts the visible width only.
    s.front.assign(static_cast<size_t>(GLIDE_ROW_PIXELS) * height, 0);
    s.back.assign(static_cast<size_t>(GLIDE_ROW_PIXELS) * height, 0);
    s.wide_buffer = -1;
  }
  glide_Trace("grSstWinOpen(%lu, %d, %d, %d, %d, %d, %d) = %d", static_cast<unsigned long>(window), resolution, refresh,
              colour_format, origin, colour_buffers, aux_buffers, ok ? 1 : 0);
  return ok ? 1 : 0;
}

void grSstWinClose() {
  GlideSession& s = glide_Session();
  s.window_open = false;
  s.front.clear();
  s.back.clear();
  s.wide.clear();
  s.wide_buffer = -1;
  glide_Trace("grSstWinClose()");
}

FxBool grSstControl(uint32_t code) {
  glide_Trace("grSstControl(%u) = 1", code);
  return 1;
}

void grClipWindow(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  glide_Trace("grClipWindow(%d, %d, %d, %d)", static_cast<int32_t>(x0), static_cast<int32_t>(y0),
              static_cast<int32_t>(x1), static_cast<int32_t>(y1));
}

void grBufferClear(GrColor colour, GrAlpha alpha, uint16_t depth) {
  glide_Trace("grBufferClear(0x%08X, %u, 0x%04X)", colour, alpha, depth);
}

void grBufferSwap(int32_t interval) {
  GlideSession& s = glide_Session();
  // The vectors trade storage without copying, so the back buffer now holds the former front
  // frame, and a pointer from an earlier lock follows its pixels to the other buffer.
  if (s.window_open) s.front.swap(s.back);
  glide_Trace("grBufferSwap(%d)", interval);
}

void grColorMask(FxBool rgb, FxBool alpha) { glide_Trace("grColorMask(%d, %d)", rgb, alpha); }

void grLfbConstantAlpha(GrAlpha alpha) { glide_Trace("grLfbConstantAlpha(%u)", alpha); }

FxBool grLfbLock(int32_t type, int32_t buffer, int32_t write_mode, int32_t origin, FxBool pixel_pipeline,
                 GrLfbInfo* info) {
  GlideSession& s = glide_Session();
  std::vector<uint16_t>* copy = buffer_copy(buffer);
  // The caller must set info->size beforehand. There is one 32-bit copy, so a second 32-bit lock
  // is refused until the first is unlocked, while 5:6:5 locks are not counted.
  bool ok = s.window_open && copy && info && info->size == static_cast<int32_t>(sizeof(GrLfbInfo)) &&
            (write_mode == GR_LFBWRITEMODE_565 || write_mode == GR_LFBWRITEMODE_8888) &&
            origin == GR_ORIGIN_UPPER_LEFT && (write_mode == GR_LFBWRITEMODE_565 || s.wide_buffer < 0);
  if (ok) {
    // A 32-bit lock writes into a copy of its own, turned into 5:6:5 pixels at the unlock.
    if (write_mode == GR_LFBWRITEMODE_8888) {
      // Starts from zero instead of the buffer's pixels, and the unlock converts the whole copy,
      // so pixels the caller leaves unwritten turn black.
      s.wide.assign(static_cast<size_t>(GLIDE_ROW_PIXELS) * s.height, 0);
      s.wide_buffer = buffer;
      info->lfb_ptr = s.wide.data();
      info->stride_in_bytes = GLIDE_ROW_PIXELS * 4;
    } else {
      info->lfb_ptr = copy->data();
      info->stride_in_bytes = GLIDE_ROW_PIXELS * 2;
    }
    info->write_mode = write_mode;
    info->origin = origin;
  }
  glide_Trace("grLfbLock(%d, %d, %d, %d, %d) = %d {stride %u}", type, buffer, write_mode, origin, pixel_pipeline,
              ok ? 1 : 0, ok ? info->stride_in_bytes : 0);
  return ok ? 1 : 0;
}

FxBool grLfbUnlock(int32_t type, int32_t buffer) {
  GlideSession& s = glide_Session();
  std::vector<uint16_t>* copy = buffer_copy(buffer);
  bool ok = s.window_open && copy;
  if (ok && s.wide_buffer == buffer) {
    for (size_t i = 0; i < copy->size() && i < s.wide.size(); ++i) (*copy)[i] = to_565(s.wide[i]);
    s.wide.clear();
    s.wide_buffer = -1;
  }
  glide_Trace("grLfbUnlock(%d, %d) = %d", type, buffer, ok ? 1 : 0);
  return ok ? 1 : 0;
}

FxBool grLfbReadRegion(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t dst_stride,
                       void* dst) {
  GlideSession& s = glide_Session();
  std::vector<uint16_t>* copy = buffer_copy(buffer);
  // The sums can wrap at 32 bits: x = 0xFFFFFFFF with width 2 gives 1, which passes the edge test
  // and is caught only by x + width >= x.
  bool ok = s.window_open && copy && dst && x + width <= static_cast<uint32_t>(s.width) &&
            y + height <= static_cast<uint32_t>(s.height) && x + width >= x && y + height >= y &&
            dst_stride >= width * 2;
  if (ok) {
    auto* out = static_cast<uint8_t*>(dst);
    for (uint32_t row = 0; row < height; ++row)
      std::memcpy(out + static_cast<size_t>(row) * dst_stride,
                  copy->data() + static_cast<size_t>(y + row) * GLIDE_ROW_PIXELS + x, width * 2);
  }
  glide_Trace("grLfbReadRegion(%d, %u, %u, %u, %u, %u) = %d", buffer, x, y, width, height, dst_stride, ok ? 1 : 0);
  return ok ? 1 : 0;
}

// Rows of the returned frame are 1024 pixels apart, not width; after a swap the same pointer shows
// the back buffer.
const uint16_t* grTestPresentedFrame(int32_t* width, int32_t* height) {
  GlideSession& s = glide_Session();
  if (width) *width = s.window_open ? s.width : 0;
  if (height) *height = s.window_open ? s.height : 0;
  return s.window_open ? s.front.data() : nullptr;
}

}  // extern "C"
