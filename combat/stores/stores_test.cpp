// Tests of the stores in flight: which station releases, what a release takes, fuel burnt from the tanks, the ready
// check's timing, unlimited ammunition, the store models in the aircraft's parts, and the aircraft's initialisation
// from its description with the flight ticks that follow.
#include "combat/stores/stores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combat/acft.h"
#include "combat/stores/ord.h"
#include "combat/stores/stores_test_support.h"
#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/input_packet.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "world/dcb.h"

namespace {

// The hooks' answers, as the tests set them.
struct Toggles {
  int32_t show = 0, unlimited = 0;
};
// Kept at namespace scope because the hook slots are plain function pointers, so the lambdas in
// SetUp cannot capture anything.
Toggles g_toggles;

// A model-unit point at x metres across the aircraft.
_PAK_POINT across(float metres) {
  _FVEC m = {metres, 0, 0};
  _FIX_VECTOR fixed;
  fcam_MetresToFixed3(&m, &fixed);
  // Doubling x cancels the halving in stores_StationPoint, so a mount's arm comes out as the
  // metres given here. The y and z values are non-zero so that checks on them mean something.
  return {fixed.x * 2, -0x800, 0x400};
}

// Gives each test a fresh manager, a player object that carries the test jet's model, both toggles
// off and the clock at tick 100.
class Stores : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    g_toggles = {};
    _STORES_HOOKS hooks{};
    hooks.show_ordnances = [] { return g_toggles.show; };
    hooks.unlimited_ammo = [] { return g_toggles.unlimited; };
    stores_SetHooks(&hooks);
    std::memset(&Player, 0, sizeof Player);
    object_ = _PLAYER_DCB{};
    object_.model = jet_.model();
    Player.object = &object_;
    app_TickCount = 100;
    ASSERT_NE(ord_CreateManager(), nullptr);
  }
  // The player's object and the clock are globals, so they are reset here; object_ itself ends
  // with the fixture. Some tests have already destroyed the manager by this point, so the call
  // must cope with none being current.
  void TearDown() override {
    ord_DestroyManager();
    stores_SetHooks(nullptr);
    Player.object = nullptr;
    app_TickCount = 0;
  }
  _ORDNANCE_MANAGER* m() { return ord_Current(); }
  // Stations 61 and 72 at -3.1 m and +3.1 m, 60 on the centre line.
  TestJet jet_{{{61, across(-3.1f)}, {72, across(3.1f)}, {60, {0, 0, -0x1000}}}};
  _PLAYER_DCB object_;
};

TEST_F(Stores, SymmetricStoresLeaveTheNegativeSideFirstFromTheirStationsPoints) {
  ord_SetPanel(19, 0, 0, -1);
  _ORDNANCE_MOUNT* right = ord_CreateWeaponMount(72, 19, 1, 0);
  // The mounts get different flags, 0 and 1, so the flag kept by a release shows which of them
  // went.
  _ORDNANCE_MOUNT* left = ord_CreateWeaponMount(61, 19, 1, 1);
  // Arms come first, because the recount multiplies each load by its arm: 254 * -3.1 + 254 * 3.1
  // gives 0.
  stores_ComputeArms();
  stores_RecountAll();
  EXPECT_NEAR(left->arm, -3.1f, 1e-3f);
  EXPECT_NEAR(right->arm, 3.1f, 1e-3f);
  EXPECT_NEAR(m()->balance, 0.0f, 1e-2f);
  EXPECT_FLOAT_EQ(m()->mass, 2 * 254.0f);
  EXPECT_EQ(stores_PickMount(stores_FindPanel(19)), left);
  // Moved on from the fixture's 100, so that the release time checked at the end can only come
  // from a release.
  app_TickCount = 200;
  ASSERT_TRUE(stores_ReleaseOne(19));
  EXPECT_EQ(left->count, 0);
  EXPECT_EQ(stores_ReleaseMountFlag, 1);
  // Half the part's position, from the aircraft's second level.
  const _PAK_POINT& point = jet_.part(1, 61)->pivot[0];
  EXPECT_EQ(stores_ReleaseOffset.x, point.x >> 1);
  EXPECT_EQ(stores_ReleaseOffset.y, point.y >> 1);
  EXPECT_EQ(stores_ReleaseOffset.z, point.z >> 1);
  EXPECT_GT(m()->balance, 0.0f) << "the store left alone on the positive side";
  // The balance is now about 254 * 3.1 = 787, so the rule has switched to the largest arm.
  EXPECT_EQ(stores_PickMount(stores_FindPanel(19)), right);
  ASSERT_TRUE(stores_ReleaseOne(19));
  EXPECT_EQ(right->count, 0);
  EXPECT_EQ(stores_ReleaseMountFlag, 0);
  // Both mounts are still in the panel's list but hold nothing, so there is no pick.
  EXPECT_EQ(stores_PickMount(stores_FindPanel(19)), nullptr);
  EXPECT_EQ(stores_FindPanel(19)->count, 0);
  EXPECT_EQ(right->release_time, 200);
  // A station the model lacks leaves from the reference point.
  _FIX_VECTOR none = {1, 2, 3};
  // The point starts non-zero, so the zeros below prove that it was written.
  stores_StationPoint(jet_.model(), 1, 73, &none);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.z, 0);
}

