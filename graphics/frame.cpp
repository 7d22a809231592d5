// Screen services of every frame: the shake, the frame rate, the glare palette, screen fills
// and edges, time compression, the end of a frame and the rasteriser family.
#include "graphics/frame.h"

#include <cmath>
#include <cstring>

#include "graphics/dd.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/frame_hooks.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/print.h"
#include "shell/session_flags.h"
#include "shell/util.h"

// Provides the per-frame services around the picture: shake, frame rate, glare palette, fills,
// time compression and the final flip. The shake is a pair of calls: frame_ApplyScreenShake shifts
// the current and display views, and frame_RemoveScreenShake takes the same stored offset off
// again. The frame rate and the glare palette carry state from one frame to the next, so they rely
// on being called regularly. Work belonging to other modules goes through these hooks, which are
// tested for null before use.
_FRAME_HOOKS frame_Hooks;

_FRAME_SHAKE frame_ShakeOffset;
float frame_ShakeAmplitude = 0.0f;
int32_t frame_Rate = 0;
int32_t frame_GlareRequest = 0;
uint8_t frame_WorkingPalette[768];
uint8_t frame_NormalPalette[768];

namespace {

// Amplitude to strength.
const _CURVE_POINT kShakeCurve[] = {{0.0f, 0.0f}, {0.5f, 0.05f}, {0.75f, 0.2f}, {1.0f, 1.0f}};
// The signs (x, y) of the eight shake patterns, by frame_Counter & 7.
const int8_t kShakeSigns[8][2] = {{1, 1}, {-1, 0}, {1, -1}, {0, 1}, {-1, -1}, {1, 0}, {-1, 1}, {0, -1}};

// The frame-rate measurement: lives for the whole run (count -1 before the first frame).
struct RateState {
  // -1 makes the next measurement only record its start time, without counting a frame.
  int32_t count = -1;
  uint32_t start = 0;
};
RateState g_rate;

// Whether the tinted working palette is on screen; cleared when the normal one returns.
uint8_t g_tinted_shown = 0;

// Sign 1 adds the stored offset and -1 subtracts it, so both records must still hold their shifted
// values when the shake is removed.
void shift_views(int32_t sign) {
  const _FRAME_SHAKE& s = frame_ShakeOffset;
  for (_SCREEN_VIEW* v : {&draw_CurrentView, &disp_ScreenView}) {
    v->centre_x += sign * s.x_sub;
    v->centre_y += sign * s.y_sub;
    v->shake_x += sign * s.x;
    v->shake_y += sign * s.y;
  }
}

}  // namespace

void frame_ApplyScreenShake() {
  // Cleared before the early return, so that removing the shake after an unshaken frame shifts by
  // nothing.
  frame_ShakeOffset = _FRAME_SHAKE{0, 0, 0, 0};
  if (frame_ShakeAmplitude == 0.0f) return;
  float strength = util_CurveLookup(frame_ShakeAmplitude, kShakeCurve, 4, nullptr);
  // At width 640, amplitude 1.0 gives 0.025 x 640 = 16 pixels; amplitude 0.5 has strength 0.05,
  // and 0.8 rounds to 1 pixel.
  int32_t p = static_cast<int32_t>(std::lround(strength * 0.025f * static_cast<float>(disp_ScreenView.width)));
  int32_t q = p * 128;
  // Over eight successive frames the signs sum to zero on both axes, so the picture shakes around
  // its place without drifting.
  const int8_t* sign = kShakeSigns[frame_Counter & 7];
  frame_ShakeOffset = _FRAME_SHAKE{sign[0] * q, sign[1] * q, sign[0] * p, sign[1] * p};
  shift_views(1);
}

// Call once per frame_ApplyScreenShake: the offset is kept, so a second call would shift the views
// again.
void frame_RemoveScreenShake() {
  shift_views(-1);
  frame_ShakeAmplitude = 0.0f;
}

