// The Standard MIDI File writer.
#include "tools/midi_writer.h"

#include <fstream>

namespace {

// Big-endian, as the format stores its numbers. Only the low bytes asked for are kept: 500000 in 3
// bytes is 07 A1 20.
void put_be(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The channel wraps at 16 and data at 128, so a data byte never has the high bit that marks a
// status.
MIDW_EVENT channel_event(uint32_t delta, int32_t status, int32_t channel, std::vector<int32_t> data) {
  MIDW_EVENT e{delta, {static_cast<uint8_t>(status | (channel & 0x0F))}};
  for (int32_t d : data) e.bytes.push_back(static_cast<uint8_t>(d & 0x7F));
  return e;
}

}  // namespace

// Built from the last byte back to the first: 200 gives 48, then 81 in front of it, so 81 48. Zero
// still gives one byte.
std::vector<uint8_t> midw_Number(uint32_t value) {
  std::vector<uint8_t> out{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

MIDW_EVENT midw_NoteOn(uint32_t delta, int32_t channel, int32_t key, int32_t velocity) {
  return channel_event(delta, 0x90, channel, {key, velocity});
}
MIDW_EVENT midw_NoteOff(uint32_t delta, int32_t channel, int32_t key) {
  // A status of its own, with release velocity 64, so running status cannot span a note-on and the
  // note-off after it.
  return channel_event(delta, 0x80, channel, {key, 64});
}
MIDW_EVENT midw_Program(uint32_t delta, int32_t channel, int32_t program) {
  return channel_event(delta, 0xC0, channel, {program});
}
MIDW_EVENT midw_Control(uint32_t delta, int32_t channel, int32_t controller, int32_t value) {
  return channel_event(delta, 0xB0, channel, {controller, value});
}

MIDW_EVENT midw_Tempo(uint32_t delta, uint32_t microseconds_per_quarter) {
  // The length byte 03 limits the tempo to 24 bits; put_be drops anything above them.
  MIDW_EVENT e{delta, {0xFF, 0x51, 0x03}};
  put_be(&e.bytes, microseconds_per_quarter, 3);
  return e;
}

MIDW_EVENT midw_Sysex(uint32_t delta, const std::vector<uint8_t>& bytes) {
  MIDW_EVENT e{delta, {0xF0}};
  // The length counts the closing F7 but not the leading F0.
  std::vector<uint8_t> length = midw_Number(static_cast<uint32_t>(bytes.size()));
  e.bytes.insert(e.bytes.end(), length.begin(), length.end());
  e.bytes.insert(e.bytes.end(), bytes.begin(), bytes.end());
  return e;
}

std::vector<uint8_t> midw_Build(uint16_t format, uint16_t division, const std::vector<MIDW_TRACK>& tracks,
                                bool running_status) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
  // The header's length: three 16-bit fields follow.
  put_be(&out, 6, 4);
  put_be(&out, format, 2);
  put_be(&out, static_cast<uint32_t>(tracks.size()), 2);
  put_be(&out, division, 2);
  for (const MIDW_TRACK& track : tracks) {
    std::vector<uint8_t> body;
    // Zero matches no channel status, so a track's first channel message is written in full.
    uint8_t running = 0;
    bool ended = false;
    for (const MIDW_EVENT& e : track) {
      std::vector<uint8_t> delta = midw_Number(e.delta);
      body.insert(body.end(), delta.begin(), delta.end());
      if (e.bytes.empty()) continue;
      uint8_t status = e.bytes[0];
      size_t from = 0;
      if (status < 0xF0) {
        // Skips the repeated status byte: 90 3C 40, 90 40 40 becomes 90 3C 40 40 40.
        if (running_status && status == running) from = 1;
        running = status;
      } else if (status == 0xF0 || status == 0xF7) {
        // A system-exclusive block cancels running status, so the next channel message must carry
        // its status again.
        running = 0;
      }
      body.insert(body.end(), e.bytes.begin() + static_cast<std::ptrdiff_t>(from), e.bytes.end());
      // Set anew by each event with bytes, so an end-of-track event followed by another does not
      // count.
      ended = e.bytes.size() >= 2 && status == 0xFF && e.bytes[1] == 0x2F;
    }
    if (!ended) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The length stands before the data, which is why the body is collected separately first.
    put_be(&out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

bool midw_Write(const std::string& path, const std::vector<uint8_t>& file, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A failed open also leaves the stream failed, and the write then does nothing, so this test
  // covers both.
  if (out) return true;
  if (error) *error = "cannot write " + path;
  return false;
}
