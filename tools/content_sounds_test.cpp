// The demo's sound banks on the hand-driven device: every key triple of the flight and the menus
// starts a sound, the level's sound lists resolve, and the engine loop on a passing emitter moves
// from the left channel to the right.
#include "tools/content_sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "flight/model/level_sounds.h"
#include "graphics/viewcam.h"
#include "shell/app_state.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "sound/snd_bank.h"
#include "sound/snd_emit.h"
#include "sound/snd_testkit.h"

namespace {

// The client's routines: the camera's distance volume and pan, with the camera at the origin
// looking along its forward axis.
int32_t camera_Volume(int32_t distance, const _EMITTER*) {
  return view_SoundVolumeByDistance(static_cast<uint32_t>(distance));
}
int32_t camera_Pan(int32_t dx, int32_t dy, int32_t dz, int32_t distance) {
  return view_SoundPanFromCamera(dx, dy, dz, static_cast<uint32_t>(distance));
}

class DemoBanks : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool temp = [] {
      app_State.pool_temp_size = 0x200000;
      return mem_InitTempPool() == 0;
    }();
    ASSERT_TRUE(temp);
    sndtest_Open(0);
    file_ResetState();
    snd_SetConditionMask(1 | 4);
    testkit_WriteFile("AIRCORE.PWF", bankw_Build(content_GameBank()));
    testkit_WriteFile("ZPHMENU.PWF", bankw_Build(content_MenuBank()));
  }
  void TearDown() override {
    snd_FreeTriggerBank(&bank_);
    snd_Shutdown();
  }
  static _SOUND_REQUEST request(const uint16_t keys[3]) {
    _SOUND_REQUEST r{};
    r.volume = 255;
    r.channel = -1;
    for (int i = 0; i < 3; ++i) r.keys[i] = keys[i];
    return r;
  }
  // The sum of absolute sample values of one side over frames of output.
  static double energy(const std::vector<uint8_t>& out, uint32_t frames, int side) {
    double sum = 0;
    for (int32_t s : sndtest_Side(out.data(), frames, side)) sum += std::abs(s);
    return sum;
  }

  TestFolder folder_;
  _SNDTRIG_BANK bank_{};
};

TEST_F(DemoBanks, EveryTripleOfTheFlightStartsASound) {
  ASSERT_EQ(snd_LoadTriggerBank("AIRCORE.PWF", &bank_), 1);
  for (int32_t i = 0; i < content_FlightSoundKeyCount; ++i) {
    const CONTENT_SOUND_KEYS& k = content_FlightSoundKeys[i];
    _SOUND_REQUEST r = request(k.keys);
    EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0) << k.what;
    snd_StopAll();
  }
  // Both sound lists resolve to samples; their free entry to none.
  for (const char* name : level_EngineSoundNames) EXPECT_NE(snd_GetSampleByName(name, &bank_), nullptr) << name;
  for (const char* name : level_LoopSoundNames) {
    if (name) {
      EXPECT_NE(snd_GetSampleByName(name, &bank_), nullptr) << name;
    }
  }
  // What the output holds after a triple is heard: an explosion is loud.
  const uint16_t boom[3] = {0x0d, 1, 0};
  _SOUND_REQUEST r = request(boom);
  ASSERT_GT(snd_PlayTrigger(&r, &bank_), 0);
  std::vector<uint8_t> out = sndtest_Mix(2205);
  EXPECT_GT(energy(out, 2205, 0) / 2205, 500.0);
}

TEST_F(DemoBanks, TheMenuEventsStartTheirSounds) {
  ASSERT_EQ(snd_LoadTriggerBank("ZPHMENU.PWF", &bank_), 1);
  for (uint16_t event = 1; event <= 4; ++event) {
    const uint16_t keys[3] = {1, event, 0};
    _SOUND_REQUEST r = request(keys);
    EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0) << event;
  }
  for (const char* name : {"MNU_CLICK", "MNU_HOVER", "MNU_TRANS_IN", "MNU_TRANS_OUT"})
    EXPECT_NE(snd_GetSampleByName(name, &bank_), nullptr) << name;
}

TEST_F(DemoBanks, TheEngineLoopPassesFromLeftToRight) {
  ASSERT_EQ(snd_LoadTriggerBank("AIRCORE.PWF", &bank_), 1);
  SND_SAMP* engine = snd_GetSampleByName(level_EngineSoundNames[LEVEL_SND_DRY_OUTSIDE], &bank_);
  ASSERT_NE(engine, nullptr);
  view_CameraPosition = {0, 0, 0};
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  snd_InitEmitters(6, 2, camera_Volume, camera_Pan, nullptr);
  int32_t p[3] = {-0x800000, 0, 0x100000}, v[3] = {0x40000, 0, 0};
  const int32_t origin[3] = {0, 0, 0}, still[3] = {0, 0, 0};
  uint32_t h = snd_AddEmitter(0, 1, 0x10000000, p, v);
  ASSERT_NE(h, 0u);
  snd_SetEmitter(h, engine, 65536, 255, 255, p, v);
  double left[2] = {0, 0}, right[2] = {0, 0};
  for (int update = 0; update < 64; ++update) {
    p[0] += v[0];
    snd_SetEmitterMotion(h, p, v);
    snd_UpdateEmitters(origin, still);
    std::vector<uint8_t> out = sndtest_Mix(256);
    if (update < 8 || update >= 56) {
      int half = update < 8 ? 0 : 1;
      left[half] += energy(out, 256, 0);
      right[half] += energy(out, 256, 1);
    }
  }
  EXPECT_GT(left[0], 1.5 * right[0]) << "approaching from the left";
  EXPECT_GT(right[1], 1.5 * left[1]) << "leaving to the right";
  // The emitter goes before the bank that holds its sample.
  EXPECT_NE(snd_RemoveEmitter(h), 0u);
}

}  // namespace
