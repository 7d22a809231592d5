// The graphics layer's hooks as start-up installs them: a sound-end marker from the mixer's
// thread reaches the mission triggers on the window thread.
#include <gtest/gtest.h>

#include <thread>

#include "app/app.h"
#include "app/app_run.h"
#include "app/wnd_test_support.h"
#include "combat/trig.h"
#include "graphics/frame.h"
#include "graphics/frame_hooks.h"
#include "sound/snd_end.h"

namespace {

TEST(AppHooks, ASpeechMarkerFromTheMixerThreadBecomesAMissionEventOnTheWindowThread) {
  test_MainWindow();
  app_InstallHooks();
  frame_InstallSoundEventHook();
  ASSERT_EQ(snd_BankEndRoutine, frame_SoundEventSink);
  test_Pump();
  const _MISSION_EVENT before{9, 9, 9, 9, 0, 0};
  trig_PostEvent(&before);
  int32_t ends = snd_EndOfSoundCount();
  std::thread mixer([] {
    snd_BankEndRoutine(0x80000000u | 0x10025u, nullptr);  // a speech marker
    snd_BankEndRoutine(0xFFFFFFFFu, nullptr);             // dropped
    snd_BankEndRoutine(42, nullptr);                      // an ordinary sound's end
  });
  mixer.join();
  // Nothing reached the triggers or the sound banks on the mixer's thread.
  EXPECT_EQ(trig_LastEvent().type, 9);
  EXPECT_EQ(snd_EndOfSoundCount(), ends);
  test_Pump();
  // The ordinary end reached the sound banks' window-thread end.
  EXPECT_EQ(snd_EndOfSoundCount(), ends + 1);
  EXPECT_EQ(snd_LastEndOfSound(), 42u);
  EXPECT_EQ(trig_LastEvent().type, 5);
  EXPECT_EQ(trig_LastEvent().id, 0x25);
  EXPECT_EQ(trig_LastEvent().code, 0);
  EXPECT_EQ(trig_LastEvent().parameter, 0);
  EXPECT_EQ(app_LastExternalEvent(), 0x10025);
  frame_Hooks = _FRAME_HOOKS{};
}

}  // namespace
