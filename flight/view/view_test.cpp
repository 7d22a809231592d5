// Tests of the view slots: the look clamps, the chase, tower and cockpit cameras, the view
// selection, the cockpit camera points, the free camera and the per-tick camera drive.
#include "flight/view/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight/view/cam_flight.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "graphics/terrain.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"
#include "tools/pib_writer.h"
#include "world/dcb.h"
#include "world/pak.h"
#include "world/pib.h"

namespace {

// The HUD's three marks and the cockpit model the view hooks of the fixtures reach.
uint8_t g_marks[3];
// The hook's lambda captures nothing, so it reaches the model through this global.
_PAK_HEADER* g_cockpit_model = nullptr;

int32_t g_calls = 0;
const _VIEW_ENTRY* g_last = nullptr;
// Takes the place of a camera routine: it counts its calls and leaves the camera position and
// angles alone, so a test can tell whether view_UpdateCamera ran an entry.
void record_camera(DCB*, const _VIEW_ENTRY* entry) {
  ++g_calls;
  g_last = entry;
}

const _VIEW_ENTRY kRecordOne[] = {{record_camera, 0, 0, 0x4000}};
// The near planes differ, so view_NearPlane shows which entry was selected. Only the middle entry
// has the 0x400 flag that lets it be resumed.
const _VIEW_ENTRY kRecordThree[] = {
    {record_camera, 0, 0, 0x4000}, {record_camera, 0x400, 1, 0x4100}, {record_camera, 0, 2, 0x4200}};
const _VIEW_ENTRY kTemporary[] = {{record_camera, VIEW_TEMPORARY, 0, 0x4000}};
const _VIEW_ENTRY kChase[] = {{view_ChaseCamera, 0x4810, 0, 0x4000}};
const _VIEW_ENTRY kNear[] = {{view_ChaseCameraNear, 0x4C10, 0, 0x4000}};
const _VIEW_ENTRY kTower[] = {{view_TowerCamera, 0, 0, 0x4000}};
const _VIEW_ENTRY kPov[] = {{view_CockpitPovEntry, 0x10000, 0, 0x670}};

class ViewTest : public ::testing::Test {
 protected:
  // The view state is global and outlives each test, so it is set up afresh here. The last slot in
  // particular must be null, or a test's first selection could count as a repeated request.
  void SetUp() override {
    pool_.element_size = sizeof(_PLAYER_DCB);
    player_.pool = &pool_;
    other_.pool = &pool_;
    player_.position = {0x10000000, 0x100000, 0x10000000};
    other_.position = {0x10400000, 0x100000, 0x10000000};
    for (int32_t k = 0; k < VIEW_KINDS; ++k) {
      // Each slot shows the player through one recording entry, with a yaw of -0x280000 (about -28
      // degrees), a pitch of 0x140000 (about 14 degrees) and a distance of 80 feet.
      slots_[k] = {&player_, 0, 1, kRecordOne, nullptr, -0x280000, 0x140000, 0, 0x50000};
      view_Slots[k] = &slots_[k];
    }
    g_marks[0] = g_marks[1] = g_marks[2] = 1;
    view_Hooks = _VIEW_HOOKS{};
    view_Hooks.clear_display_marks = [] { g_marks[0] = g_marks[1] = g_marks[2] = 0; };
    view_Slot = frame_LastSlot = frame_PreviousSlot = nullptr;
    view_SetRequestedSlot(nullptr);
    view_Flags = 0;
    view_Look = {0, 0, 0, 0x50000};
    view_FirstFrameDone = 0;
    view_LookTransition = 0;
    view_GroundClearance = VIEW_CLEARANCE;
    view_PlayerObject = &player_;
    fcam_StuntCameraOn = 0;
    cam_AutoSpin = 0;
    cam_IntroState = 0;
    g_calls = 0;
    disp_ScreenView.width = 640;
    disp_ScreenView.height = 480;
  }
  void TearDown() override {
    cam_FreeStandardCameras();
    cam_SetCurrent(nullptr);
    for (_VIEW_SLOT*& s : view_Slots) s = nullptr;
    view_Slot = nullptr;
    view_PlayerObject = nullptr;
    // CameraDrive points this at a vector that is a member of the test object, so the pointer must
    // not outlive the test.
    terrain_Heights = nullptr;
    view_Hooks = {};
  }
  // Goes through the real selection, so showing the slot that was selected last steps its entry;
  // with a count of 1 it wraps back to 0.
  void show(int32_t kind, const _VIEW_ENTRY* entries, uint16_t count) {
    slots_[kind].entries = entries;
    slots_[kind].entry_count = count;
    frame_SelectViewC(&slots_[kind]);
  }
  _DCB_POOL pool_{};
  _PLAYER_DCB player_{};
  _PLAYER_DCB other_{};
  _VIEW_SLOT slots_[VIEW_KINDS];
};

TEST_F(ViewTest, TheLookPitchIsClampedAsASigned25BitAngle) {
  show(VIEW_KIND_FOLLOW, kRecordOne, 1);
  struct Case {
    // 0x1F00000 reads as -0x100000 and passes. 0x1000000, exactly half a turn, reads as negative
    // and lands on the lower limit. 0x7FFFFF is just above the upper limit, and 0x100000 is left
    // alone.
    int32_t pitch, stored;
  } cases[] = {{0x1F00000, -0x100000}, {0x1000000, -0x400000}, {0x7FFFFF, 0x780000}, {0x100000, 0x100000}};
  for (const Case& c : cases) {
    view_Look.pitch = c.pitch;
    view_UpdateCamera();
    EXPECT_EQ(view_Look.pitch, c.stored) << std::hex << c.pitch;
    EXPECT_EQ(slots_[VIEW_KIND_FOLLOW].pitch, c.stored);
  }
  EXPECT_EQ(g_calls, 4);
}

TEST_F(ViewTest, TheChaseDistanceIsAtLeastTheModelSizeAndAtMost1664Feet) {
  _PAK_HEADER model{};
  // The model size sets the lower limit, 48 feet here, so the 16 feet asked for below are raised
  // to it.
  model.size = 0x30000;
  player_.model = &model;
  show(VIEW_KIND_FOLLOW, kChase, 1);
  view_Look.distance = 0x10000;
  view_UpdateCamera();
  EXPECT_EQ(view_Look.distance, 0x30000);
  EXPECT_EQ(slots_[VIEW_KIND_FOLLOW].distance, 0x10000);  // the slot keeps what the look had
  view_UpdateCamera();
  EXPECT_EQ(slots_[VIEW_KIND_FOLLOW].distance, 0x30000);
  // 1,792 feet, past the upper limit.
  view_Look.distance = 0x700000;
  view_UpdateCamera();
  EXPECT_EQ(view_Look.distance, 0x680000);
  EXPECT_EQ(g_marks[0] | g_marks[1] | g_marks[2], 0);  // the cockpit marks are cleared
  EXPECT_EQ(disp_ScreenView.centre_y, 480 * 64);
}

TEST_F(ViewTest, TheChaseAltitudeJumpsOnceThenFollowsByAnEighth) {
  show(VIEW_KIND_FOLLOW, kChase, 1);
  view_Look = {0, 0, 0, 0x100000};
  view_UpdateCamera();
  EXPECT_EQ(view_CameraPosition.y, player_.position.y);  // level behind: the point's altitude
  // The point goes through the fixed-point rotation, so z may be off by 64 units, a sixty-fourth
  // of a foot.
  EXPECT_NEAR(view_CameraPosition.z, player_.position.z - 0x100000, 64);
  EXPECT_EQ(view_CameraAngles.roll, 0);
  player_.position.y += 0x80000;
  view_UpdateCamera();
  // The gap of 0x80000 closes by 0x10000, which gives 0x110000.
  EXPECT_EQ(view_CameraPosition.y, 0x100000 + (0x80000 >> 3));
  view_UpdateCamera();
  // The gap left is 0x70000, an eighth of it is 0xE000, and the height becomes 0x11E000.
  EXPECT_EQ(view_CameraPosition.y, 0x110000 + ((0x180000 - 0x110000) >> 3));
  frame_SelectViewC(&slots_[VIEW_KIND_FLY_BY]);  // any view change: the next chase jumps again
  show(VIEW_KIND_FOLLOW, kChase, 1);
  view_UpdateCamera();
  EXPECT_EQ(view_CameraPosition.y, player_.position.y);
}

TEST_F(ViewTest, TheNearChaseLeavesTheOthersGroundClearance) {
  view_Look = {0, 0, 0, 0x100000};
  player_.position.y = 0;  // on flat ground at 0: the camera is held above the clearance
  show(VIEW_KIND_EJECTION, kNear, 1);
  view_UpdateCamera();
  // The first frame puts the camera level with the player at height 0, and the clearance then
  // raises it by exactly its own amount.
  EXPECT_EQ(view_CameraPosition.y, VIEW_CLEARANCE_NEAR);
  EXPECT_EQ(view_GroundClearance, VIEW_CLEARANCE);
  show(VIEW_KIND_FOLLOW, kChase, 1);
  view_UpdateCamera();
  // The new selection cleared view_FirstFrameDone, so the camera starts from height 0 again and
  // not from the near clearance.
  EXPECT_EQ(view_CameraPosition.y, VIEW_CLEARANCE);
}

TEST_F(ViewTest, TheTowerIsPlacedAgainPast3000Feet) {
  show(VIEW_KIND_FLY_BY, kTower, 1);
  view_UpdateCamera();
  _FIX_VECTOR d;
  fix_VecWrapSub(&view_CameraPosition, &player_.position, &d);
  // 0x960000 is 2,400 feet; the tolerance of 0x2000 is two feet.
  EXPECT_NEAR(fix_VecLength(&d), 0x960000, 0x2000);
  _FIX_VECTOR first = view_CameraPosition;
  // The player moves back along z while the camera stands ahead of it, so the gap grows from 2,400
  // to about 6,500 feet, well past the limit.
  player_.position.z = fix_WrapSub(player_.position.z, 0x1000000);  // 4,096 ft away
  view_UpdateCamera();
  EXPECT_EQ(view_CameraPosition.x, first.x);  // this tick the camera stays and looks
  // The flag was cleared at the end of the tick, which is what makes the next update place the
  // camera anew.
  EXPECT_EQ(view_FirstFrameDone, 0);
  view_UpdateCamera();
  fix_VecWrapSub(&view_CameraPosition, &player_.position, &d);
  EXPECT_NEAR(fix_VecLength(&d), 0x960000, 0x2000);
  EXPECT_EQ(view_FirstFrameDone, 1);
}

TEST_F(ViewTest, AnEmptyCockpitSlotDoesNotHang) {
  show(VIEW_KIND_FOLLOW, kRecordOne, 1);
  view_CameraPosition = {1, 2, 3};
  slots_[VIEW_KIND_FOLLOW].object = nullptr;
  slots_[VIEW_KIND_COCKPIT].object = nullptr;
  // The follow slot is empty, so the cockpit slot is selected; that one is empty too, and the
  // update returns before it calls a camera routine.
  view_UpdateCamera();
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_COCKPIT]);
  EXPECT_EQ(view_CameraPosition.x, 1);  // last tick's placement stays
  // Now the empty cockpit slot is itself the shown one, so no further selection is made.
  view_UpdateCamera();
  EXPECT_EQ(g_calls, 0);
  slots_[VIEW_KIND_COCKPIT].object = &player_;  // the cockpit slot with its object runs
  slots_[VIEW_KIND_FOLLOW].object = nullptr;
  frame_SelectViewC(&slots_[VIEW_KIND_FOLLOW]);
  // The switch and the camera call happen within one update, hence the single recorded call.
  view_UpdateCamera();
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_COCKPIT]);
  EXPECT_EQ(g_calls, 1);
}

