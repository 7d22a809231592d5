// Sound-trigger banks: loading and refusing banks, matching requests, sets and their layers,
// the voice limit and minimum volume, tracked plays and freeing a bank that still plays.
#include "sound/snd_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/plat_window.h"
#include "shell/app_state.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "sound/snd_testkit.h"
#include "tools/bank_writer.h"
#include "tools/wav_writer.h"

namespace {

// Builds small banks in memory, writes them as files and drives the loader and the trigger player
// through their public calls. The fixture opens the sound device and writes TEST.PWF, leaves
// loading to the tests, and frees the bank before closing the device. Tests mix a chosen number of
// frames to let voices run out. The end of a tracked play then waits as a window message until
// pump_Ends hands its token to snd_OnSoundEnded, so state can be checked on both sides of that
// step.
std::vector<uint8_t> tone(uint32_t frames, double hz) { return wavw_Build(wavw_Tone(22050, 16, frames, hz, 12000)); }

// Three long sounds and one short one; triggers (1,1,1) sound 0 and again sound 1, (1,2,0)
// sound 2 at volume byte 0, (2,0,0) the short sound 3, (3,0,0) set 0 in turn, (3,1,0) set 1.
BANKW_BANK sample_Bank() {
  BANKW_BANK b;
  bankw_AddSound(&b, "ONE", tone(20000, 300));
  bankw_AddSound(&b, "TWO", tone(20000, 400));
  bankw_AddSound(&b, "THREE", tone(20000, 500));
  bankw_AddSound(&b, "SHORT", tone(40, 600));
  b.triggers = {{{1, 1, 1}, 0, 0}, {{1, 1, 1}, 0, 1}, {{1, 2, 0}, 0, 2},
                {{2, 0, 0}, 0, 3}, {{3, 0, 0}, 1, 0}, {{3, 1, 0}, 1, 1}};
  BANKW_LAYER in_turn;
  // 0x16 sets bits 1 and 2, the condition, and bit 4, which plays the members in turn.
  in_turn.flags = 0x16;
  in_turn.members = {{0}, {1}, {2}};
  BANKW_SET sequential;
  sequential.layers = {in_turn};
  BANKW_LAYER never;
  // With both condition bits clear, no mask lets this layer play.
  never.flags = 0;
  never.members = {{0}};
  BANKW_LAYER far;
  far.range = 100;
  // Sound 1 at pitch 32768, which is 0.5 in 16.16, with no pitch range and with volume and cap at
  // 255.
  far.members = {{1, 32768, 0, 255, 255}};
  BANKW_SET mixed;
  mixed.layers = {never, far};
  b.sets = {sequential, mixed};
  return b;
}

// Stands in for the window procedure: wParam holds the routine's address and lParam the token.
// Other waiting messages are taken off the queue and dropped.
void pump_Ends() {
  PLAT_MSG msg;
  while (plat_PeekMessage(&msg, 0, 0, true))
    if (msg.message == WM_USER && msg.wParam == reinterpret_cast<uintptr_t>(&snd_OnSoundEnded))
      snd_OnSoundEnded(msg.lParam);
}

class Banks : public ::testing::Test {
 protected:
  void SetUp() override {
    // A static local, so the temporary pool is set up once per process and shared by the tests;
    // tracked plays load their samples there.
    static const bool temp = [] {
      app_State.pool_temp_size = 0x200000;
      return mem_InitTempPool() == 0;
    }();
    ASSERT_TRUE(temp);
    sndtest_Open(0);
    // Ends left over from an earlier test are drained here, before this test loads a bank they
    // could be counted against.
    pump_Ends();
    file_ResetState();
    // The mask is global and some tests change it, so each one starts with both condition bits
    // set.
    snd_SetConditionMask(6);
    write(sample_Bank());
  }
  // Also runs after tests that freed the bank themselves or ended with a zeroed record; the block
  // pointers are then null and no block is freed.
  void TearDown() override {
    snd_FreeTriggerBank(&bank_);
    snd_Shutdown();
  }
  void write(const BANKW_BANK& b) { testkit_WriteFile("TEST.PWF", bankw_Build(b)); }
  // Fields not set here are zero: no flags, distance 0 and no completion. Tests change them on the
  // returned copy.
  _SOUND_REQUEST request(uint16_t k1, uint16_t k2, uint16_t k3) {
    _SOUND_REQUEST r{};
    r.volume = 255;
    r.channel = -1;
    r.keys[0] = k1;
    r.keys[1] = k2;
    r.keys[2] = k3;
    return r;
  }
  // Looks the sample up by name, which loads it if it was not loaded; a sound that never played
  // then counts 0 voices.
  int32_t voices(const char* name) { return snd_CountSampleVoices(snd_GetSampleByName(name, &bank_)); }

