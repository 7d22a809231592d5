// The demo's speech (spoken by espeak-ng when the content is built, written by the builder's own
// WAV writer), its MIDI theme and its CD-audio tracks.
#include "tools/content_audio.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Produces all the demo's sound, with content_WriteAudio driving the rest. Each message is spoken
// by an outside program into a temporary WAV, read back as samples, and written twice: plain, and
// through a radio filter under the variant's name. The theme and the disc tracks are computed from
// formulas and tables and need no outside program. The first failure ends the run with a message
// in error, leaving the files already written in place.
constexpr const char* kSpeaker = "/usr/bin/espeak-ng";

// The top byte is widened to unsigned first, since shifting it by 24 as an int could run into the
// sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The 16-bit mono samples of a WAV file's bytes, walking its chunks.
bool read_speech(const std::vector<uint8_t>& f, WAVW_SOUND* out) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) return false;
  size_t at = 12;
  uint32_t rate = 0, channels = 0, bits = 0;
  while (f.size() - at >= 8) {
    uint32_t size = le32(f.data() + at + 4);
    size_t body = at + 8;
    // A chunk that claims more bytes than remain is cut to what the file holds.
    size_t n = size > f.size() - body ? f.size() - body : size;
    if (std::memcmp(f.data() + at, "fmt ", 4) == 0 && n >= 16) {
      channels = le16(f.data() + body + 2);
      rate = le32(f.data() + body + 4);
      bits = le16(f.data() + body + 14);
    } else if (std::memcmp(f.data() + at, "data", 4) == 0) {
      // The format chunk must come before the data: until it is read, channels is 0 and the sound
      // is refused here.
      if (channels != 1 || bits != 16 || rate == 0) return false;
      out->rate = rate;
      // Only the depth for the file to be written changes; the samples stay on the 16-bit scale,
      // which content_Radio relies on when it divides by 32768.
      out->bits = 8;
      out->samples.clear();
      for (size_t i = 0; i + 1 < n; i += 2) out->samples.push_back(static_cast<int16_t>(le16(f.data() + body + i)));
      return !out->samples.empty();
    }
    at = body + n + (n & 1);
  }
  return false;
}

// One biquad band-pass section (the cookbook's constant-peak form) over the samples.
void band_pass(std::vector<double>* x, double centre, double q, double rate) {
  // A larger q gives a narrower band. The coefficients are all divided by a0, and the one for the
  // previous input is zero in this form, which is why x1 has no term in the sum below.
  const double w = 2 * M_PI * centre / rate, alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& v : *x) {
    double y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values move first, and v is saved as input before the output replaces it in place.
    x2 = x1;
    x1 = v;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

}  // namespace

const std::vector<CONTENT_VOICE_LINE>& content_VoiceLines() {
  static const std::vector<CONTENT_VOICE_LINE> lines = {
      // The first quick mission: the tower.
      {"TWRE01.WAV", "Corvex one, tower. Wind calm, runway two seven, cleared for take off."},
      {"TWRE02.WAV", "Corvex one, climb and maintain angels ten. Good hunting."},
      {"TWRE03.WAV", "Corvex one, you are leaving my area. Contact control."},
      // The combat mission: control and the wingman.
      {"CTLE01.WAV", "Corvex one, control. Bandits, bearing zero niner zero, angels eight."},
      {"CTLE02.WAV", "Corvex one, splash one. Targets remain to the east."},
      {"CTLE03.WAV", "All targets destroyed. Return to base."},
      {"WNGE01.WAV", "Two, in position. Ready to engage."},
      {"WNGE02.WAV", "Two is hit! Two is hit!"},
  };
  return lines;
}

std::string content_VoiceVariant(const char* file) {
  std::string name = file;
  // "TWRE01.WAV" becomes "TWRR01.WAV"; a name of four characters or fewer comes back unchanged.
  if (name.size() > 4) name[3] = 'R';
  return name;
}