TEST_F(ViewTest, SettingASlotObjectOfTheShownViewRestartsIt) {
  show(VIEW_KIND_TARGET, kRecordOne, 1);
  view_FirstFrameDone = 1;
  view_SetSlotObject(&slots_[VIEW_KIND_TARGET], &other_);
  EXPECT_EQ(view_FirstFrameDone, 0);
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_TARGET]);
  // The target slot is shown and holds this object, so both conditions for a replacement are met;
  // with a null replacement the slot is emptied first and the cockpit slot selected after.
  view_ReplaceViewedObject(&other_, nullptr);  // without a replacement: the cockpit view
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_COCKPIT]);
  EXPECT_EQ(slots_[VIEW_KIND_TARGET].object, nullptr);
}

TEST_F(ViewTest, RequestingTheShownSlotAgainStepsAndWraps) {
  show(VIEW_KIND_WINGMAN, kRecordThree, 3);
  EXPECT_EQ(slots_[VIEW_KIND_WINGMAN].entry, 0);
  EXPECT_EQ(view_NearPlane, 0x4000);
  // The first showing was a new selection and stayed at 0. Each further request adds one, modulo
  // three.
  for (int32_t expected : {1, 2, 0, 1}) {
    frame_SelectViewC(&slots_[VIEW_KIND_WINGMAN]);
    EXPECT_EQ(slots_[VIEW_KIND_WINGMAN].entry, expected);
  }
  EXPECT_EQ(view_Flags, 0x400u);
  EXPECT_EQ(view_NearPlane, 0x4100);
  // Away and back: entry 1 has 0x400 and is resumed.
  show(VIEW_KIND_FLY_BY, kRecordOne, 1);
  frame_SelectViewC(&slots_[VIEW_KIND_WINGMAN]);
  EXPECT_EQ(slots_[VIEW_KIND_WINGMAN].entry, 1);
  frame_SelectViewC(&slots_[VIEW_KIND_WINGMAN]);  // entry 2 lacks it: the next visit starts at 0
  show(VIEW_KIND_FLY_BY, kRecordOne, 1);
  frame_SelectViewC(&slots_[VIEW_KIND_WINGMAN]);
  EXPECT_EQ(slots_[VIEW_KIND_WINGMAN].entry, 0);
}