  TestFolder folder_;
  _SNDTRIG_BANK bank_{};
};

TEST_F(Banks, LoadsWhatTheWriterWrote) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  EXPECT_EQ(bank_.header[2], 4u);
  EXPECT_EQ(bank_.header[3], 6u);
  EXPECT_EQ(bank_.directory[1], 2u);
  EXPECT_STREQ(bank_.sounds[2].name, "THREE");
  // Layer 0 of this set is the one that never plays, so the layer with the range is at index 1.
  const _SNDTRIG_LAYER* layer = bank_.sets[1].layers[1];
  EXPECT_EQ(layer->range, 100u);
  EXPECT_EQ(layer->members[0]->sound, &bank_.sounds[1]);
  EXPECT_EQ(layer->members[0]->pitch_base, 32768);
  EXPECT_EQ(bank_.sounds[0].loaded, 0);  // no sound data until first use
  EXPECT_NE(snd_GetSampleByName("ONE", &bank_), nullptr);
  EXPECT_EQ(snd_GetSampleByName("one", &bank_), nullptr);
  EXPECT_EQ(snd_MarkForPreload("TWO", &bank_), 1);
  EXPECT_EQ(snd_MarkForPreload("NONE", &bank_), 0);
  // Only TWO is marked. ONE is loaded by now but does not count, because the answer counts marks
  // and not loaded sounds.
  EXPECT_EQ(snd_PreloadMarked(&bank_), 1);
  EXPECT_EQ(bank_.sounds[1].loaded, 1);
  EXPECT_EQ(snd_LoadTriggerBank("MISSING.PWF", &bank_), 0);
  // The load clears the record before it looks for the file, so even a missing file leaves no bank
  // in it.
  EXPECT_EQ(bank_.sounds, nullptr);
  _SOUND_REQUEST r = request(1, 1, 1);
  EXPECT_EQ(snd_PlayTrigger(&r, &bank_), 0);
  EXPECT_EQ(snd_PlayTrigger(nullptr, &bank_), 0);
}

TEST_F(Banks, DamagedBanksAreRefusedAndLeaveTheRecordZeroed) {
  std::vector<uint8_t> good = bankw_Build(sample_Bank());
  // With the writer's 24-byte header the sounds end at 232, the directory starts at 304, the sets
  // at 324, the first layer at 484 and its first member at 532. These follow sample_Bank, so a
  // sound, trigger or set added there moves them.
  uint32_t sounds_end = 24 + 4 * 52, directory = sounds_end + 6 * 12, sets = directory + 20;
  uint32_t layer0 = sets + 2 * 80, member0 = layer0 + 48;
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  const Damage damages[] = {
      {"header size 19", [](auto& f) { bytes_PutU32(&f[0], 19); }},
      {"header size 61", [](auto& f) { bytes_PutU32(&f[0], 61); }},
      {"triggers beyond the file", [](auto& f) { bytes_PutU32(&f[12], 0x10000000); }},
      {"sound data beyond the file", [](auto& f) { bytes_PutU32(&f[24 + 28], 0xFFFFFFF0); }},
      {"name unterminated", [](auto& f) { std::memset(&f[24], 'A', 24); }},
      {"directory 21 bytes", [=](auto& f) { bytes_PutU32(&f[directory], 21); }},
      {"directory beyond the file", [](auto& f) { bytes_PutU32(&f[16], 0x7FFFFFF0); }},
      {"sets beyond the file", [=](auto& f) { bytes_PutU32(&f[directory + 4], 100000); }},
      {"10 layers", [=](auto& f) { bytes_PutU32(&f[sets + 36], 10); }},
      {"layer beyond the file", [=](auto& f) { bytes_PutU32(&f[sets + 40], 0xFFFFFFF0); }},
      {"9 members", [=](auto& f) { bytes_PutU16(&f[layer0], 9); }},
      {"member beyond the file", [=](auto& f) { bytes_PutU32(&f[layer0 + 16], 0xFFFFFFF0); }},
      {"member sound index 4", [=](auto& f) { bytes_PutU32(&f[member0], 4); }},
      {"file shorter than a header", [](auto& f) { f.resize(12); }},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> f = good;
    d.apply(f);
    testkit_WriteFile("BAD.PWF", f);
    // Filled with a nonzero pattern so that the comparison proves the load cleared the whole
    // record, and did so before using its pointers.
    std::memset(&bank_, 0x5A, sizeof bank_);
    EXPECT_EQ(snd_LoadTriggerBank("BAD.PWF", &bank_), 0) << d.what;
    _SNDTRIG_BANK zero{};
    EXPECT_EQ(std::memcmp(&bank_, &zero, sizeof zero), 0) << d.what;
  }
}

