// Test support: input maps made from text, recording actions, key presses through the keyboard device and ticks.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/input/actions.h"
#include "cockpit/input/ctrl.h"
#include "cockpit/input/inmap.h"
#include "cockpit/overlay/ovl.h"
#include "shell/ejoy.h"
#include "shell/ekey.h"
#include "shell/winput.h"

// One fired action: its name and value.
struct TestFire {
  std::string action;
  float value;
};
inline std::vector<TestFire>& test_Fires() {
  static std::vector<TestFire> fires;
  return fires;
}
inline void test_RecordA(float v) { test_Fires().push_back({"A", v}); }
inline void test_RecordB(float v) { test_Fires().push_back({"B", v}); }
inline void test_RecordC(float v) { test_Fires().push_back({"C", v}); }
inline const _ACTION_DEF kTestActions[] = {
    {"A", 170, 0, test_RecordA}, {"B", 171, 0, test_RecordB}, {"C", 172, 0, test_RecordC}, {nullptr, 0, 0, nullptr}};

// Key data of a first press and of a release (the keyboard device calls the watchdogs for these).
constexpr uint32_t TEST_KEY_DOWN = 0x00000001;
constexpr uint32_t TEST_KEY_UP = 0xC0000001;

class InmapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ekey_Reset();
    winput_ClearAll();
    test_Fires().clear();
    inmap_Enables = {1, 1, 1, 1};
    inmap_Inactive = 0;
    inmap_KeyboardTypeSet(0);
    inmap_JoystickTypeSet(0);
    ovl_InitPages();
    ovl_ResetState();
    InputPacket = {};
  }
  void TearDown() override {
    inmap_Install(nullptr);
    if (inmap_Current) inmap_MapFree(inmap_Current);
    inmap_Current = nullptr;
    ekey_Reset();
  }
  // A map parsed from the text, bound to the table, installed and made the loaded map.
  _INMAP* Use(const std::string& text, const _ACTION_DEF* table = kTestActions) {
    _INMAP* map = inmap_MapCreate(nullptr);
    EXPECT_NE(map, nullptr);
    inmap_MapParse(map, text.data(), static_cast<int32_t>(text.size()));
    inmap_MapBind(map, table, nullptr);
    inmap_Current = map;
    inmap_Install(map);
    return map;
  }
  // As the window procedure hands a key message on: the keyboard device, then the window's key table and ring.
  static void Down(uint32_t vk) {
    ekey_OnKeyDown(vk, TEST_KEY_DOWN);
    winput_OnKeyDown(vk, TEST_KEY_DOWN);
  }
  static void Up(uint32_t vk) {
    ekey_OnKeyUp(vk, TEST_KEY_UP);
    winput_OnKeyUp(vk, TEST_KEY_UP);
  }
  // One tick of the frame input step.
  static void Tick() { ctrl_FrameInput(); }
  static std::vector<std::string> Fired() {
    std::vector<std::string> names;
    for (const TestFire& f : test_Fires()) names.push_back(f.action);
    test_Fires().clear();
    return names;
  }
};
