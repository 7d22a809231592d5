// Speech in the running program, headless on the hand-driven sound device: in the first quick
// mission the voice-file player speaks a tower message as a mission's message action does; its
// speech is heard over the idling engine, its end reaches the triggers as an external event, the
// dialogue toggle picks the radio variant and the dialogue slider lowers the speech.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "combat/trig.h"
#include "frontend/mnu.h"
#include "platform/plat_audio.h"
#include "platform/plat_win.h"
#include "session/net/gamemode.h"
#include "shell/settings.h"
#include "sound/snd_samp.h"
#include "sound/snd_voice.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace {

struct Seen {
  double engine = -1, loud = -1, quiet = -1;
  int32_t first = -2, radio = -2, lowered = -2;
  uint32_t handle = 0;
  bool playing_at_start = false, ended_before_event = false;
  std::string radio_file;
  _MISSION_EVENT event_while_speaking{}, event_after{};
} g_seen;

double recent_level() {
  static std::vector<uint8_t> bytes(22050 * 2);
  uint32_t n = plat_AudioHandPlayed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  double sum = 0;
  for (uint32_t i = 0; i + 1 < n; i += 2) sum += std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return n ? sum / (n / 2) : 0;
}

class SpeechRun : public DemoCopy {};

TEST_F(SpeechRun, ATowerMessageIsHeardAndItsEndReachesTheTriggers) {
  g_seen = Seen{};
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* flight = &client_HostMode;
  WholeRun run;
  run.path = {
      {menu, 40, {VK_ESCAPE}},  // the intro ends
      {menu, 120, {'S'}},
      {&mnu_QuickMisScreen, 80, {VK_RETURN}},
      {&mnu_MisBriefScreen, 80, {VK_RETURN}},
      {flight, 200, {'7'}},  // the engine at idle
      {flight,
       120,
       {},
       0,
       0,
       [] {
         g_seen.engine = recent_level();
         settings_Current.dialogue_on = 0;
         settings_Current.voice_volume = 255;
         g_seen.first = app_VoicePlay("TWRE01.WAV", 41);
         g_seen.handle = app_VoiceHandle();
         g_seen.playing_at_start = snd_FindVoice(g_seen.handle) != 0;
       }},
      {flight,
       30,
       {},
       0,
       0,
       [] {
         g_seen.loud = recent_level();
         g_seen.event_while_speaking = trig_LastEvent();
       }},
      // The line is about four seconds long.
      {flight, 300, {}, 0, 0, [] { g_seen.event_after = trig_LastEvent(); }},
      {flight,
       10,
       {},
       0,
       0,
       [] {
         settings_Current.dialogue_on = 1;  // the dialogue toggle of the options' second page
         settings_Current.voice_volume = 40;
         g_seen.radio = app_VoicePlay("TWRE01.WAV", 42);
         g_seen.radio_file = app_VoiceFileName();
       }},
      {flight,
       30,
       {},
       0,
       0,
       [] {
         g_seen.quiet = recent_level();
         app_VoiceStop();
         settings_Current.dialogue_on = 0;
         settings_Current.voice_volume = 255;
       }},
      {flight, 40, {VK_ESCAPE}},  // the abort pop-up
      {flight, 40, {'Y'}},
      {flight, 80, {VK_ESCAPE}},  // the statistics page: back to the briefing
      {&mnu_MisBriefScreen, 80, {VK_ESCAPE}},
      {&mnu_QuickMisScreen, 80, {VK_ESCAPE}},
      {menu, 80, {'E'}},
  };
  run.give_up_tick = 8000;
  EXPECT_EQ(run_Play(&run), 0);
  EXPECT_FALSE(run.gave_up) << run.log.str();
  EXPECT_EQ(g_seen.first, 0);
  EXPECT_NE(g_seen.handle, 0u);
  EXPECT_TRUE(g_seen.playing_at_start);
  // Heard: the speech lifts what is played above the idling engine.
  EXPECT_GT(g_seen.loud, g_seen.engine * 1.15) << g_seen.engine;
  EXPECT_NE(g_seen.event_while_speaking.id, 41);
  EXPECT_EQ(g_seen.event_after.type, 5);
  EXPECT_EQ(g_seen.event_after.id, 41);
  EXPECT_EQ(g_seen.radio, 0);
  EXPECT_EQ(g_seen.radio_file, "TWRR01.WAV");
  // At the lower dialogue volume it lifts it by less than half as much.
  EXPECT_LT(g_seen.quiet - g_seen.engine, (g_seen.loud - g_seen.engine) * 0.5) << g_seen.loud << " " << g_seen.quiet;
}

}  // namespace
