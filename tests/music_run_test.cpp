// The music players in the running program, headless on the hand-driven sound device: the demo's
// MIDI theme and a CD-audio track started through their entry points at the main menu are heard
// in what the device played while the game's own mixer is paused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/mnu.h"
#include "platform/plat_audio.h"
#include "platform/plat_cdaudio.h"
#include "platform/plat_midi.h"
#include "platform/plat_win.h"
#include "sound/snd.h"
#include "sound/snd_cd.h"
#include "sound/snd_midi.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace {

struct Seen {
  int32_t loaded = -2, played = -2, cd_opened = -1, cd_played = -1, cd_playing = -1;
  double before = -1, theme = -1, track = -1, after = -1;
  int32_t notes = 0;
  SND_MIDI_STATUS midi{};
} g_seen;

// The mean magnitude of the last half second the device played.
double recent_level() {
  static std::vector<uint8_t> bytes(22050 * 2);
  uint32_t n = plat_AudioHandPlayed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  double sum = 0;
  for (uint32_t i = 0; i + 1 < n; i += 2) sum += std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return n ? sum / (n / 2) : 0;
}

int32_t notes_played() {
  std::istringstream log(plat_MidiStreamLog());
  std::string line;
  int32_t n = 0;
  while (std::getline(log, line)) {
    size_t at = line.find(" short 0x");
    if (at == std::string::npos) continue;
    unsigned message = static_cast<unsigned>(std::strtoul(line.c_str() + at + 9, nullptr, 16));
    n += (message & 0xF0) == 0x90 && (message >> 16) > 0;
  }
  return n;
}

class MusicRun : public DemoCopy {};

TEST_F(MusicRun, TheMidiThemeAndACdTrackAreHeardWhileTheMixerIsPaused) {
  g_seen = Seen{};
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  WholeRun run;
  run.path = {
      {menu, 40, {VK_ESCAPE}},  // the intro ends
      {menu,
       120,
       {},
       0,
       0,
       [] {
         // The game's mixer paused: it writes silence, the menu music and sounds with it.
         snd_PauseMixer(1);
       }},
      {menu,
       120,
       {},
       0,
       0,
       [] {
         g_seen.before = recent_level();
         snd_MidiInit();
         snd_MidiSetDevice(-1);
         g_seen.loaded = snd_MidiLoad("ZPHTHEME.MID");
         g_seen.played = snd_MidiPlay();
       }},
      {menu,
       480,
       {},
       0,
       0,
       [] {
         g_seen.theme = recent_level();
         g_seen.notes = notes_played();
         g_seen.midi = snd_MidiStatus();
         snd_MidiStop();
         g_seen.cd_opened = snd_CdOpen();
         g_seen.cd_played = snd_CdPlay(2, 1);
       }},
      {menu,
       20,
       {},
       0,
       0,
       [] {
         g_seen.track = recent_level();
         g_seen.cd_playing = plat_CdPlaying();
         snd_CdClose();
         snd_MidiShutdown();
       }},
      {menu,
       120,
       {'E'},
       0,
       0,
       [] {
         g_seen.after = recent_level();
         snd_PauseMixer(0);
       }},
  };
  run.give_up_tick = 4000;
  EXPECT_EQ(run_Play(&run), 0);
  EXPECT_FALSE(run.gave_up) << run.log.str();
  EXPECT_LT(g_seen.before, 1.0);
  EXPECT_EQ(g_seen.loaded, 0);
  EXPECT_EQ(g_seen.played, 0);
  EXPECT_EQ(g_seen.midi.state, MIDI_PLAYING);
  EXPECT_EQ(g_seen.midi.device, 0);
  EXPECT_GT(g_seen.notes, 8);
  EXPECT_GT(g_seen.theme, 100.0);
  EXPECT_EQ(g_seen.cd_opened, 1);
  EXPECT_EQ(g_seen.cd_played, 1);
  EXPECT_EQ(g_seen.cd_playing, 1);
  EXPECT_GT(g_seen.track, 1000.0);
  EXPECT_LT(g_seen.after, 1.0);
}

}  // namespace