TEST_F(Banks, RequestsMatchTheFirstTriggerOfTheirKeys) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  _SOUND_REQUEST none = request(9, 9, 9);
  // -1 means that no trigger has these keys; a record without a bank answers 0 instead.
  EXPECT_EQ(snd_PlayTrigger(&none, &bank_), -1);
  _SOUND_REQUEST r = request(1, 1, 1);
  // Two triggers share these keys, for ONE and for TWO. Both plays must take the first, hence two
  // voices of ONE and none of TWO.
  EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0);
  EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0);
  EXPECT_EQ(voices("ONE"), 2);
  EXPECT_EQ(voices("TWO"), 0);
}

TEST_F(Banks, VoiceLimitAndMinimumVolume) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  snd_SetSampleVoiceLimit(3, &bank_);
  snd_SetMinimumVolume(32, &bank_);
  _SOUND_REQUEST r = request(1, 1, 1);
  for (int i = 0; i < 3; ++i) EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0);
  EXPECT_EQ(snd_PlayTrigger(&r, &bank_), -1);
  // Flag bit 0 lets a play past the voice limit, so a fourth voice starts where the same request
  // was just refused.
  r.flags = 1;
  EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0);
  EXPECT_EQ(voices("ONE"), 4);
  // Volume byte 0 counts as 255: 33 x 255 >> 8 = 32 starts, 32 x 255 >> 8 = 31 does not.
  _SOUND_REQUEST q = request(1, 2, 0);
  q.volume = 32;
  // A play below the minimum volume answers 0, unlike the -1 given at the voice limit.
  EXPECT_EQ(snd_PlayTrigger(&q, &bank_), 0);
  q.volume = 33;
  EXPECT_GT(snd_PlayTrigger(&q, &bank_), 0);
}

TEST_F(Banks, SequentialLayerPlaysItsMembersInTurn) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  _SOUND_REQUEST r = request(3, 0, 0);
  // The fourth entry checks that the turn wraps to the first member after the third.
  const char* expected[] = {"ONE", "TWO", "THREE", "ONE"};
  for (const char* name : expected) {
    // A trigger that names a set answers 1, not a voice handle; the handles are in the list from
    // snd_SetVoices.
    ASSERT_EQ(snd_PlayTrigger(&r, &bank_), 1);
    int32_t count = 0;
    const SND_SET_VOICE* v = snd_SetVoices(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(v[0].sample, snd_GetSampleByName(name, &bank_)) << name;
    EXPECT_NE(v[0].handle, 0u);
  }
  // Outside the condition bits (mask 0) the layer is skipped.
  snd_SetConditionMask(0);
  EXPECT_EQ(snd_PlayTrigger(&r, &bank_), 0);
}

