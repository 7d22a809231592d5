// The MIDI output: the device list (one software synthesiser, and outputs a test adds), and a
// stream of timed events played on the device's own thread, heard through the sound output.
#pragma once
#include <cstdint>

// Technologies of an output.
constexpr uint32_t PLAT_MOD_MIDIPORT = 1;
constexpr uint32_t PLAT_MOD_SYNTH = 2;
constexpr uint32_t PLAT_MOD_SQSYNTH = 3;
constexpr uint32_t PLAT_MOD_FMSYNTH = 4;
constexpr uint32_t PLAT_MOD_MAPPER = 5;

struct PLAT_MIDI_CAPS {
  char name[32];
  uint32_t technology;
};
// Outputs in the list: the synthesiser is output 0, the test outputs follow in the order added.
int32_t plat_MidiOutCount();
// -1 for a number outside the list.
int32_t plat_MidiOutCaps(int32_t device, PLAT_MIDI_CAPS* caps);
// Tests: an output of the technology that plays nothing and only logs its events; cleared again.
void plat_MidiAddTestOutput(const char* name, uint32_t technology);
void plat_MidiClearTestOutputs();

// A stream event is three 32-bit words: the delta time in ticks, the stream (0) and the event:
// its top byte the kind, the low 24 bits a short message (status, data, data from the low byte
// up), a tempo in microseconds a quarter, or a long message's length, whose bytes follow padded
// to whole words.
constexpr uint32_t PLAT_MEVT_SHORTMSG = 0x00;
constexpr uint32_t PLAT_MEVT_TEMPO = 0x01;
constexpr uint32_t PLAT_MEVT_LONGMSG = 0x80;
constexpr uint32_t PLAT_MIDI_EVENT_BYTES = 12;

// One caller-owned buffer of stream events. Flags: prepared, queued, done.
struct PLAT_MIDI_HDR {
  uint8_t* data;
  uint32_t buffer_length;   // bytes the data holds
  uint32_t bytes_recorded;  // bytes of events in it
  uintptr_t user;
  uint32_t flags;
};
constexpr uint32_t PLAT_MHDR_DONE = 1;
constexpr uint32_t PLAT_MHDR_PREPARED = 2;
constexpr uint32_t PLAT_MHDR_INQUEUE = 4;

// Called when the stream has played a buffer to its end, or gave it back on a stop or reset:
// on the device's thread while it plays, on the caller's thread for a stop or reset (never with
// a lock of the device held, so it may queue the buffer again).
typedef void (*PLAT_MIDI_DONE)(PLAT_MIDI_HDR* header, uintptr_t user);

// The stream. One stream at a time; every call answers 0 on success and -1 on failure.
// Opens the output, paused at its start, 96 ticks a quarter at 120 beats a minute.
int32_t plat_MidiStreamOpen(int32_t device, PLAT_MIDI_DONE done, uintptr_t user);
// Closes it; -1 while buffers are queued.
int32_t plat_MidiStreamClose();
// Ticks a quarter note.
int32_t plat_MidiStreamTimeDivision(uint32_t ticks_per_quarter);
int32_t plat_MidiOutPrepareHeader(PLAT_MIDI_HDR* header);
// -1 while the buffer is queued.
int32_t plat_MidiOutUnprepareHeader(PLAT_MIDI_HDR* header);
// Queues a prepared buffer behind the others.
int32_t plat_MidiStreamOut(PLAT_MIDI_HDR* header);
// Plays on from where it paused (a new stream starts here).
int32_t plat_MidiStreamRestart();
int32_t plat_MidiStreamPause();
// Gives every queued buffer back, silences every note and waits at the start again, paused.
int32_t plat_MidiStreamStop();
// The same, and every controller of every channel back to its default.
int32_t plat_MidiOutReset();
// 1 while a stream is open.
int32_t plat_MidiStreamIsOpen();

// The events the open stream played, a line each ("short 0x403C90", "tempo 500000", "long F0 7E
// 7F F7") with the sample frame at which it sounded, since it opened. The copy stays valid until
// the next call.
const char* plat_MidiStreamLog();
