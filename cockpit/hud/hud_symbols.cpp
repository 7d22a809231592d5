// The HUD's flight symbols: the vector-symbol painters, the flight-path marker, the waterline and the pitch ladder.
#include <cstdio>

#include "cockpit/hud/hud.h"
#include "graphics/fix_project.h"
#include "graphics/stroke.h"
#include "graphics/viewcam.h"

namespace {

using S = _HUD_SYMBOL;
// Turns the aircraft's attitude and motion into strokes on the HUD plane. Symbols are small tables
// of pen moves that two painters walk, one upright in whole units and one rotated in 1/128 units.
// The flight-path marker projects the motion vector through the camera, while the pitch ladder
// projects one rung and its neighbour and spaces the others from them. Projected points get
// hud_Frame's offsets before they are drawn, so hud_Draw has to set up that frame and the view
// first.
constexpr int16_t M = 0, D = 1;
// The painters stop only at command 2, so each symbol table must finish with this entry.
constexpr S kEnd = {2, 0, 0, 0};

// 0x2000000 / 36, rounded down; hud_RungDisplayAngle's added bias makes up for the lost fraction.
constexpr int32_t kTen = 0xe38e3;  // 10 degrees as a 25-bit angle

// The point projected onto the HUD plane (1/128 unit, relative to the projection centre).
_FIX_SCREEN_POINT project(const _FIX_VECTOR& v) {
  _FIX_SCREEN_POINT p;
  fix_Project(&v, &p);
  return p;
}

// Degrees of a display angle: the high 32 bits of D x 0xb400.
int32_t degrees(int32_t d) { return static_cast<int32_t>((static_cast<int64_t>(d) * 0xb400) >> 32); }

// Draws one rung between its left end a and right end b. Positive angles get solid strokes and
// negative ones dashed, each running 24 units inwards with an unsigned number 8 units outside.
// Within about one 1/512 turn of level it is the horizon: no number, and strokes reaching 24 units
// to both sides of each end.
void rung(_FIX_SCREEN_POINT a, _FIX_SCREEN_POINT b, int32_t angle, bool nose_up) {
  const int32_t d = hud_RungDisplayAngle(angle, nose_up);
  const int32_t d16 = d >> 16;
  const int32_t ox = hud_Frame.offset_x, oy = hud_Frame.offset_y;
  if (d16 < -1 || d16 > 1) {
    char text[16];
    int32_t deg = degrees(d);
    std::snprintf(text, sizeof text, "%d", deg < 0 ? -deg : deg);
    hud_TextSub(text, (((a.x >> 7) - 8) << 7) + ox, (((a.y >> 7) - 1) << 7) + oy, 0);
    hud_TextSub(text, (((b.x >> 7) + 8) << 7) + ox, (((b.y >> 7) - 1) << 7) + oy, 0);
  }
  constexpr int32_t k24 = 24 * 128;
  if (d16 > 1) {
    hud_LineSub(a.x + ox, a.y + oy, a.x + k24 + ox, a.y + oy);
    hud_LineSub(b.x + ox, b.y + oy, b.x - k24 + ox, b.y + oy);
  } else if (d16 < -1) {
    hud_DashedSub(a.x + ox, a.y + oy, a.x + k24 + ox, a.y + oy);
    hud_DashedSub(b.x + ox, b.y + oy, b.x - k24 + ox, b.y + oy);
  } else {
    hud_LineSub(a.x - k24 + ox, a.y + oy, a.x + k24 + ox, a.y + oy);
    hud_LineSub(b.x + k24 + ox, b.y + oy, b.x - k24 + ox, b.y + oy);
  }
}

}  // namespace

// The left half is drawn first, then the pen returns to the anchor for its mirror image.
const S hud_SymWaterline[] = {{M, 0, 0, 0}, {D, -1, 1, 0}, {D, -2, 0, 0}, {D, -5, 0, 0}, {M, 0, 0, 0},
                              {D, 1, 1, 0}, {D, 2, 0, 0},  {D, 5, 0, 0},  kEnd};
const S hud_SymBombDiamond[] = {{M, -2, 0, 0}, {D, 0, -3, 0}, {D, 2, 0, 0}, {D, 0, 3, 0}, {D, -2, 0, 0}, kEnd};
const S hud_SymHeadingBox[] = {{M, -7, -3, 0}, {D, 7, -3, 0}, {D, 7, -9, 0}, {D, -7, -9, 0}, {D, -7, -3, 0},
                               {M, 0, -3, 0},  {M, 0, -2, 0}, {M, 0, 3, 0},  {D, 0, 6, 0},   kEnd};
