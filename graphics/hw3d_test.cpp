// Renderer plug-in binding: library names, binding statuses, the start-up binding and the
// display's hardware modes over a recording plug-in.
#include "graphics/hw3d.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/dd.h"
#include "graphics/display_fixture.h"
#include "platform/plat_library.h"
#include "shell/testkit_dirs.h"

namespace {

std::string plugin(const char* name) { return std::string(ZPH_TEST_PLUGIN_DIR) + "/" + name; }

// The recording plug-in's test controls, reached through a second handle on its library.
struct Recorder {
  PLAT_LIBRARY* library = plat_LoadLibrary(plugin("libtp_record.so").c_str());
  const char* (*log)() = reinterpret_cast<const char* (*)()>(plat_GetProcAddress(library, "tp_Log"));
  void (*reset)(int32_t, int32_t, int32_t, int32_t) =
      reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t)>(plat_GetProcAddress(library, "tp_Reset"));
  ~Recorder() { plat_FreeLibrary(library); }
  std::string calls() const { return log(); }
};

class PluginTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_NE(recorder.log, nullptr);
    recorder.reset(0, 0, 0, 0);
  }
  // Binds the recording plug-in as start-up would.
  void bind() {
    ASSERT_EQ(hw3d_LoadPlugin(nullptr, app_State.main_window, plugin("TP_RECORD.DLL").c_str()), 0);
    hw3d_Available = 1;
    recorder.reset(0, 0, 0, 0);
  }
  Recorder recorder;
};

// Runs a start-up binding with the program directory at folder.
int32_t bind_in(const std::filesystem::path& folder, bool software_only) {
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  int32_t status = hw3d_StartupBind(nullptr, nullptr, software_only);
  std::filesystem::current_path(here);
  return status;
}

}  // namespace

TEST(Hw3dNames, WindowsLibraryNamesBecomeSharedLibraryFiles) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"HW_GLIDE.DLL", "libhw_glide.so"},
               {"hw_glide.dll", "libhw_glide.so"},
               {"Plugins\\TP_Record.Dll", "Plugins\\libtp_record.so"},
               {"/opt/x/NAME", "/opt/x/libname.so"}};
  char out[64];
  for (const Case& c : cases) {
    ASSERT_TRUE(hw3d_LibraryFileName(c.name, out, sizeof(out))) << c.name;
    EXPECT_STREQ(out, c.file);
  }
  EXPECT_FALSE(hw3d_LibraryFileName("", out, sizeof(out)));
  EXPECT_FALSE(hw3d_LibraryFileName("HW_GLIDE.DLL", out, 10));
}

// Two plug-ins of one file name in two program folders are two libraries: each start loads
// the one of its own folder (the one without the descriptor export is told apart by it).
TEST(Hw3dNames, APluginOfOneNameInAnotherFolderIsItsOwnLibrary) {
  namespace fs = std::filesystem;
  const fs::path here = fs::current_path();
  const fs::path root = fs::temp_directory_path() / ("zph-plugins-" + std::to_string(getpid()));
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  fs::copy_file(plugin("libtp_record.so"), root / "a" / "libhw_same.so", fs::copy_options::overwrite_existing);
  fs::copy_file(plugin("libtp_nodesc.so"), root / "b" / "libhw_same.so", fs::copy_options::overwrite_existing);
  fs::current_path(root / "a");
  PLAT_LIBRARY* first = plat_LoadLibrary("libhw_same.so");
  fs::current_path(root / "b");
  PLAT_LIBRARY* second = plat_LoadLibrary("libhw_same.so");
  fs::current_path(here);
  ASSERT_TRUE(first && second);
  EXPECT_NE(plat_GetProcAddress(first, "hw3d_GetDescriptor"), nullptr);
  EXPECT_EQ(plat_GetProcAddress(second, "hw3d_GetDescriptor"), nullptr);
  EXPECT_NE(plat_GetProcAddress(second, "hw3d_Describe"), nullptr);
  plat_FreeLibrary(second);
  plat_FreeLibrary(first);
  fs::remove_all(root);
}

TEST_F(PluginTest, BindingStatusesFromTheTestPlugins) {
  struct Case {
    const char* name;
    int32_t status;
  } cases[] = {{"TP_MISSING.DLL", -2}, {"TP_NODESC.DLL", -3}, {"TP_BADINIT.DLL", -4}, {"TP_RECORD.DLL", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(hw3d_LoadPlugin(nullptr, nullptr, plugin(c.name).c_str()), c.status) << c.name;
    // Only a plug-in that bound stays loaded, with a complete descriptor.
    EXPECT_EQ(hw3d_LibraryLoaded(), c.status == 0) << c.name;
    EXPECT_EQ(hw3d_Descriptor.hw3d_Open != nullptr, c.status == 0) << c.name;
  }
  EXPECT_EQ(hw3d_Descriptor.size, static_cast<int32_t>(sizeof(_HW3D_DESCRIPTOR)));
  EXPECT_NE(hw3d_Descriptor.settings, nullptr);
  EXPECT_NE(hw3d_Descriptor.hw3d_DrawSprites, nullptr);
  // The recording plug-in has no one-time initialisation: status 0 all the same.
  EXPECT_EQ(hw3d_StartHardware(), 0);
  EXPECT_EQ(hw3d_Active, 1);
  hw3d_StopHardware();
  EXPECT_EQ(hw3d_Active, 0);
  EXPECT_EQ(recorder.calls(), "GetDescriptor;Open;Close;");
}

TEST_F(PluginTest, StartupBindingLoadsTheProgramsPlugin) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zph_bind_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // No library in the program directory: software, status -2.
  EXPECT_EQ(bind_in(folder, false), -2);
  EXPECT_EQ(hw3d_Available, 0);
  EXPECT_EQ(hw3d_BindStatus(), -2);
  // The library under the build's name, letter case aside.
  std::filesystem::copy_file(plugin("libtp_record.so"), folder / "LIBHW_GLIDE.SO");
  recorder.reset(0, 0, 0, 0);
  EXPECT_EQ(bind_in(folder, true), 0);
  EXPECT_EQ(hw3d_Available, 0);
  EXPECT_FALSE(hw3d_LibraryLoaded());
  EXPECT_EQ(bind_in(folder, false), 0);
  EXPECT_EQ(hw3d_Available, 1);
  EXPECT_TRUE(hw3d_LibraryLoaded());
  EXPECT_EQ(hw3d_ScanLineInterleave(), 1);
  hw3d_Unload();
  std::filesystem::remove_all(folder);
}

