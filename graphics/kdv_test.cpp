// KDV movies: display modes and centring, every block kind at 8 and 24 bits against the
// writer's picture, pacing and late frames, the sound feed, keys, and damaged movies.
#include "graphics/kdv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/dd.h"
#include "graphics/display_fixture.h"
#include "graphics/frame_hooks.h"
#include "graphics/kdv_decode.h"
#include "platform/plat_video.h"
#include "shell/clock.h"
#include "shell/file.h"
#include "shell/winput.h"
#include "sound/snd_stream.h"
#include "sound/snd_testkit.h"
#include "tools/kdv_writer.h"

namespace {

// The stream the tests give the player: it records what it is handed.
struct StreamLog {
  // What log_queued answers when the player asks how many buffers wait. Setting it to 10 makes the
  // stream look full without queuing anything.
  int32_t queued_answer = 0;
  int32_t resets = 0;
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<std::pair<int32_t, int32_t>> levels;
};
// Global because _KDV_STREAM holds plain function pointers, which carry no context. SetUp replaces
// it with a fresh one before each test.
StreamLog g_log;
int32_t log_queued() { return g_log.queued_answer; }
// Copies the samples, so the checks made after later frames do not depend on how long the player
// keeps its buffer. The 1 reports the buffer as accepted.
int32_t log_queue(const uint8_t* data, int32_t length, int32_t left, int32_t right) {
  g_log.buffers.emplace_back(data, data + length);
  g_log.levels.emplace_back(left, right);
  return 1;
}
void log_reset() { ++g_log.resets; }
// Filled by position: queued, queue, reset must stay in the member order of _KDV_STREAM.
const _KDV_STREAM kLogStream = {log_queued, log_queue, log_reset};

// Counts presents through the hook set in SetUp. kdv_NextFrame answers 1 for a frame shown,
// decoded unseen or still waiting, so pacing can only be judged by this count.
int32_t g_presents = 0;
void count_present(int32_t, int32_t) { ++g_presents; }

// The clock holds whole ticks in its upper 32 bits and the fraction below. Setting it clears the
// fraction, so the tick counts in the tests are exact.
void set_clock(uint32_t ticks) { app_RealTimeClock = static_cast<uint64_t>(ticks) << 32; }
uint32_t clock_now() { return static_cast<uint32_t>(app_RealTimeClock.load() >> 32); }

// The playback loop's callback: the clock moves one tick per turn.
void tick_clock() { set_clock(clock_now() + 1); }

// A frame of indices 1-255 whose 4 x 4 blocks are, by region, solid, of two colours, of
// three or four colours, or noise.
std::vector<uint8_t> pattern8(int32_t w, int32_t h, uint32_t seed, int32_t colours) {
  // colours is a divisor below and must not be 0.
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // base is constant over 8 x 8 pixels, so it never changes inside a 4 x 4 block. Blocks that
      // take the default case are therefore solid.
      uint32_t base = (x / 8 + (y / 8) * 3 + seed) % colours, v = base;
      switch ((x / 4 + (y / 4) * 7 + seed) % 6) {
        // Odd columns get base + 3, which gives exactly two colours in the block.
        case 1: v = base + (x & 1) * 3; break;
        // Each of the block's four columns has its own colour: base, base + 5, base + 10 and base
        // + 15.
        case 2: v = base + (x & 3) * 5; break;
        // Neighbouring pixels differ by 7 across and 13 down, so the block has too many colours
        // for the smaller kinds and has to be stored raw.
        case 3: v = (x * 7 + y * 13 + seed) % 200; break;
        default: break;
      }
      // The 1 added keeps index 0 out of the picture. The noise reaches 199, so the largest index
      // it gives is 200 and the byte does not wrap.
      p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + v);
    }
  return p;
}

// The clock stands at the next frame's due time, so that every call decodes a frame.
int32_t next_frame() {
  // 100 ticks are ten periods of the 10-tick movies used here, so a frame is due at each call. A
  // late frame may be decoded without being presented, so callers check the render surface or the
  // sound queue and not g_presents.
  app_RealTimeClock = app_RealTimeClock.load() + (static_cast<uint64_t>(100) << 32);
  return kdv_NextFrame();
}

