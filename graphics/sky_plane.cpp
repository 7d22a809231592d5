// The software sky: the cloud deck as a textured plane at half resolution, and the dithered
// sky and ground bands toward and below the horizon.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/draw_view.h"
#include "graphics/sky.h"
#include "graphics/viewcam.h"

namespace {
// Distances of the far lines (world units).
constexpr double kPlaneFar = 0x4E200000;         // 320,000 ft: the end of the textured deck
constexpr double kBandFar = 0x75300000;          // 480,000 ft: the sky band's far line below the deck
constexpr double kAboveBandHeight = -0x3E80000;  // the sky band's far height above the deck
constexpr double kGroundNear = 0x8000000;        // 32,768 ft: the ground band's near line

// What one frame of the plane works with, in the roll-free frame of the half view.
struct _PLANE {
  double sin_p, cos_p;        // sky pitch
  double sin_r, cos_r;        // sky roll
  double sin_y, cos_y;        // sky yaw
  double scale;               // half-resolution projection scale
  double cx, cy;              // half-resolution centre in pixels
  double deck;                // deck height above the eye (world units)
  double offset_x, offset_z;  // texture offset of the camera (world units)
  int32_t above;
};

// The roll-free downward offset of the line through a point ahead at height h, distance d.
double LineOffset(const _PLANE& p, double h, double d) {
  double vy = h * p.cos_p - d * p.sin_p;
  double vz = d * p.cos_p + h * p.sin_p;
  if (vz <= 1.0) return vy > 0 ? -1e9 : 1e9;
  return -vy / vz * p.scale;
}

// The half view's blocks (inclusive) and the pixel clip window they must stay inside.
struct _BLOCKS {
  int32_t bx0, by0, bx1, by1;
  int32_t fx0, fy0, fx1, fy1;  // blocks wholly inside the clip window (inclusive)
};

// Writes a 2 x 2 block at half-resolution (bx, by): the pair on the top row, swapped below.
// 16-bit targets take the two rows as 32-bit stores; 8-bit ones the ramp's palette indices.
inline void PutBlock(const _SCREEN_VIEW& view, const _BLOCKS& b, int32_t bx, int32_t by, uint32_t pair16,
                     uint16_t pair8) {
  uint8_t* top = view.pixels + static_cast<int64_t>(2 * by) * view.pitch;
  if (bx >= b.fx0 && bx <= b.fx1 && by >= b.fy0 && by <= b.fy1) {
    if (view.bytes == 2) {
      uint32_t swapped = (pair16 >> 16) | (pair16 << 16);
      std::memcpy(top + 4 * bx, &pair16, 4);
      std::memcpy(top + view.pitch + 4 * bx, &swapped, 4);
    } else {
      uint16_t swapped = static_cast<uint16_t>((pair8 >> 8) | (pair8 << 8));
      std::memcpy(top + 2 * bx, &pair8, 2);
      std::memcpy(top + view.pitch + 2 * bx, &swapped, 2);
    }
    return;
  }
  // A block on the clip window's edge: only its pixels inside.
  for (int32_t row = 0; row < 2; ++row) {
    int32_t y = 2 * by + row;
    if (y < view.clip_y0 || y >= view.clip_y1) continue;
    uint8_t* line = top + static_cast<int64_t>(row) * view.pitch;
    for (int32_t col = 0; col < 2; ++col) {
      int32_t x = 2 * bx + col;
      if (x < view.clip_x0 || x >= view.clip_x1) continue;
      int32_t high = (col ^ row) & 1;
      if (view.bytes == 2) {
        uint16_t px = static_cast<uint16_t>(high ? pair16 >> 16 : pair16);
        std::memcpy(line + 2 * x, &px, 2);
      } else {
        line[x] = static_cast<uint8_t>(high ? pair8 >> 8 : pair8);
      }
    }
  }
}

// What one line of constant depth draws.
enum : int32_t { LINE_NONE, LINE_TEXTURE, LINE_BAND, LINE_GROUND };
struct _LINE {
  int32_t kind;
  uint32_t u, v;   // texture position of the first block (world units, wrapping)
  int32_t du, dv;  // per block along the line
  const uint8_t* fade;
  const _SKY_RAMP* ramp;
  int32_t position;  // gradient ramp position, 16.16
};

// The span of one line: blocks (minor(i) + base) along the major axis from first to last.
// Row lines walk x and take y from the offsets; column lines the other way round.
template <bool Rows, int32_t Kind>
void DrawSpan(const _SCREEN_VIEW& view, const _BLOCKS& b, const int32_t* offsets, int32_t base, int32_t first,
              int32_t last, int32_t step, _LINE line) {
  const int32_t lo = Rows ? b.by0 : b.bx0, hi = Rows ? b.by1 : b.bx1;
  const int32_t origin = Rows ? b.bx0 : b.by0;
  for (int32_t i = first;; i += step) {
    int32_t minor = base + offsets[i - origin];
    if (minor >= lo && minor <= hi) {
      int32_t bx = Rows ? i : minor, by = Rows ? minor : i;
      if constexpr (Kind == LINE_TEXTURE) {
        uint8_t texel = sky_CloudTexture[((line.v >> 19) & 0xFF) * 256 + ((line.u >> 19) & 0xFF)];
        int32_t index = line.fade[texel];
        PutBlock(view, b, bx, by, sky_CloudRamp.pair16[index], sky_CloudRamp.pair8[index]);
      } else {
        const _SKY_RAMP& r = *line.ramp;
        int32_t index = ((line.position >> 8) + static_cast<int32_t>(sky_DitherNext())) >> 8;
        if (index >= r.count) index = r.count - 1;
        if (index < 0) index = 0;
        PutBlock(view, b, bx, by, r.pair16[index], r.pair8[index]);
      }
    }
    if constexpr (Kind == LINE_TEXTURE) {
      line.u += static_cast<uint32_t>(line.du * step);
      line.v += static_cast<uint32_t>(line.dv * step);
    }
    if (i == last) break;
  }
}

template <bool Rows>
void DrawLine(const _SCREEN_VIEW& view, const _BLOCKS& b, const int32_t* offsets, int32_t base, int32_t first,
              int32_t last, int32_t step, const _LINE& line) {
  if (line.kind == LINE_TEXTURE)
    DrawSpan<Rows, LINE_TEXTURE>(view, b, offsets, base, first, last, step, line);
  else if (line.kind != LINE_NONE && line.ramp->count > 0)
    DrawSpan<Rows, LINE_BAND>(view, b, offsets, base, first, last, step, line);
}

int32_t ClampInt(double v) {
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

void RenderPlane(const _SCREEN_VIEW& view) {
  _PLANE p;
  const double k = 1.0 / 65536.0;
  p.sin_p = fix_Sin(sky_Pitch) * k;
  p.cos_p = fix_Sin(sky_Pitch + FIX_QUARTER_TURN) * k;
  p.sin_r = fix_Sin(sky_Roll) * k;
  p.cos_r = fix_Sin(sky_Roll + FIX_QUARTER_TURN) * k;
  p.sin_y = fix_Sin(sky_Yaw) * k;
  p.cos_y = fix_Sin(sky_Yaw + FIX_QUARTER_TURN) * k;
  p.scale = view.scale > 0 ? view.scale : 1;
  p.cx = view.centre_x / 128.0;
  p.cy = view.centre_y / 128.0;
  p.deck = (static_cast<double>(sky_CloudDeck) * 65536.0) - sky_Altitude;
  p.above = sky_AboveCloud;
  uint32_t cam_x = static_cast<uint32_t>(view_CameraPosition.x);
  if (p.above) cam_x = 0u - cam_x;
  p.offset_x = static_cast<double>(cam_x);
  p.offset_z = static_cast<double>(static_cast<uint32_t>(view_CameraPosition.z));

  // The far lines: the deck's end, the sky band's end, the ground band's end.
  const double plane_far = LineOffset(p, p.deck, kPlaneFar);
  const double band_far = p.above ? LineOffset(p, kAboveBandHeight, kPlaneFar) : LineOffset(p, -sky_Altitude, kBandFar);
  const double ground_far = LineOffset(p, -sky_Altitude, kGroundNear);
  const _SKY_RAMP& band_ramp = p.above ? sky_SkyAboveRamp : sky_SkyBelowRamp;

  // The half view (inclusive block bounds) and its blocks wholly inside the clip window.
  _BLOCKS b;
  b.bx0 = view.clip_x0 / 2, b.by0 = view.clip_y0 / 2;
  b.bx1 = (view.clip_x1 - 1) / 2, b.by1 = (view.clip_y1 - 1) / 2;
  b.fx0 = (view.clip_x0 + 1) / 2, b.fy0 = (view.clip_y0 + 1) / 2;
  b.fx1 = view.clip_x1 / 2 - 1, b.fy1 = view.clip_y1 / 2 - 1;
  if (b.bx1 < b.bx0 || b.by1 < b.by0) return;

  // The case: lines along rows or columns, walked in the case's directions.
  const int32_t line_case = sky_SelectLineCase(sky_Roll);
  const bool rows = line_case <= 4;
  const int32_t roll_bits = sky_Roll >> 16;
  // The digital line's minor offsets along the major axis (Bresenham: one more block whenever
  // the error term turns positive), the same for every line.
  const int32_t major0 = rows ? b.bx0 : b.by0, major1 = rows ? b.bx1 : b.by1;
  const int32_t minor0 = rows ? b.by0 : b.bx0, minor1 = rows ? b.by1 : b.bx1;
  const int32_t length = major1 - major0 + 1;
  static int32_t offsets[4096];
  if (length > 4096) return;
  const double slope = rows ? (p.cos_r != 0 ? p.sin_r / p.cos_r : 0) : (p.sin_r != 0 ? p.cos_r / p.sin_r : 0);
  const bool straight = line_case == 1 || line_case == 2 || line_case == 5 || line_case == 6;
  {
    int32_t major_abs = ClampInt(std::fabs(rows ? p.cos_r : p.sin_r) * 65536.0 * p.scale) >> 16;
    int32_t minor_abs = ClampInt(std::fabs(rows ? p.sin_r : p.cos_r) * 65536.0 * p.scale) >> 16;
    if (major_abs <= 0) major_abs = 1;
    int32_t sign = slope < 0 ? -1 : 1;
    int32_t error = 2 * minor_abs - major_abs, offset = 0;
    for (int32_t i = 0; i < length; ++i) {
      offsets[i] = straight ? 0 : offset;
      if (error > 0) {
        offset += sign;
        error += 2 * (minor_abs - major_abs);
      } else {
        error += 2 * minor_abs;
      }
    }
  }
  const int32_t low = *std::min_element(offsets, offsets + length);
  const int32_t high = *std::max_element(offsets, offsets + length);
  // Line bases that touch the view; the walk starts at the deck's side.
  const int32_t base_first = minor0 - high, base_last = minor1 - low;
  bool from_high;
  if (rows)
    from_high = roll_bits > 0x80 || roll_bits < -0x80;  // upside down: upward from the bottom edge
  else
    from_high = sky_Roll >= 0;  // leftward from the right edge
  // Blocks within a line: the case's direction.
  bool reverse;
  switch (line_case) {
    case 2:
    case 4:
    case 6:
    case 8: reverse = true; break;
    default: reverse = false;
  }
  const int32_t first = reverse ? major1 : major0, last = reverse ? major0 : major1, step = reverse ? -1 : 1;
  // Along the true line, one block of the major axis is 1 / cos r (rows) or 1 / sin r (columns).
  const double along_step = rows ? (p.cos_r != 0 ? 1.0 / p.cos_r : 0) : (p.sin_r != 0 ? 1.0 / p.sin_r : 0);

  for (int32_t n = 0; n <= base_last - base_first; ++n) {
    const int32_t base = from_high ? base_last - n : base_first + n;
    // The line's first block and its roll-free offset and along position.
    const int32_t minor_first = base + offsets[first - major0];
    const double ex = (rows ? first : minor_first) + 0.5 - p.cx;
    const double ey = (rows ? minor_first : first) + 0.5 - p.cy;
    double dy = -ex * p.sin_r + ey * p.cos_r;
    const double along = ex * p.cos_r + ey * p.sin_r;
    if (straight) dy = rows ? (base + 0.5 - p.cy) * p.cos_r : -(base + 0.5 - p.cx) * p.sin_r;
    _LINE line = {};
    if (dy < plane_far) {
      // The deck point seen on the line: its depth D and its ground distance ahead G.
      double up = -dy * p.cos_p + p.scale * p.sin_p;
      if (up <= 0) continue;
      double t = p.deck / up;
      double depth = t * p.scale;
      double ground_fwd = (p.scale * p.cos_p + dy * p.sin_p) * t;
      double right = along * t, right_step = along_step * t;
      double wx = ground_fwd * p.sin_y + right * p.cos_y;
      double wz = ground_fwd * p.cos_y - right * p.sin_y;
      line.kind = LINE_TEXTURE;
      line.u = static_cast<uint32_t>(static_cast<int64_t>(std::floor(p.offset_x + wx)));
      line.v = static_cast<uint32_t>(static_cast<int64_t>(std::floor(p.offset_z + wz)));
      line.du = ClampInt(std::round(right_step * p.cos_y));
      line.dv = ClampInt(std::round(-right_step * p.sin_y));
      int64_t d16 = static_cast<int64_t>(depth / 16.0);
      int64_t level = (d16 - 0xC00000) >> 9;
      if (level < 0) level = 0;
      if (level > 0xF000) level = 0xF000;
      line.fade = sky_FadeTable[level >> 12];
    } else if (dy < band_far) {
      double span = band_far - plane_far;
      double f = span > 0 ? (dy - plane_far) / span : 0;
      line.kind = LINE_BAND;
      line.ramp = &band_ramp;
      line.position = static_cast<int32_t>(f * 9.0 * 65536.0);
    } else if (!p.above && dy < ground_far) {
      // The ground ramp position: 0 at 480,000 ft to 14 at 32,768 ft, linear in 1/distance.
      double down = dy * p.cos_p - p.scale * p.sin_p;
      double fwd = p.scale * p.cos_p + dy * p.sin_p;
      double inv = 0;
      if (down > 0 && sky_Altitude > 0 && fwd > 0) inv = down / (fwd * sky_Altitude);
      double inv_far = 1.0 / kBandFar, inv_near = 1.0 / kGroundNear;
      double f = (inv - inv_far) / (inv_near - inv_far);
      if (f < 0) f = 0;
      if (f > 1) f = 1;
      line.kind = LINE_GROUND;
      line.ramp = &sky_GroundRamp;
      line.position = static_cast<int32_t>(f * 14.0 * 65536.0);
    } else {
      continue;
    }
    if (rows)
      DrawLine<true>(view, b, offsets, base, first, last, step, line);
    else
      DrawLine<false>(view, b, offsets, base, first, last, step, line);
  }
}
}  // namespace

int32_t sky_SelectLineCase(_BINANGLE roll) {
  int32_t dx = fix_Sin(roll + FIX_QUARTER_TURN), dy = fix_Sin(roll);
  int32_t bits = roll >> 16;
  if (std::abs(dx) >= std::abs(dy)) {
    if (dy == 0) return roll == 0 ? 1 : 2;
    return roll >= 0 ? 3 : 4;
  }
  if (dx == 0) return bits == 0x80 ? 5 : 6;
  return bits >= 0x80 || bits <= -0x80 ? 7 : 8;
}

bool sky_BeginPlaneSw() { return sky_ClassifyCamera(); }

void sky_DrawPlaneSw() {
  _SCREEN_VIEW& view = draw_CurrentView;
  if (!view.pixels) return;
  // The plane works on the half view: the clip window, the centre and the scale halved.
  const int32_t centre_x = view.centre_x, centre_y = view.centre_y, scale = view.scale;
  bool skip = sky_BeginPlaneSw();
  if (!skip) {
    view.centre_x = centre_x / 2;
    view.centre_y = centre_y / 2;
    view.scale = scale / 2;
    // Both rotation sets from the sky angles while drawing, then from the camera's own.
    fix_SinCosSet(sky_Yaw, sky_Pitch, sky_Roll, &view_CameraMatrix.angles);
    fix_SinCosSet(-sky_Yaw, -sky_Pitch, -sky_Roll, &view_CameraMatrix.world_to_view);
    RenderPlane(view);
    view_RebuildCameraMatrix();
  }
  view.centre_x = centre_x;
  view.centre_y = centre_y;
  view.scale = scale;
}
