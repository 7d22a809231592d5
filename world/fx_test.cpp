// Visual effects: lifetimes and frames, the fire's puffs, scatters on a nearly full pool, debris, streamers,
// models without frames, and the exhaust plume's capacity, colours and hand-over to the plug-in.
#include "world/fx.h"

#include <gtest/gtest.h>

#include "graphics/sky.h"
#include "shell/mem.h"
#include "shell/winput.h"
#include "world/dcb_draw_fixture.h"

namespace {

// Drives the effects by hand: the tests spawn objects in a client world, call their think or draw
// routines directly and check the result. The fixture gives the first twenty effect entries a
// model of four frames, which fixes the expected play times. Spawned objects wait on the pool's
// activation queue until dcb_FlushClient, and a released one is recognised by its mark, so tests
// can count and inspect both. The plume is a global that the fixture does not reset, so its tests
// call fx_ResetPlume first.
class Effects : public ObjectDrawTest {
 protected:
  void SetUp() override {
    ObjectDrawTest::SetUp();
    // Taken before the world and the models are made, so that TearDown can release what follows it
    // in one call.
    mark_ = mem_Alloc(0, 4, 0, "test level mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    session_IsLocal = 1;
    ASSERT_TRUE(dcb_CreateClientWorld());
    // Every effect model: a small square with a material of `frames` frames.
    for (int32_t e = 0; e < LEVEL_FX_SEATS; ++e) use_model(e, 4);
  }
  void TearDown() override {
    dcb_ClearWorlds();
    pak_FlushCache();
    mem_ReleaseFrom(mark_);
    session_IsLocal = 0;
    ObjectDrawTest::TearDown();
  }
  void use_model(int32_t effect, uint8_t frames) {
    // The frames are the materials that follow the first.
    std::vector<PAKW_MATERIAL> materials;
    // A count of 0 still gets one material, so the model can be built while its frame count reads
    // 0.
    for (int32_t i = 0; i < (frames ? frames : 1); ++i) materials.push_back(colour_entry(5 + i));
    materials[0].frames = frames;
    PAKW_MESH mesh = box_mesh(materials, {-0x10000, -0x10000, -0x10000}, {0x10000, 0x10000, 0x10000});
    PAKW_MODEL m = pakw_SingleMesh("fx" + std::to_string(effect), mesh);
    m.lods[0].distance = 0x20000000;
    _PAK_HEADER* model = load("fx" + std::to_string(effect) + "_" + std::to_string(frames) + ".pak", m);
    ASSERT_NE(model, nullptr);
    Level.effect_models[effect] = {model, effect};
    Level.model_slots[effect] = model;
  }
  _DCB_POOL* common() { return &dcb_ClientWorld.pools[DCB_POOL_COMMON]; }
  int32_t used() { return common()->count - dcb_CountFree(common()); }
  static bool released(const DCB* o) { return (o->release_mark & DCB_RELEASE_QUEUED) != 0; }
  void* mark_ = nullptr;
};

// Ticks the object's think routine until it is released; answers the ticks and the frames shown.
int32_t run_until_released(DCB* object, std::vector<int32_t>* frames = nullptr, int32_t limit = 5000) {
  auto* o = static_cast<_CLIENT_DCB*>(object);
  for (int32_t tick = 1; tick <= limit; ++tick) {
    o->think(o);
    // The releasing tick is counted but records no frame, so a run of 32 ticks gives 31 frames.
    if (o->release_mark & DCB_RELEASE_QUEUED) return tick;
    if (frames) frames->push_back(o->anim_frame);
  }
  return -1;
}

TEST_F(Effects, AnExplosionOfFourFramesEndsOnItsThirtySecondTick) {
  DCB* o = fx_SpawnExplosion(&object_.position);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->render_flags, DCB_RENDER_FACE_CAMERA);
  EXPECT_EQ(o->draw, fx_DrawGlare);
  std::vector<int32_t> frames;
  EXPECT_EQ(run_until_released(o, &frames), 32);
  ASSERT_EQ(frames.size(), 31u);
  EXPECT_EQ(frames.front(), 0);
  // Four frames of 8 ticks make 32; index 8 is the ninth tick, already in the second frame.
  EXPECT_EQ(frames[8], 1);
  EXPECT_EQ(frames.back(), 3);
  // The flak burst plays the same way; a model without frames plays one frame of 8 ticks.
  EXPECT_EQ(run_until_released(fx_SpawnFlakBurst(&object_.position)), 32);
  use_model(LEVEL_FX_EX1, 0);
  EXPECT_EQ(run_until_released(fx_SpawnExplosion(&object_.position)), 8);
  EXPECT_EQ(fx_FrameCount(nullptr), 1);
}

TEST_F(Effects, AFireLives1200TicksAndEmitsFortyPuffs) {
  DCB* fire = fx_SpawnFire(&object_.position);
  ASSERT_NE(fire, nullptr);
  // Read once the fire itself exists, so the difference counts its puffs. Only the fire thinks
  // during the run, so no puff ages or ends meanwhile: 1200 / 30 = 40.
  int32_t before = used();
  EXPECT_EQ(run_until_released(fire), 1200);
  EXPECT_EQ(used() - before, 40);
  // The puffs rise and drift away from the fire and grow.
  dcb_FlushClient();
  _CLIENT_DCB* puff = dcb_ClientWorld.active_head;
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->think, fx_ThinkFireSmoke);
  _FIX_VECTOR start = puff->position;
  int32_t scale = puff->scale;
  for (int32_t i = 0; i < 10; ++i) puff->think(puff);
  EXPECT_GT(puff->position.y, start.y);
  EXPECT_GT(puff->scale, scale);
  // Ten ticks were spent above, so a puff lives 512 in all.
  EXPECT_EQ(run_until_released(puff), 502);
}