// Gives each test a display, a recording sound stream, a present counter and a clock at tick 1000.
// Time stands still unless a test or its frame callback moves it, which makes the pacing
// repeatable.
class KdvTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    file_ResetState();
    // Emptied before the stream is installed, so a test counts only its own resets and buffers.
    g_log = StreamLog{};
    g_presents = 0;
    kdv_SetStream(&kLogStream);
    kdv_SetFrameCallback(nullptr);
    dd_SetPostPresentHook(count_present);
    frame_Hooks = _FRAME_HOOKS{};
    winput_FlushKeys();
    set_clock(1000);
  }
  // Closes the movie first, while its stream and the display are still there. This also runs after
  // a test that closed its own movie or left early through an ASSERT, so kdv_Close has to accept
  // both.
  void TearDown() override {
    kdv_Close();
    kdv_SetStream(nullptr);
    kdv_SetFrameCallback(nullptr);
    dd_SetPostPresentHook(nullptr);
    DisplayTest::TearDown();
  }
  void write(const KDVW_MOVIE& movie, const char* name = "TEST.KDV") {
    std::string error;
    // ASSERT needs a function returning void and leaves only this helper, not the test that called
    // it.
    ASSERT_TRUE(kdvw_Write(name, movie, &error)) << error;
  }
  // The render surface's rows, as bytes.
  std::vector<uint8_t> surface(int32_t* pitch, int32_t* height) {
    int32_t w = 0;
    dd_GetRenderSize(&w, height);
    const uint8_t* p = static_cast<const uint8_t*>(dd_LockRenderSurface());
    *pitch = dd_RenderPitch();
    // Takes whole rows, padding included, so callers must find a pixel by the returned pitch and
    // not by the movie's width. Copying lets the surface be unlocked before anything is compared.
    std::vector<uint8_t> bytes(p, p + static_cast<size_t>(*pitch) * *height);
    dd_UnlockRenderSurface();
    return bytes;
  }
  void fill_surface(uint8_t value) {
    int32_t w = 0, h = 0;
    dd_GetRenderSize(&w, &h);
    uint8_t* p = static_cast<uint8_t*>(dd_LockRenderSurface());
    // Pitch times height covers the row padding too, so each byte outside the frame has the known
    // value.
    std::memset(p, value, static_cast<size_t>(dd_RenderPitch()) * h);
    dd_UnlockRenderSurface();
  }
  TestFolder folder_;
};

// The offset is half the rows left over: 200 rows in a 240-row mode leave 40, so the frame starts
// at row 20; 400 rows in 480 start at row 40.
TEST_F(KdvTest, WidthChoosesTheModeAndShortFramesAreCentred) {
  struct Case {
    int32_t width, height, mode_w, mode_h, offset_rows;
  } cases[] = {{320, 240, 320, 240, 0}, {320, 200, 320, 240, 20}, {640, 480, 640, 480, 0}, {640, 400, 640, 480, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    KDVW_MOVIE movie;
    kdvw_Begin(&movie, c.width, c.height, 10, false);
    std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height, 9);
    kdvw_Frame8(&movie, frame.data());
    write(movie);
    kdv_Open("TEST.KDV");
    ASSERT_EQ(kdv_ErrorText(), nullptr);
    int32_t w = 0, h = 0;
    dd_GetRenderSize(&w, &h);
    EXPECT_EQ(w, c.mode_w);
    EXPECT_EQ(h, c.mode_h);
    // The marker must be laid after kdv_Open, which sets the mode, and before the first frame is
    // drawn. Rows that still hold it afterwards were not touched.
    fill_surface(0xEE);
    // The clock has not moved since the movie was opened: the first frame is due at once.
    EXPECT_EQ(kdv_NextFrame(), 1);
    int32_t pitch = 0;
    std::vector<uint8_t> s = surface(&pitch, &h);
    EXPECT_EQ(s[static_cast<size_t>(c.offset_rows) * pitch], 9);
    if (c.offset_rows) {
      // The rows just above and just below the frame. For 320 x 200 these are rows 19 and 220.
      EXPECT_EQ(s[static_cast<size_t>(c.offset_rows - 1) * pitch], 0xEE);
      EXPECT_EQ(s[static_cast<size_t>(c.offset_rows + c.height) * pitch], 0xEE);
    }
    kdv_Close();
  }
}