int32_t frame_MeasureFrameRate() {
  uint32_t now = app_TickCount.load();
  if (g_rate.count == -1) {
    g_rate.count = 0;
    g_rate.start = now;
    return frame_Rate;
  }
  ++g_rate.count;
  // Unsigned subtraction stays right when the tick count wraps past 2^32.
  uint32_t elapsed = now - g_rate.start;
  if (elapsed == 0 || elapsed < 40) return frame_Rate;
  // 0x280000 is 40 in 16.16, and half the divisor is added to round to nearest: 30 frames in 40
  // ticks give 0x1E0000, or 30.0. The product needs 64 bits, as it passes 32 bits from 1639
  // frames.
  uint64_t rate = (static_cast<uint64_t>(static_cast<uint32_t>(g_rate.count)) * 0x280000u + elapsed / 2) / elapsed;
  frame_Rate = static_cast<int32_t>(rate);
  g_rate.count = 0;
  g_rate.start = now;
  return frame_Rate;
}

void frame_ResetFrameRate() {
  g_rate = RateState{};
  frame_Rate = 0;
}

void frame_UseMmxRasteriser() {
  rast_SelectFamily(2);
  rast_ClearSpanState();
}

void frame_UsePlainRasteriser() {
  rast_SelectFamily(1);
  rast_ClearSpanState();
}

void frame_ResetWorkingPalette() { std::memcpy(frame_WorkingPalette, frame_NormalPalette, 768); }

// A request uploads the tinted palette; the first call without one puts the normal palette back,
// and further calls do nothing until the next request.
void frame_UpdateGlarePalette() {
  if (frame_GlareRequest) {
    pal_SetRange(frame_WorkingPalette, 0, 256);
    dd_ApplyPalette();
    frame_GlareRequest = 0;
    g_tinted_shown = 1;
  } else if (g_tinted_shown) {
    pal_SetRange(frame_NormalPalette, 0, 256);
    dd_ApplyPalette();
    g_tinted_shown = 0;
  }
}

void frame_FillScreen(uint32_t value) {
  const _SCREEN_VIEW& v = disp_ScreenView;
  if (!v.pixels || v.pitch <= 0 || v.height <= 0) return;
  // Counts whole 32-bit words, so up to three bytes at the end stay unfilled when the size is not
  // a multiple of 4.
  size_t words = static_cast<size_t>(v.height) * static_cast<size_t>(v.pitch) / 4;
  for (size_t i = 0; i < words; ++i) std::memcpy(v.pixels + i * 4, &value, 4);
}

void frame_ClearScreenEdges() {
  const _SCREEN_VIEW& v = disp_ScreenView;
  if (!v.pixels || v.pitch <= 0 || v.height < 2) return;
  // A clip top of 20 clears rows 0 to 20, which is 21 rows; the clamp keeps the fill inside the
  // buffer.
  int32_t top = v.clip_y0 + 1;
  if (top > v.height) top = v.height;
  if (top > 0) std::memset(v.pixels, 0, static_cast<size_t>(top) * v.pitch);
  std::memset(v.pixels + static_cast<size_t>(v.height - 2) * v.pitch, 0, static_cast<size_t>(2) * v.pitch);
}

void frame_SetTimeCompression(int32_t factor) {
  if (!session_IsLocal || !session_IsMission) return;
  app_SetTimeCompression(factor);
  // Without the game text the message is left out.
  const _TEXT_RESOURCE_ENTRY* text = bin_GetEntry(bin_GameStrings, 327);
  // The factor is already in force here, so a missing text or hook costs only the message.
  if (!text || !text->data || !frame_Hooks.post_message) return;
  char line[256];
  print_Format(text->data, line, sizeof line, factor);
  frame_Hooks.post_message(line);
}

void frame_SetTimeCompressionC(int32_t factor) { frame_SetTimeCompression(factor); }

void frame_CancelTimeCompression() {
  // The stick is asked only while time is compressed.
  if (frame_TimeCompression.load() != 1 && frame_Hooks.stick_moved && frame_Hooks.stick_moved())
    frame_SetTimeCompression(1);
}

void frame_EndFrame() {
  // The cursor must come before the flip, or it would miss the picture being shown.
  if (frame_Hooks.cursor_frame) frame_Hooks.cursor_frame();
  disp_Flip();
}