const S hud_SymCaret[] = {{M, -2, 6, 0}, {D, 0, 3, 0}, {D, 2, 6, 0}, kEnd};
const S hud_SymPointerRight[] = {{M, -2, -2, 0}, {D, 0, 0, 0}, {D, -2, 2, 0}, {D, -2, -2, 0}, kEnd};
const S hud_SymPointerLeft[] = {{M, 2, -2, 0}, {D, 0, 0, 0}, {D, 2, 2, 0}, {D, 2, -2, 0}, kEnd};
// The anchor lies near the right end of this box, but near the left end of the next two.
const S hud_SymBoxA[] = {{M, 5, -4, 0}, {D, -15, -4, 0}, {D, -15, 4, 0}, {D, 5, 4, 0}, {D, 5, -4, 0}, kEnd};
const S hud_SymBoxB[] = {{M, -4, -4, 0}, {D, 20, -4, 0}, {D, 20, 4, 0}, {D, -4, 4, 0}, {D, -4, -4, 0}, kEnd};
const S hud_SymBoxC[] = {{M, -4, -4, 0}, {D, 18, -4, 0}, {D, 18, 4, 0}, {D, -4, 4, 0}, {D, -4, -4, 0}, kEnd};
const S hud_SymDeviationH[] = {
    {M, -40, 0, 0}, {D, 40, 0, 0},   {M, -40, 2, 0}, {D, -40, -2, 0}, {M, 40, 2, 0}, {D, 40, -2, 0},
    {M, -20, 2, 0}, {D, -20, -2, 0}, {M, 20, 2, 0},  {D, 20, -2, 0},  kEnd};
const S hud_SymDeviationV[] = {
    {M, 0, -40, 0}, {D, 0, 40, 0},   {M, 2, -40, 0}, {D, -2, -40, 0}, {M, 2, 40, 0}, {D, -2, 40, 0},
    {M, 2, -20, 0}, {D, -2, -20, 0}, {M, 2, 20, 0},  {D, -2, 20, 0},  kEnd};

void hud_SymbolDraw(const _HUD_SYMBOL* symbol, int32_t ax, int32_t ay, int32_t colour, int32_t factor) {
  if (hud_Probe.symbol) hud_Probe.symbol(symbol, ax, ay);
  gfx_Context.line_colour = colour;
  // Factors 0 and 1 give the same size.
  const int64_t sx = factor ? static_cast<int64_t>(hud_Frame.scale_x) * factor : hud_Frame.scale_x;
  const int64_t sy = factor ? static_cast<int64_t>(hud_Frame.scale_y) * factor : hud_Frame.scale_y;
  int32_t px = ax, py = ay;
  for (const _HUD_SYMBOL* e = symbol; e->command != 2; ++e) {
    const int32_t x = ax + static_cast<int32_t>((e->x * sx) >> 16);
    const int32_t y = ay + static_cast<int32_t>((e->y * sy) >> 16);
    // These strokes bypass hud_Line, so a probe sees the symbol's anchor but not its lines. The
    // rotated painter does the reverse.
    if (e->command == 1) draw_WarpedLine(px * 256, py * 256, x * 256, y * 256, colour);
    px = x;
    py = y;
  }
}

void hud_SymbolDrawRotated(const _HUD_SYMBOL* symbol, int32_t ax, int32_t ay, int32_t angle, int32_t scale) {
  _SINCOS_SET set;
  // Negated as unsigned, so that the lowest int32_t value cannot overflow.
  fix_SinCosSet(0, 0, static_cast<int32_t>(0u - static_cast<uint32_t>(angle)), &set);
  fix_LoadRotation(&set);
  // In 1/128 unit, so that the tilted strokes keep their fractions.
  int32_t px = ax << 7, py = ay << 7;
  for (const _HUD_SYMBOL* e = symbol; e->command != 2; ++e) {
    // The 16.16 scale times 128 gives 1/128 units: x = 5 at scale 5.0 becomes 3200, which is 25
    // units.
    _FIX_VECTOR v = {static_cast<int32_t>((static_cast<int64_t>(e->x) * scale * 128) >> 16),
                     static_cast<int32_t>((static_cast<int64_t>(e->y) * scale * 128) >> 16), 0};
    _FIX_VECTOR r;
    fix_RotateRoll(&v, &r);
    const int32_t x = (ax << 7) + r.x, y = (ay << 7) + r.y;
    if (e->command == 1) hud_LineSub(px, py, x, y);
    px = x;
    py = y;
  }
}