TEST_F(KdvTest, EveryBlockKindAt8BitsShowsTheWritersPicture) {
  const int32_t w = 320, h = 240;
  KDVW_MOVIE movie;
  kdvw_Begin(&movie, w, h, 10, false);
  std::vector<std::vector<uint8_t>> shown;
  std::vector<uint8_t> frame;
  for (uint32_t f = 0; f < 4; ++f) {
    // The number of base colours grows from 2 to 4 to 6 and the seed shifts the regions, so a
    // block changes its kind between frames. Frame 3 keeps the picture of frame 2 for its
    // one-pixel change.
    if (f < 3) frame = pattern8(w, h, f, 2 + 2 * f);
    if (f == 3) frame[5] = 77;  // one pixel changes: the rest of the frame stays
    kdvw_Frame8(&movie, frame.data());
    // A copy is needed because the writer updates shown8 with each frame, and playback is compared
    // only after the whole movie has been written.
    shown.push_back(movie.shown8);
  }
  // These counts guard the test itself: if the pattern stopped producing a block kind, the
  // comparison below would still pass without having decoded one.
  EXPECT_GT(movie.stats.solid, 0);
  EXPECT_GT(movie.stats.two_colour, 0);
  EXPECT_GT(movie.stats.four_colour, 0);
  EXPECT_GT(movie.stats.raw, 0);
  EXPECT_GT(movie.stats.repeat, 0);
  write(movie);
  kdv_Open("TEST.KDV");
  ASSERT_EQ(kdv_ErrorText(), nullptr);
  for (size_t f = 0; f < shown.size(); ++f) {
    ASSERT_EQ(next_frame(), 1) << kdv_ErrorText();
    int32_t pitch = 0, height = 0;
    std::vector<uint8_t> s = surface(&pitch, &height);
    // Mismatches are counted and checked once per frame, as a failure for each of the 76,800
    // pixels would bury the report.
    int32_t wrong = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        wrong += s[static_cast<size_t>(y) * pitch + x] != shown[f][static_cast<size_t>(y) * w + x];
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
  // After the last frame the answer is 0 and there is no error text, which tells a normal end from
  // a damaged movie.
  EXPECT_EQ(next_frame(), 0);
  EXPECT_EQ(kdv_ErrorText(), nullptr);
}

// 24-bit frames at both display formats: the windowed 5-5-5 and the full-screen 5-6-5.
TEST_F(KdvTest, EveryBlockKindAt24BitsShowsTheWritersPicture) {
  const int32_t w = 320, h = 240;
  KDVW_MOVIE movie;
  kdvw_Begin(&movie, w, h, 10, true);
  std::vector<std::vector<uint32_t>> keys;
  std::vector<std::vector<uint8_t>> biased;
  for (uint32_t f = 0; f < 3; ++f) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    std::vector<uint8_t> indices = pattern8(w, h, f, 3 + f);
    for (size_t i = 0; i < indices.size(); ++i) {
      uint32_t v = indices[i];
      // Spreads the small indices over distinct colours, wrapping at 256. Index 1 gives red 77,
      // green 189 and blue 113.
      rgb[i * 3] = static_cast<uint8_t>(40 + v * 37), rgb[i * 3 + 1] = static_cast<uint8_t>(200 - v * 11);
      rgb[i * 3 + 2] = static_cast<uint8_t>(90 + v * 23);
    }
    if (f == 2) {
      // The last frame changes only its left part.
      std::vector<uint8_t> previous(static_cast<size_t>(w) * h * 3);
      // Turns the writer's keys back into RGB bytes. A key holds red, green and halved blue from
      // the top down, so blue is doubled: 56 becomes 112, which halves to 56 again and gives the
      // same key.
      for (size_t i = 0; i < movie.shown24.size(); ++i) {
        uint32_t k = movie.shown24[i];
        previous[i * 3] = static_cast<uint8_t>(k >> 16), previous[i * 3 + 1] = static_cast<uint8_t>(k >> 8);
        previous[i * 3 + 2] = static_cast<uint8_t>((k & 0xFF) * 2);
      }
      // Columns from 100 on take the colours already shown. 100 is a multiple of 4, so the border
      // falls between blocks and no block is changed only in part.
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(&rgb[(static_cast<size_t>(y) * w + 100) * 3], &previous[(static_cast<size_t>(y) * w + 100) * 3],
                    static_cast<size_t>(w - 100) * 3);
    }
    kdvw_Frame24(&movie, rgb.data());
    // Both snapshots are needed for the comparison: the colour key of each pixel, and whether it
    // shows the biased conversion or the truncated one.
    keys.push_back(movie.shown24);
    biased.push_back(movie.shown_biased);
  }
  EXPECT_GT(movie.stats.solid, 0);
  EXPECT_GT(movie.stats.two_colour, 0);
  EXPECT_GT(movie.stats.four_colour, 0);
  EXPECT_GT(movie.stats.raw, 0);
  EXPECT_GT(movie.stats.repeat, 0);
  EXPECT_GT(movie.stats.cached, 0);
  write(movie);
  for (int32_t windowed : {1, 0}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    // The window state is chosen before kdv_Open, which then sets the movie's own size.
    dd_SetMode(640, 480, windowed);
    kdv_Open("TEST.KDV");
    ASSERT_EQ(kdv_ErrorText(), nullptr);
    uint32_t r, g, b, a;
    dd_GetChannelMasks(&r, &g, &b, &a);
    // Proves that the two turns really run at different pixel formats; otherwise the second would
    // only repeat the first.
    EXPECT_EQ(g, windowed ? 0x3E0u : 0x7E0u);
    // Gives both turns the same starting surface, so that nothing from an earlier mode can take
    // part in the comparison.
    fill_surface(0);
    for (size_t f = 0; f < keys.size(); ++f) {
      ASSERT_EQ(next_frame(), 1) << kdv_ErrorText();
      // The writer's state as it was after frame f, so that kdvw_Shown16 converts that frame and
      // not the last one, with the masks read from the display.
      KDVW_MOVIE view = movie;
      view.shown24 = keys[f];
      view.shown_biased = biased[f];
      std::vector<uint16_t> expected = kdvw_Shown16(view, r, g, b);
      int32_t pitch = 0, height = 0;
      std::vector<uint8_t> s = surface(&pitch, &height);
      int32_t wrong = 0, checker = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          uint16_t pixel;
          // memcpy reads the 16-bit pixel out of a byte vector without breaking alignment or
          // aliasing rules.
          std::memcpy(&pixel, &s[static_cast<size_t>(y) * pitch + x * 2], 2);
          wrong += pixel != expected[static_cast<size_t>(y) * w + x];
          checker += biased[f][static_cast<size_t>(y) * w + x];
        }
      EXPECT_EQ(wrong, 0) << "frame " << f;
      // Without a biased pixel in the frame, the second conversion would go unchecked.
      EXPECT_GT(checker, 0);
    }
    kdv_Close();
  }
}

