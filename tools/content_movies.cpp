// The demo's movies: frames drawn from the splash's parts, an 8-bit palette made from the
// final picture, and generated sound; the same bytes on every run.
#include "tools/content_movies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/content_art.h"

namespace {

constexpr int32_t kPeriod = 20;                               // ticks of the 120-a-second clock
constexpr uint32_t kSamplesPerFrame = 22050 * kPeriod / 120;  // at the stream's 22050 a second

// The builder's own generator (xorshift32), so that every build writes the same sound.
struct Noise {
  uint32_t state = 0x6D2B79F5u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 0xFFFF) / 32768.0 - 1.0;
  }
};

uint8_t sample(double v) { return static_cast<uint8_t>(std::clamp(128.0 + v * 127.0, 1.0, 255.0)); }

// 254 colours (indices 1-254) of a picture: the most used cells of a 16-level grid, each
// the mean of its pixels. The player keeps 0 black and 255 white.
void make_palette(const BMPW_PICTURE& p, uint8_t* palette) {
  struct Cell {
    uint64_t count = 0, r = 0, g = 0, b = 0;
  };
  std::vector<Cell> cells(4096);
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    Cell& c = cells[(p.rgb[i] >> 4) << 8 | (p.rgb[i + 1] >> 4) << 4 | p.rgb[i + 2] >> 4];
    ++c.count, c.r += p.rgb[i], c.g += p.rgb[i + 1], c.b += p.rgb[i + 2];
  }
  std::vector<int32_t> order(4096);
  for (int32_t i = 0; i < 4096; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return cells[a].count > cells[b].count; });
  std::memset(palette, 0, 768);
  palette[765] = palette[766] = palette[767] = 255;
  for (int32_t n = 0; n < 254; ++n) {
    const Cell& c = cells[order[n]];
    uint8_t* e = palette + (n + 1) * 3;
    if (!c.count) break;
    e[0] = uint8_t(c.r / c.count), e[1] = uint8_t(c.g / c.count), e[2] = uint8_t(c.b / c.count);
  }
}

// The nearest of indices 1-254 for every 5-5-5 colour.
std::vector<uint8_t> nearest_table(const uint8_t* palette) {
  std::vector<uint8_t> table(32768);
  for (int32_t c = 0; c < 32768; ++c) {
    int32_t r = (c >> 10) * 8 + 4, g = (c >> 5 & 31) * 8 + 4, b = (c & 31) * 8 + 4, best = 1;
    int64_t best_d = INT64_MAX;
    for (int32_t i = 1; i < 255; ++i) {
      const uint8_t* e = palette + i * 3;
      int64_t d = (r - e[0]) * (r - e[0]) + (g - e[1]) * (g - e[1]) + (b - e[2]) * (b - e[2]);
      if (d < best_d) best_d = d, best = i;
    }
    table[c] = static_cast<uint8_t>(best);
  }
  return table;
}

std::vector<uint8_t> indices(const BMPW_PICTURE& p, const std::vector<uint8_t>& table) {
  std::vector<uint8_t> out(size_t(p.width) * p.height);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = table[(p.rgb[i * 3] >> 3) << 10 | (p.rgb[i * 3 + 1] >> 3) << 5 | p.rgb[i * 3 + 2] >> 3];
  return out;
}

// The frame's picture of the intro: the jet climbs in from the lower left to its place on
// the splash; the title comes with the last three frames.
BMPW_PICTURE intro_frame(const BMPW_PICTURE& sky, int32_t frame, int32_t frames) {
  const int32_t arrive = frames - 4;
  double t = std::min(1.0, frame / double(arrive));
  double ease = 1.0 - (1.0 - t) * (1.0 - t);
  BMPW_PICTURE p = sky;
  art_DrawJet(&p, -160 + 460 * ease, 330 - 130 * ease, 1.35, -20, std::min(14, frame * 14 / arrive));
  if (frame > arrive) art_DrawTitle(&p);
  return p;
}