void hud_FlightPathDraw() {
  // A common factor lengthens the vector without turning it, so the marker's direction is
  // unchanged.
  const _FIX_VECTOR motion = {hud_Input.disp_x * 80, hud_Input.disp_y * 80, hud_Input.disp_z * 80};
  _FIX_VECTOR view;
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  fix_RotateYawPitchRollC(&view, &motion);
  const _FIX_SCREEN_POINT p = project(view);
  const int32_t x = p.x + hud_Frame.offset_x, y = p.y + hud_Frame.offset_y;
  hud_CircleSub(x, y, 2 * 128);
  hud_LineSub(x, y - 2 * 128, x, y - 6 * 128);
  hud_LineSub(x - 2 * 128, y, x - 6 * 128, y);
  hud_LineSub(x + 2 * 128, y, x + 6 * 128, y);
  // The bank is shown here, by turning the waterline symbol about the HUD centre; the ladder's
  // rungs are not rolled.
  hud_SymbolDrawRotated(hud_SymWaterline, hud_Frame.centre_x >> 7, hud_Frame.centre_y >> 7, hud_Input.roll,
                        5 * 0x10000);
}

// Folds a rung's angle to the signed pitch that is shown, so that past the vertical the numbers
// fall again: 100 degrees reads 80. The bias keeps truncation from losing a degree, as 10 degrees
// is stored slightly short and would otherwise read 9.
int32_t hud_RungDisplayAngle(int32_t g, bool nose_up) {
  const int32_t g16 = g >> 16;
  if (nose_up) {
    if (g16 < 0x80) return g + 0x8000;
    if (g16 <= 0x100) return 0x1000000 - g + 0x8000;
    return g - 0x2000000;
  }
  if (g16 <= 0x100) return g + 0x10000;
  int32_t d = g - 0x2000000;
  // The limit is -0x81 because the 90-degree rung, stored slightly short, already shifts down to
  // that value and must not be folded. The rung at 260 degrees, 100 below level, is folded and
  // reads 80.
  if ((d >> 16) < -0x81) d = -0x1010000 - d;
  return d + 0x10000;
}

void hud_PitchLadderDraw() {
  hud_ClipLadder();
  const int32_t p = hud_Input.pitch & 0x1ffffff;
  const bool nose_up = (p >> 16) <= 0x100;
  // 0x1200 / 0x10000 is 36 / 512, so this finds the ten-degree step at or below the pitch. At 25
  // degrees the top bits are 35, the step is 2, r is 20 degrees and the remainder e is 5.
  const int32_t r = (((p >> 16) * 0x1200) >> 16) * kTen;
  const int32_t e = p - r;
  _SINCOS_SET set;
  fix_SinCosSet(0, -e, 0, &set);
  fix_LoadRotation(&set);
  const _FIX_VECTOR left = {-5 << 16, 0, 42 << 16}, right = {5 << 16, 0, 42 << 16};
  _FIX_VECTOR t, u;
  fix_RotatePitch(&left, &t);
  fix_RotateRoll(&t, &u);
  const _FIX_SCREEN_POINT l = project(u);
  fix_RotatePitch(&right, &t);
  fix_RotateRoll(&t, &u);
  const _FIX_SCREEN_POINT rt = project(u);
  // The left end is projected again ten degrees further on, to measure the gap between rungs.
  fix_SinCosSet(0, -e + kTen, 0, &set);
  fix_LoadRotation(&set);
  fix_RotatePitch(&left, &t);
  fix_RotateRoll(&t, &u);
  const _FIX_SCREEN_POINT n = project(u);
  const int32_t sx = n.x - l.x, sy = n.y - l.y, vx = rt.x - l.x, vy = rt.y - l.y;
  // Rungs are laid out in equal steps instead of being projected one by one. With k from -2 to 3,
  // a pitch of 25 degrees gives rungs from 0 to 50, and the ladder's clip window cuts off what
  // falls outside.
  auto draw_rung = [&](int32_t k) {
    const _FIX_SCREEN_POINT a = {l.x + k * sx, l.y + k * sy};
    rung(a, {a.x + vx, a.y + vy}, r + k * kTen, nose_up);
  };
  for (int32_t k = 0; k <= 3; ++k) draw_rung(k);
  for (int32_t k = 1; k <= 2; ++k) draw_rung(-k);
  // Later elements in the pass rely on the wider window, so the ladder's own must not stay in
  // force.
  hud_ClipGeneral();
  gfx_SetStrokeFont(0, 0x600, 0x600, 0);
}