// Calls the conversion directly with hand-worked colours. The biased value adds half a step of
// each field before truncating: 4 for a 5-bit field, 2 for a 6-bit one.
TEST_F(KdvTest, ConversionKeepsTheTopFieldsZeroTransparentAndNeverShowsZero) {
  KDV_TARGET t{nullptr, 0, 4, 4, 0xF800, 0x7E0, 0x1F};
  uint16_t truncated, biased;
  kdv_ConvertColour(100, 200, 0, t, &truncated, &biased);  // red 0: transparent
  EXPECT_EQ(truncated, 0);
  EXPECT_EQ(biased, 0);
  // Blue 2, green 1 and red 1 all lie below one step of their fields, so both results would be 0,
  // the transparent value. They are raised to 1.
  kdv_ConvertColour(1, 1, 1, t, &truncated, &biased);  // visible but converts to 0
  EXPECT_EQ(truncated, 1);
  EXPECT_EQ(biased, 1);
  // Truncated: red 40 / 8 = 5, green 8 / 4 = 2, blue 4 / 8 = 0, which packs to 0x2840. The bias
  // lifts only blue over a step, to 8 / 8 = 1.
  kdv_ConvertColour(2, 8, 40, t, &truncated, &biased);  // blue 4, green 8, red 40
  EXPECT_EQ(truncated, 0x2840);
  EXPECT_EQ(biased, 0x2841);  // red 44, green 10, blue 8
  // Red 255 + 4 would run past the byte, so each channel has to stop at 255 before it is packed.
  kdv_ConvertColour(127, 255, 255, t, &truncated, &biased);
  EXPECT_EQ(truncated, 0xFFFF);
  EXPECT_EQ(biased, 0xFFFF);  // saturated
  // Here blue owns the highest mask, so blue 0 makes the colour transparent although red and green
  // are 50. The test follows the top field of the display and not a fixed channel.
  KDV_TARGET bgr{nullptr, 0, 4, 4, 0x1F, 0x3E0, 0x7C00};
  kdv_ConvertColour(0, 50, 50, bgr, &truncated, &biased);  // blue on top, blue 0
  EXPECT_EQ(truncated, 0);
}

// The tag byte is 0xFB and is read two bits at a time from the low end: 3 repeat, 2 solid with its
// colour byte 5, 3, 3. The first repeat has nothing to repeat and must leave its block alone; the
// later two take over colour 5.
TEST_F(KdvTest, ARepeatBeforeAnyColouredBlockLeavesItsBlock) {
  // Four blocks of 4 x 4: repeat, solid 5, repeat, repeat.
  std::vector<uint8_t> data = {0x3 | 0x2 << 2 | 0x3 << 4 | 0x3 << 6, 5};
  uint8_t pixels[4 * 16];
  std::memset(pixels, 0xAA, sizeof pixels);
  // Four blocks side by side with a pitch equal to the width. The masks may be 0 because they
  // serve 24-bit frames only.
  KDV_TARGET t{pixels, 16, 16, 4, 0, 0, 0};
  ASSERT_TRUE(kdv_Decode8(data.data(), static_cast<uint32_t>(data.size()), t));
  for (int32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(pixels[y * 16 + 0], 0xAA);
    EXPECT_EQ(pixels[y * 16 + 4], 5);
    EXPECT_EQ(pixels[y * 16 + 8], 5);
    EXPECT_EQ(pixels[y * 16 + 15], 5);
  }
}

