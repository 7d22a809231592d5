// The sound synthesiser: oscillators, a seeded noise source and one-pole filters, mixed into
// 16-bit mono at 22050 Hz. Loops are built from whole cycles over their length and their noise
// is filtered around the loop, so the seam is silent.
#include "tools/sound_synth.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 32-bit xorshift: the same numbers on every machine.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x2545F491u) {}
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state % 65536) / 32768.0 - 1.0;
  }
};

// The one-pole low-pass coefficient for a corner frequency.
double pole(double corner) { return 1.0 - std::exp(-2.0 * kPi * corner / SYNTH_RATE); }

// Noise low-passed at corner, run twice around the loop so that its end meets its start.
std::vector<double> loop_noise(uint32_t frames, double corner, uint32_t seed) {
  Noise n(seed);
  std::vector<double> raw(frames);
  for (double& v : raw) v = n.next();
  std::vector<double> out(frames);
  double a = pole(corner), y = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t i = 0; i < frames; ++i) out[i] = y += a * (raw[i] - y);
  return out;
}

// Band-limited noise of a loop: the low-pass at hi minus the low-pass at lo.
std::vector<double> loop_band(uint32_t frames, double lo, double hi, uint32_t seed) {
  std::vector<double> a = loop_noise(frames, hi, seed), b = loop_noise(frames, lo, seed);
  for (uint32_t i = 0; i < frames; ++i) a[i] -= b[i];
  return a;
}

// A frequency rounded to whole cycles over frames, so a loop of that length repeats exactly.
double whole_cycles(double frequency, uint32_t frames) {
  double cycles = std::round(frequency * frames / SYNTH_RATE);
  return (cycles < 1 ? 1 : cycles) * SYNTH_RATE / frames;
}

// Scales the mix so its peak reaches peak (of 32767) and stores it.
WAVW_SOUND finish(const std::vector<double>& mix, double peak = 0.8) {
  double top = 1e-9;
  for (double v : mix) top = std::fmax(top, std::fabs(v));
  WAVW_SOUND s{SYNTH_RATE, 16, {}};
  s.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) s.samples[i] = static_cast<int32_t>(std::lround(mix[i] / top * peak * 32767));
  return s;
}

uint32_t frames_of(double seconds) { return static_cast<uint32_t>(seconds * SYNTH_RATE); }

// An attack-decay envelope: a linear rise over attack seconds, then exponential decay.
double envelope(uint32_t i, double attack, double decay) {
  double t = static_cast<double>(i) / SYNTH_RATE;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A sine sweep from f0 to f1 over the sound, with an envelope, into mix from frame start.
void add_sweep(std::vector<double>& mix, uint32_t start, uint32_t frames, double f0, double f1, double level,
               double attack, double decay) {
  double phase = 0;
  for (uint32_t i = 0; i < frames && start + i < mix.size(); ++i) {
    double f = f0 + (f1 - f0) * i / frames;
    phase += 2 * kPi * f / SYNTH_RATE;
    mix[start + i] += level * envelope(i, attack, decay) * std::sin(phase);
  }
}

// Low-passed noise with an envelope into mix from frame start.
void add_burst(std::vector<double>& mix, uint32_t start, uint32_t frames, double corner, double level, double attack,
               double decay, uint32_t seed) {
  Noise n(seed);
  double a = pole(corner), y = 0;
  for (uint32_t i = 0; i < frames && start + i < mix.size(); ++i) {
    y += a * (n.next() - y);
    mix[start + i] += level * envelope(i, attack, decay) * y;
  }
}

}  // namespace

WAVW_SOUND synth_JetLoop(bool cockpit) {
  const uint32_t frames = frames_of(0.5);
  std::vector<double> roar = loop_noise(frames, cockpit ? 300 : 900, 0x1001);
  std::vector<double> hiss = loop_band(frames, 2000, 6000, 0x1002);
  std::vector<double> mix(frames);
  // The turbine's whine and its harmonics, slowly beating against each other.
  const double base = whole_cycles(1180, frames);
  const double harmonics[][2] = {{1, 0.30}, {2, 0.12}, {3, 0.05}, {1.5, 0.06}};
  const double beat = whole_cycles(4, frames);
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double whine = 0;
    for (const auto& h : harmonics) whine += h[1] * std::sin(2 * kPi * whole_cycles(base * h[0], frames) * t);
    whine *= 0.85 + 0.15 * std::sin(2 * kPi * beat * t);
    mix[i] = (cockpit ? 1.6 : 1.0) * roar[i] * 3.0 + (cockpit ? 0.35 : 1.0) * whine + (cockpit ? 0.1 : 0.4) * hiss[i];
  }
  return finish(mix, 0.7);
}

