// The demo's movies played from its archives as the front end plays them: the layer keeps the
// writer's last frame and the stream gets the sound in order; a key ends the intro early.
#include "tools/content_movies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/dd.h"
#include "graphics/display_fixture.h"
#include "graphics/kdv.h"
#include "platform/plat_video.h"
#include "shell/clock.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/winput.h"
#include "tools/content.h"

namespace {

// Holds the queued sound end to end, so it can be compared whole with the movie's own sound. It
// has to be emptied before each playback that is compared.
std::vector<uint8_t> g_stream;
int32_t g_buffers = 0;
// Reports nothing waiting at each call, whatever queue() has recorded, so no sound device takes
// part in the test.
int32_t queued() { return 0; }
// Copies the bytes before returning, so the recording doesn't depend on how long the caller's
// buffer lives. The last two arguments are ignored.
int32_t queue(const uint8_t* data, int32_t length, int32_t, int32_t) {
  g_stream.insert(g_stream.end(), data, data + length);
  ++g_buffers;
  return 1;
}
void reset() {}
const _KDV_STREAM kRecorder = {queued, queue, reset};

// One tick of the real-time clock per turn of the playback loop; a key at turn g_key_turn.
int32_t g_turn = 0, g_key_turn = -1;
// The tick sits in the upper 32 bits of the clock, hence the step of 1 << 32. The count rises
// before the comparison, so the first turn is 1 and a g_key_turn of -1 pushes no key.
void turn() {
  app_RealTimeClock = app_RealTimeClock.load() + (static_cast<uint64_t>(1) << 32);
  if (++g_turn == g_key_turn) winput_PushKey(0x1B, 0);
}

class DemoMovies : public DisplayTest {
 protected:
  // The installation is written once for the whole suite. The archives are opened by bare name in
  // SetUp, so the current directory must already be "demo" by then.
  static void SetUpTestSuite() {
    DisplayTest::SetUpTestSuite();
    folder_ = new TestFolder;
    ASSERT_EQ(content_WriteDemoInstallation(folder_->path() + "/demo"), 0);
    ASSERT_EQ(efile_SetCurrentDirectory("demo"), 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // Keys are flushed and g_key_turn goes back to -1, because a key left from an earlier test could
  // end a movie early.
  void SetUp() override {
    DisplayTest::SetUp();
    file_ResetState();
    for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
      _KVF_STRUCT* archive = kvf_Open(name);
      ASSERT_NE(archive, nullptr) << name;
      kvf_AddToSlot(archive);
    }
    g_stream.clear();
    g_buffers = 0;
    g_turn = 0;
    g_key_turn = -1;
    winput_FlushKeys();
    kdv_SetStream(&kRecorder);
    kdv_SetFrameCallback(turn);
  }
  // Detaches the recorder and the turn callback first, then undoes the rest in the reverse order
  // of SetUp.
  void TearDown() override {
    kdv_SetStream(nullptr);
    kdv_SetFrameCallback(nullptr);
    file_ResetState();
    DisplayTest::TearDown();
  }
  static TestFolder* folder_;
};
TestFolder* DemoMovies::folder_ = nullptr;

TEST_F(DemoMovies, TheIntroPlaysToTheTitleWithItsSwooshAndAKeyEndsItEarly) {
  CONTENT_MOVIE intro = content_IntroMovie();
  ASSERT_EQ(file_ExistsEx("ZPHINTRO.KDV"), 1);
  EXPECT_EQ(kdv_PlayMovie("ZPHINTRO.KDV", 1), 0) << (kdv_ErrorText() ? kdv_ErrorText() : "");
  int32_t w = 0, h = 0;
  std::vector<uint32_t> shown(640 * 480);
  ASSERT_TRUE(plat_VideoLastFrame(shown.data(), static_cast<int32_t>(shown.size()), &w, &h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  int32_t wrong = 0;
  // The movie's pixels are palette indices, so each is looked up and packed as 0xRRGGBB: an entry
  // of 255, 128, 0 must show as 0xFF8000. Counting the mismatches gives one failure instead of up
  // to 307200.
  for (size_t i = 0; i < shown.size(); ++i) {
    const uint8_t* e = intro.palette + intro.movie.shown8[i] * 3;
    wrong += shown[i] != (static_cast<uint32_t>(e[0]) << 16 | e[1] << 8 | e[2]);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(g_buffers, intro.frames);
  EXPECT_TRUE(g_stream == intro.sound);

  // The recording and the turn count start afresh, or the second playback would be judged with the
  // first one's sound and turns. The key comes at turn 60.
  g_stream.clear();
  g_buffers = 0;
  g_turn = 0;
  g_key_turn = 60;
  EXPECT_EQ(kdv_PlayMovie("ZPHINTRO.KDV", 1), 0);
  EXPECT_GT(g_buffers, 0);
  EXPECT_LT(g_buffers, intro.frames);
  // The cut-off playback must be a prefix of the full sound; the comparison stops where g_stream
  // ends.
  EXPECT_TRUE(std::equal(g_stream.begin(), g_stream.end(), intro.sound.begin()));
}

TEST_F(DemoMovies, TheOverviewPlaysIn320By240At16Bits) {
  CONTENT_MOVIE overview = content_OverviewMovie();
  EXPECT_EQ(kdv_PlayMovie("ZPHOVER.KDV", 1), 0) << (kdv_ErrorText() ? kdv_ErrorText() : "");
  int32_t w = 0, h = 0;
  dd_GetRenderSize(&w, &h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  // The layout of a 16-bit pixel depends on the surface, so the expected picture is packed with
  // the masks the surface reports.
  uint32_t r, g, b, a;
  dd_GetChannelMasks(&r, &g, &b, &a);
  std::vector<uint16_t> expected = kdvw_Shown16(overview.movie, r, g, b);
  const uint8_t* pixels = static_cast<const uint8_t*>(dd_LockRenderSurface());
  int32_t pitch = dd_RenderPitch(), wrong = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      // The pitch counts bytes and may be more than 640, so a row starts at y * pitch; with a
      // pitch of 640, pixel (10, 2) is at byte 1300.
      uint16_t p;
      std::memcpy(&p, pixels + y * pitch + x * 2, 2);
      wrong += p != expected[static_cast<size_t>(y) * 320 + x];
    }
  dd_UnlockRenderSurface();
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(g_stream == overview.sound);
  EXPECT_GT(overview.movie.stats.cached, 0);
}

}  // namespace