TEST_F(Stores, ATankTakesItsFuelAndTheTanksBurnInEqualShares) {
  ord_SetPanel(11, 0, 0, -1);
  _ORDNANCE_MOUNT* a = ord_CreateWeaponMount(61, 11, 1, 0);
  _ORDNANCE_MOUNT* b = ord_CreateWeaponMount(72, 11, 1, 0);
  m()->internal_fuel = m()->initial_internal_fuel = 1000;
  stores_RecountAll();
  // Internal fuel plus two full tanks: 1000 + 1536 = 2536. The mass below leaves the internal fuel
  // out and counts each tank's own 130 plus its 768 of fuel.
  EXPECT_FLOAT_EQ(m()->total_fuel, 1000 + 2 * 768.0f);
  EXPECT_FLOAT_EQ(m()->mass, 2 * (130 + 768.0f));
  EXPECT_FLOAT_EQ(stores_FindPanel(11)->fuel_sum, 2 * 768.0f);
  struct Case {
    // Fuel of both tanks before the draw, the amount drawn, then the three levels expected after
    // it.
    float a, b, draw, want_a, want_b, want_internal;
  } cases[] = {
      {100, 200, 10, 95, 195, 1000},  // two tanks share the draw
      {3, 200, 10, 0, 195, 1000},     // the small one empties; its 2 kg are not taken elsewhere
      {0, 0, 10, 0, 0, 990},          // empty tanks: the internal tanks burn
      {50, 50, 0.00005f, 50, 50, 1000},
  };
  // Each case sets all three levels again and recounts, so none depends on the one before. The
  // last draw is below the 0.0001 threshold and must leave everything as it was.
  for (const Case& c : cases) {
    a->fuel = c.a;
    b->fuel = c.b;
    m()->internal_fuel = 1000;
    stores_RecountAll();
    // Every case leaves far more than 0.001 on board, so the answer is false throughout.
    EXPECT_FALSE(stores_DrawFuel(c.draw));
    EXPECT_FLOAT_EQ(a->fuel, c.want_a) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(b->fuel, c.want_b) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(m()->internal_fuel, c.want_internal) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(m()->total_fuel, c.want_a + c.want_b + c.want_internal);
  }
  // A released tank takes its fuel: neither its weight nor its fuel counts afterwards.
  a->fuel = b->fuel = 768;
  stores_RecountAll();
  app_TickCount = 500;
  ASSERT_TRUE(stores_ReleaseOne(11));
  // The arms are not computed in this test, so it accepts either tank as the one released.
  _ORDNANCE_MOUNT* gone = a->count == 0 ? a : b;
  EXPECT_EQ(gone->fuel, 0);
  EXPECT_FLOAT_EQ(m()->mass, 130 + 768.0f);
  EXPECT_FLOAT_EQ(m()->pods_fuel, 768.0f);
  // Refuel and reload bring both back.
  stores_Refuel();
  // The release zeroed both the tank's count and its fuel. Refuelling alone would not show in the
  // total, because an empty mount's fuel is skipped.
  stores_ReloadAll();
  EXPECT_EQ(gone->count, 1);
  EXPECT_FLOAT_EQ(m()->total_fuel, 1000 + 2 * 768.0f);
  // The draw of 0.001 is above the threshold and larger than the 0.0005 left, so the internal fuel
  // stops at 0 and the answer is true.
  m()->internal_fuel = 0.0005f;
  a->fuel = b->fuel = 0;
  EXPECT_TRUE(stores_DrawFuel(0.001f)) << "out of fuel";
}

