// The blackout and redout overlays: a tint of the software frame, a translucent fan through
// the plug-in.
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/hw3d.h"
#include "graphics/tri.h"
#include "graphics/util_pixel.h"

// Both draw routines pass one gate that clamps the shared intensity to 0..0xFFF, then shift it
// right by 4 to a strength of 0..255. The software path hands that to a viewport tint; the
// hardware path makes it the vertex alpha of four triangles around the view's centre. Neither
// releases the lock it asks for, so unlocking is left to the caller.
int32_t frame_BlackoutMode = 0;
int32_t frame_BlackoutIntensity = 0;

namespace {

// Drawn only with a mode and in views with the cockpit layer; the intensity is clamped and
// stored back first.
bool blackout_wanted() {
  if (!frame_BlackoutMode || !(view_Flags & 0x100)) return false;
  if (frame_BlackoutIntensity < 0) frame_BlackoutIntensity = 0;
  if (frame_BlackoutIntensity > 0xFFF) frame_BlackoutIntensity = 0xFFF;
  return true;
}

_POLY_VERTEX fan_vertex(int32_t x, int32_t y, int32_t alpha) {
  _POLY_VERTEX v{};
  v.screen_x = x;
  v.screen_y = y;
  v.depth = 0x1000;
  v.light = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
  return v;
}

}  // namespace

void frame_DrawBlackoutSw() {
  if (!blackout_wanted()) return;
  disp_Lock();
  // Strength 8 or less leaves the frame untouched: 0x80 gives 8 and is skipped, 0x90 gives 9 and
  // tints, 0xFFF gives 255, capped to 250.
  int32_t strength = frame_BlackoutIntensity >> 4;
  if (strength <= 8) return;
  if (strength > 0xFA) strength = 0xFA;
  util_TintViewport(frame_BlackoutMode == 1 ? 0 : 0xC0, 0, 0, strength);
}

void frame_DrawBlackoutHw() {
  if (!blackout_wanted()) return;
  disp_LockForCaps(1);
  if (!hw3d_Descriptor.hw3d_DrawColourPolygon) return;
  int32_t level = frame_BlackoutIntensity >> 4;
  int32_t edge = level < 0xFF ? level : 0xFF;
  // The centre trails the edge by 0x40, so the view closes in from its corners: 0x800 gives edge
  // 0x80 and centre 0x40.
  int32_t centre = level - 0x40 > 0 ? level - 0x40 : 0;
  const _SCREEN_VIEW& s = disp_ScreenView;
  _POLY_VERTEX c = fan_vertex(s.centre_x, s.centre_y, centre);
  _POLY_VERTEX a = fan_vertex(s.sub_x0, s.sub_y0, edge), b = fan_vertex(s.sub_x1, s.sub_y0, edge);
  _POLY_VERTEX d = fan_vertex(s.sub_x1, s.sub_y1, edge), e = fan_vertex(s.sub_x0, s.sub_y1, edge);
  uint32_t colour = frame_BlackoutMode == 1 ? 0 : 0xFF;
  hw3d_Descriptor.hw3d_DrawColourPolygon(&c, &a, &b, colour, 0x20000, 0);
  hw3d_Descriptor.hw3d_DrawColourPolygon(&c, &d, &b, colour, 0x20000, 0);
  hw3d_Descriptor.hw3d_DrawColourPolygon(&c, &d, &e, colour, 0x20000, 0);
  hw3d_Descriptor.hw3d_DrawColourPolygon(&c, &a, &e, colour, 0x20000, 0);
}
