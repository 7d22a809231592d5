// The Standard MIDI File reader of the MIDI player: the song's tracks over the file's bytes, and
// their events in time order, with running status, tempo, end-of-track and system-exclusive blocks.
#pragma once
#include <cstdint>
#include <vector>

struct MIDI_TRACK {
  uint32_t start = 0;  // offset of its first event byte in the file
  uint32_t end = 0;    // one past its last byte (cut to the file)
  uint32_t pos = 0;    // the next byte to read
  uint8_t running = 0;
  uint32_t time = 0;  // ticks of its next event, once its delta is read
  bool has_next = false;
  bool ended = false;
};

// Kinds of event.
enum : uint8_t {
  MIDI_EV_SHORT = 0,  // message: status, data, data from the low byte up
  MIDI_EV_TEMPO = 1,  // message: microseconds a quarter
  MIDI_EV_SYSEX = 2,  // the block at offset, length bytes (with F0 first for an F0 event)
  MIDI_EV_OTHER = 3,  // a meta event nothing plays
};

struct MIDI_EVENT {
  uint32_t time = 0;
  uint8_t kind = MIDI_EV_OTHER;
  uint8_t sysex_status = 0;  // F0 or F7
  uint32_t message = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

struct MIDI_SONG {
  std::vector<uint8_t> file;
  uint16_t format = 0;
  uint16_t division = 0;  // ticks a quarter
  std::vector<MIDI_TRACK> tracks;
};

// Reads the file's header and track chunks; false (song untouched) for a file without "MThd", with
// a time division in frames or of 0, or without a track.
bool midifile_Parse(const uint8_t* bytes, uint32_t size, MIDI_SONG* song);
// Every track back at its start.
void midifile_Rewind(MIDI_SONG* song);
// The next event over all tracks (the earliest; the lower track first at equal times); false when
// every track has ended. Bad data (a delta longer than 4 bytes, data past the track, a running
// status with none before, a status no file may hold) ends its track there.
bool midifile_Next(MIDI_SONG* song, MIDI_EVENT* event);
// Data bytes of a channel message by the high nibble of its status.
int32_t midifile_DataBytes(uint8_t status);
