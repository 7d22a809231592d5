// Test support of the menu engine: a headless display, a fresh folder with the fixture's pictures and font
// sheets, a menu file from the writer, and ticks on the hand-driven clock.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_run.h"
#include "app/wnd.h"
#include "frontend/mnu.h"
#include "frontend/mnu_engine.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/hw3d.h"
#include "shell/app_hooks.h"
#include "shell/file.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"
#include "tools/font_writer.h"
#include "tools/menu_art.h"
#include "tools/mnu_writer.h"
#include "tools/terrain_pictures.h"

// Palette indices of the fixture pictures (the menu palette): 0 transparent.
constexpr uint8_t kFixtureBlue = 30, kFixtureGrey = 100, kFixtureAmber = 160, kFixtureGreen = 210, kFixtureRed = 240;

class MenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testkit_InitPools();
    // Another suite of the program may have shut the layer down.
    if (!app_State.main_window || !plat_IsWindow(app_State.main_window)) {
      ASSERT_TRUE(plat_Init());
      app_RegisterMainClass();
      ASSERT_EQ(app_CreateGameWindow(), 0);
    }
    app_InstallHooks();
  }
  void SetUp() override { Start(1); }
  void TearDown() override { Stop(); }

  void Start(int32_t windowed) {
    folder_ = std::make_unique<TestFolder>();
    file_ResetState();
    file_SetDiskOnly(1);
    app_State.focus = 1;
    hw3d_Unload();
    disp_SetDesktopSize(1024, 768);
    ASSERT_EQ(disp_Init(640, 480, 2, windowed, 0), 0);
    winput_ClearAll();
    mnu_ContextSetup(mnu_Context);
    mnu_UpdateHookSet(nullptr);
    mnu_AfterDrawHookSet(nullptr);
    mnu_AcceptHookSet(nullptr);
    mnu_CancelHookSet(nullptr);
    mnu_TypingSet(0);
    mnu_ScreenDone = 0;
    // Screens enter without a transition, as before the front end's start chooses theirs.
    mnu_TransInKind = mnu_TransOutKind = 0;
    app_TickCount = 1000;
  }
  void Stop() {
    // A transition a test started goes with it: a later screen's draw would only step it.
    mnu_TransitionFree();
    mnu_ContextFree(mnu_Context);
    mnu_UpdateHookSet(nullptr);
    mnu_AfterDrawHookSet(nullptr);
    mnu_AcceptHookSet(nullptr);
    mnu_CancelHookSet(nullptr);
    mnu_TypingSet(0);
    disp_Shutdown();
    folder_.reset();
  }

  // An 8-bit picture of w x (h x frames) in the menu palette; colour(x, y, frame) gives each index.
  static void WritePicture(const std::string& name, int32_t w, int32_t h, int32_t frames,
                           const std::function<uint8_t(int32_t, int32_t, int32_t)>& colour) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * frames);
    for (int32_t f = 0; f < frames; ++f)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>((f * h + y) * w + x)] = colour(x, y, f);
    uint8_t rgb[768];
    mnuart_Palette(rgb);
    testkit_WriteFile(name, tartw_Pcx(w, h * frames, pixels.data(), rgb));
  }
  static void WriteFont(const std::string& name) {
    FONTW_SHEET sheet;
    std::string error;
    ASSERT_TRUE(fontw_Render({name, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14}, &sheet, &error)) << error;
    testkit_WriteFile(name, fontw_PcxBytes(sheet));
  }
  static void WriteMenu(const std::string& name, const MNUW_FILE& file) {
    std::string text, error;
    ASSERT_TRUE(mnuw_Build(file, &text, &error)) << error;
    testkit_WriteText(name, text);
  }
  void Load(const MNUW_FILE& file) {
    WriteMenu("test.mnu", file);
    mnu_ResourceLoad("test.mnu", mnu_Context);
    ASSERT_NE(mnu_Context->mark, nullptr);
  }

  // One tick of the hand-driven clock and one menu tick.
  static int32_t Tick() {
    app_TickCount++;
    return mnu_Update(mnu_Context);
  }
  // A screen's redraw into the locked frame buffer: windows, the texts of every window, image areas.
  static void Redraw() {
    mnu_WindowsDraw(mnu_Context);
    for (int32_t i = 0; i < mnu_Context->window_count; ++i)
      if (mnu_Context->windows[i].name[0]) mnu_TextsDraw(mnu_Context, mnu_Context->windows[i].name);
    mnu_ImageAreasDraw(mnu_Context);
  }
  static void Draw() {
    disp_Lock();
    draw_SetCurrentView(&disp_ScreenView);
    if (disp_ScreenView.pixels) Redraw();
    disp_Unlock();
  }
  // The frame buffer's pixel, or the display pixel of a menu palette index.
  static uint16_t Pixel(int32_t x, int32_t y) {
    disp_Lock();
    uint16_t p = 0;
    if (disp_ScreenView.pixels)
      p = reinterpret_cast<const uint16_t*>(disp_ScreenView.pixels + y * disp_ScreenView.pitch)[x];
    disp_Unlock();
    return p;
  }
  static void ClearScreen() { disp_Clear(); }
  static void Mouse(int32_t x, int32_t y, bool left) {
    winput_MouseX = x;
    winput_MouseY = y;
    winput_MouseButtons = left ? 1u : 0u;
  }
  static void Key(uint32_t vk, int32_t character) {
    winput_PushKey(vk, 1);
    winput_OnChar(static_cast<uint32_t>(character));
  }

  std::unique_ptr<TestFolder> folder_;
};

inline MNUW_RECORD Rec(const char* key, std::vector<std::string> fields) { return {key, std::move(fields), false}; }
inline MNUW_RECORD Raw(const char* key, const char* value) { return {key, {value}, true}; }
