// The software sky: the cloud deck as a textured plane at half resolution, and the dithered
// sky and ground bands toward and below the horizon.
#include <cmath>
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

// Writes a 2 x 2 block at half-resolution (bx, by): the pair on the top row, swapped below.
void PutBlock(const _SCREEN_VIEW& view, int32_t bx, int32_t by, uint32_t pair16, uint16_t pair8) {
  for (int32_t row = 0; row < 2; ++row) {
    int32_t y = 2 * by + row;
    if (y < view.clip_y0 || y >= view.clip_y1) continue;
    uint8_t* line = view.pixels + static_cast<int64_t>(y) * view.pitch;
    for (int32_t col = 0; col < 2; ++col) {
      int32_t x = 2 * bx + col;
      if (x < view.clip_x0 || x >= view.clip_x1) continue;
      int32_t half = (col ^ row) & 1;  // top row low then high; the row below swapped
      if (view.bytes == 2) {
        uint16_t px = static_cast<uint16_t>(half ? pair16 >> 16 : pair16);
        std::memcpy(line + 2 * x, &px, 2);
      } else if (view.bytes == 1) {
        line[x] = static_cast<uint8_t>(half ? pair8 >> 8 : pair8);
      }
    }
  }
}

// A dithered entry of the work ramp at position (16.16).
void PutGradient(const _SCREEN_VIEW& view, int32_t bx, int32_t by, const _SKY_RAMP& ramp, int32_t position) {
  int32_t index = ((position >> 8) + static_cast<int32_t>(sky_DitherNext())) >> 8;
  if (index < 0) index = 0;
  if (index >= ramp.count) index = ramp.count - 1;
  if (index < 0) return;
  PutBlock(view, bx, by, ramp.pair16[index], ramp.pair8[index]);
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
  double plane_far = LineOffset(p, p.deck, kPlaneFar);
  double band_far = p.above ? LineOffset(p, kAboveBandHeight, kPlaneFar) : LineOffset(p, -sky_Altitude, kBandFar);
  double ground_far = LineOffset(p, -sky_Altitude, kGroundNear);
  const _SKY_RAMP& band_ramp = p.above ? sky_SkyAboveRamp : sky_SkyBelowRamp;

  // The half view (inclusive block bounds).
  int32_t bx0 = view.clip_x0 / 2, by0 = view.clip_y0 / 2;
  int32_t bx1 = (view.clip_x1 - 1) / 2, by1 = (view.clip_y1 - 1) / 2;
  for (int32_t by = by0; by <= by1; ++by) {
    for (int32_t bx = bx0; bx <= bx1; ++bx) {
      double ex = bx + 0.5 - p.cx, ey = by + 0.5 - p.cy;
      // Into the roll-free frame: the horizon runs along (cos r, sin r) on the screen.
      double along = ex * p.cos_r + ey * p.sin_r;
      double dy = -ex * p.sin_r + ey * p.cos_r;
      if (dy < plane_far) {
        // The view ray (along, -dy, scale) in the pitch frame: up and forward components.
        double up = -dy * p.cos_p + p.scale * p.sin_p;
        double fwd = p.scale * p.cos_p + dy * p.sin_p;
        if (up <= 0) continue;
        double t = p.deck / up;
        double depth = t * p.scale;  // along the view axis
        double ground_fwd = fwd * t, ground_right = along * t;
        // The ground directions rotated by the sky yaw: forward (sin y, cos y), right (cos y, -sin y).
        double wx = ground_fwd * p.sin_y + ground_right * p.cos_y;
        double wz = ground_fwd * p.cos_y - ground_right * p.sin_y;
        uint32_t u = static_cast<uint32_t>(static_cast<int64_t>(std::floor(p.offset_x + wx)));
        uint32_t v = static_cast<uint32_t>(static_cast<int64_t>(std::floor(p.offset_z + wz)));
        uint8_t texel = sky_CloudTexture[((v >> 19) & 0xFF) * 256 + ((u >> 19) & 0xFF)];
        int64_t d16 = static_cast<int64_t>(depth / 16.0);
        int64_t level = (d16 - 0xC00000) >> 9;
        if (level < 0) level = 0;
        if (level > 0xF000) level = 0xF000;
        int32_t index = sky_FadeTable[level >> 12][texel];
        PutBlock(view, bx, by, sky_CloudRamp.pair16[index], sky_CloudRamp.pair8[index]);
      } else if (dy < band_far) {
        double span = band_far - plane_far;
        double f = span > 0 ? (dy - plane_far) / span : 0;
        PutGradient(view, bx, by, band_ramp, static_cast<int32_t>(f * 9.0 * 65536.0));
      } else if (!p.above && dy < ground_far) {
        // The ground ramp position: 0 at 480,000 ft to 14 at 32,768 ft, linear in 1/distance.
        double down = dy * p.cos_p - p.scale * p.sin_p;
        double fwd = p.scale * p.cos_p + dy * p.sin_p;
        double inv = 0;
        if (down > 0 && sky_Altitude > 0) inv = down / (fwd * sky_Altitude);
        double inv_far = 1.0 / kBandFar, inv_near = 1.0 / kGroundNear;
        double f = (inv - inv_far) / (inv_near - inv_far);
        if (f < 0) f = 0;
        if (f > 1) f = 1;
        PutGradient(view, bx, by, sky_GroundRamp, static_cast<int32_t>(f * 14.0 * 65536.0));
      }
    }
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