TEST_F(Banks, LayersWithFlagsZeroNeverPlayAndRangesAttenuate) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  // With a minimum of 1, the volume of 0 reached at the range's end is enough to keep the voice
  // from starting.
  snd_SetMinimumVolume(1, &bank_);
  _SOUND_REQUEST r = request(3, 1, 0);
  for (uint32_t mask = 0; mask < 64; ++mask) {
    snd_SetConditionMask(mask);
    snd_PlayTrigger(&r, &bank_);
    int32_t count = 0;
    const SND_SET_VOICE* v = snd_SetVoices(&count);
    // Of the 64 masks, the 16 with bits 1 and 2 both clear play nothing. The others play one layer
    // and not two, because the layer with flags 0 stays out.
    ASSERT_EQ(count, (mask & 6) ? 1 : 0) << mask;
    if (count) {
      EXPECT_EQ(v[0].sample, snd_GetSampleByName("TWO", &bank_));
    }
  }
  snd_SetConditionMask(6);
  snd_StopAll();  // every channel free again
  sndtest_Mix(1);
  // Set pitch 1.0, member pitch 0.5, request pitch 0: half speed. At distance 0 full volume.
  snd_PlayTrigger(&r, &bank_);
  const SND_SET_VOICE* v = snd_SetVoices(nullptr);
  EXPECT_EQ(v[0].pitch, 32768);
  EXPECT_EQ(v[0].volume, 255 * 255 >> 8);
  EXPECT_NE(v[0].handle, 0u);
  // At the range the volume is 0 and the voice is not started.
  r.distance = 100 << 16;
  snd_PlayTrigger(&r, &bank_);
  // v still points at the list, which the second play rebuilt in place. A layer that is too quiet
  // keeps its entry there, with handle 0.
  EXPECT_EQ(v[0].volume, 0);
  EXPECT_EQ(v[0].handle, 0u);
}

TEST(BankDistance, TableAndLimits) {
  struct Case {
    int32_t d;
    uint32_t range, v, vmax, expected;
  };
  // The fall-off is far from linear: half way, 200 x 17 = 3400 and 3400 >> 8 = 13. The capped case
  // shows that the cap comes after the attenuation: 254 is cut to 100, while capping first would
  // give 100 x 255 >> 8 = 99.
  const Case cases[] = {
      {0, 100, 255, 255, 254},                   // 255 x 255 >> 8
      {100 << 16, 100, 255, 255, 0},             // at the range
      {(100 << 16) - 1, 100, 255, 255, 0},       // index 255
      {0xFF00, 1, 255, 255, 0},                  // 255/256 of the range
      {50 << 16, 100, 200, 255, 200 * 17 >> 8},  // half way: index 128
      {0, 100, 255, 100, 100},                   // capped
      {-(100 << 16), 100, 255, 255, 0},          // a negative quotient
      {(101 << 16), 100, 255, 255, 0},           // beyond
      {0, 100, 254467640, 0xFFFFFFFF, 254},      // volumes past 255 count as 255
      {0, 100, 0xFFFFFFFF, 1000, 254},
  };
  for (const Case& c : cases) EXPECT_EQ(snd_DistanceVolume(c.d, c.range, c.v, c.vmax), c.expected) << c.d;
}

// A bank's member volumes and a request's volume beyond 0-255 play as 255 would: the set's
// voices carry volumes within the range, and the mixed frames are those of the in-range twin.
TEST_F(Banks, OutOfRangeVolumesPlayAsTheirRangesEnd) {
  BANKW_BANK b;
  bankw_AddSound(&b, "TONE", tone(3000, 300));
  BANKW_LAYER loud, twin, plain;
  // Member volumes count only in a layer with a range, so both layers get the same one.
  loud.range = twin.range = 100;
  loud.members = {{0, 65536, 0, 254467640, 0xFFFFFFFF}};
  twin.members = {{0, 65536, 0, 255, 255}};
  // Without a range the request's volume reaches the voice unattenuated, so 255 is expected for
  // this set and 254 for the other two.
  plain.members = {{0}};
  b.sets.resize(3);
  b.sets[0].layers = {loud};
  b.sets[1].layers = {twin};
  b.sets[2].layers = {plain};
  b.triggers = {{{5, 0, 0}, 1, 0}, {{5, 1, 0}, 1, 1}, {{5, 2, 0}, 1, 2}, {{6, 0, 0}, 0, 0}};
  write(b);
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  // What a request plays: the first voice's volume and 200 mixed frames, less the first 32,
  // which a quarter of the frame before the play still reaches.
  auto heard = [&](uint16_t key1, uint16_t key2, int32_t volume, int32_t* voice_volume) {
    // Silences the previous play so that each recording holds one sound only.
    snd_StopAll();
    _SOUND_REQUEST r = request(key1, key2, 0);
    r.volume = volume;
    EXPECT_GT(snd_PlayTrigger(&r, &bank_), 0);
    int32_t count = 0;
    const SND_SET_VOICE* v = snd_SetVoices(&count);
    if (voice_volume) *voice_volume = count ? v[0].volume : -1;
    const std::vector<uint8_t> frames = sndtest_Mix(200);
    // A mixed frame is 4 bytes, so 128 bytes are dropped and 168 frames, or 672 bytes, are
    // compared.
    return std::vector<uint8_t>(frames.begin() + 32 * 4, frames.end());
  };
  int32_t loud_volume = 0, twin_volume = 0, plain_volume = 0;
  const std::vector<uint8_t> from_loud = heard(5, 0, 255, &loud_volume);
  const std::vector<uint8_t> from_twin = heard(5, 1, 255, &twin_volume);
  EXPECT_EQ(loud_volume, 254);
  EXPECT_EQ(twin_volume, 254);
  EXPECT_EQ(from_loud, from_twin);
  // Two silent recordings would also be equal, so this shows that something was heard.
  EXPECT_NE(from_twin, std::vector<uint8_t>(from_twin.size(), 0));
  EXPECT_EQ(heard(5, 2, 254467640, &plain_volume), heard(5, 2, 255, nullptr));
  EXPECT_EQ(plain_volume, 255);
  EXPECT_EQ(heard(6, 0, 254467640, nullptr), heard(6, 0, 255, nullptr));
  EXPECT_EQ(heard(6, 0, INT32_MAX, nullptr), heard(6, 0, 255, nullptr));
}