TEST_F(ViewTest, ATemporaryViewReturns) {
  show(VIEW_KIND_FOLLOW, kRecordOne, 1);
  show(VIEW_KIND_TARGET_LOCK, kTemporary, 1);
  EXPECT_EQ(frame_PreviousSlot, &slots_[VIEW_KIND_FOLLOW]);
  view_Look.yaw = 0x123;
  // The slot is the last one selected and the flags in force are temporary, so the request goes to
  // frame_SelectPreviousView.
  frame_SelectViewC(&slots_[VIEW_KIND_TARGET_LOCK]);  // asked again: back to the follow view
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_FOLLOW]);
  // The follow slot's own yaw is -0x280000, so 0x123 survives only because the return does not
  // load the slot's angles.
  EXPECT_EQ(view_Look.yaw, 0x123);  // with the camera's current angles
  // When the previous slot has lost its object the player's cockpit view is chosen.
  show(VIEW_KIND_TARGET_LOCK, kTemporary, 1);
  slots_[VIEW_KIND_FOLLOW].object = nullptr;
  frame_SelectViewC(&slots_[VIEW_KIND_TARGET_LOCK]);
  // The fallback is the POV slot, a different one from the cockpit slot that view_UpdateCamera
  // turns to.
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_POV]);
}

TEST_F(ViewTest, SelectionLoadsAnglesClearsTheCameraAndIgnoresNoRequest) {
  slots_[VIEW_KIND_FLY_BY].yaw = 0x1000;
  // Any non-null address will do, since the test only checks that the selection clears the
  // pointer.
  cam_SetCurrent(reinterpret_cast<_CAM*>(&pool_));
  show(VIEW_KIND_FLY_BY, kRecordOne, 1);
  EXPECT_EQ(view_Look.yaw, 0x1000);
  EXPECT_EQ(cam_Current, nullptr);
  view_SetRequestedSlot(nullptr);
  frame_SelectView();
  EXPECT_EQ(view_Slot, &slots_[VIEW_KIND_FLY_BY]);
  const _VIEW_ENTRY free_look[] = {{record_camera, VIEW_FREE_LOOK, 0, 0x4000}};
  // Differs from the slot's 0x50000, so the check below shows that free look zeroes the angles
  // without loading the slot's distance.
  view_Look.distance = 0x9000;
  show(VIEW_KIND_FOLLOW, free_look, 1);
  EXPECT_EQ(view_Look.yaw, 0);
  EXPECT_EQ(view_Look.pitch, 0);
  EXPECT_EQ(view_Look.distance, 0x9000);
}