bool content_Speak(const char* text, const std::string& scratch_folder, WAVW_SOUND* out, std::string* error) {
  std::string path = scratch_folder + "/speech.tmp.wav";
  // Removes a leftover from an earlier run, so that it can't be taken for this line's speech if
  // the program writes nothing.
  std::filesystem::remove(path);
  const char* const arguments[] = {"-v", "en-us", "-s", "160",        "-p", "40",
                                   "-a", "150",   "-w", path.c_str(), text, nullptr};
  // Started by its path with an argument vector, never through a shell; its chatter goes nowhere.
  std::vector<char*> argv{const_cast<char*>(kSpeaker)};
  // The vector only borrows the pointers, so path and text must outlive the spawn. The null pushed
  // after the loop ends the list for the new process.
  for (const char* const* a = arguments; *a; ++a) argv.push_back(const_cast<char*>(*a));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, kSpeaker, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    *error = std::string("cannot start ") + kSpeaker + " (install espeak-ng: tools/setup.sh does)";
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait before the child has ended, so it is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status and counts as failed through -1.
  int32_t code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(path);
  if (code != 0 || !read_speech(bytes, out)) {
    *error = std::string("espeak-ng spoke no sound for \"") + text + "\"";
    return false;
  }
  return true;
}

WAVW_SOUND content_Radio(const WAVW_SOUND& speech) {
  std::vector<double> x(speech.samples.begin(), speech.samples.end());
  const double rate = speech.rate;
  // Two overlapping bands in a row fall off more steeply on both sides than one would.
  band_pass(&x, 1200.0, 0.9, rate);
  band_pass(&x, 1800.0, 0.9, rate);
  // Rate, depth and sample count carry over, so both variants last equally long. The tanh below
  // keeps the output within 26000 either way: an input of 10923 gives about tanh(1) * 26000, or
  // 19800.
  WAVW_SOUND out{speech.rate, speech.bits, {}};
  out.samples.reserve(x.size());
  // Made loud again and clipped softly, as a small speaker over a narrow band does.
  for (double v : x) out.samples.push_back(static_cast<int32_t>(std::tanh(v * 3.0 / 32768.0) * 26000.0));
  return out;
}

std::vector<std::pair<uint32_t, uint32_t>> content_MidiThemeTempos() {
  // Ticks count from the start of the song, and the times are microseconds a quarter: 120, 140 and
  // 160 beats a minute. The second tempo starts at tick 768, after eight quarters.
  return {{0, 500000}, {96 * 8, 428571}, {96 * 16, 375000}};
}

std::vector<uint8_t> content_MidiTheme() {
  MIDW_TRACK tempo;
  uint32_t last = 0;
  for (auto [tick, us] : content_MidiThemeTempos()) {
    // Track events carry the distance from the event before, so the absolute ticks are turned into
    // differences.
    tempo.push_back(midw_Tempo(tick - last, us));
    last = tick;
    if (tick == 0) tempo.push_back(midw_Sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}));  // General MIDI on
  }
  // A melody of quarters over three phrases, and a bass of halves, eight bars each phrase.
  static const int32_t melody[] = {64, 67, 71, 69, 67, 64, 62, 64, 65, 69, 72, 71, 69, 65, 64, 62};
  static const int32_t bass[] = {40, 43, 45, 38, 41, 45, 43, 40};
  MIDW_TRACK lead{midw_Program(0, 0, 61), midw_Control(0, 0, 7, 100), midw_Control(0, 0, 10, 40),
                  midw_Control(0, 0, 91, 30)};
  MIDW_TRACK low{midw_Program(0, 1, 33), midw_Control(0, 1, 7, 110), midw_Control(0, 1, 10, 88)};
  // Each note is let go 12 ticks before the next one: its rest is the next note's delta.
  uint32_t lead_rest = 0, low_rest = 0;
  for (int32_t bar = 0; bar < 24; ++bar) {
    for (int32_t beat = 0; beat < 4; ++beat) {
      // The melody repeats every 16 beats, or four bars; from bar 16 on it sounds an octave
      // higher.
      int32_t key = melody[(bar * 4 + beat) % 16] + (bar >= 16 ? 12 : 0);
      lead.push_back(midw_NoteOn(lead_rest, 0, key, 96 + beat % 2 * 16));
      // The 84 ticks held and the 12 of rest make one quarter of 96; the bass does the same with
      // 180 + 12 = 192.
      lead.push_back(midw_NoteOff(84, 0, key));
      lead_rest = 12;
    }
    for (int32_t half = 0; half < 2; ++half) {
      int32_t key = bass[(bar * 2 + half) % 8];
      low.push_back(midw_NoteOn(low_rest, 1, key, 100));
      low.push_back(midw_NoteOff(180, 1, key));
      low_rest = 12;
    }
    // The controller event uses up the pending rest, so the next note must start with 0. Otherwise
    // the bass would trail the melody by 12 ticks from here on.
    if (bar == 8) {
      low.push_back(midw_Control(low_rest, 1, 7, 90));
      low_rest = 0;
    }
  }
  return midw_Build(1, CONTENT_THEME_DIVISION, {tempo, lead, low}, true);
}

