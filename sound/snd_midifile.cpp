// The Standard MIDI File reader: chunks checked against the file, deltas and events checked
// against their track; what is bad ends the track, never reads past it.
#include "sound/snd_midifile.h"

#include <cstring>

namespace {

// An entry of 3 is a message with two data bytes, any other one.
constexpr uint8_t kDataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 1, 1, 3, 0};

uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A variable-length number: 7 bits a byte, the high bit on all but the last, at most 4 bytes.
bool read_number(const MIDI_SONG& song, MIDI_TRACK& t, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (t.pos >= t.end) return false;
    uint8_t b = song.file[t.pos++];
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

void end_track(MIDI_TRACK& t) {
  t.ended = true;
  t.has_next = false;
}

// Reads the event at the track's position (its delta already read).
bool read_event(const MIDI_SONG& song, MIDI_TRACK& t, MIDI_EVENT* e) {
  if (t.pos >= t.end) return false;
  uint8_t status = song.file[t.pos];
  if (status & 0x80) {
    t.pos++;
  } else {
    if (!t.running) return false;
    status = t.running;
  }
  e->time = t.time;
  if (status < 0xF0) {
    t.running = status;
    uint32_t n = kDataBytes[status >> 4] == 3 ? 2 : 1;
    if (t.end - t.pos < n) return false;
    uint8_t d1 = song.file[t.pos], d2 = n == 2 ? song.file[t.pos + 1] : 0;
    if ((d1 | d2) & 0x80) return false;
    t.pos += n;
    e->kind = MIDI_EV_SHORT;
    e->message = status | static_cast<uint32_t>(d1) << 8 | static_cast<uint32_t>(d2) << 16;
    return true;
  }
  if (status == 0xF0 || status == 0xF7) {
    t.running = 0;
    uint32_t length = 0;
    if (!read_number(song, t, &length) || length > t.end - t.pos) return false;
    e->kind = MIDI_EV_SYSEX;
    e->sysex_status = status;
    e->offset = t.pos;
    e->length = length;
    t.pos += length;
    return true;
  }
  if (status == 0xFF) {
    if (t.pos >= t.end) return false;
    uint8_t type = song.file[t.pos++];
    uint32_t length = 0;
    if (!read_number(song, t, &length) || length > t.end - t.pos) return false;
    const uint8_t* p = song.file.data() + t.pos;
    t.pos += length;
    if (type == 0x2F) return false;  // the end of the track
    e->kind = MIDI_EV_OTHER;
    if (type == 0x51 && length == 3) {
      e->kind = MIDI_EV_TEMPO;
      e->message = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
    return true;
  }
  return false;  // a system message no file holds
}

}  // namespace

int32_t midifile_DataBytes(uint8_t status) { return kDataBytes[status >> 4] == 3 ? 2 : 1; }

bool midifile_Parse(const uint8_t* bytes, uint32_t size, MIDI_SONG* song) {
  if (!bytes || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return false;
  uint32_t header = be32(bytes + 4);
  if (header < 6 || header > size - 8) return false;
  uint16_t division = be16(bytes + 12);
  if (division == 0 || (division & 0x8000)) return false;
  MIDI_SONG s;
  s.file.assign(bytes, bytes + size);
  s.format = be16(bytes + 8);
  s.division = division;
  uint16_t count = be16(bytes + 10);
  uint32_t at = 8 + header;
  while (s.tracks.size() < count && size - at >= 8) {
    uint32_t length = be32(bytes + at + 4);
    uint32_t start = at + 8;
    uint32_t end = length > size - start ? size : start + length;  // a track past the file is cut to it
    if (std::memcmp(bytes + at, "MTrk", 4) == 0) {
      MIDI_TRACK t;
      t.start = t.pos = start;
      t.end = end;
      s.tracks.push_back(t);
    }
    at = end;
  }
  if (s.tracks.empty()) return false;
  *song = std::move(s);
  return true;
}

void midifile_Rewind(MIDI_SONG* song) {
  for (MIDI_TRACK& t : song->tracks) {
    t.pos = t.start;
    t.running = 0;
    t.time = 0;
    t.has_next = false;
    t.ended = false;
  }
}

bool midifile_Next(MIDI_SONG* song, MIDI_EVENT* event) {
  for (;;) {
    MIDI_TRACK* next = nullptr;
    for (MIDI_TRACK& t : song->tracks) {
      if (t.ended) continue;
      if (!t.has_next) {
        uint32_t delta = 0;
        if (!read_number(*song, t, &delta) || t.time + delta < t.time) {
          end_track(t);
          continue;
        }
        t.time += delta;
        t.has_next = true;
      }
      if (!next || t.time < next->time) next = &t;
    }
    if (!next) return false;
    next->has_next = false;
    if (read_event(*song, *next, event)) return true;
    end_track(*next);
  }
}
