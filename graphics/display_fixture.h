// Test fixture of the display tests: a headless main window and a fresh display.
#pragma once
#include <gtest/gtest.h>

#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "platform/plat_window.h"
#include "shell/testkit_files.h"
#include "shell/testkit_window.h"

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testkit_InitPools();  // the back end's frame buffers live in the system pool
    ASSERT_TRUE(testkit_MainWindow());
  }
  void SetUp() override {
    app_State.focus = 1;
    hw3d_Unload();
    disp_SetDesktopSize(1024, 768);
    ASSERT_EQ(disp_Init(640, 480, 2, 1, 0), 0);
  }
  void TearDown() override {
    disp_Shutdown();
    hw3d_Unload();
  }
};
