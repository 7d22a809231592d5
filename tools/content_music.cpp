// The demo's menu music: pieces rendered by a small synthesiser of bass, pad chords, an arpeggio
// and soft percussion, the loose music bank that holds them, and the program that chooses them.
#include "tools/content_music.h"

#include <cmath>
#include <fstream>

#include "tools/music_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 22050;
constexpr double kBeat = 0.5;  // 120 beats a minute

// Semitones from A (220 Hz) to frequency.
double note(int semitone) { return 220.0 * std::pow(2.0, semitone / 12.0); }

struct Piece {
  std::vector<float> left, right;
  explicit Piece(double seconds) : left(static_cast<size_t>(seconds * kRate)), right(left.size()) {}
  // Adds a voice at start seconds; pan -1 (left) to 1 (right).
  template <typename Wave>
  void add(double start, double length, double level, double pan, Wave wave) {
    size_t from = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n && from + i < left.size(); ++i) {
      double t = i / kRate, v = level * wave(t, length);
      left[from + i] += static_cast<float>(v * (1 - pan) / 2);
      right[from + i] += static_cast<float>(v * (1 + pan) / 2);
    }
  }
};

// Voices: each a function of the time into the note and its length.
auto bass(double f) {
  return [f](double t, double len) {
    double env = std::fmin(1.0, t / 0.01) * std::exp(-t * 2.0) * std::fmin(1.0, (len - t) / 0.02);
    return env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
  };
}
auto pad(double f) {
  return [f](double t, double len) {
    double env = std::fmin(1.0, t / 0.4) * std::fmin(1.0, (len - t) / 0.3);
    return env * (std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * f * 1.003 * t) +
                  0.25 * std::sin(4 * kPi * f * 0.998 * t));
  };
}
auto pluck(double f) {
  return [f](double t, double) {
    double env = std::fmin(1.0, t / 0.003) * std::exp(-t * 9.0);
    double tri = 2.0 / kPi * std::asin(std::sin(2 * kPi * f * t));
    return env * tri;
  };
}
auto kick() {
  return [](double t, double) {
    double f = 50 + 90 * std::exp(-t * 30);
    return std::exp(-t * 12) * std::sin(2 * kPi * f * t);
  };
}
auto hat(uint32_t seed) {
  return [seed](double t, double) {
    uint32_t s = seed + static_cast<uint32_t>(t * kRate) * 2654435761u;
    s ^= s >> 15;
    s *= 0x2c1b3c6du;
    s ^= s >> 12;
    double noise = static_cast<double>(s & 0xFFFF) / 32768.0 - 1.0;
    return std::exp(-t * 60) * noise;
  };
}

// The chords of a bar: root and the triad's semitones from A.
const int kChords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};  // Am F C G

// A bar a chord over the four chords: the main theme (variation 0 or 1), or the quiet
// briefing piece.
Piece theme(int variation) {
  Piece p(4 * 4 * kBeat);
  for (int bar = 0; bar < 4; ++bar) {
    const int* c = kChords[bar];
    double at = bar * 4 * kBeat;
    for (int k = 0; k < 3; ++k) p.add(at, 4 * kBeat, 0.10, -0.4 + 0.4 * k, pad(note(c[k])));
    for (int beat = 0; beat < 4; ++beat) p.add(at + beat * kBeat, kBeat * 0.9, 0.35, 0, bass(note(c[0] - 12)));
    // The arpeggio: up the triad in eighths; the second variation runs it twice as high and back.
    for (int e = 0; e < 8; ++e) {
      int step = variation ? (e < 4 ? e : 7 - e) : e % 3;
      int semitone = c[step % 3] + 12 * (variation ? 1 + step / 3 : 1);
      p.add(at + e * kBeat / 2, kBeat / 2, 0.18, variation ? 0.5 : -0.5, pluck(note(semitone)));
    }
    for (int beat = 0; beat < 4; ++beat) {
      if (beat % 2 == 0 || variation) p.add(at + beat * kBeat, 0.3, 0.4, 0, kick());
      p.add(at + (beat + 0.5) * kBeat, 0.08, 0.08, 0.3, hat(static_cast<uint32_t>(bar * 4 + beat)));
    }
  }
  return p;
}

Piece briefing() {
  Piece p(4 * 4 * kBeat * 1.5);
  const double bar = 4 * kBeat * 1.5;
  for (int b = 0; b < 4; ++b) {
    const int* c = kChords[(b * 3) % 4];
    for (int k = 0; k < 3; ++k) p.add(b * bar, bar, 0.12, -0.5 + 0.5 * k, pad(note(c[k] - 12)));
    p.add(b * bar, bar * 0.9, 0.25, 0, bass(note(c[0] - 24)));
  }
  return p;
}

// A linking phrase: a falling run over one held chord.
Piece link() {
  Piece p(4 * kBeat);
  for (int k = 0; k < 3; ++k) p.add(0, 4 * kBeat, 0.1, 0, pad(note(kChords[3][k])));
  for (int e = 0; e < 8; ++e) p.add(e * kBeat / 2, kBeat / 2, 0.15, 0.3, pluck(note(24 - 2 * e)));
  return p;
}

MUSW_ENTRY entry(Piece p) {
  float peak = 1e-6f;
  for (size_t i = 0; i < p.left.size(); ++i)
    peak = std::fmax(peak, std::fmax(std::fabs(p.left[i]), std::fabs(p.right[i])));
  for (size_t i = 0; i < p.left.size(); ++i) {
    p.left[i] *= 0.9f / peak;
    p.right[i] *= 0.9f / peak;
  }
  MUSW_ENTRY e;
  e.left = p.left;
  e.right = p.right;
  e.chunk_size = 4096;
  return e;
}

}  // namespace

// The program. Variable 0 is the screen code, variable 1 the variation number; entries 0 and 1
// are the main theme's two variations, 2 the briefing piece, 3 the linking phrase.
const char* const content_MusicProgramSource = R"(
; A short sting: the look-up by name skips it.
module Sting
  globals 4
  state
  play 3
  restart

module Zephr_Menu
  globals 8
  state
  push 0
  native volume        ; start silent ...
  clear
  push 255
  native fade          ; ... and come in over the first piece
  clear
label top
  gload 0
  jnz screen
  gload 4
  jnz variation
  play 0
  jmp top
label variation
  play 1
  jmp top
label screen
  push 200
  native fade          ; a little quieter over the screen's pieces
  clear
  play 3
  play 2
  push 255
  native fade
  clear
  jmp top
)";

std::vector<MUSW_ENTRY> content_MusicEntries() {
  return {entry(theme(0)), entry(theme(1)), entry(briefing()), entry(link())};
}

bool content_WriteMusic(const std::string& folder, std::vector<KVFW_ENTRY>* product, std::string* error) {
  std::vector<uint8_t> program = musw_Assemble(content_MusicProgramSource, error);
  if (program.empty()) return false;
  product->push_back({"zphmusic.bin", program});
  std::vector<uint8_t> bank = musw_BuildBank(content_MusicEntries());
  std::ofstream out(folder + "/zphmusic.sbf", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  if (!out) {
    if (error) *error = folder + "/zphmusic.sbf: cannot write";
    return false;
  }
  return true;
}