TEST_F(Effects, AnImpactScatterMakesAsManyImpactsAsThereAreFreeElements) {
  while (dcb_CountFree(common()) > 10) dcb_TakeClientId(common());
  // Ten elements are left for 64 impacts, so the scatter ends early yet still answers the last one
  // made.
  DCB* last = fx_StartImpactScatter(&object_.position);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(dcb_CountFree(common()), 0);
  auto* o = static_cast<_COMMON_DCB*>(last);
  EXPECT_EQ(o->think, fx_ThinkDelayAnimate);
  EXPECT_EQ(o->draw, dcb_Draw);
  EXPECT_LE(o->age, 31);
  // It waits out its delay, then plays from frame 0.
  int32_t delay = o->age;
  // Even a delay of 0 needs one call, because the switch to fx_ThinkAnimate happens inside the
  // think routine.
  for (int32_t i = 0; i < (delay > 0 ? delay : 1); ++i) o->think(o);
  EXPECT_EQ(o->think, fx_ThinkAnimate);
  EXPECT_EQ(run_until_released(o), 32);
  // With the pool empty nothing is made.
  EXPECT_EQ(fx_StartImpactScatter(&object_.position), nullptr);
  EXPECT_EQ(fx_SpawnExplosion(&object_.position), nullptr);
}

TEST_F(Effects, DebrisStopsAndEndsAtAgeZero) {
  DCB* piece = fx_SpawnDebris(&object_.position, 3);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(used(), 3);
  auto* o = static_cast<_COMMON_DCB*>(piece);
  EXPECT_EQ(o->render_flags, DCB_RENDER_SCALED);
  EXPECT_GE(o->scale, 0x18000);
  EXPECT_EQ(o->anim_frame, o->scale & 3);
  _FIX_VECTOR last = o->position;
  int32_t moving_ticks = 0;
  // The loop makes 159 calls, none of which may release the piece; the call after it is the 160th
  // and must. moving_ticks keeps the last tick that showed movement, so the piece has to come to
  // rest before the loop ends.
  for (int32_t tick = 1; tick < 160; ++tick) {
    o->think(o);
    ASSERT_FALSE(released(o)) << tick;
    if (o->position.x != last.x || o->position.y != last.y || o->position.z != last.z) moving_ticks = tick;
    last = o->position;
  }
  EXPECT_EQ(o->speed, 0);
  EXPECT_LT(moving_ticks, 159);
  o->think(o);
  EXPECT_TRUE(released(o));
}

