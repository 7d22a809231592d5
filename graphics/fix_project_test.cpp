// The fixed-point projection onto the current view, in 1/128 pixel.
#include "graphics/fix_project.h"

#include <gtest/gtest.h>

#include "graphics/draw_view.h"
#include "graphics/tri.h"

namespace {

TEST(FixProject, ScreenPointsIn128thsOfAPixel) {
  const _SCREEN_VIEW saved = draw_CurrentView;
  const int32_t saved_near = tri_NearPlane;
  draw_CurrentView.scale = 256;
  draw_CurrentView.centre_x = 160 << 7;
  draw_CurrentView.centre_y = 120 << 7;
  tri_NearPlane = 0x1000;
  _FIX_SCREEN_POINT s;
  const _FIX_VECTOR p = {0x10000, 0x8000, 0x20000};
  fix_Project(&p, &s);
  EXPECT_EQ(s.x, (160 + 128) << 7);  // x / z = 0.5 of a scale of 256 pixels
  EXPECT_EQ(s.y, (120 - 64) << 7);
  _FIX_SCREEN_POINT c;
  fix_ProjectC(&c, &p);
  EXPECT_EQ(c.x, s.x);
  EXPECT_EQ(c.y, s.y);

  // Shifts floor: -1 at this depth is a quarter of 1/128 pixel left of the centre.
  const _FIX_VECTOR left = {-1, 0, 0x20000};
  fix_Project(&left, &s);
  EXPECT_EQ(s.x, (160 << 7) - 1);

  // Below the near depth, and behind the eye, the point projects as if at the near depth.
  const _FIX_VECTOR at_near = {0x800, -0x400, 0x1000};
  _FIX_SCREEN_POINT expected;
  fix_Project(&at_near, &expected);
  for (int32_t z : {0x100, 0, -0x50000}) {
    const _FIX_VECTOR q = {0x800, -0x400, z};
    fix_Project(&q, &s);
    EXPECT_EQ(s.x, expected.x) << z;
    EXPECT_EQ(s.y, expected.y) << z;
  }
  EXPECT_EQ(expected.x, (160 << 7) + 128 * 128);  // 0.5 x 256 pixels
  EXPECT_EQ(expected.y, (120 << 7) + 64 * 128);
  draw_CurrentView = saved;
  tri_NearPlane = saved_near;
}

}  // namespace