TEST_F(KdvTest, SixLateFramesShowTheSixthAndRestartThePacing) {
  KDVW_MOVIE movie;
  kdvw_Begin(&movie, 320, 240, 10, false);
  // Seven of the nine frames are used, so the end of the movie cannot disturb the counts.
  for (int32_t f = 0; f < 9; ++f) {
    std::vector<uint8_t> frame = pattern8(320, 240, f, 3);
    kdvw_Frame8(&movie, frame.data());
  }
  write(movie);
  kdv_Open("TEST.KDV");
  ASSERT_EQ(kdv_ErrorText(), nullptr);
  // The clock stands 100 periods ahead: frames 1 to 5 are decoded unseen, the sixth shows.
  set_clock(1000 + 1000);
  for (int32_t f = 1; f <= 5; ++f) {
    EXPECT_EQ(kdv_NextFrame(), 1);
    EXPECT_EQ(g_presents, 0) << "late frame " << f;
  }
  EXPECT_EQ(kdv_NextFrame(), 1);
  EXPECT_EQ(g_presents, 1);
  // Paced again from now: the next frame is due 10 ticks on and waits for it.
  EXPECT_EQ(kdv_NextFrame(), 1);
  EXPECT_EQ(g_presents, 1);
  // The frame is due at 2010. With a period of 10, three quarters are 7.5 ticks: 8 to go still
  // waits, 7 to go is near enough to show.
  set_clock(2000 + 2);  // 8 ticks to go: at least three quarters of a period
  EXPECT_EQ(kdv_NextFrame(), 1);
  EXPECT_EQ(g_presents, 1);
  set_clock(2000 + 3);  // 7 to go: shown
  EXPECT_EQ(kdv_NextFrame(), 1);
  EXPECT_EQ(g_presents, 2);
}

TEST_F(KdvTest, SoundGoesToTheStreamOneChunkPerFrame) {
  KDVW_MOVIE movie;
  kdvw_Begin(&movie, 320, 240, 10, false);
  std::vector<uint8_t> left = {1, 2, 3}, right = {7, 8, 9}, mono = {40, 50};
  std::vector<uint8_t> frame = pattern8(320, 240, 0, 3);
  // The two channels are given apart and must arrive interleaved, left first: 1, 7, 2, 8, 3, 9,
  // with the levels 1 and 2 passed on unchanged.
  kdvw_StereoSound(&movie, left.data(), right.data(), 3, 1, 2);
  kdvw_Frame8(&movie, frame.data());
  // Two chunks before the next present: the oldest goes, the other is dropped.
  kdvw_StereoSound(&movie, right.data(), left.data(), 3, 0, 0);
  kdvw_StereoSound(&movie, left.data(), left.data(), 3, 0, 0);
  kdvw_Frame8(&movie, frame.data());
  // The stream takes stereo only, so each mono sample has to be doubled and the single level 3
  // used for both sides.
  kdvw_MonoSound(&movie, mono.data(), 2, 3);
  kdvw_Frame8(&movie, frame.data());
  // Met by a full stream: dropped.
  kdvw_MonoSound(&movie, mono.data(), 2, 0);
  kdvw_Frame8(&movie, frame.data());
  write(movie);
  kdv_Open("TEST.KDV");
  EXPECT_EQ(g_log.resets, 1);
  kdv_SetFrameCallback(nullptr);
  for (int32_t f = 0; f < 3; ++f) {
    // One period per call keeps each frame on time.
    set_clock(clock_now() + 10);
    ASSERT_EQ(kdv_NextFrame(), 1);
  }
  // From here the stream reports ten waiting buffers, which the player treats as full, so the
  // fourth frame's chunk must not be queued.
  g_log.queued_answer = 10;
  set_clock(clock_now() + 10);
  ASSERT_EQ(kdv_NextFrame(), 1);
  // An ASSERT, because the checks below index these three buffers. A count of 3 also proves that
  // both unwanted chunks were dropped.
  ASSERT_EQ(g_log.buffers.size(), 3u);
  EXPECT_EQ(g_log.buffers[0], (std::vector<uint8_t>{1, 7, 2, 8, 3, 9}));
  EXPECT_EQ(g_log.levels[0], std::make_pair(1, 2));
  EXPECT_EQ(g_log.buffers[1], (std::vector<uint8_t>{7, 1, 8, 2, 9, 3}));
  EXPECT_EQ(g_log.buffers[2], (std::vector<uint8_t>{40, 40, 50, 50}));
  EXPECT_EQ(g_log.levels[2], std::make_pair(3, 3));
  kdv_Close();
  // One reset at opening and one at closing, so no sound of one movie runs on into the next.
  EXPECT_EQ(g_log.resets, 2);
}

