// The HUD's four tapes (airspeed, height, vertical speed, angle of attack), the heading scale and the waypoint
// steering caret.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cockpit/hud/hud.h"
#include "graphics/stroke.h"
#include "shell/bin.h"

namespace {

// One tape's layout.
struct _TAPE {
  // Distance from the centre column 128, so -85 puts the tape's column at 43. The sign gives the
  // side of the display, while left_scale alone gives the side of the ticks.
  int32_t x0;
  const _HUD_SYMBOL* box;
  int32_t number_edge;  // relative to the centre column
  int32_t caption;
  bool left_scale;  // ticks from x0 + 3 to the left, labels ending 8 units beyond (airspeed, vertical speed)
  // Without this, labels below zero are left out although their ticks are still drawn.
  bool signed_labels;
};
// The row index is the tape argument of hud_BoxedReadout and also the index into
// hud_TapeReference, so the order must not change.
const _TAPE kTapes[4] = {
    {67, hud_SymBoxA, 67 + 4, 0x17f, true, false},
    {-67, hud_SymBoxB, -67 + 19, 0x180, false, false},
    {-85, hud_SymBoxA, -85 + 4, 0x181, true, true},
    {85, hud_SymBoxC, 85 + 17, 0x182, false, true},
};

constexpr int32_t kCaptionY = 50, kScaleY = 104, kBoxY = 158;

// In the default rounding mode halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes
// 14.
int32_t round_even(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Whole-unit tick lines, shifted by the centre offset.
void tick(int32_t x0, int32_t y, int32_t x1) {
  const int32_t ox = hud_Frame.offset_x, oy = hud_Frame.offset_y;
  hud_LineSub((x0 << 7) + ox, (y << 7) + oy, (x1 << 7) + ox, (y << 7) + oy);
}

void text_at(const char* text, int32_t x, int32_t y, int32_t flags) { hud_TextSub(text, x << 7, y << 7, flags); }

}  // namespace

// Works in steps of ten to a tick: v is the value, r the reference the scale is drawn around, and
// the pointer shows v - r. The reference persists between calls, so the pointer moves first and
// the scale follows after 140.
void hud_BoxedReadout(int32_t tape) {
  if (tape < 0 || tape > 3) return;
  const _TAPE& t = kTapes[tape];
  char text[24];
  int32_t v = 0;
  switch (tape) {
    case 0:
      v = round_even(hud_Input.speed * 40.0f * 3600.0f / 1000.0f);
      std::snprintf(text, sizeof text, "%4d", v);
      break;
    case 1: {
      // Rounded twice, as the tape counts tens: 12.5 reads 12 in the box and gives v = 1.
      const int32_t h = round_even(hud_Input.height);
      v = round_even(static_cast<float>(h) / 10.0f);
      std::snprintf(text, sizeof text, "%5d", h);
      break;
    }
    case 2:
      v = round_even(hud_Input.vertical * 40.0f);
      // The minus is printed apart to keep it in the first place: -12 becomes "- 12".
      if (v < 0)
        std::snprintf(text, sizeof text, "-%3d", -v);
      else
        std::snprintf(text, sizeof text, "%4d", v);
      break;
    default: {
      v = round_even(hud_Input.angle_of_attack * 10.0f);
      // Division truncates towards zero, so -25 shows as -2, and -9 to -1 show 0 without a sign.
      const int32_t q = v / 10;
      if (q < 0)
        std::snprintf(text, sizeof text, " -%3d", -q);
      else
        std::snprintf(text, sizeof text, "%5d", q);
      break;
    }
  }
  const int32_t column = 128 + t.x0;
  hud_SymbolDraw(t.box, column, kBoxY, hud_Colour, 1);
  text_at(text, 128 + t.number_edge, kBoxY, STROKE_END_AT_X);
  const _TEXT_RESOURCE_ENTRY* caption = bin_GetEntry(bin_GameStrings, t.caption);
  if (caption && caption->data && caption->data[0]) text_at(caption->data, 128 + t.number_edge, kCaptionY, 2);

  int32_t& r = hud_TapeReference[tape];
  int32_t d = 0;
  if (r == HUD_NO_REFERENCE) {
    r = v;
  } else {
    d = v - r;
    // Drags the reference along so that the pointer stops at its limit: v = 631 with r = 350 gives
    // r = 491 and d = 140.
    if (d > 140 || d < -140) {
      r = d > 0 ? v - 140 : v + 140;
      d = v - r;
    }
  }
  // 140 steps span 42 units, the same 14 ticks of 3 units as the scale; d = 140 puts the pointer
  // at 104 - 42 = 62.
  const int32_t offset = -(42 * 128 * d / 140);
  const int32_t pointer_y = (kScaleY * 128 + offset) / 128;
  if (t.left_scale)
    hud_SymbolDraw(hud_SymPointerRight, column - 2, pointer_y, hud_Colour, 1);
  else
    hud_SymbolDraw(hud_SymPointerLeft, column + 2, pointer_y, hud_Colour, 1);

  const int32_t m = r % 10;
  const int32_t f = round_even(static_cast<float>(m) * 3.0f / 10.0f);
  // The top tick is 16 above the reference, so after 16 steps of 3 units tick r / 10 lands on row
  // 104 + f.
  int32_t l = r / 10 + 16;
  const int32_t start = t.left_scale ? column + 3 : column - 3;
  int32_t y = kScaleY - 51 + f;
  int32_t state = -1;
  const int32_t ticks = m == 0 ? 33 : 32;
  for (int32_t count = 0; count < ticks; ++count) {
    y += 3;
    int32_t end = column;
    const bool test = t.signed_labels ? (std::abs(l) % 5 == 0) : (l % 5 == 0);
    bool major = false;
    // Negative state means no multiple of five has been met yet; from the first one on, the
    // countdown from 4 marks every fifth tick.
    if (state < 0) {
      if (test) {
        major = true;
        state = 4;
      }
    } else if (state == 0) {
      major = true;
      state = 4;
    } else {
      --state;
    }
    if (major) {
      end += t.left_scale ? -2 : 2;
      const bool label = t.signed_labels || l >= 0;
      if (label) {
        if (tape == 2 && l < 0)
          std::snprintf(text, sizeof text, "-%2d", -l);
        else if (tape == 0 || tape == 2)
          std::snprintf(text, sizeof text, "%3d", l);
        else
          std::snprintf(text, sizeof text, "%d", l);
        if (t.left_scale)
          text_at(text, start - 8, y, STROKE_END_AT_X);
        else
          text_at(text, start + 8, y, STROKE_START_AT_X);
      }
    }
    tick(start, y, end);
    --l;
  }
}

void hud_HeadingScaleDraw() {
  const float yaw = static_cast<float>(hud_Input.yaw & 0x1ffffff);
  // Just below a full turn this rounds up to 3600, so the box can read 360.
  const int32_t h10 = round_even(yaw * 10.0f / 512.0f * 360.0f / 65536.0f);
  const int32_t h = h10 / 10, tenths = h10 % 10;
  hud_SymbolDraw(hud_SymHeadingBox, 128, 38, hud_Colour, 1);
  char text[24];
  std::snprintf(text, sizeof text, "%03d", h);
  text_at(text, 128, 35, STROKE_HALF_LINE_UP);
  // The scale starts 11 degrees left of the heading; at the twelfth step d equals h and x is 128 -
  // f.
  int32_t d = h - 11;
  if (d < 0) d += 360;
  const int32_t f = round_even(static_cast<float>(tenths) * 3.0f / 10.0f);
  int32_t x = 128 - 36 - f;
  for (int32_t step = 0; step < 22; ++step) {
    if (d > 359) d = 0;
    x += 3;
    if (d % 10 == 0) {
      const int32_t ox = hud_Frame.offset_x, oy = hud_Frame.offset_y;
      hud_LineSub((x << 7) + ox, (36 << 7) + oy, (x << 7) + ox, (41 << 7) + oy);
      const int32_t gap = d - h;
      // Leaves out labels that would run into the heading box. The last two tests catch the same
      // closeness across north, as with h = 358 and d = 0.
      if (!((gap >= -2 && gap <= 3) || gap < -355 || gap > 356)) {
        std::snprintf(text, sizeof text, "%02d", (d / 10) % 36);
        text_at(text, x, 36, STROKE_HALF_LINE_UP);
      }
    } else if (d % 5 == 0) {
      const int32_t ox = hud_Frame.offset_x, oy = hud_Frame.offset_y;
      hud_LineSub((x << 7) + ox, (36 << 7) + oy, (x << 7) + ox, (39 << 7) + oy);
    }
    ++d;
  }
}

void hud_SteeringCaretDraw() {
  if (!hud_Input.has_waypoint) return;
  int32_t offset = 0;
  if (!(hud_Input.mode_flags & 0x10)) {
    // Shifting left by 7 drops everything above the 25-bit turn, and the signed shift back yields
    // the shorter way round: bearing 1 degree and yaw 359 give about +2.
    const uint32_t diff =
        (static_cast<uint32_t>(hud_Input.waypoint_bearing) << 7) - (static_cast<uint32_t>(hud_Input.yaw) << 7);
    int32_t b = static_cast<int32_t>(diff) >> 7;
    b = b < -0x100000 ? -0x100000 : (b > 0x100000 ? 0x100000 : b);
    // At the clamp of 0x100000 (11.25 degrees) a is 33 << 16; with scale_x at 0x10000 the offset
    // is 33 * 128, or 33 units. The product needs 64 bits.
    const int64_t a = (static_cast<int64_t>(33) * 4096 * b) >> 16;
    offset = static_cast<int32_t>(((a * hud_Frame.scale_x) >> 16) >> 9);
  }
  hud_SymbolDraw(hud_SymCaret, 128 + (offset >> 7), 38, hud_Colour, 1);
}
