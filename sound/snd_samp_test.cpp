// Converted samples from WAV images, the sound-on test of every entry point, and the end of a
// tracked sound reaching the window thread.
#include "sound/snd_samp.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/file.h"
#include "shell/mem.h"
#include "sound/snd_stream.h"
#include "sound/snd_testkit.h"
#include "tools/wav_writer.h"

namespace {

// Builds a mono 16-bit WAV image in memory; conversion works in place, so the tests pass this
// vector's own bytes and read the result out of them.
std::vector<uint8_t> wav16(std::vector<int32_t> samples, uint32_t rate = 22050) {
  return wavw_Build(WAVW_SOUND{rate, 16, std::move(samples)});
}

// Copies the bytes out through the header's length, so the sample must be non-null and its image
// still alive.
std::vector<uint8_t> data_of(const SND_SAMP* s) {
  return std::vector<uint8_t>(snd_SampleData(s), snd_SampleData(s) + s->length);
}

TEST(ConvertedSample, SixteenBitSamplesAreNormalisedToTheFullRange) {
  // The loudest magnitude becomes 127 steps around the middle value 128: with a peak of 16384, the
  // samples 0, 16384 and -16384 become 128, 255 and 1.
  std::vector<uint8_t> image = wav16({0, 16384, -16384});
  SND_SAMP* s = snd_ConvertSample(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->stamp, SND_SAMP_STAMP);
  EXPECT_EQ(std::memcmp(image.data(), "SAMP", 4), 0);
  EXPECT_EQ(s->length, 3u);
  EXPECT_EQ(s->rate_step, 16u << 24);
  EXPECT_EQ(s->volume_shift, 0);
  EXPECT_EQ(s->converted, 1);
  EXPECT_EQ(data_of(s), (std::vector<uint8_t>{128, 255, 1}));
  // Converting twice changes nothing.
  std::vector<uint8_t> again = image;
  // The same address must come back, since the mark now at the front tells the converter that the
  // block is already done.
  EXPECT_EQ(snd_ConvertSample(again.data(), static_cast<uint32_t>(again.size())),
            reinterpret_cast<SND_SAMP*>(again.data()));
  EXPECT_EQ(again, image);

  // Silence has a peak of 0, so there is nothing to scale by; every byte must still land on 128.
  std::vector<uint8_t> quiet = wav16({0, 0, 0, 0});
  EXPECT_EQ(data_of(snd_ConvertSample(quiet.data(), static_cast<uint32_t>(quiet.size()))),
            std::vector<uint8_t>(4, 128));
  // The magnitude 32768 does not fit a signed 16-bit value. Beside it, 127 x 32767 / 32768 is just
  // under 127, so plain truncation would give 254 where 255 is expected.
  std::vector<uint8_t> lowest = wav16({-32768, 32767, 0});
  EXPECT_EQ(data_of(snd_ConvertSample(lowest.data(), static_cast<uint32_t>(lowest.size()))),
            (std::vector<uint8_t>{1, 255, 128}));
}

TEST(ConvertedSample, RateStepsAndEightBitData) {
  // Steps are 16 x rate / 22050 rounded down: 8000 gives 5.8 and so 5, 1379 is the lowest rate
  // that reaches 1, and 352799 gives 255.99 and so 255, the largest step that fits.
  struct Case {
    uint32_t rate, step;
  } cases[] = {{22050, 16u << 24}, {11025, 8u << 24}, {44100, 32u << 24},
               {8000, 5u << 24},   {1379, 1u << 24},  {352799, 255u << 24}};
  for (const Case& c : cases) {
    // The writer takes values on the 16-bit scale, so 256 is one 8-bit step. The result 128, 129,
    // 127 shows that 8-bit data is not normalised as 16-bit data is.
    std::vector<uint8_t> image = wavw_Build(WAVW_SOUND{c.rate, 8, {0, 256, -256}});
    SND_SAMP* s = snd_ConvertSample(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rate_step, c.step) << c.rate;
    EXPECT_EQ(data_of(s), (std::vector<uint8_t>{128, 129, 127}));
  }
}

// A rate whose step would be 0 (below 22050 / 16 Hz: the voice would never advance and hold
// its channel) or past the step's four whole bits is refused, and the image stays as it was.
TEST(ConvertedSample, RatesTheStepCannotHoldAreRefused) {
  // Both edges are covered: 16 x 1378 = 22048 falls just short of 22050 and gives step 0, while
  // 352800 gives exactly 256, one more than the top eight bits hold. For the last rate, 16 x rate
  // no longer fits 32 bits.
  for (uint32_t rate : {0u, 1u, 1000u, 1378u, 352800u, 0xFFFFFFFFu}) {
    const std::vector<uint8_t> image = wavw_Build(WAVW_SOUND{rate, 8, {0, 256, -256}});
    std::vector<uint8_t> copy = image;
    EXPECT_EQ(snd_ConvertSample(copy.data(), static_cast<uint32_t>(copy.size())), nullptr) << rate;
    EXPECT_EQ(copy, image) << rate;
  }
}

TEST(ConvertedSample, DamagedImagesAreRefusedOrCut) {
  // The image is 48 bytes, a 44-byte header and four samples, so 43 bytes is one short of a full
  // header.
  std::vector<uint8_t> image = wavw_Build(WAVW_SOUND{22050, 8, {100, 200, 300, 400}});
  std::vector<uint8_t> shorter(image.begin(), image.begin() + 43);
  EXPECT_EQ(snd_ConvertSample(shorter.data(), 43), nullptr);
  EXPECT_EQ(shorter, std::vector<uint8_t>(image.begin(), image.begin() + 43));  // untouched
  EXPECT_EQ(snd_ConvertSample(nullptr, 100), nullptr);
  // A data length beyond the block: only the bytes present.
  std::vector<uint8_t> cut = image;
  // The data length sits at byte 40, low byte first, so 4 becomes 65535. Passing a size of 46
  // leaves 46 - 44 = 2 bytes of data, hence two samples.
  cut[40] = 0xFF;
  cut[41] = 0xFF;
  SND_SAMP* s = snd_ConvertSample(cut.data(), 46);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->length, 2u);
  std::vector<uint8_t> wide = wav16({1000, -1000, 500});
  // The length now claims 255 bytes, but one byte less than the image leaves five: two whole
  // 16-bit samples, with the odd byte dropped.
  wide[40] = 0xFF;
  s = snd_ConvertSample(wide.data(), static_cast<uint32_t>(wide.size()) - 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->length, 2u);
  // A block that claims to be converted but holds fewer samples than it says.
  std::vector<uint8_t> fake = sndtest_Sample(std::vector<uint8_t>(10, 128));
  // The block is 16 + 10 bytes and its header says 10 samples, so the full size is just enough and
  // one byte less must be refused.
  EXPECT_NE(snd_ConvertSample(fake.data(), static_cast<uint32_t>(fake.size())), nullptr);
  EXPECT_EQ(snd_ConvertSample(fake.data(), static_cast<uint32_t>(fake.size()) - 1), nullptr);
}

