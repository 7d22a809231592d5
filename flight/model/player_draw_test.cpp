// The aircraft draw routine: the ground shadow below its height limit, the model, nothing from the own cockpit,
// and the own exhaust plume on the hardware path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/terrain.h"
#include "world/dcb_draw_fixture.h"
#include "world/fx.h"

namespace {

// Draws a small box model over flat terrain and judges the draw routine by the triangles and
// sprites that the base fixture records. SetUp builds the terrain, camera and model, and a test
// then places an object and calls player_DrawAircraft on it. Player.object and bit 0x100 of
// view_Flags decide whether that object counts as the own aircraft and whether it is seen from its
// cockpit. Terrain, flags, hooks and plume are globals, so they are put back afterwards.
constexpr int32_t kGround = 40 << 16;  // terrain height byte 10
constexpr int32_t kCamera = 0x300000;

class AircraftDraw : public ObjectDrawTest {
 protected:
  void SetUp() override {
    ObjectDrawTest::SetUp();
    hardware();
    heights_.assign(TERRAIN_HEIGHT_BYTES, 10);
    terrain_Heights = heights_.data();
    view_CameraPosition = {0, kCamera, 0};
    view_RebuildCameraMatrix();
    PAKW_MODEL m;
    m.name = "jet";
    m.meshes.push_back(box_mesh({colour_entry(3)}, {-0x8000, -0x8000, -0x8000}, {0x8000, 0x8000, 0x8000}));
    PAKW_PART part;
    part.mesh = 0;
    m.lods.push_back({0x20000000, {part}});
    model_ = load("jet.pak", m);
    ASSERT_NE(model_, nullptr);
    saved_flags_ = view_Flags;
    view_Flags &= ~0x100u;
  }
  void TearDown() override {
    view_Flags = saved_flags_;
    terrain_Heights = nullptr;
    Player.object = nullptr;
    ObjectDrawTest::TearDown();
  }
  // Triangles drawn with every corner on the terrain under the camera.
  int32_t on_ground() const {
    // The expected view height is kGround - kCamera = 0x280000 - 0x300000 = -0x80000, which holds
    // while the camera is level. The box at 0x100000 above the ground sits near +0x80000, so its
    // faces are not counted.
    int32_t n = 0;
    for (const RecordedPolygon& p : recorded) {
      bool flat = true;
      for (const _POLY_VERTEX& v : p.v) flat = flat && std::abs(v.view_y - (kGround - kCamera)) < 64;
      n += flat ? 1 : 0;
    }
    return n;
  }
  std::vector<uint8_t> heights_;
  _PAK_HEADER* model_ = nullptr;
  uint32_t saved_flags_ = 0;
};

TEST_F(AircraftDraw, TheShadowFallsOnTheTerrainOnlyBelowTheHeightLimit) {
  struct Case {
    const char* what;
    int32_t above;
    bool shadow;
  };
  // The limit itself is excluded: 0xc7ffff still casts a shadow and 0xc80000 does not.
  const Case cases[] = {{"low", 0x100000, true}, {"just below", 0xc7ffff, true}, {"at the limit", 0xc80000, false}};
  for (const Case& c : cases) {
    recorded.clear();
    DCB* o = place(model_, {0, kGround + c.above, 0x6000000});
    player_DrawAircraft(o);
    EXPECT_EQ(on_ground() > 0, c.shadow) << c.what;
    EXPECT_GT(static_cast<int32_t>(recorded.size()), on_ground()) << c.what << ": the model itself";
  }
}

TEST_F(AircraftDraw, TheOwnAircraftIsNotDrawnFromItsCockpitAndTrailsItsPlumeOtherwise) {
  DCB* o = place(model_, {0, kGround + 0x100000, 0x400000});
  Player.object = o;
  view_Flags |= 0x100u;
  player_DrawAircraft(o);
  EXPECT_TRUE(recorded.empty());
  EXPECT_TRUE(recorded_sprites.empty());
  view_Flags &= ~0x100u;
  // The plume is emptied first, so the sprites found below come from this one draw.
  fx_ResetPlume(nullptr);
  player_DrawAircraft(o);
  EXPECT_FALSE(recorded.empty());
  EXPECT_FALSE(recorded_sprites.empty()) << "the exhaust plume";
  // Another aircraft has no plume of its own.
  recorded_sprites.clear();
  Player.object = nullptr;
  player_DrawAircraft(o);
  EXPECT_TRUE(recorded_sprites.empty());
  fx_ResetPlume(nullptr);
}

TEST_F(AircraftDraw, TheFlightOverlayDrawsTheDebugAxesOfTheOwnAircraftOnly) {
  // The hooks are plain function pointers, so their lambdas cannot capture and the counters must
  // be static. Static values outlive the test, hence the explicit zeroing.
  static int32_t overlay, axes;
  overlay = axes = 0;
  player_Hooks.flight_overlay = [] { return overlay; };
  Plane.current_class.slots.debug_axes = [] { ++axes; };
  DCB* o = place(model_, {0, kGround + 0x100000, 0x400000});
  Player.object = o;
  player_DrawAircraft(o);
  EXPECT_EQ(axes, 0) << "overlay off";
  overlay = 1;
  player_DrawAircraft(o);
  EXPECT_EQ(axes, 1);
  Player.object = nullptr;
  player_DrawAircraft(o);
  EXPECT_EQ(axes, 1) << "another aircraft";
  Player.object = o;
  view_Flags |= 0x100u;
  player_DrawAircraft(o);
  EXPECT_EQ(axes, 1) << "from the cockpit";
  Plane.current_class.slots.debug_axes = nullptr;
  player_Hooks.flight_overlay = nullptr;
  fx_ResetPlume(nullptr);
}

}  // namespace