TEST_F(ViewTest, TheLookTransitionStartsOnlyBetweenTransitionViewsWithTheOptionOn) {
  settings_Current.cockpit = 1;
  const _VIEW_ENTRY a[] = {{record_camera, VIEW_LOOK_TRANSITION, 0, 0xE70}};
  show(VIEW_KIND_COCKPIT, a, 1);
  // The flags before this selection were 0, so there is no transition view to come from.
  EXPECT_EQ(view_LookTransition, 0);
  show(VIEW_KIND_AVION_STATUS, a, 1);
  EXPECT_EQ(view_LookTransition, 1);
  // The entry asks for 0xE70; a running transition overrides it.
  EXPECT_EQ(view_NearPlane, 0x670);
  settings_Current.cockpit = 0;
  // Both views still carry the flag, so the setting alone prevents the transition here.
  show(VIEW_KIND_COCKPIT, a, 1);
  EXPECT_EQ(view_LookTransition, 0);
}

TEST_F(ViewTest, TheLookEasing) {
  view_Flags = VIEW_RECENTRE;
  view_Look.yaw = 0x800000;
  view_Look.pitch = -0x400000;
  frame_EaseCameraAngles(0, 0, 0);
  // An eighth of 0x800000 is 0x100000, and an eighth of -0x400000 is -0x80000; each angle moves
  // toward zero by that much.
  EXPECT_EQ(view_Look.yaw, 0x700000);
  EXPECT_EQ(view_Look.pitch, -0x380000);
  frame_EaseCameraAngles(2, 0, 0);  // the input flag holds the look
  EXPECT_EQ(view_Look.yaw, 0x700000);
  view_Flags = VIEW_PADLOCK_UP | VIEW_EASE_TO_PRESET | VIEW_KEEP_GROUND_HEADING;
  view_PadlockWeight = 0;
  view_PresetLook = {0x800000, 0, 0};
  view_Look.yaw = 0;
  frame_EaseCameraAngles(0, 1, 0x100);
  EXPECT_EQ(view_PadlockWeight, 0x100000);
  // The easing toward the preset adds 0x100000 first, and the yaw rate of 0x100 is then taken off
  // whole, not by an eighth.
  EXPECT_EQ(view_Look.yaw, 0x100000 - 0x100);
  // The shifted angles wrap: a preset half a turn away is approached from the other side.
  view_PresetLook = {0x1000000, 0, 0};
  view_Look.yaw = 0;
  frame_EaseCameraAngles(0, 0, 0);
  EXPECT_EQ(view_Look.yaw, -0x200000);
  // Wrapping: a yaw near the top of the 32-bit range eases without overflow.
  view_Flags = VIEW_RECENTRE;
  view_Look.yaw = 0x7FFFFFFF;
  frame_EaseCameraAngles(0, 0, 0);
  // With no flags set the weight fades by an eighth of itself, while the look stays as it is.
  int32_t w = view_PadlockWeight;
  view_Flags = 0;
  frame_EaseCameraAngles(0, 0, 0);
  EXPECT_EQ(view_PadlockWeight, w - (w >> 3));
}