TEST(ConvertedSample, LoadedThroughTheFileLayer) {
  testkit_InitPools();
  TestFolder folder;
  std::string error;
  ASSERT_TRUE(wavw_Write("tone.wav", wavw_Noise(11025, 16, 300, 12000, 5), &error)) << error;
  file_ResetState();
  // The file was written in lower case, so the lookup has to ignore case.
  SND_SAMP* s = snd_LoadSample("TONE.WAV");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->length, 300u);
  EXPECT_EQ(s->rate_step, 8u << 24);
  // Because conversion is in place, the sample pointer is also the start of the loaded block and
  // can be freed directly.
  EXPECT_EQ(mem_Free(s), 0);
  EXPECT_EQ(snd_LoadSample("missing.wav"), nullptr);
}

// Every shape the conversion refuses gives its loaded block back: the pool is as it was.
TEST(ConvertedSample, ARefusedLoadLeavesThePoolAsItWas) {
  testkit_InitPools();
  TestFolder folder;
  const std::vector<uint8_t> wav = wavw_Build(WAVW_SOUND{22050, 8, {1, 2, 3, 4}});
  std::vector<uint8_t> slow = wavw_Build(WAVW_SOUND{1000, 8, {1, 2, 3, 4}});
  std::vector<uint8_t> claims = sndtest_Sample(std::vector<uint8_t>(10, 128));
  // The header still says 10 samples while only 9 bytes follow it.
  claims.pop_back();
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"empty", {}},
      {"shorter than a sample header", std::vector<uint8_t>(wav.begin(), wav.begin() + 15)},
      {"a header's worth without the mark", std::vector<uint8_t>(wav.begin(), wav.begin() + 16)},
      {"shorter than a wave header", std::vector<uint8_t>(wav.begin(), wav.begin() + 43)},
      {"a converted sample claiming more than its block", claims},
      {"a rate whose step would be 0", slow},
  };
  file_ResetState();
  uint32_t blocks = 0, used = 0, wasted = 0;
  // The baseline is taken after the pools and file layer are set up, so a difference later can
  // only come from the loads in the loop.
  mem_GetStats(&blocks, &used, &wasted);
  for (const auto& r : refused) {
    testkit_WriteFile("refused.wav", r.bytes);
    EXPECT_EQ(snd_LoadSample("REFUSED.WAV"), nullptr) << r.what;
    uint32_t b = 0, u = 0, w = 0;
    mem_GetStats(&b, &u, &w);
    EXPECT_EQ(b, blocks) << r.what;
    EXPECT_EQ(u, used) << r.what;
  }
}