// The completion is a plain function pointer and cannot carry test state, so its results go into
// globals that the tests reset.
int g_completions;
uint32_t g_completion_argument;
void completion(uint32_t argument) {
  g_completions++;
  g_completion_argument = argument;
}

TEST_F(Banks, TrackedSampleReturnsToTemporaryMemoryAtItsLastVoice) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  g_completions = 0;
  _SOUND_REQUEST r = request(2, 0, 0);
  r.flags = 2;
  r.completion = completion;
  r.completion_argument = 77;
  ASSERT_GT(snd_PlayTrigger(&r, &bank_), 0);
  ASSERT_GT(snd_PlayTrigger(&r, &bank_), 0);
  EXPECT_EQ(bank_.sounds[3].temporary, 1);
  sndtest_Mix(200);
  pump_Ends();
  // Both plays have ended and two messages wait. The first finds no voice left, releases the
  // sample and runs the completion; the second finds the sound unloaded and stops.
  EXPECT_EQ(g_completions, 1);
  EXPECT_EQ(g_completion_argument, 77u);
  EXPECT_EQ(bank_.sounds[3].loaded, 0);
  // A resident sample stays resident after a tracked play.
  ASSERT_NE(snd_GetSampleByName("SHORT", &bank_), nullptr);
  // The sample was loaded by name before this play, so it is not temporary and its end runs the
  // completion without releasing it.
  ASSERT_GT(snd_PlayTrigger(&r, &bank_), 0);
  sndtest_Mix(200);
  pump_Ends();
  EXPECT_EQ(g_completions, 2);
  EXPECT_EQ(bank_.sounds[3].loaded, 1);
}

TEST_F(Banks, FreeingABankSilencesItsVoicesAndDropsLateEnds) {
  ASSERT_EQ(snd_LoadTriggerBank("TEST.PWF", &bank_), 1);
  _SOUND_REQUEST r = request(1, 1, 1);
  ASSERT_GT(snd_PlayTrigger(&r, &bank_), 0);
  _SOUND_REQUEST s = request(3, 0, 0);
  ASSERT_EQ(snd_PlayTrigger(&s, &bank_), 1);
  _SOUND_REQUEST t = request(2, 0, 0);
  t.flags = 2;
  t.completion = completion;
  ASSERT_GT(snd_PlayTrigger(&t, &bank_), 0);
  sndtest_Mix(100);  // the short one ends: its message waits
  // The completion runs from pump_Ends and not from the mixer, so the waiting end has not been
  // counted and any later count would come from a dropped message.
  g_completions = 0;
  // ONE is still playing from both a trigger and a set, and the short sound still lies in
  // temporary memory because its end was not handled.
  snd_FreeTriggerBank(&bank_);
  EXPECT_EQ(bank_.sounds, nullptr);
  std::vector<uint8_t> out = sndtest_Mix(64);  // no channel reads freed memory (AddressSanitizer)
  for (int32_t channel = 0; channel < MIX_CHANNELS; ++channel) EXPECT_EQ(snd_ChannelActive(channel), 0);
  // The waiting token names a slot that is now empty, so the end is dropped before it reaches the
  // freed sounds.
  pump_Ends();
  EXPECT_EQ(g_completions, 0);
}

}  // namespace