TEST_F(ViewTest, SoundPlacementFromTheCamera) {
  // The volume falls in a straight line from 256 at no distance to 0 at 0x1000000, which is 4,096
  // feet, and stays 0 beyond. Halfway gives 128.
  EXPECT_EQ(view_SoundVolumeByDistance(0), 256);
  EXPECT_EQ(view_SoundVolumeByDistance(0x1000000), 0);
  EXPECT_EQ(view_SoundVolumeByDistance(0xFFFFFFFF), 0);
  EXPECT_EQ(view_SoundVolumeByDistance(0x800000), 128);
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  // This sound lies 45 degrees off to the side, yet the pan is 0, because the distance passed
  // last, 0xFFFF, is so small.
  EXPECT_EQ(view_SoundPanFromCamera(0x100000, 0, 0x100000, 0xFFFF), 0);
  EXPECT_EQ(view_SoundPanFromCamera(0, 0, 0x100000, 0x100000), 0);
  // The pan counts 256 steps to a turn: 0 ahead, 64 toward -x, 128 behind and 192 toward +x for a
  // camera with zero angles.
  EXPECT_EQ(view_SoundPanFromCamera(-0x100000, 0, 0, 0x100000), 64);
  EXPECT_EQ(view_SoundPanFromCamera(0, 0, -0x100000, 0x100000), 128);
  EXPECT_EQ(view_SoundPanFromCamera(0x100000, 0, 0, 0x100000), 192);
  view_CameraAngles = {0x800000, 0, 0};  // turned a quarter toward +x: +x is ahead
  view_RebuildCameraMatrix();
  EXPECT_EQ(view_SoundPanFromCamera(0x100000, 0, 0, 0x100000), 0);
}

// A cockpit model whose root mesh holds one point per panel number, named by its part
// information (point n + 1 for panel n).
class CockpitPoints : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The pools, file state and model cache are shared by the whole test program, so they are
    // reset before the model is written and loaded.
    testkit_InitPools();
    file_ResetState();
    pak_FlushCache();
    pak_ClearMaterials();
    PAKW_MESH mesh;
    mesh.materials.push_back(PAKW_MATERIAL{});
    pakw_AddBox(&mesh, {-10, -10, -10}, {10, 10, 10}, 0);
    // All three coordinates grow with n, so a point taken from the wrong panel fails on each axis.
    for (int32_t n = 1; n <= 10; ++n) mesh.points.push_back({n * 200, n * 100, n * 400});
    PAKW_MODEL model;
    model.name = "cockpit";
    model.meshes = {mesh};
    model.lods = {{0xFFFFFFFF, {PAKW_PART{}}}};
    // Panel numbers start at 1, so index 0 is a filler that the loop below skips.
    const char* names[11] = {nullptr,
                             "Camera Panel Upper Left",
                             "Camera Panel Upper Right",
                             "Camera Panel Center Left",
                             "Camera Panel Center Center",
                             "Camera Panel Center Right",
                             "Camera Panel Lower Center",
                             "Camera POV",
                             "Camera Hud",
                             "Camera Hand Left",
                             "Camera Hand Right"};
    PIBW_DETAIL detail{0, {}};
    for (uint32_t n = 1; n <= 10; ++n) detail.links.push_back({n, names[n]});
    testkit_WriteFile("cockpit.pak", pakw_Build(model));
    testkit_WriteFile("cockpit.PIB", pibw_Build({detail}));
    model_ = pak_LoadFile("cockpit.pak", nullptr, nullptr);
    ASSERT_NE(model_, nullptr);
    g_cockpit_model = model_;
    view_Hooks.cockpit_model = [] { return g_cockpit_model; };
  }
  void TearDown() override {
    // The part information hangs from the model, so it has to be freed while the model still
    // exists.
    pak_FreePartInfo(model_);
    mem_Free(model_);
    ViewTest::TearDown();
  }
  // The model's point n + 1 in world units, as the loader turned it.
  _FIX_VECTOR expected(int32_t n) const {
    _FIX_VECTOR p;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(pak_GetPartPoint(model_, 0, n, &p), 0);
    return p;
  }
  _PAK_HEADER* model_ = nullptr;
  TestFolder folder_;
};