WAVW_SOUND synth_AfterburnerLoop(bool cockpit) {
  const uint32_t frames = frames_of(0.5);
  std::vector<double> deep = loop_noise(frames, cockpit ? 120 : 220, 0x2001);
  std::vector<double> crackle = loop_band(frames, 600, 3000, 0x2002);
  std::vector<double> mix(frames);
  const double rumble = whole_cycles(38, frames);
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    mix[i] = deep[i] * 5.0 + (cockpit ? 0.2 : 0.6) * crackle[i] + 0.25 * std::sin(2 * kPi * rumble * t);
  }
  return finish(mix, 0.8);
}

WAVW_SOUND synth_WindLoop() {
  const uint32_t frames = frames_of(1.0);
  std::vector<double> band = loop_band(frames, 250, 1400, 0x3001);
  std::vector<double> mix(frames);
  const double gust = whole_cycles(1.0, frames);
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    mix[i] = band[i] * (0.7 + 0.3 * std::sin(2 * kPi * gust * t));
  }
  return finish(mix, 0.5);
}

WAVW_SOUND synth_Shot(SYNTH_SHOT kind, int32_t variant) {
  const uint32_t seed = 0x4000u + static_cast<uint32_t>(kind) * 64u + static_cast<uint32_t>(variant);
  const double shift = 1.0 + 0.07 * variant;
  std::vector<double> mix;
  switch (kind) {
    case SYNTH_GEAR:
      mix.resize(frames_of(1.0));
      add_sweep(mix, 0, frames_of(0.85), 180, 240, 0.4, 0.05, 2.0);
      add_burst(mix, frames_of(0.8), frames_of(0.2), 400, 1.0, 0.002, 0.05, seed);
      break;
    case SYNTH_FLAPS:
      mix.resize(frames_of(0.7));
      add_sweep(mix, 0, frames_of(0.7), 260, 300, 0.4, 0.03, 0.6);
      break;
    case SYNTH_SPOOL_UP:
      mix.resize(frames_of(1.0));
      add_sweep(mix, 0, frames_of(1.0), 300, 1180, 0.5, 0.5, 0.5);
      add_burst(mix, 0, frames_of(1.0), 500, 0.6, 0.5, 0.4, seed);
      break;
    case SYNTH_SPOOL_DOWN:
      mix.resize(frames_of(1.0));
      add_sweep(mix, 0, frames_of(1.0), 1180, 200, 0.5, 0.01, 0.4);
      break;
    case SYNTH_AB_LIGHT:
      mix.resize(frames_of(0.8));
      add_burst(mix, 0, frames_of(0.8), 250, 1.0, 0.005, 0.25, seed);
      add_sweep(mix, 0, frames_of(0.2), 70, 40, 0.8, 0.002, 0.08);
      break;
    case SYNTH_AB_OUT:
      mix.resize(frames_of(0.5));
      add_burst(mix, 0, frames_of(0.5), 900, 0.8, 0.01, 0.15, seed);
      break;
    case SYNTH_TOUCHDOWN:
      mix.resize(frames_of(0.6));
      add_sweep(mix, 0, frames_of(0.2), 90, 50, 1.0, 0.002, 0.06);
      add_burst(mix, frames_of(0.01), frames_of(0.5), 3000, 0.35, 0.01, 0.15, seed);
      break;
    case SYNTH_EXPLOSION:
      mix.resize(frames_of(1.2));
      add_burst(mix, 0, frames_of(1.2), 180 * shift, 1.0, 0.004, 0.35, seed);
      add_burst(mix, 0, frames_of(0.4), 2500, 0.4, 0.001, 0.06, seed + 1);
      add_sweep(mix, 0, frames_of(0.5), 60 * shift, 30, 0.8, 0.003, 0.2);
      break;
    case SYNTH_BLAST:
      mix.resize(frames_of(0.9));
      add_burst(mix, 0, frames_of(0.9), 600 * shift, 1.0, 0.002, 0.18, seed);
      break;
    case SYNTH_SPLASH:
      mix.resize(frames_of(0.8));
      add_burst(mix, 0, frames_of(0.8), 5000, 0.6, 0.01, 0.2, seed);
      add_burst(mix, 0, frames_of(0.3), 200, 0.8, 0.003, 0.08, seed + 1);
      break;
    case SYNTH_COLLISION:
      mix.resize(frames_of(0.7));
      add_burst(mix, 0, frames_of(0.7), 1500, 0.8, 0.001, 0.12, seed);
      add_sweep(mix, 0, frames_of(0.7), 420, 380, 0.4, 0.001, 0.2);
      add_sweep(mix, 0, frames_of(0.7), 1130, 1090, 0.25, 0.001, 0.15);
      break;
    case SYNTH_EJECT:
      mix.resize(frames_of(1.0));
      add_burst(mix, 0, frames_of(0.3), 700, 1.0, 0.001, 0.05, seed);
      add_burst(mix, frames_of(0.05), frames_of(0.95), 2500, 0.5, 0.15, 0.3, seed + 1);
      break;
    case SYNTH_CHUTE:
      mix.resize(frames_of(0.9));
      add_burst(mix, 0, frames_of(0.9), 1200, 0.7, 0.25, 0.2, seed);
      add_burst(mix, frames_of(0.35), frames_of(0.2), 300, 0.8, 0.002, 0.05, seed + 1);
      break;
    case SYNTH_RADIO: {
      mix.resize(frames_of(0.45));
      add_burst(mix, 0, frames_of(0.03), 4000, 0.5, 0.001, 0.01, seed);
      double tones[2] = {880 * shift, 660 * shift};
      for (int k = 0; k < 2; ++k)
        add_sweep(mix, frames_of(0.05 + 0.17 * k), frames_of(0.14), tones[k], tones[k], 0.5, 0.01, 0.5);
      add_burst(mix, frames_of(0.39), frames_of(0.05), 4000, 0.3, 0.001, 0.01, seed + 1);
      add_burst(mix, 0, frames_of(0.45), 3000, 0.08, 0.001, 10.0, seed + 2);
      break;
    }
    case SYNTH_DAMAGE:
      mix.resize(frames_of(0.9));
      for (int k = 0; k < 3; ++k)
        add_sweep(mix, frames_of(0.3 * k), frames_of(0.25), 900 - 150 * k, 900 - 150 * k, 0.6, 0.005, 1.0);
      break;
    case SYNTH_MENU_CLICK:
      mix.resize(frames_of(0.08));
      add_sweep(mix, 0, frames_of(0.08), 2200, 1800, 0.7, 0.001, 0.015);
      add_burst(mix, 0, frames_of(0.02), 6000, 0.3, 0.0005, 0.004, seed);
      break;
    case SYNTH_MENU_HOVER:
      mix.resize(frames_of(0.04));
      add_sweep(mix, 0, frames_of(0.04), 4200, 4200, 0.5, 0.001, 0.008);
      break;
    case SYNTH_MENU_IN:
      mix.resize(frames_of(0.45));
      add_sweep(mix, 0, frames_of(0.45), 300, 1200, 0.5, 0.2, 0.15);
      add_burst(mix, 0, frames_of(0.45), 2500, 0.15, 0.25, 0.1, seed);
      break;
    case SYNTH_MENU_OUT:
      mix.resize(frames_of(0.45));
      add_sweep(mix, 0, frames_of(0.45), 1200, 300, 0.5, 0.02, 0.2);
      add_burst(mix, 0, frames_of(0.45), 2500, 0.15, 0.02, 0.15, seed);
      break;
  }
  // Noise-made one-shots are stored in 8 bits; tones, the radio and the menu sounds in 16.
  const bool tonal = kind == SYNTH_RADIO || kind == SYNTH_DAMAGE || kind >= SYNTH_MENU_CLICK;
  WAVW_SOUND sound = finish(mix);
  if (!tonal) sound.bits = 8;
  return sound;
}

WAVW_SOUND synth_Warning(SYNTH_WARNING kind) {
  // Each warning loops over a whole number of its beep periods.
  struct Shape {
    double seconds, period, on, f0, f1;
  };
  const Shape shapes[] = {
      {0.5, 0.25, 0.15, 1500, 1500},   // lock
      {0.5, 0.125, 0.125, 1250, 850},  // missile: alternating halves
      {1.0, 0.5, 0.25, 600, 600},      // targeted
      {0.5, 0.5, 0.35, 350, 350},      // engine
  };
  const Shape& s = shapes[kind];
  const uint32_t frames = frames_of(s.seconds);
  std::vector<double> mix(frames);
  double phase = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double in = std::fmod(t, s.period);
    int half = static_cast<int>(t / s.period) & 1;
    double f = half ? s.f1 : s.f0;
    phase += 2 * kPi * f / SYNTH_RATE;
    // Short ramps at each edge keep the beeps from clicking.
    double gate = in < s.on ? std::fmin(1.0, std::fmin(in, s.on - in) / 0.004) : 0.0;
    mix[i] = gate * std::sin(phase);
  }
  return finish(mix, 0.6);
}