TEST_F(PluginTest, HardwareRequestsNeedABoundPlugin) {
  // Not available: the software mode that the other fields describe.
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 1, 0, 1), 0);
  EXPECT_EQ(disp_ScreenView.hardware, 0);
  EXPECT_EQ(disp_ScreenView.bytes, 1);
  EXPECT_EQ(disp_Windowed(), 0);
  EXPECT_EQ(recorder.calls(), "");
}

TEST_F(PluginTest, HardwareModeOpensThePluginOnce) {
  bind();
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 1, 0, 1), 0);
  const _SCREEN_VIEW& v = disp_ScreenView;
  EXPECT_EQ(v.hardware, 1);
  EXPECT_EQ(disp_Windowed(), 1);
  EXPECT_EQ(v.bytes, 2);
  EXPECT_EQ(v.caps, 0x106);
  EXPECT_EQ(v.depth_buffer, 1);
  EXPECT_EQ(v.clip_y0, 0);
  EXPECT_EQ(v.clip_y1, 600);
  EXPECT_EQ(v.pitch, 2048);  // picked up from the plug-in's lock
  EXPECT_EQ(hw3d_Active, 1);
  uint32_t r, g, b, a;
  dd_GetChannelMasks(&r, &g, &b, &a);
  EXPECT_EQ(r, 0xF800u);
  EXPECT_EQ(g, 0x7E0u);
  EXPECT_EQ(recorder.calls(),
            "ModeFits 800 600 16 0;Open;SetMode 800 600 16 1;Control 3;SetClipWindow 0 0 800 600;"
            "SetClearRect 0 0 800 600;LockFrameBuffer;UnlockFrameBuffer;SetColourEntry 3 0 0 0;ClearRect;");
  // A second hardware mode does not open the plug-in again; a failed depth buffer is retried without.
  recorder.reset(0, -6, 0, 0);
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 1024, 768, 2, 1, 1), 0) << recorder.calls();
  EXPECT_EQ(recorder.calls().find("Open"), std::string::npos);
  EXPECT_NE(recorder.calls().find("SetMode 1024 768 16 1;SetMode 1024 768 16 0;"), std::string::npos);
  EXPECT_EQ(disp_ScreenView.depth_buffer, 0);
  // In hardware the frame buffer is locked only for what the mask lists.
  disp_LockForCaps(0x1);
  EXPECT_FALSE(disp_IsLocked());
  disp_LockForCaps(0x100);
  EXPECT_TRUE(disp_IsLocked());
  disp_Unlock();
  // Flip presents nothing in hardware; software again closes the plug-in.
  recorder.reset(0, 0, 0, 0);
  EXPECT_EQ(disp_SetMode(DISP_HARDWARE, 0, 0, 0, 0, 0), -1);  // 1024 x 768 does not fit in a window
  EXPECT_EQ(hw3d_Active, 1);
  ASSERT_EQ(disp_SetMode(DISP_HARDWARE | DISP_WINDOWED, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(recorder.calls().substr(0, 6), "Close;");
  EXPECT_EQ(hw3d_Active, 0);
  EXPECT_EQ(disp_ScreenView.hardware, 0);
  EXPECT_EQ(disp_ScreenView.caps, 0x10F);
}

TEST_F(PluginTest, APluginFailureLeavesASoftwareWindowAndAnswersMinusOne) {
  bind();
  // The mode does not fit: refused before anything changes.
  recorder.reset(0, 0, 0, -6);
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 2, 1, 1), -1);
  EXPECT_EQ(recorder.calls(), "ModeFits 800 600 16 0;");
  EXPECT_EQ(disp_ScreenView.width, 640);
  // The plug-in cannot open: a software window of the same size.
  recorder.reset(-1, 0, 0, 0);
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 2, 1, 1), -1);
  EXPECT_EQ(hw3d_Active, 0);
  EXPECT_EQ(disp_ScreenView.hardware, 0);
  EXPECT_EQ(disp_ScreenView.width, 800);
  EXPECT_EQ(disp_ScreenView.caps, 0x10F);
  EXPECT_TRUE(dd_IsWindowed());
  // Neither set-mode call succeeds: the plug-in is closed again.
  recorder.reset(0, -6, -6, 0);
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, 1, 1), -1);
  EXPECT_NE(recorder.calls().find("Open;SetMode 640 480 16 1;SetMode 640 480 16 0;Close;"), std::string::npos);
  EXPECT_EQ(hw3d_Active, 0);
  EXPECT_EQ(disp_ScreenView.hardware, 0);
  EXPECT_EQ(disp_ScreenView.width, 640);
  disp_Lock();
  EXPECT_NE(disp_ScreenView.pixels, nullptr);
  disp_Unlock();
}