TEST_F(CockpitPoints, EveryPanelNumberNamesItsPoint) {
  for (int32_t n = 1; n <= 10; ++n) {
    _FIX_VECTOR p;
    ASSERT_EQ(cam_CockpitPoint(model_, n, &p), 0) << n;
    EXPECT_EQ(p.x, expected(n).x);
    EXPECT_EQ(p.y, expected(n).y);
    EXPECT_EQ(p.z, expected(n).z);
  }
  // Starting from 7 makes it visible that a failed lookup sets the point to zero. The numbers
  // tried lie on both sides of the valid range 1 to 10.
  _FIX_VECTOR p = {7, 7, 7};
  for (int32_t n : {0, -1, 11}) {
    EXPECT_EQ(cam_CockpitPoint(model_, n, &p), -1);
    EXPECT_EQ(p.x, 0);
  }
  EXPECT_EQ(cam_CockpitPoint(nullptr, 7, &p), -1);
  EXPECT_EQ(cam_CockpitPoint(model_, 7, nullptr), -1);
  // A shallow copy, so that removing its part information leaves the loaded model whole for
  // TearDown.
  _PAK_HEADER bare = *model_;
  bare.part_info = nullptr;
  EXPECT_EQ(cam_CockpitPoint(&bare, 7, &p), -1);
}

TEST_F(CockpitPoints, TheLookTransitionEndsOnTheTickTheEyeArrivesExactly) {
  // Without these cameras cam_CockpitLook stays null, and view_CockpitEyePoint would end any
  // transition's work at once by jumping to the point.
  cam_CreateStandardCameras(nullptr);
  ASSERT_NE(cam_CockpitLook, nullptr);
  player_.position = {0x10000000, 0x100000, 0x10000000};
  show(VIEW_KIND_POV, kPov, 1);
  view_PanelNumber = 7;
  // No transition is running yet, so this update also puts the look camera's eye on the POV point,
  // where the transition will start.
  view_UpdateCamera();  // seated on the POV point
  EXPECT_EQ(view_CameraPosition.x, player_.position.x + expected(7).x);
  EXPECT_EQ(view_CameraPosition.z, player_.position.z + expected(7).z);
  // Start a transition toward the HUD point.
  const _VIEW_ENTRY hud[] = {{[](DCB* object, const _VIEW_ENTRY*) {
                                // The ordinary cockpit entry would set panel 7 again, so this one
                                // sets 8 and calls the camera itself.
                                view_PanelNumber = 8;
                                view_CockpitCamera(object, nullptr);
                              },
                              0x10000, 0, 0x670}};
  settings_Current.cockpit = 1;
  show(VIEW_KIND_HUD, hud, 1);
  ASSERT_EQ(view_LookTransition, 1);
  int32_t ticks = 0;
  // The cap turns a transition that never ends into a failed check instead of a hang.
  while (view_LookTransition && ticks < 1000) {
    // The eye moves before the view update looks at it. In the first round the goal is still the
    // POV point, since view_UpdateCamera is what sets the HUD point as the new goal.
    cam_Update(cam_CockpitLook);
    _FVEC feet = {cam_CockpitLook->eye.position.x / 100.0f, cam_CockpitLook->eye.position.y / 100.0f,
                  cam_CockpitLook->eye.position.z / 100.0f};
    _FIX_VECTOR q;
    fcam_FloatToFixed3(&feet, &q);
    // Uses the same conversion and exact comparison as view_CockpitEyePoint, so the flag must
    // clear on this very tick, neither earlier nor later.
    bool arrived = q.x == expected(8).x && q.y == expected(8).y && q.z == expected(8).z;
    view_UpdateCamera();
    EXPECT_EQ(view_LookTransition == 0, arrived) << ticks;
    ++ticks;
  }
  // More than five ticks proves that the eye travelled and did not jump.
  EXPECT_GT(ticks, 5);
  EXPECT_LT(ticks, 1000);
  EXPECT_EQ(view_CameraPosition.x, player_.position.x + expected(8).x);
  EXPECT_EQ(view_CameraPosition.y, player_.position.y + expected(8).y);
  settings_Current.cockpit = 0;
}

