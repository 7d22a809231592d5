// Test support: a demo installation written once for a suite, its archives mounted, a 640 x 480
// window display and the first quick mission named for loading; both level halves loaded as host
// mode loads them, and released as the end of a game releases them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_run.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "world/pak.h"

// The demo installation written once for a suite; each test mounts its archives and opens a 640 x 480
// window display with the default settings (software drawing), as a game start does.
class DemoInstallationFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testkit_InitPools();
    if (!app_State.main_window) {
      ASSERT_EQ(app_RegisterMainClass(), 0);
      ASSERT_EQ(app_CreateGameWindow(), 0);
    }
    folder_ = new TestFolder;
    ASSERT_EQ(content_WriteDemoInstallation(folder_->path() + "/demo"), 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // Call with ASSERT_NO_FATAL_FAILURE from SetUp.
  void mount_demo() {
    app_State.focus = 1;
    ASSERT_EQ(efile_SetCurrentDirectory((folder_->path() + "/demo").c_str()), 0);
    file_ResetState();
    char dir[1024];
    ASSERT_EQ(efile_GetCurrentDirectory(dir, sizeof dir), 0);
    for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
      _KVF_STRUCT* archive = kvf_Open((std::string(dir) + "\\" + name).c_str());
      ASSERT_NE(archive, nullptr) << name;
      kvf_AddToSlot(archive);
    }
    file_SetDiskOnly(1);
    app_FillProductProfile();
    hw3d_Unload();
    disp_SetDesktopSize(1024, 768);
    ASSERT_EQ(disp_Init(640, 480, 2, 1, 0), 0);
    settings_SetDefaults();
    settings_Current.screen_size = 0;  // a window
    settings_Current.hardware_3d = 0;
  }

  static TestFolder* folder_;
};
inline TestFolder* DemoInstallationFixture::folder_ = nullptr;

class DemoLevelFixture : public DemoInstallationFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(mount_demo());
    session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
    level_ResetGlobals();
    Level.quick_mission = 1;
    std::snprintf(level_StartupMission, sizeof level_StartupMission, "z29m1.orf");
    acft_InstallBuiltIns();
    app_InstallAircraftCockpits();
    plane_RegistryInit();
    acft_ZephrDescribeChoice(&PlayerDescription, 1);
    level_Hooks = {};
    level_Hooks.create_cursor = vcur_Create;
    level_Hooks.free_cursor = vcur_Free;
    pit_AssignViewSlots();
    msg_Reset();  // the timed messages as a round's start leaves them, whatever an earlier flight posted
    tag_ = emem_NextTag();
    pak_SetInfoTag(tag_);
  }
  void TearDown() override {
    plane_RegistryShutdown();
    level_Hooks = {};
    disp_Shutdown();
    session_IsServer = session_IsLocal = session_IsMission = 0;
    level_StartupMission[0] = 0;
  }

  // Both halves, as host mode runs them: the server's first, then the client's with the names the server's slots
  // hold from the mission's first slot on.
  void load_both_halves() {
    level_LoadServer();
    std::vector<uint8_t> packed;
    int32_t count = Level.mission.model_name_count;
    for (int32_t i = 0; i < count; ++i) {
      const char* name = Level.model_names[Level.first_mission_slot + i];
      packed.insert(packed.end(), name, name + std::strlen(name) + 1);
    }
    level_LoadTerrain(packed.data(), static_cast<int32_t>(packed.size()), count);
  }

  // What the game-mode code does at the end of a game.
  void release_level() {
    level_ReleaseLevel();
    emem_FreeTagged(tag_);
    mem_ReleaseFrom(level_ServerMark);
  }

  int32_t tag_ = 0;
};