void ignore_end(uint32_t, const void*) {}

TEST(SampleEntryPoints, EveryOneAnswersZeroWithSoundOff) {
  // These flags are expected to leave sound off after the init; the assertion below guards that,
  // as every later check depends on it.
  sndtest_Open(0, PLAT_HAND_NO_CREATE | PLAT_HAND_NO_WAVE);
  ASSERT_EQ(snd_SoundOn.load(), 0);
  std::vector<uint8_t> block = sndtest_Sample(sndtest_Ramp(50));
  const SND_SAMP* s = sndtest_Samp(block);
  EXPECT_EQ(snd_PlaySample(s, 0, 255, 0), 0u);
  EXPECT_EQ(snd_PlaySampleTracked(s, 0, 255, 0, 5), 0u);
  EXPECT_EQ(snd_PlaySampleOnChannel(1, s, 0, 255, 0), 0u);
  EXPECT_EQ(snd_PlaySampleOnChannelTracked(1, s, 0, 255, 0, 5), 0u);
  EXPECT_EQ(snd_PlayLoopOnChannel(1, s, 0, 255, 0), 0u);
  EXPECT_EQ(snd_SetVoice(1, 0, 0, 0), 0u);
  EXPECT_EQ(snd_FindVoice(1), 0u);
  EXPECT_EQ(snd_CountSampleVoices(s), 0);
  // Stopping, reserving and setting the end routine answer 0 with sound on too, so these calls
  // only show that they can be made with sound off.
  EXPECT_EQ(snd_StopVoice(1), 0u);
  EXPECT_EQ(snd_ReserveChannel(1, 1), 0u);
  EXPECT_EQ(snd_SetEndRoutine(ignore_end), 0u);
  // The buffer is valid, so the 0 comes from the sound test, which runs before the ring and the
  // arguments are looked at.
  EXPECT_EQ(snd_QueueStreamBuffer(block.data(), 40), 0);
  EXPECT_EQ(snd_StreamQueued(), 0);
  EXPECT_EQ(snd_SetMusicVolume(10), 0);
  // The refused setters must not store their values either: both volumes stay at 255.
  EXPECT_EQ(snd_MusicVolume.load(), 255);
  snd_SetMasterVolume(3);
  EXPECT_EQ(snd_MasterVolume.load(), 255);
  EXPECT_EQ(snd_ChannelActive(1), 0);
}

TEST(SampleEntryPoints, ATrackedSoundsEndReachesItsHandlerOnTheWindowThread) {
  sndtest_Open(0);
  // This has to follow the open, which clears the end routine.
  snd_SetEndRoutine(snd_DefaultEndRoutine);
  PLAT_MSG msg;
  // Drains messages left from earlier, so that the count below covers only this test's sounds.
  while (plat_PeekMessage(&msg, 0, 0, true)) {
  }
  std::vector<uint8_t> block = sndtest_Sample(sndtest_Ramp(5));
  ASSERT_NE(snd_PlaySampleTracked(sndtest_Samp(block), 0, 255, 0, 0x1234), 0u);
  ASSERT_NE(snd_PlaySample(sndtest_Samp(block), 0, 255, 0), 0u);  // untracked: nothing posted
  // Ten frames outlast the five samples, which advance one per frame at this rate, so both sounds
  // run out within this mix.
  sndtest_Mix(10);
  int32_t posted = 0;
  while (plat_PeekMessage(&msg, 0, 0, true)) {
    if (msg.message != WM_USER) continue;
    posted++;
    // The message carries the handler's address in wParam and the user value in lParam. The loop
    // only inspects it and never dispatches, so the handler itself does not run here.
    EXPECT_EQ(msg.wParam, reinterpret_cast<uintptr_t>(&snd_OnSoundEnded));
    EXPECT_EQ(msg.lParam, 0x1234);
  }
  EXPECT_EQ(posted, 1);
  snd_Shutdown();
}

}  // namespace