// The per-tick drive with an aircraft frame flying over the terrain.
class CameraDrive : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    heights_.assign(TERRAIN_HEIGHT_BYTES, 0);
    // Gives a repeating slope with height bytes from 0 to 39, so the ground changes from cell to
    // cell.
    for (int32_t r = 0; r < TERRAIN_CELLS; ++r)
      for (int32_t c = 0; c < TERRAIN_CELLS; ++c)
        heights_[r * TERRAIN_CELLS + c] = static_cast<uint8_t>((r * 7 + c * 3) % 40);
    terrain_Heights = heights_.data();
    fmat_FrameIdentity(&frame_);
    frame_.position = {1000, 900, 1000};
    velocity_ = {0, 0, 2};
    tick_ = {&frame_, &velocity_, 0x1, nullptr, 0, 0, 0, 0, canopy};
    // The log is static and would otherwise carry over from the test before.
    canopy_log_.clear();
    cam_CreateStandardCameras(&frame_);
    // The client's view set-up: the player's object in the slots, the follow view.
    slots_[VIEW_KIND_FOLLOW].entries = kChase;
    slots_[VIEW_KIND_FOLLOW].entry_count = 1;
    // The player's object must have the frame's position before the follow view is selected and
    // driven.
    sync_object();
    frame_SelectViewC(&slots_[VIEW_KIND_FOLLOW]);
  }
  // Static, so that it can be handed over in the tick data without a test object; the log it
  // writes to must therefore be static as well.
  static void canopy(int32_t open) { canopy_log_ += open ? 'O' : 'C'; }
  void sync_object() { fcam_FloatFrameToObject(&frame_, &player_.position, &player_.attitude); }
  // Moves the frame, copies it to the object and only then drives the cameras, so that they work
  // from this tick's position.
  void fly() {
    fvec_Add(&velocity_, &frame_.position);
    sync_object();
    cam_DriveTick(&tick_);
  }
  std::vector<uint8_t> heights_;
  _FFRAME frame_;
  _FVEC velocity_;
  _CAM_TICK tick_;
  static std::string canopy_log_;
};
std::string CameraDrive::canopy_log_;

TEST_F(CameraDrive, TheStartOfFlightSequenceOpensAndClosesTheCanopy) {
  cam_BeginIntro();
  EXPECT_FLOAT_EQ(cam_WantedGains.x, 1.0f);
  // The aircraft stands still, so the motion checked below is the camera's own.
  velocity_ = {0, 0, 0};
  fly();
  EXPECT_EQ(canopy_log_, "O");
  EXPECT_EQ(cam_IntroState, 2);
  float heading = cam_Outside->wanted.heading;
  EXPECT_NEAR(heading, 180.0f, 1e-3);
  int32_t ticks = 0;
  // The cap keeps a camera that never arrives from hanging the test; the assertion after the loop
  // then reports the ticks used.
  while (cam_IntroState == 2 && ticks < 4000) {
    fly();
    ++ticks;
  }
  ASSERT_EQ(cam_IntroState, 93) << ticks;
  EXPECT_EQ(canopy_log_, "OC");
  EXPECT_LE(fvec_Distance(&cam_Outside->eye.position, &frame_.position), 35.0f);
  // The state counts down by one a tick, from 93 to 3, while the wanted heading swings from 180 to
  // 0 degrees, two degrees a tick. One more tick ends the sequence.
  for (int32_t i = 0; i < 90; ++i) fly();
  EXPECT_EQ(cam_IntroState, 3);
  EXPECT_NEAR(cam_Outside->wanted.heading, 0.0f, 1e-2);  // swung half a turn back over 90 ticks
  fly();
  EXPECT_EQ(cam_IntroState, 0);
  EXPECT_EQ(canopy_log_, "OCC");
  EXPECT_FLOAT_EQ(cam_WantedGains.x, 0.15f);
  // The gains in use move gradually toward the wanted ones, so they need time to settle.
  for (int32_t i = 0; i < 200; ++i) fly();
  EXPECT_FLOAT_EQ(cam_Outside->params.aim_gains.x, 0.15f);
  EXPECT_FLOAT_EQ(cam_Outside->params.aim_gains.y, 0.1f);
  EXPECT_FLOAT_EQ(cam_Outside->params.aim_gains.z, 0.05f);
}

TEST_F(CameraDrive, TheFollowCameraStaysAboveTheTerrainOnEveryTick) {
  // A low flight over rolling ground, climbing and diving; both the slot's chase camera and
  // the free camera keep their clearance every tick.
  std::string log;
  for (int32_t tick = 0; tick < 600; ++tick) {
    // Sinks by 120 over the first 300 ticks and climbs by 180 over the rest. The stunt camera
    // takes over where the climb begins, so each camera is tested in one half.
    velocity_ = {1.5f, tick < 300 ? -0.4f : 0.6f, 3.0f};
    fcam_StuntCameraOn = tick >= 300;
    fly();
    int64_t ground = terrain_Height(&view_CameraPosition);
    log += std::to_string(tick) + " " + std::to_string(view_CameraPosition.y) + " " + std::to_string(ground) + "\n";
    // The stunt camera's figure is 10 * 3.281 feet, ten metres, in world units, less two feet of
    // slack: 134,389 - 8,192 = 126,197.
    int64_t clearance = fcam_StuntCameraOn ? static_cast<int64_t>(10 * 3.281 * 4096) - 8192 : VIEW_CLEARANCE;
    // The log goes out with the failure, so the heights of all earlier ticks can be read.
    ASSERT_GE(view_CameraPosition.y, ground + clearance) << log;
    if (fcam_StuntCameraOn) {
      EXPECT_EQ(cam_Current, cam_Outside);
      EXPECT_GE(fvec_Distance(&cam_Outside->eye.position, &cam_Outside->target.position), 16.0f - 1e-3f);
    }
  }
}