std::vector<uint8_t> content_CdTrack(int32_t track) {
  // Track 2: a slow chord; track 3: a pulsing fifth. Two seconds each.
  const uint32_t frames = 44100 * 2;
  std::vector<int32_t> lr;
  lr.reserve(frames * 2);
  const double base = track == 2 ? 220.0 : 146.83;
  for (uint32_t i = 0; i < frames; ++i) {
    double t = i / 44100.0;
    // Ramps up over the first eighth of a second and down over the last, so the track doesn't
    // begin or end with a click.
    double fade = std::min(1.0, std::min(t * 8, (2.0 - t) * 8));
    // For track 3 the loudness swings between 0.2 and 1.0 twice a second.
    double pulse = track == 2 ? 1.0 : 0.6 + 0.4 * std::sin(2 * M_PI * 2 * t);
    // Track 2 sounds 220 and 275 Hz on the left, 330 and 440 on the right, together a major chord.
    // The two sines peak at no more than 1.5 * 7000 = 10500, well inside 16 bits.
    double l = std::sin(2 * M_PI * base * t) + 0.5 * std::sin(2 * M_PI * base * 1.25 * t);
    double r = std::sin(2 * M_PI * base * 1.5 * t) + 0.5 * std::sin(2 * M_PI * base * 2 * t);
    lr.push_back(static_cast<int32_t>(l * 7000 * fade * pulse));
    lr.push_back(static_cast<int32_t>(r * 7000 * fade * pulse));
  }
  return wavw_BuildCdTrack(lr);
}

bool content_WriteAudio(const std::string& folder, std::string* error) {
  for (const CONTENT_VOICE_LINE& line : content_VoiceLines()) {
    WAVW_SOUND speech;
    // The installation folder doubles as the scratch folder, so it must exist and be writable
    // before this call.
    if (!content_Speak(line.text, folder, &speech, error)) return false;
    if (!wavw_Write(folder + "/" + line.file, speech, error) ||
        !wavw_Write(folder + "/" + content_VoiceVariant(line.file), content_Radio(speech), error))
      return false;
  }
  if (!midw_Write(folder + "/ZPHTHEME.MID", content_MidiTheme(), error)) return false;
  std::error_code ec;
  // A folder that is already there is no error, so the content can be written again over an old
  // installation.
  std::filesystem::create_directories(folder + "/CDAUDIO", ec);
  if (ec) {
    *error = "cannot create " + folder + "/CDAUDIO";
    return false;
  }
  for (int32_t track : {2, 3}) {
    char name[32];
    std::snprintf(name, sizeof name, "/CDAUDIO/TRACK%02d.WAV", track);
    if (!midw_Write(folder + name, content_CdTrack(track), error)) return false;  // bytes as they are
  }
  return true;
}