TEST_F(Effects, ABlastSendsStreamersThatLive128TicksFromAgeZero) {
  for (int32_t round = 0; round < 8; ++round) {
    int32_t before = used();
    DCB* flash = fx_SpawnBlast(&object_.position);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->draw, fx_DrawGlare);
    int32_t streamers = 0, smoke = 0, flashes = 0;
    // The queue holds just this round's objects, because the flush at the end of each round
    // empties it.
    for (DCB* o = common()->activate_head; o; o = o->queue_link) {
      auto* e = static_cast<_COMMON_DCB*>(o);
      if (e->think == fx_ThinkStreamer) {
        ++streamers;
        EXPECT_GE(e->age, 4);
        EXPECT_LE(e->age, 35);
        // A streamer that starts older gets a shorter life: age 20 leaves 108 ticks.
        EXPECT_EQ(e->age + e->lifetime, 128);
        EXPECT_GE(e->velocity.y, 0x200);
      } else if (e->think == fx_ThinkSmokeStreamer) {
        ++smoke;
        EXPECT_GE(e->velocity.y, 0x200);
      } else if (e->draw == fx_DrawGlare) {
        ++flashes;
      }
    }
    EXPECT_GE(streamers, 3);
    EXPECT_LE(streamers, 10);
    EXPECT_GE(smoke, 4);
    EXPECT_LE(smoke, 11);
    EXPECT_EQ(flashes, 3);
    EXPECT_EQ(used() - before, streamers + smoke + flashes);
    dcb_FlushClient();
  }
  // A streamer falls, leaves puffs from age 32 on, and goes after 128 ticks counted from age 0.
  _CLIENT_DCB* s = dcb_ClientWorld.active_head;
  while (s && s->think != fx_ThinkStreamer) s = s->active_next;
  ASSERT_NE(s, nullptr);
  int32_t age = s->age, before = used();
  EXPECT_EQ(run_until_released(s), 128 - age);
  EXPECT_GT(used(), before);
}

TEST_F(Effects, SplashesSitOnTheTerrain) {
  std::vector<uint8_t> heights(TERRAIN_HEIGHT_BYTES, 3);
  terrain_Heights = heights.data();
  _FIX_VECTOR high = {0x1000000, 0x900000, 0x1000000};
  // The point lies at height 144 and the terrain at 3 * 4 = 12, so the result shows that y comes
  // from the terrain.
  for (DCB* o : {fx_SpawnSplash(&high), fx_SpawnSplashSmall(&high), fx_SpawnSplashSmallSpecial(&high)}) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->position.y, 12 << 16);
  }
  // The heights vector dies with this test, so the global must not keep pointing into it.
  terrain_Heights = nullptr;
}

TEST_F(Effects, GlaringEffectsRaiseTheSkyGlareWhenAhead) {
  hardware();
  DCB* o = fx_SpawnExplosion(&object_.position);
  ASSERT_NE(o, nullptr);
  o->position = {0, 0, 0x200000};
  // The draw routine works from the view-space position, which has to be renewed after each move.
  dcb_ToViewSpace(o);
  sky_Glare = 0;
  o->draw(o);
  EXPECT_GT(sky_Glare, 0);
  EXPECT_FALSE(recorded.empty());
  sky_Glare = 0;
  o->position = {0, 0, -0x200000};
  dcb_ToViewSpace(o);
  o->draw(o);
  EXPECT_EQ(sky_Glare, 0);
}