TEST_F(CameraDrive, TheStuntCameraInAnotherViewLeavesNoCurrentCamera) {
  fcam_StuntCameraOn = 1;
  show(VIEW_KIND_FLY_BY, kTower, 1);
  for (int32_t i = 0; i < 3; ++i) {
    fly();
    // The stunt camera is switched on, but it takes hold only in the follow view and not in this
    // one.
    EXPECT_EQ(cam_Current, nullptr);
  }
  frame_SelectViewC(&slots_[VIEW_KIND_FOLLOW]);
  fly();
  EXPECT_EQ(cam_Current, cam_Outside);
  frame_SelectViewC(&slots_[VIEW_KIND_FLY_BY]);
  EXPECT_EQ(cam_Current, nullptr);  // a view change clears it at once
  // Without an outside camera the stunt camera changes nothing.
  frame_SelectViewC(&slots_[VIEW_KIND_FOLLOW]);
  // cam_TearDown's later call frees the cameras a second time, so freeing must bear being
  // repeated.
  cam_FreeStandardCameras();
  fly();
  EXPECT_EQ(cam_Current, nullptr);
}

TEST_F(CameraDrive, TheLevelResetParksTheOutsideCameraBehindThePlayer) {
  // The 5 and 7, like the distance of 100 and the step of 3 below, are values that the reset must
  // overwrite.
  slots_[VIEW_KIND_WINGMAN].yaw = 5;
  slots_[VIEW_KIND_WINGMAN].distance = 7;
  cam_Outside->wanted.distance = 100;
  cam_Outside->step_length = 3;
  // A quarter turn, so that "behind the player" differs from simply behind along the z axis.
  player_.attitude = {0x800000, 0, 0};
  cam_ResetLevelCameras();
  EXPECT_EQ(slots_[VIEW_KIND_WINGMAN].yaw, -0x280000);
  EXPECT_EQ(slots_[VIEW_KIND_WINGMAN].distance, 0x50000);
  EXPECT_FLOAT_EQ(cam_Outside->wanted.distance, 22.0f);
  EXPECT_FLOAT_EQ(cam_Outside->step_length, 0.0f);
  _FFRAME placed;
  fcam_ObjectToFloatFrame(&player_.position, &player_.attitude, &placed);
  EXPECT_NEAR(fvec_Distance(&cam_Outside->eye.position, &placed.position), 22.0f, 1e-2);
  _FPAIR bearing = fmat_PointBearing(&cam_Outside->eye, &placed.position);  // parked and aimed
  EXPECT_NEAR(bearing.a, 0.0f, 1e-2);
  EXPECT_NEAR(bearing.b, 0.0f, 1e-2);
}

TEST_F(CameraDrive, AutoSpinTurnsTheLookAndTheOutsideCamera) {
  cam_AutoSpin = 1;
  view_Look.yaw = 0;
  float heading = cam_Outside->wanted.heading;
  fly();
  // One tick takes 0x8000 off the yaw, about 0.35 degrees, so a full turn needs 1,024 ticks; the
  // outside camera turns by half a degree.
  EXPECT_EQ(view_Look.yaw, -0x8000);
  EXPECT_NEAR(cam_Outside->wanted.heading, heading + 0.5f, 1e-4);
  // Paused: the lead is zero.
  tick_.paused = 1;
  fly();
  EXPECT_FLOAT_EQ(cam_Outside->lead.z, 0.0f);
  // Mode flag 0x1 clear: the target keeps only the position, with world axes.
  tick_.paused = 0;
  tick_.mode_flags = 0;
  // The frame is turned by 30 degrees, so the check on the target's axes would fail if they were
  // copied from the frame.
  fmat_FromAngles(&frame_.orientation, 30, 0, 0);
  fly();
  EXPECT_FLOAT_EQ(cam_Outside->lead.z, 3.0f * 0 + velocity_.z);
  EXPECT_FLOAT_EQ(cam_Outside->target.orientation.row[2].z, 1.0f);
}

}  // namespace
