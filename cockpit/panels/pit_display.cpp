// Cockpit display utilities: the display geometry words, the saved drawing target around panel and HUD paints, the
// scaled rectangles, the closure rate, the map zoom, the block fill and the map display set-up.
#include "cockpit/panels/pit_display.h"

#include <cstdlib>
#include <cstring>

#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/rast.h"
#include "shell/app_state.h"
#include "shell/util.h"
#include "world/dcb.h"

// Holds the scales, origin and zoom that the cockpit's 2-D drawing shares, and the helpers that
// use them. Panel painters draw between frame_SaveViewport and frame_RestoreViewport; the
// rectangle helpers turn layout units into pixels with whatever scale and origin were set last, so
// those must be set before drawing.
int32_t pit_DisplayScaleX = 0x10000;
int32_t pit_DisplayScaleY = 0x10000;
int32_t pit_DisplayOrigin[2] = {0, 0};
int32_t pit_MarkerScale = 0x10000;
int32_t pit_MapZoom = 0x10000 * 4;
_ATTITUDE pit_FrozenCockpitAngles;
_ATTITUDE pit_MapAngles;

namespace {

// The target saved by frame_SaveViewport: one level, overwritten by the next save.
_SCREEN_VIEW g_saved;

// The horizontal scale serves both axes here. The product is taken in 64 bits before the shift: 10
// at scale 0x20000 gives 20.
int32_t scaled(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * pit_DisplayScaleX) >> 16); }

void load_rotation(const _ATTITUDE& a) {
  _SINCOS_SET set;
  fix_SinCosSet(a.yaw, a.pitch, a.roll, &set);
  fix_LoadRotation(&set);
}

}  // namespace

void frame_ZoomMap(int32_t step) {
  // Widened to 64 bits so that a large step cannot overflow before the limits apply. A positive
  // step lowers the zoom: 0x18000 - 0x8000 is 0x10000, which is raised to 0x14000.
  int64_t zoom = static_cast<int64_t>(pit_MapZoom) - step;
  if (zoom < PIT_MAP_ZOOM_MIN) zoom = PIT_MAP_ZOOM_MIN;
  if (zoom > PIT_MAP_ZOOM_MAX) zoom = PIT_MAP_ZOOM_MAX;
  pit_MapZoom = static_cast<int32_t>(zoom);
}

void frame_SaveViewport() {
  g_saved = draw_CurrentView;
  // With neither the frozen view nor a player aircraft, the rotation loaded earlier stays in
  // force.
  if ((view_Flags & VIEW_EYE_INSIDE2) && !view_LookTransition)
    load_rotation(pit_FrozenCockpitAngles);
  else if (Player.object)
    load_rotation(Player.object->attitude);
}

void frame_RestoreViewport() {
  // Only the depth of the saved view is read; the view made current is the screen's, whatever was
  // saved.
  if (g_saved.bytes == 2)
    rast_SelectFamily(3);
  else
    rast_SelectFamily(app_State.has_mmx ? 2 : 1);
  draw_SetCurrentView(&disp_ScreenView);
}

void frame_ScaledLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t ox = pit_DisplayOrigin[0], oy = pit_DisplayOrigin[1];
  gfx_PutRectOutline(scaled(x0) + ox, scaled(y0) + oy, scaled(x1) + ox, scaled(y1) + oy);
}

void frame_ScaledFillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t ox = pit_DisplayOrigin[0], oy = pit_DisplayOrigin[1];
  gfx_PutRectFill(scaled(x0) + ox, scaled(y0) + oy, scaled(x1) + ox, scaled(y1) + oy);
}

int32_t frame_ClosureRate(const DCB* other, const DCB* own) {
  if (!other || !own) return 0;
  _FIX_VECTOR d, d2;
  fix_VecWrapSub(&other->position, &own->position, &d);
  const auto* o = static_cast<const _CLIENT_DCB*>(other);
  const auto* s = static_cast<const _CLIENT_DCB*>(own);
  // The separation one displacement later; the range now less this range is positive while the
  // objects approach.
  d2 = {fix_WrapSub(fix_WrapAdd(d.x, o->displacement.x), s->displacement.x),
        fix_WrapSub(fix_WrapAdd(d.y, o->displacement.y), s->displacement.y),
        fix_WrapSub(fix_WrapAdd(d.z, o->displacement.z), s->displacement.z)};
  const int64_t c = static_cast<int64_t>(fix_VecLengthFast(&d)) - fix_VecLengthFast(&d2);
  const uint64_t magnitude = static_cast<uint64_t>(c < 0 ? -c : c);
  // The scaling works on the unsigned size, and the sign returns at the end. A change of 65536
  // gives k = 378, which the half-word swap turns into 378.0 in 16.16, and q = 37252.
  const uint32_t k = static_cast<uint32_t>(((magnitude << 4) * 0x17af28ull) >> 32);
  const uint32_t r = (k << 16) | (k >> 16);
  const int32_t q = static_cast<int32_t>(r) / 665;
  const int32_t result = util_AirspeedForAltitude(q, own->position.y) >> 16;
  return c < 0 ? -result : result;
}

void frame_FillBlock(void* destination, uint32_t value, int32_t count) {
  if (!destination || count <= 0) return;
  auto* p = static_cast<uint32_t*>(destination);
  // Whole blocks of 32 bytes only: a count of 100 writes 96 bytes.
  for (int32_t i = 0; i < count / 32; ++i, p += 8)
    for (int32_t w = 0; w < 8; ++w) p[w] = value;
}

void pit_MapViewSet() {
  pit_DisplayScaleX = pit_DisplayScaleY = disp_ScreenView.width_ratio;
  // Needs the scale set just above; the product exceeds 32 bits before the shift.
  pit_MarkerScale = static_cast<int32_t>((((static_cast<int64_t>(256) * pit_DisplayScaleX) * pit_MapZoom) >> 16));
  load_rotation(_ATTITUDE{0, 0, 0});
  if (Player.object) pit_MapAngles = Player.object->attitude;
}
