// A small Standard MIDI File writer: tracks of timed events written with variable-length deltas,
// running status where asked, and an end-of-track event each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MIDW_EVENT {
  uint32_t delta;              // ticks after the event before
  std::vector<uint8_t> bytes;  // the event as the file holds it, status first
};
using MIDW_TRACK = std::vector<MIDW_EVENT>;

// A variable-length number (7 bits a byte, the high bit on all but the last).
std::vector<uint8_t> midw_Number(uint32_t value);
// Events.
MIDW_EVENT midw_NoteOn(uint32_t delta, int32_t channel, int32_t key, int32_t velocity);
MIDW_EVENT midw_NoteOff(uint32_t delta, int32_t channel, int32_t key);
MIDW_EVENT midw_Program(uint32_t delta, int32_t channel, int32_t program);
MIDW_EVENT midw_Control(uint32_t delta, int32_t channel, int32_t controller, int32_t value);
MIDW_EVENT midw_Tempo(uint32_t delta, uint32_t microseconds_per_quarter);
// A system-exclusive block: F0, its length, then the bytes (which end with F7).
MIDW_EVENT midw_Sysex(uint32_t delta, const std::vector<uint8_t>& bytes);
// The file: "MThd" (format, track count, ticks a quarter) and an "MTrk" a track; a track without
// an end-of-track event gets one. With running_status a channel message with the status of the
// one before it in its track is written without it.
std::vector<uint8_t> midw_Build(uint16_t format, uint16_t division, const std::vector<MIDW_TRACK>& tracks,
                                bool running_status);
// Writes bytes (a file built above, or any other) to the path.
bool midw_Write(const std::string& path, const std::vector<uint8_t>& file, std::string* error);