// Through the sound device's own ring, with a device whose output does not move: ten
// buffers wait, the later chunks are dropped, and closing the movie empties the ring.
TEST_F(KdvTest, TheDevicesRingHoldsTenOfTheMoviesBuffers) {
  sndtest_Open();
  ASSERT_TRUE(snd_SoundOn);
  // With no stream given, the player feeds the sound device's own ring, which is what
  // snd_StreamQueued counts.
  kdv_SetStream(nullptr);
  KDVW_MOVIE movie;
  kdvw_Begin(&movie, 320, 240, 10, false);
  std::vector<uint8_t> frame = pattern8(320, 240, 0, 3), left(300, 100), right(300, 160);
  for (int32_t f = 0; f < 14; ++f) {
    kdvw_StereoSound(&movie, left.data(), right.data(), 300, 0, 0);
    kdvw_Frame8(&movie, frame.data());
  }
  write(movie);
  kdv_Open("TEST.KDV");
  for (int32_t f = 0; f < 14; ++f) {
    ASSERT_EQ(next_frame(), 1);
    // Frames 0 to 9 add one buffer each. Nothing is played out, so from frame 10 on the count
    // stays at 10.
    EXPECT_EQ(snd_StreamQueued(), f < 10 ? f + 1 : 10) << "frame " << f;
  }
  kdv_Close();
  EXPECT_EQ(snd_StreamQueued(), 0);
  // Other tests need the ordinary sound set-up back: the device is shut down first and its
  // hand-driven mode turned off after that.
  snd_Shutdown();
  plat_AudioSelectHandDriven(false);
}

TEST_F(KdvTest, KeysStopOnlyWhenAskedAndEarlierKeysAreDiscarded) {
  KDVW_MOVIE movie;
  kdvw_Begin(&movie, 320, 240, 10, false);
  for (int32_t f = 0; f < 6; ++f) {
    std::vector<uint8_t> frame = pattern8(320, 240, f, 3);
    kdvw_Frame8(&movie, frame.data());
  }
  write(movie);
  kdv_SetFrameCallback(tick_clock);
  // A key from before the start is thrown away: the movie plays to its end.
  winput_PushKey(0x20, 0);
  EXPECT_EQ(kdv_PlayMovie("TEST.KDV", 1), 0);
  EXPECT_EQ(g_presents, 6);
  // Without stop-on-key a key pressed while it plays changes nothing.
  g_presents = 0;
  kdv_SetFrameCallback([] {
    tick_clock();
    // The clock moves one tick per turn, so 1020 is met exactly once. That is two periods into a
    // six-frame movie, after the first present and well before the end.
    if (clock_now() == 1020) winput_PushKey(0x20, 0);
  });
  // Back to the starting tick, or the clock would already be past 1020 and no key would be pushed.
  set_clock(1000);
  EXPECT_EQ(kdv_PlayMovie("TEST.KDV", 0), 0);
  EXPECT_EQ(g_presents, 6);
  // With it the key ends the movie early.
  g_presents = 0;
  set_clock(1000);
  winput_FlushKeys();
  // A movie stopped by a key answers 0, just like one that ran to its end; only the present count
  // shows the difference.
  EXPECT_EQ(kdv_PlayMovie("TEST.KDV", 1), 0);
  EXPECT_GT(g_presents, 0);
  EXPECT_LT(g_presents, 6);
  EXPECT_EQ(app_State.keep_clock_running.load(), 0);
}