TEST_F(Stores, TheReadyCheckWaitsMoreThanTheIntervalAndUnlimitedAmmunitionKeepsTheCounts) {
  // Two internal rounds and an interval of 4 ticks, as the checks below bear out.
  ord_SetPanel(0, 2, 2, 4);
  app_TickCount = 100;
  // Sets the last release to 100 - 4 - 1 = 95, so the check at tick 100 sees 1 tick beyond the
  // interval.
  stores_MakeAllReady();
  EXPECT_TRUE(stores_CheckReady(0));
  ASSERT_TRUE(stores_ReleaseOne(0));
  EXPECT_EQ(stores_ReleaseOffset.x, 0) << "the cannon's rounds come from no mount";
  // After the release at 100, tick 101 gives -3 and tick 104 gives 0; both are refused because the
  // result must be above zero.
  for (uint32_t tick : {101u, 104u}) {
    app_TickCount = tick;
    EXPECT_FALSE(stores_CheckReady(0)) << tick;
    EXPECT_EQ(stores_CheckResult(), STORES_NOT_YET);
  }
  app_TickCount = 105;
  EXPECT_TRUE(stores_CheckReady(0));
  ASSERT_TRUE(stores_ReleaseOne(0));
  EXPECT_EQ(stores_FindPanel(0)->count, 0);
  // Far past the interval, so only the missing rounds can cause the refusal.
  app_TickCount = 200;
  EXPECT_FALSE(stores_CheckReady(0));
  EXPECT_EQ(stores_CheckResult(), STORES_EMPTY);
  g_toggles.unlimited = 1;
  EXPECT_TRUE(stores_CheckReady(0)) << "empty, but unlimited";
  // Takes no round but still records the release time, which is what the refusal at tick 204 rests
  // on: 204 - 200 - 4 = 0.
  ASSERT_TRUE(stores_ReleaseOne(0));
  EXPECT_EQ(stores_FindPanel(0)->count, 0);
  EXPECT_EQ(stores_FindPanel(0)->internal_count, 0);
  EXPECT_EQ(stores_FindPanel(0)->last_release, 200);
  app_TickCount = 204;
  EXPECT_FALSE(stores_CheckReady(0)) << "the interval still applies";
  // A type the aircraft does not carry.
  EXPECT_FALSE(stores_CheckReady(19));
  EXPECT_EQ(stores_CheckResult(), STORES_NO_WEAPON);
  EXPECT_FALSE(stores_ReleaseOne(19));
  bool failed = false;
  EXPECT_EQ(stores_CountOf(19, &failed), 0);
  EXPECT_TRUE(failed);
  // The flag is still true from the call before, so this also shows that a panel with no rounds
  // left clears it.
  EXPECT_EQ(stores_CountOf(0, &failed), 0);
  EXPECT_FALSE(failed);
  // Without a manager.
  ord_DestroyManager();
  // From here each call must return early; burning fuel without a manager counts as being out of
  // it.
  EXPECT_FALSE(stores_CheckReady(0));
  EXPECT_EQ(stores_CheckResult(), STORES_NO_WEAPON);
  EXPECT_EQ(stores_CountOf(0, &failed), 0);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(stores_DrawFuel(5));
  EXPECT_EQ(stores_PanelById(0), nullptr);
  stores_RecountAll();
  stores_ShowMountedModels(0);
  stores_RestoreMountedModels();
}

