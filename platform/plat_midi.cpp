// The MIDI output over a software synthesiser with the General MIDI sound font: the device list,
// and the stream of timed events, played where the sound output renders its music.
#include "platform/plat_midi.h"

#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/plat_internal.h"

namespace {

// Plays queued buffers of timed MIDI events through FluidSynth into the sound output's sums. A
// caller opens the stream, prepares and queues buffers and restarts it; plat_internal_MidiRender
// then alternates between rendering the frames up to the next event and playing that event. The
// state sits in the single g_stream under g_midi_lock, with g_open as a copy of its open flag that
// can be read without the lock. Finished or stopped buffers go back through the done routine,
// called with the lock released.
struct TestOutput {
  std::string name;
  uint32_t technology;
};

// The defaults are the state of a newly opened stream, since opening assigns a fresh Stream:
// paused, 96 ticks a quarter, and 500000 microseconds a quarter, which is 120 beats a minute.
struct Stream {
  bool open = false;
  bool synth_output = false;
  PLAT_MIDI_DONE done = nullptr;
  uintptr_t user = 0;
  uint32_t division = 96;
  uint32_t tempo = 500000;  // microseconds a quarter
  bool running = false;
  // Points at the callers' own headers, so a header and its data must stay alive until the buffer
  // is given back.
  std::deque<PLAT_MIDI_HDR*> queue;
  uint32_t offset = 0;       // into the first queued buffer
  bool delta_taken = false;  // the next event's delta is in wait
  // Keeps its fraction after an event has sounded, so that rounding to whole frames does not add
  // up over a long piece.
  double wait = 0;           // frames until the next event sounds
  uint64_t frame = 0;        // frames rendered since the stream opened
  std::string log;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

// Guards g_stream, g_tests and the synthesiser. It is not recursive: a done routine called while
// it is held would deadlock as soon as it queued a buffer.
std::mutex g_midi_lock;
Stream g_stream;
std::vector<TestOutput> g_tests;
std::atomic<bool> g_open{false};
using Hold = std::lock_guard<std::mutex>;

// Reads the low byte first on any machine: 90 3C 40 00 gives 0x00403C90. The top byte is widened
// to unsigned first, because shifting it as an int could run into the sign bit.
uint32_t word_at(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void quiet_log(int, const char*, void*) {}

// On failure the settings or the synthesiser may already exist, so the caller must run drop_synth.
bool make_synth() {
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, quiet_log, nullptr);
  g_stream.settings = new_fluid_settings();
  if (!g_stream.settings) return false;
  fluid_settings_setnum(g_stream.settings, "synth.sample-rate", PLAT_AUDIO_RATE);
  fluid_settings_setnum(g_stream.settings, "synth.gain", 0.5);
  fluid_settings_setint(g_stream.settings, "synth.reverb.active", 0);
  fluid_settings_setint(g_stream.settings, "synth.chorus.active", 0);
  // FluidSynth's own locking can be off because the calls on this synthesiser are made with
  // g_midi_lock held.
  fluid_settings_setint(g_stream.settings, "synth.threadsafe-api", 0);
  g_stream.synth = new_fluid_synth(g_stream.settings);
  if (g_stream.synth && fluid_synth_sfload(g_stream.synth, ZPH_GM_SOUNDFONT, 1) != FLUID_FAILED) return true;
  std::fprintf(stderr, "midi: the sound font %s does not load\n", ZPH_GM_SOUNDFONT);
  return false;
}

void drop_synth() {
  // The synthesiser goes before its settings, which it may use for as long as it lives. The null
  // tests let this clean up after a make_synth that stopped halfway.
  if (g_stream.synth) delete_fluid_synth(g_stream.synth);
  if (g_stream.settings) delete_fluid_settings(g_stream.settings);
  g_stream.synth = nullptr;
  g_stream.settings = nullptr;
}

void note(const char* what) {
  char line[48];
  std::snprintf(line, sizeof line, "%llu ", static_cast<unsigned long long>(g_stream.frame));
  g_stream.log += line;
  g_stream.log += what;
  g_stream.log += '\n';
}

// For 0x403C90 the status is 0x90, so this is a note-on for channel 0 with key 0x3C (60) and
// velocity 0x40 (64). The event is logged before the test for a synthesiser, so test outputs
// record it too.
void play_short(uint32_t message) {
  char line[32];
  std::snprintf(line, sizeof line, "short 0x%X", message & 0xFFFFFF);
  note(line);
  fluid_synth_t* s = g_stream.synth;
  if (!s) return;
  int status = static_cast<int>(message & 0xFF), ch = status & 0x0F;
  int d1 = static_cast<int>(message >> 8 & 0x7F), d2 = static_cast<int>(message >> 16 & 0x7F);
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, ch, d1); break;
    case 0x90: fluid_synth_noteon(s, ch, d1, d2); break;
    case 0xA0: fluid_synth_key_pressure(s, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(s, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(s, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(s, ch, d1); break;
    // The bend is a 14-bit number with its low seven bits first: data bytes 0 and 0x40 give 64 *
    // 128 = 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(s, ch, d1 | d2 << 7); break;
    default: break;
  }
}

void play_long(const uint8_t* data, uint32_t length) {
  std::string line = "long";
  for (uint32_t i = 0; i < length && i < 16; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, " %02X", data[i]);
    line += b;
  }
  if (length > 16) line += " ...";
  note(line.c_str());
  // A system-exclusive block whole (F0 ... F7) goes to the synthesiser without its two marks.
  if (g_stream.synth && length >= 2 && data[0] == 0xF0 && data[length - 1] == 0xF7)
    fluid_synth_sysex(g_stream.synth, reinterpret_cast<const char*>(data + 1), static_cast<int>(length - 2), nullptr,
                      nullptr, nullptr, 0);
}

// Adds to sums instead of overwriting them, so what is already mixed there stays.
void render_synth(int32_t* sums, uint32_t frames) {
  if (g_stream.synth) {
    float out[512];
    for (uint32_t done = 0; done < frames;) {
      uint32_t n = frames - done < 256 ? frames - done : 256;
      // Both channels go into one buffer, left at 0, 2, 4 and right at 1, 3, 5, so 256 frames fill
      // the 512 floats.
      fluid_synth_write_float(g_stream.synth, static_cast<int>(n), out, 0, 2, out, 1, 2);
      for (uint32_t i = 0; i < n * 2; ++i) {
        float v = out[i] * 32767.0f;
        // Clamping before the cast keeps a loud passage within the 16-bit range.
        v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
        sums[(done * 2) + i] += static_cast<int32_t>(v);
      }
      done += n;
    }
  }
  // The count goes on without a synthesiser too; a test output's log needs it for its times.
  g_stream.frame += frames;
}

// Gives every queued buffer back (lock held); the caller calls their done routine after.
std::vector<PLAT_MIDI_HDR*> take_queue() {
  // The list is copied before the queue is cleared, because the done routines run later, when the
  // caller has released the lock.
  std::vector<PLAT_MIDI_HDR*> given(g_stream.queue.begin(), g_stream.queue.end());
  for (PLAT_MIDI_HDR* h : given) h->flags = (h->flags & ~PLAT_MHDR_INQUEUE) | PLAT_MHDR_DONE;
  g_stream.queue.clear();
  g_stream.offset = 0;
  g_stream.delta_taken = false;
  g_stream.wait = 0;
  g_stream.running = false;
  if (g_stream.synth)
    for (int ch = 0; ch < 16; ++ch) fluid_synth_all_notes_off(g_stream.synth, ch);
  return given;
}

int32_t give_back(bool reset) {
  std::vector<PLAT_MIDI_HDR*> given;
  PLAT_MIDI_DONE done = nullptr;
  uintptr_t user = 0;
  {
    Hold hold(g_midi_lock);
    if (!g_stream.open) return -1;
    given = take_queue();
    if (reset && g_stream.synth) fluid_synth_system_reset(g_stream.synth);
    // The routine and its argument are copied under the lock, since another thread could close or
    // reopen the stream once it is released.
    done = g_stream.done;
    user = g_stream.user;
  }
  if (done)
    for (PLAT_MIDI_HDR* h : given) done(h, user);
  return 0;
}

}  // namespace

int32_t plat_MidiOutCount() {
  Hold hold(g_midi_lock);
  return 1 + static_cast<int32_t>(g_tests.size());
}

int32_t plat_MidiOutCaps(int32_t device, PLAT_MIDI_CAPS* caps) {
  Hold hold(g_midi_lock);
  // The upper bound is inclusive because output 0 is the synthesiser: with two test outputs, 0, 1
  // and 2 are valid, and output 2 is g_tests[1].
  if (device < 0 || device > static_cast<int32_t>(g_tests.size()) || !caps) return -1;
  std::memset(caps, 0, sizeof *caps);
  if (device == 0) {
    std::snprintf(caps->name, sizeof caps->name, "%s", "Software synthesiser");
    caps->technology = PLAT_MOD_SYNTH;
  } else {
    std::snprintf(caps->name, sizeof caps->name, "%s", g_tests[static_cast<size_t>(device - 1)].name.c_str());
    caps->technology = g_tests[static_cast<size_t>(device - 1)].technology;
  }
  return 0;
}

void plat_MidiAddTestOutput(const char* name, uint32_t technology) {
  Hold hold(g_midi_lock);
  g_tests.push_back({name ? name : "", technology});
}

void plat_MidiClearTestOutputs() {
  Hold hold(g_midi_lock);
  g_tests.clear();
}

int32_t plat_MidiStreamOpen(int32_t device, PLAT_MIDI_DONE done, uintptr_t user) {
  Hold hold(g_midi_lock);
  if (g_stream.open || device < 0 || device > static_cast<int32_t>(g_tests.size())) return -1;
  // Clears the last stream's log as well; until then the log can still be read after a close.
  g_stream = Stream{};
  g_stream.synth_output = device == 0;
  if (g_stream.synth_output && !make_synth()) {
    drop_synth();
    return -1;
  }
  g_stream.done = done;
  g_stream.user = user;
  g_stream.open = true;
  g_open.store(true);
  return 0;
}

int32_t plat_MidiStreamClose() {
  Hold hold(g_midi_lock);
  // Queued buffers have to be given back first, by playing to their end or through
  // plat_MidiStreamStop or plat_MidiOutReset.
  if (!g_stream.open || !g_stream.queue.empty()) return -1;
  drop_synth();
  g_stream.open = false;
  g_open.store(false);
  return 0;
}

int32_t plat_MidiStreamTimeDivision(uint32_t ticks_per_quarter) {
  Hold hold(g_midi_lock);
  // Zero is refused because the renderer divides by this number.
  if (!g_stream.open || ticks_per_quarter == 0 || ticks_per_quarter > 0x7FFF) return -1;
  g_stream.division = ticks_per_quarter;
  return 0;
}

int32_t plat_MidiOutPrepareHeader(PLAT_MIDI_HDR* header) {
  Hold hold(g_midi_lock);
  if (!header || !header->data || header->buffer_length == 0) return -1;
  header->flags |= PLAT_MHDR_PREPARED;
  return 0;
}

int32_t plat_MidiOutUnprepareHeader(PLAT_MIDI_HDR* header) {
  Hold hold(g_midi_lock);
  if (!header || (header->flags & PLAT_MHDR_INQUEUE)) return -1;
  header->flags &= ~PLAT_MHDR_PREPARED;
  return 0;
}

int32_t plat_MidiStreamOut(PLAT_MIDI_HDR* header) {
  Hold hold(g_midi_lock);
  // A header already in the queue is refused, so it cannot be queued twice. The length test
  // matters to the renderer, which trusts bytes_recorded as the end of the data.
  if (!g_stream.open || !header || !(header->flags & PLAT_MHDR_PREPARED) || (header->flags & PLAT_MHDR_INQUEUE) ||
      header->bytes_recorded > header->buffer_length)
    return -1;
  header->flags = (header->flags & ~PLAT_MHDR_DONE) | PLAT_MHDR_INQUEUE;
  g_stream.queue.push_back(header);
  return 0;
}

int32_t plat_MidiStreamRestart() {
  Hold hold(g_midi_lock);
  if (!g_stream.open) return -1;
  g_stream.running = true;
  return 0;
}

int32_t plat_MidiStreamPause() {
  Hold hold(g_midi_lock);
  if (!g_stream.open) return -1;
  // The queue, the offset and the wait stay as they are, so a restart goes on at the same point.
  // Frames are still rendered and counted during the pause.
  g_stream.running = false;
  if (g_stream.synth)
    for (int ch = 0; ch < 16; ++ch) fluid_synth_all_notes_off(g_stream.synth, ch);
  return 0;
}

int32_t plat_MidiStreamStop() { return give_back(false); }
int32_t plat_MidiOutReset() { return give_back(true); }

int32_t plat_MidiStreamIsOpen() { return g_open.load() ? 1 : 0; }

const char* plat_MidiStreamLog() {
  // The text is copied into a static string because the log itself may grow on the sound thread
  // once the lock is released.
  static std::string copy;
  Hold hold(g_midi_lock);
  copy = g_stream.log;
  return copy.c_str();
}

// Each pass of the loop does one thing: fill the rest of the block, hand back a finished buffer,
// render up to the next event, or play that event. The block ends when its frames are filled or
// the stream is closed.
void plat_internal_MidiRender(int32_t* sums, uint32_t frames) {
  if (!g_open.load()) return;
  std::unique_lock<std::mutex> lock(g_midi_lock);
  uint32_t done_frames = 0;
  while (g_stream.open && done_frames < frames) {
    if (!g_stream.running || g_stream.queue.empty()) {
      // Rendering continues while paused or out of buffers, so notes that are fading can ring out.
      render_synth(sums + done_frames * 2, frames - done_frames);
      return;
    }
    PLAT_MIDI_HDR* h = g_stream.queue.front();
    if (g_stream.offset + PLAT_MIDI_EVENT_BYTES > h->bytes_recorded) {
      // Played to its end: handed back with no lock of the device held.
      g_stream.queue.pop_front();
      g_stream.offset = 0;
      g_stream.delta_taken = false;
      h->flags = (h->flags & ~PLAT_MHDR_INQUEUE) | PLAT_MHDR_DONE;
      PLAT_MIDI_DONE done = g_stream.done;
      uintptr_t user = g_stream.user;
      // The done routine may queue, stop or close the stream, so after relocking the loop tests
      // open again and fetches the front buffer anew.
      lock.unlock();
      if (done) done(h, user);
      lock.lock();
      continue;
    }
    const uint8_t* event = h->data + g_stream.offset;
    if (!g_stream.delta_taken) {
      // Ticks times microseconds a quarter, over ticks a quarter, gives microseconds: 96 ticks at
      // 96 a quarter and tempo 500000 are half a second, or PLAT_AUDIO_RATE / 2 frames. The
      // delta_taken flag stops the same delta from being added again when the wait spans several
      // calls.
      g_stream.wait += static_cast<double>(word_at(event)) * g_stream.tempo * PLAT_AUDIO_RATE /
                       (static_cast<double>(g_stream.division) * 1e6);
      g_stream.delta_taken = true;
    }
    if (g_stream.wait >= 1.0) {
      // With a wait of 300.7 and 256 frames left, 256 are rendered now and 44.7 remain. The next
      // call renders 44 and keeps 0.7, which is under one frame, so the event sounds.
      double whole = g_stream.wait < frames - done_frames ? g_stream.wait : frames - done_frames;
      uint32_t n = static_cast<uint32_t>(whole);
      render_synth(sums + done_frames * 2, n);
      g_stream.wait -= n;
      done_frames += n;
      continue;
    }
    uint32_t word = word_at(event + 8);
    uint32_t kind = word >> 24, value = word & 0xFFFFFF;
    uint32_t size = PLAT_MIDI_EVENT_BYTES;
    if (kind & PLAT_MEVT_LONGMSG) {
      // The data is padded to whole words: a length of 5 takes 8 bytes, so the event covers 20 in
      // all.
      size += (value + 3) & ~3u;
      if (g_stream.offset + size > h->bytes_recorded) {
        g_stream.offset = h->bytes_recorded;  // a long message past the buffer ends it
        continue;
      }
      play_long(event + PLAT_MIDI_EVENT_BYTES, value);
    } else if (kind == PLAT_MEVT_TEMPO) {
      // A tempo of zero is logged but not used. A new one counts from the next event's delta, as
      // this event's own is already converted.
      if (value > 0) g_stream.tempo = value;
      char line[32];
      std::snprintf(line, sizeof line, "tempo %u", value);
      note(line);
    } else if (kind == PLAT_MEVT_SHORTMSG) {
      play_short(value);
    }
    // Events of an unknown kind are stepped over by their 12 bytes, after their delta has been
    // waited out.
    g_stream.offset += size;
    g_stream.delta_taken = false;
  }
}