// Damaged movies: each answers -2 with its error text.
TEST_F(KdvTest, DamagedMoviesStopWithTheirTexts) {
  std::vector<uint8_t> frame8 = pattern8(320, 240, 1, 3);
  struct Case {
    const char* name;
    // Texts with [BRE] belong to the cases where reading would run past the end of the file or of
    // a chunk. Bad values in data that is all there give the plain texts.
    const char* text;
    // Runs after kdvw_Begin has written a good header. Cases that damage the header itself clear
    // the bytes first; the others append after it.
    std::function<void(KDVW_MOVIE*)> build;
  } cases[] = {
      {"no header first", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         m->bytes.clear();
         kdvw_Frame8(m, frame8.data());
       }},
      {"unknown token", "ANIMMGR: \"KDVz\" Invalid Digital Video Token",
       [&](KDVW_MOVIE* m) {
         // The token's four bytes appear reversed in the error text: zVDK in the file is reported
         // as KDVz.
         kdvw_Chunk(m, "zVDK", {1, 2, 3, 4});
       }},
      {"token not ending in K", "ANIMMGR: Invalid KDV File", [&](KDVW_MOVIE* m) { kdvw_Chunk(m, "iVDX", {0}); }},
      {"version", "ANIMMGR: Mismatched Player and KDV file",
       [&](KDVW_MOVIE* m) {
         m->bytes.clear();
         kdvw_Header(m, 320, 240, 10, 0x21);
       }},
      {"width 0", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         m->bytes.clear();
         kdvw_Header(m, 0, 240, 10, 0x22);
       }},
      {"width not a multiple of 4", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         m->bytes.clear();
         kdvw_Header(m, 318, 240, 10, 0x22);
       }},
      {"taller than the surface", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         m->bytes.clear();
         // A width of 320 selects the 320 x 240 mode, so 480 rows cannot fit.
         kdvw_Header(m, 320, 480, 10, 0x22);
       }},
      {"wider than the surface", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         m->bytes.clear();
         kdvw_Header(m, 800, 480, 10, 0x22);
       }},
      {"a later header wider than the surface", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) { kdvw_Header(m, 640, 240, 10, 0x22); }},
      {"chunk size below 8", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         // A chunk's size counts its own 8-byte header, so 4 cannot be right. Walking on by less
         // than 8 bytes would take the next header from inside this one.
         m->bytes.insert(m->bytes.end(), {'a', 'V', 'D', 'K', 4, 0, 0, 0, 0, 0, 0, 0});
       }},
      {"chunk past the end", "ANIMMGR: [BRE] Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         // The size bytes 0, 1, 0, 0 are little-endian 256, far more than the 12 bytes appended.
         m->bytes.insert(m->bytes.end(), {'a', 'V', 'D', 'K', 0, 1, 0, 0, 0, 0, 0, 0});
       }},
      {"block data past its chunk", "ANIMMGR: [BRE] Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         kdvw_Frame8(m, frame8.data());
         // Cuts the last 5 bytes of block data and then corrects the chunk size at offset 28, just
         // after the header chunk. The chunk walk finds nothing wrong, so the block decoder itself
         // has to notice that its data ends early.
         m->bytes.resize(m->bytes.size() - 5);
         uint32_t size = static_cast<uint32_t>(m->bytes.size() - 28);
         std::memcpy(&m->bytes[28 + 4], &size, 4);
       }},
      {"samples past their chunk", "ANIMMGR: [BRE] Invalid KDV File",
       [&](KDVW_MOVIE* m) {
         uint8_t s[4] = {1, 2, 3, 4};
         kdvw_StereoSound(m, s, s, 4, 0, 0);
         // The right block is the last 20 bytes, 4 of them samples. Its count now asks for 200
         // samples, although the chunk as a whole still fits the file.
         m->bytes[m->bytes.size() - 20 + 4] = 200;  // the right block's count
       }},
      {"a 24-bit frame in an 8-bit movie", "ANIMMGR: Invalid KDV File",
       [&](KDVW_MOVIE* m) { kdvw_Chunk(m, "i42K", std::vector<uint8_t>(64, 0)); }},
      {"palette cut short", "ANIMMGR: [BRE] Invalid KDV File",
       [&](KDVW_MOVIE* m) { kdvw_Chunk(m, "pVDK", std::vector<uint8_t>(700, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KDVW_MOVIE movie;
    kdvw_Begin(&movie, 320, 240, 10, false);
    c.build(&movie);
    write(movie);
    kdv_SetFrameCallback(tick_clock);
    EXPECT_EQ(kdv_PlayMovie("TEST.KDV", 0), -2);
    ASSERT_NE(kdv_ErrorText(), nullptr);
    EXPECT_STREQ(kdv_ErrorText(), c.text);
  }
  // A file that cannot be opened answers -1, which keeps it apart from the -2 of a damaged one.
  EXPECT_EQ(kdv_PlayMovie("MISSING.KDV", 0), -1);
}

// The test's own generator (xorshift64*), so that every run sees the same mutants.
struct Rng {
  uint64_t state;
  // A xorshift state of 0 would stay 0 for ever; the 1 added keeps seed 0 away from it.
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // Gives 0 to n - 1, and 0 for an n of 0 instead of dividing by it.
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// One to three of: bit flips, byte overwrites, a 32-bit field set to an edge value, a cut.
std::vector<uint8_t> mutate(const std::vector<uint8_t>& original, Rng& rng) {
  std::vector<uint8_t> b = original;
  for (uint32_t op = 1 + rng.below(3); op; --op) {
    uint32_t size = static_cast<uint32_t>(b.size());
    // An earlier cut may have left next to nothing; the remaining edits are then given up.
    if (size < 8) break;
    uint32_t at = rng.below(size);
    switch (rng.below(4)) {
      case 0: b[at] ^= static_cast<uint8_t>(1u << rng.below(8)); break;
      case 1:
        for (uint32_t n = 1 + rng.below(8); n; --n) b[rng.below(size)] = static_cast<uint8_t>(rng.next());
        break;
      case 2: {
        // Sizes around the 8-byte chunk minimum, around the end of the file, and at the edges of
        // signed and unsigned 32-bit numbers. The draw below must match the count of ten.
        const uint32_t values[] = {0, 1, 4, 7, 8, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000022u, size, size + 1};
        uint32_t v = values[rng.below(10)];
        // Rounds the position down to a multiple of 4 and stores the value little-endian: position
        // 13 writes bytes 12 to 15. The bound matters when the length is not a multiple of 4.
        for (uint32_t i = 0; i < 4 && (at & ~3u) + i < size; ++i)
          b[(at & ~3u) + i] = static_cast<uint8_t>(v >> (8 * i));
        break;
      }
      case 3: b.resize(at); break;
    }
  }
  return b;
}

// Frame chunks of a movie's bytes decoded straight into a surface with guard bands around
// it: nothing may land in the bands.
void decode_with_guards(const std::vector<uint8_t>& bytes, bool colour24) {
  const int32_t w = 320, h = 240, bytes_per_pixel = colour24 ? 2 : 1, pitch = w * bytes_per_pixel, band = 256;
  std::vector<uint8_t> memory(static_cast<size_t>(pitch) * h + 2 * band, 0x5A);
  KDV_TARGET t{memory.data() + band, pitch, w, h, 0x7C00, 0x3E0, 0x1F};
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, &bytes[at + 4], 4);
    // A size below 8 would make size - 8 wrap round to a huge length. Comparing with the bytes
    // left, instead of adding size to at, cannot overflow.
    if (size < 8 || size > bytes.size() - at) break;
    const uint8_t* data = &bytes[at + 8];
    if (std::memcmp(&bytes[at], colour24 ? "i42K" : "iVDK", 4) == 0)
      colour24 ? kdv_Decode24(data, size - 8, t) : kdv_Decode8(data, size - 8, t);
    at += size;
  }
  // Checks both bands in one pass, the front one forwards and the back one from the last byte
  // inwards.
  for (int32_t i = 0; i < band; ++i) {
    ASSERT_EQ(memory[i], 0x5A);
    ASSERT_EQ(memory[memory.size() - 1 - i], 0x5A);
  }
}

TEST_F(KdvTest, SeededMutantsStopOrPlayAndWriteOnlyInsideTheFrame) {
  for (bool colour24 : {false, true}) {
    KDVW_MOVIE movie;
    kdvw_Begin(&movie, 320, 240, 10, colour24);
    if (!colour24) {
      uint8_t palette[768] = {};
      kdvw_Palette(&movie, palette);
    }
    uint8_t s[64];
    std::memset(s, 128, sizeof s);
    for (uint32_t f = 0; f < 3; ++f) {
      // One stereo and one mono chunk, so that mutants can strike the sound parsing as well as the
      // blocks.
      if (f == 1) kdvw_StereoSound(&movie, s, s, 64, 0, 1);
      if (f == 2) kdvw_MonoSound(&movie, s, 64, 2);
      if (colour24) {
        std::vector<uint8_t> rgb(320 * 240 * 3);
        // Runs of 8 pixels share a colour that moves on with each frame. The largest value is 249
        // + 2 = 251, so it fits a byte.
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i / 24 + f * 40) % 250 + (i % 3));
        kdvw_Frame24(&movie, rgb.data());
      } else {
        std::vector<uint8_t> frame = pattern8(320, 240, f, 4);
        kdvw_Frame8(&movie, frame.data());
      }
    }
    // A whole period per turn makes a frame due each time, which keeps two hundred mutant movies
    // quick to play.
    kdv_SetFrameCallback([] { set_clock(clock_now() + 10); });
    write(movie);
    // The unharmed movie must play through first, or a -2 from the mutants would prove nothing.
    ASSERT_EQ(kdv_PlayMovie("TEST.KDV", 0), 0) << "the undamaged movie";
    Rng rng(colour24 ? 77 : 51);
    for (int32_t i = 0; i < 100; ++i) {
      SCOPED_TRACE("mutant " + std::to_string(i));
      std::vector<uint8_t> mutant = mutate(movie.bytes, rng);
      KDVW_MOVIE damaged;
      damaged.bytes = mutant;
      write(damaged);
      int32_t result = kdv_PlayMovie("TEST.KDV", 0);
      // A mutant may hit harmless bytes and play to its end, or stop with an error text. -1 would
      // mean that the file was not found.
      EXPECT_TRUE(result == 0 || result == -2) << result;
      if (result == -2) {
        EXPECT_NE(kdv_ErrorText(), nullptr);
      }
      decode_with_guards(mutant, colour24);
      // A fatal failure inside write or decode_with_guards leaves only that helper, so the test
      // has to ask for it here to stop.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