TEST_F(Stores, StoreModelsGoIntoTheStationPartsWhileShownAndComeOutAfter) {
  ord_SetPanel(19, 0, 0, -1);
  _ORDNANCE_MOUNT* loaded = ord_CreateWeaponMount(61, 19, 1, 0);
  // The rack has no store model and the third mount holds no rounds, so with the first mount the
  // three cases of stores_ShowMountedModels are covered.
  _ORDNANCE_MOUNT* rack = ord_CreateRackMount(60, nullptr, 0);
  _ORDNANCE_MOUNT* empty = ord_CreateWeaponMount(72, 19, 0, 0);
  // The test's store model: a copy of the jet's own record serves (its first level's root mesh).
  _PAK_HEADER store = *jet_.model();
  loaded->store_model = &store;
  empty->store_model = &store;
  _PAK_PART* left = jet_.part(0, 61);
  _PAK_PART* centre = jet_.part(0, 60);
  _PAK_PART* right = jet_.part(0, 72);
  // The parts are looked up in the current part context, so it must name the jet and the same
  // level as the call that follows.
  dcb_SetPartContext(jet_.model(), 0);
  stores_ShowMountedModels(0);
  EXPECT_EQ(left->mesh, jet_.part_mesh()) << "nothing while the toggle is off";
  EXPECT_EQ(left->flags, PAK_PART_NO_POLYGONS);
  g_toggles.show = 1;
  stores_ShowMountedModels(0);
  // The store shares the jet's level table, so this is the jet's root mesh, which differs from the
  // mesh its station parts start with.
  EXPECT_EQ(left->mesh, dcb_GetLodModel(&store, 0));
  EXPECT_EQ(left->flags, 0);
  EXPECT_EQ(centre->mesh, jet_.part_mesh()) << "a rack without a model shows the part's own";
  EXPECT_EQ(centre->flags, 0);
  EXPECT_EQ(right->flags, PAK_PART_HIDDEN) << "an empty station";
  // Switched off before the restore, to show that putting the meshes back does not depend on the
  // toggle.
  g_toggles.show = 0;
  stores_RestoreMountedModels();
  for (_PAK_PART* part : {left, centre, right}) EXPECT_EQ(part->mesh, jet_.part_mesh());
  EXPECT_EQ(loaded->model_part, nullptr);
  // A level the store has not: hidden.
  g_toggles.show = 1;
  // Only the copy loses its second level; the jet keeps both, so its part is found and just the
  // store's mesh is missing.
  store.lod_count = 1;
  dcb_SetPartContext(jet_.model(), 1);
  stores_ShowMountedModels(1);
  EXPECT_EQ(jet_.part(1, 61)->flags, PAK_PART_HIDDEN);
  stores_RestoreMountedModels();
  // The store record is a local of this test while the mounts last until TearDown, so they must
  // not keep pointing at it.
  loaded->store_model = empty->store_model = nullptr;
  (void)rack;
}

// The aircraft's initialisation through the flight model's hooks, from the ZEPHR's first default description.
class InitialisedStores : public Stores {
 protected:
  void SetUp() override {
    Stores::SetUp();
    // The base fixture's empty manager is dropped, so the one found by the test comes from the
    // aircraft's own initialisation.
    ord_DestroyManager();
    fm_Hooks = acft_FlightModelHooks();
    // The description is a global that the next line overwrites; TearDown puts it back.
    saved_description_ = PlayerDescription;
    acft_ZephrDescribeChoice(&PlayerDescription, 1);
    ASSERT_NE(plane_SelectClass(&acft_ClassZephr), nullptr);
    InputPacket = _INPUT_PACKET{};
    InputPacket.input_flags = INPUT_CLEAR_FLAGS;
    settings_Current.flameouts = 0;
    object_.on_ground = 1;
    plane_Reset();
  }
  void TearDown() override {
    // The instance is released while the flight model's hooks are still installed; they are
    // cleared only afterwards.
    plane_ReleaseInstance();
    fm_Hooks = _FM_HOOKS{};
    PlayerDescription = saved_description_;
    Stores::TearDown();
  }
  _PLAYER_DESCRIPTION saved_description_;
};