TEST_F(Effects, ThePlumeStaysWithinItsCapacityAndItsColours) {
  _FIX_VECTOR emitter = {0, 0, -0x40000};
  fx_ResetPlume(&emitter);
  winput_Keys.down['D'] = 1;
  int32_t most = 0;
  // With D held the intensity climbs by 0x80 a call and reaches 0x1200 after 36, well within the
  // 100 calls.
  for (int32_t i = 0; i < 100; ++i) {
    fx_UpdatePlume();
    EXPECT_LE(fx_Plume.count, FX_PLUME_CAPACITY);
    most = std::max(most, fx_Plume.count);
  }
  // Ageing removes particles after each emission, so the count seen here may stay up to 40 below
  // full.
  EXPECT_GT(most, FX_PLUME_CAPACITY - 41);
  EXPECT_EQ(fx_PlumeIntensity, FX_PLUME_INTENSITY_MAX);
  winput_Keys.down[0x10] = 1;
  fx_UpdatePlume();
  EXPECT_EQ(fx_PlumeIntensity, FX_PLUME_INTENSITY_MAX - 0x80);
  winput_Keys.down['D'] = winput_Keys.down[0x10] = 0;
  // A phase beyond the table takes its last entry.
  fx_Plume.particles[0].phase = 0x7FFF0000;
  // A step of 0 keeps the phase recognisable for the search below, and an alpha and life of 50 let
  // the particle outlast the next pass.
  fx_Plume.particles[0].phase_step = 0;
  fx_Plume.particles[0].alpha = 50;
  fx_Plume.particles[0].life = 50;
  fx_UpdatePlume();
  bool found = false;
  for (int32_t i = 0; i < fx_Plume.count; ++i)
    if (fx_Plume.particles[i].phase == 0x7FFF0000) {
      found = true;
      EXPECT_EQ(fx_Plume.particles[i].red, fx_Plume.colours[FX_PLUME_COLOURS - 1][0]);
    }
  EXPECT_TRUE(found);
  // One call emits four rings of ten and a core, as far as the capacity allows.
  fx_ResetPlume(&emitter);
  fx_UpdatePlume();
  EXPECT_EQ(fx_Plume.count, 41);
  fx_ResetPlume(&emitter);
  // Thirty places take three rings; the fourth ring and the core are dropped.
  fx_Plume.capacity = 30;
  fx_UpdatePlume();
  EXPECT_EQ(fx_Plume.count, 30);
  // Restores the full capacity for whatever runs next, as fx_Plume is global.
  fx_ResetPlume(&emitter);
}

TEST_F(Effects, ThePlumeGoesToThePluginAsSpriteRecords) {
  hardware();
  _FIX_VECTOR emitter = {0, 0, 0};
  fx_ResetPlume(&emitter);
  fx_UpdatePlume();
  DCB aircraft{};
  aircraft.position = {0, 0, 0x400000};
  fx_DrawPlume(&aircraft);
  ASSERT_EQ(static_cast<int32_t>(recorded_sprites.size()), fx_Plume.count);
  ASSERT_EQ(recorded_sprites[0].size(), 76u);
  // The core particle sits behind the aircraft straight ahead of the camera: the screen centre.
  bool core = false;
  for (const std::vector<uint8_t>& r : recorded_sprites) {
    _HW3D_SPRITE s;
    std::memcpy(&s, r.data(), sizeof s);
    if (!s.core) continue;
    core = true;
    // Screen coordinates are in 128ths of a pixel, so this is the centre of a 640 by 480 view,
    // give or take one pixel. The core starts at the emitter and moves only along z, which keeps
    // it on the axis.
    EXPECT_NEAR(s.screen_x, 320 * 128, 128);
    EXPECT_NEAR(s.screen_y, 240 * 128, 128);
    EXPECT_GT(s.size, 0);
    EXPECT_EQ(s.flags & 1, 1);
  }
  EXPECT_TRUE(core);
  // Without the plug-in nothing is handed over.
  recorded_sprites.clear();
  // The plume still holds particles, so only the cleared flag can stop the call.
  hw3d_Active = 0;
  fx_DrawPlume(&aircraft);
  EXPECT_TRUE(recorded_sprites.empty());
}

}  // namespace