// The swoosh: noise whose brightness and loudness swell as the jet passes, panned with it.
void swoosh(int32_t frame, int32_t frames, Noise* noise, double* low, std::vector<uint8_t>* left,
            std::vector<uint8_t>* right) {
  left->resize(kSamplesPerFrame);
  right->resize(kSamplesPerFrame);
  for (uint32_t i = 0; i < kSamplesPerFrame; ++i) {
    double t = (frame + i / double(kSamplesPerFrame)) / frames;
    double swell = std::exp(-std::pow((t - 0.55) / 0.22, 2.0));
    double cutoff = 0.04 + 0.5 * swell;
    *low += cutoff * (noise->next() - *low);
    double v = *low * (0.15 + 0.85 * swell) * 1.6;
    double pan = std::clamp(t * 1.2 - 0.1, 0.0, 1.0);
    (*left)[i] = sample(v * std::sqrt(1.0 - pan));
    (*right)[i] = sample(v * std::sqrt(pan));
  }
}

// Every second pixel of every second row, averaged over the four.
BMPW_PICTURE halve(const BMPW_PICTURE& p) {
  BMPW_PICTURE h;
  h.width = p.width / 2;
  h.height = p.height / 2;
  h.rgb.resize(size_t(h.width) * h.height * 3);
  for (int32_t y = 0; y < h.height; ++y)
    for (int32_t x = 0; x < h.width; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        auto at = [&](int32_t dx, int32_t dy) { return p.rgb[(size_t(2 * y + dy) * p.width + 2 * x + dx) * 3 + c]; };
        h.rgb[(size_t(y) * h.width + x) * 3 + c] = uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
      }
  return h;
}

}  // namespace

CONTENT_MOVIE content_IntroMovie() {
  CONTENT_MOVIE m;
  m.frames = 18;
  BMPW_PICTURE sky = art_DuskSky();
  make_palette(art_Splash(), m.palette);
  std::vector<uint8_t> table = nearest_table(m.palette);
  kdvw_Begin(&m.movie, 640, 480, kPeriod, false);
  kdvw_Palette(&m.movie, m.palette);
  Noise noise;
  double low = 0;
  std::vector<uint8_t> left, right;
  for (int32_t f = 0; f < m.frames; ++f) {
    swoosh(f, m.frames, &noise, &low, &left, &right);
    kdvw_StereoSound(&m.movie, left.data(), right.data(), kSamplesPerFrame, 0, 0);
    for (uint32_t i = 0; i < kSamplesPerFrame; ++i) m.sound.insert(m.sound.end(), {left[i], right[i]});
    kdvw_Frame8(&m.movie, indices(intro_frame(sky, f, m.frames), table).data());
  }
  return m;
}

CONTENT_MOVIE content_OverviewMovie() {
  CONTENT_MOVIE m;
  m.frames = 12;
  BMPW_PICTURE sky = halve(art_DuskSky());
  kdvw_Begin(&m.movie, 320, 240, kPeriod, true);
  std::vector<uint8_t> hum(kSamplesPerFrame);
  for (int32_t f = 0; f < m.frames; ++f) {
    // A low engine hum rising a little in pitch.
    for (uint32_t i = 0; i < kSamplesPerFrame; ++i) {
      double s = (f * double(kSamplesPerFrame) + i) / 22050.0;
      hum[i] = sample(0.25 * std::sin(2 * 3.14159265358979 * (90 + 20 * s) * s) +
                      0.1 * std::sin(2 * 3.14159265358979 * 270 * s));
    }
    kdvw_MonoSound(&m.movie, hum.data(), kSamplesPerFrame, 1);
    for (uint8_t s : hum) m.sound.insert(m.sound.end(), {s, s});
    BMPW_PICTURE p = sky;
    double t = f / double(m.frames - 1);
    art_DrawJet(&p, 360 - 400 * t, 120 - 30 * std::sin(t * 3.14159265358979), 0.5, 180 - 15 * std::cos(t * 3.0), 0);
    kdvw_Frame24(&m.movie, p.rgb.data());
  }
  return m;
}