TEST_F(InitialisedStores, TheDescriptionsStoresAreOnBoardAndTheFlightTicksAllocateNothing) {
  _ORDNANCE_MANAGER* manager = ord_Current();
  ASSERT_NE(manager, nullptr);
  std::vector<int32_t> types;
  for (_ORDNANCE_PANEL* p = manager->panels.head; p; p = p->next) types.push_back(p->weapon_type);
  EXPECT_EQ(types, (std::vector<int32_t>{28, 19, 25, 36, 11})) << "sorted: the cannon is panel 0";
  EXPECT_EQ(manager->panels.head->count, 150);
  // Four mounts of type 19 and two of type 25 make up the six, so the other panels have none.
  EXPECT_EQ(manager->mounts.count, 6);
  EXPECT_EQ(stores_FindPanel(19)->count, 4);
  EXPECT_EQ(stores_FindPanel(25)->count, 2);
  // 1016 + 1320 = 2336, the stores' weights alone: no mount adds fuel, and the total fuel below is
  // all internal.
  EXPECT_FLOAT_EQ(manager->mass, 4 * 254.0f + 2 * 660.0f);
  EXPECT_FLOAT_EQ(manager->total_fuel, 3556.0f);
  EXPECT_FLOAT_EQ(fm_Hooks.stores_mass(), 4 * 254.0f + 2 * 660.0f);
  EXPECT_FLOAT_EQ(fm_Hooks.fuel_capacity(), 3556.0f);
  EXPECT_EQ(stores_FindPanel(19)->mount_count, 4);
  EXPECT_FLOAT_EQ(stores_FindPanel(25)->mass_sum, 2 * 660.0f);
  // Stations 61 and 72 carry the test jet's arms; the others are not on its model.
  for (_ORDNANCE_MOUNT* mount = manager->mounts.head; mount; mount = mount->next) {
    EXPECT_EQ(mount->flag, 0);
    if (mount->station == 61) {
      EXPECT_NEAR(mount->arm, -3.1f, 1e-3f);
    }
    if (mount->station == 72) {
      EXPECT_NEAR(mount->arm, 3.1f, 1e-3f);
    }
  }
  // Full power for 200 ticks: fuel burns and nothing is allocated.
  for (_FM_ENGINE& e : Plane.instance->engines) e.throttle_target = e.throttle = 1.85f;
  // The counters are read after the set-up and just before the ticks, so only allocations made by
  // the ticks could change them.
  const uint32_t heap = emem_AllocCount();
  const uint32_t main_pool = mem_GetPool(MEMMGR)->next_id, sys_pool = mem_GetPool(SYSMEM)->next_id;
  for (int32_t tick = 0; tick < 200; ++tick) fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(emem_AllocCount(), heap);
  EXPECT_EQ(mem_GetPool(MEMMGR)->next_id, main_pool);
  EXPECT_EQ(mem_GetPool(SYSMEM)->next_id, sys_pool);
  // About 200 * 0.25 = 50 kg should be gone; asking for 40 leaves some margin.
  EXPECT_LT(manager->total_fuel, 3556.0f - 40.0f) << "about 0.25 kg a tick on the afterburners";
  EXPECT_EQ(ord_Current(), manager);
  // The 2336 is the stores' mass from above, which must still be part of the aircraft's mass after
  // the ticks.
  EXPECT_GT(Plane.instance->mass, 9253.0f + 2336.0f);
}

}  // namespace
