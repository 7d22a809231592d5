// The Standard MIDI File reader against small files: deltas, running status, the data bytes of
// each message, tempo, end of track, system-exclusive blocks, and the bad data that ends a track.
#include "sound/snd_midifile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Appends the low n bytes of v, high byte first as the file format wants its numbers: 96 with n of
// 2 gives 00 60.
void put_be(std::vector<uint8_t>* out, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A format-0 file of 96 ticks a quarter around the track bodies given; a said length of -1 is the body's.
std::vector<uint8_t> file_of(const std::vector<std::vector<uint8_t>>& bodies, int64_t said = -1) {
  // The header is 14 bytes and each chunk head 8, so the first body starts at offset 22. The block
  // offsets expected below count from there: a delta, F0 and a length byte put the block's data at
  // 25.
  std::vector<uint8_t> f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  put_be(&f, static_cast<uint32_t>(bodies.size()), 2);
  put_be(&f, 96, 2);
  for (const auto& b : bodies) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    // Only the length field takes the said value; the body is still written whole, so a track can
    // claim more bytes than follow it.
    put_be(&f, said < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(said), 4);
    f.insert(f.end(), b.begin(), b.end());
  }
  return f;
}

// The events read, as "time:kind value" words.
std::string read_all(const std::vector<uint8_t>& file) {
  // A parsed song has each track at its start already, so no rewind comes before the first read.
  MIDI_SONG song;
  if (!midifile_Parse(file.data(), static_cast<uint32_t>(file.size()), &song)) return "refused";
  std::string out;
  MIDI_EVENT e;
  // Bad data and a proper end of track both just end the track, so a case tells them apart only by
  // which events came out before.
  while (midifile_Next(&song, &e)) {
    char word[64];
    // The status is the low byte, so 90 3C 40 prints as 403C90. Leading zeros are dropped: 81 3C
    // 00 prints as 3C81.
    if (e.kind == MIDI_EV_SHORT)
      std::snprintf(word, sizeof word, "%u:%X", e.time, e.message);
    else if (e.kind == MIDI_EV_TEMPO)
      std::snprintf(word, sizeof word, "%u:tempo%u", e.time, e.message);
    else if (e.kind == MIDI_EV_SYSEX)
      std::snprintf(word, sizeof word, "%u:%X+%u@%u", e.time, e.sysex_status, e.length, e.offset);
    else
      std::snprintf(word, sizeof word, "%u:meta", e.time);
    // A song without events gives an empty string, which stays distinct from "refused".
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// The time before each colon is the sum of the deltas so far. A delta of 81 00 is 1 * 128 + 0 =
// 128, and FF 7F is 127 * 128 + 127 = 16383.
TEST(MidiFileReader, EventsOfSmallTracks) {
  const struct {
    const char* what;
    std::vector<uint8_t> body;
    // Empty where the file parses but its track ends before any event.
    const char* events;
  } cases[] = {
      {"running status", {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x41, 0x00, 0xFF, 0x2F, 0x00}, "0:403C90 16:413E90"},
      {"one data byte for program and pressure, two for the others",
       {0x00, 0xC1, 0x05, 0x00, 0xD1, 0x20, 0x00, 0xE1, 0x00, 0x40, 0x00,
        0xB1, 0x07, 0x64, 0x00, 0xA1, 0x3C, 0x10, 0x00, 0x81, 0x3C, 0x00},
       "0:5C1 0:20D1 0:4000E1 0:6407B1 0:103CA1 0:3C81"},
      {"running status over one-byte messages", {0x00, 0xC0, 0x01, 0x05, 0x02}, "0:1C0 5:2C0"},
      {"two-byte delta", {0x81, 0x00, 0x90, 0x3C, 0x40}, "128:403C90"},
      {"three-byte delta", {0xFF, 0x7F, 0x90, 0x3C, 0x40}, "16383:403C90"},
      {"four-byte delta", {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}, "268435455:403C90"},
      {"five-byte delta ends the track",
       {0x00, 0x90, 0x3C, 0x40, 0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40},
       "0:403C90"},
      {"tempo",
       {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40},
       "0:tempo500000 96:tempo1000000"},
      {"a tempo of the wrong length and other meta events play nothing",
       {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x03, 0x02, 'h', 'i', 0x00, 0x90, 0x3C, 0x40},
       "0:meta 0:meta 0:403C90"},
      {"end of track ends it", {0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3C, 0x40}, ""},
      {"F0 and F7 blocks", {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x05, 0xF7, 0x02, 0x01, 0x02}, "0:F0+3@25 5:F7+2@31"},
      {"a block cancels running status",
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00},
       "0:403C90 0:F0+1@29"},
      {"running status with none before", {0x00, 0x3C, 0x40}, ""},
      {"a block past the track", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x09, 0x7E}, "0:403C90"},
      {"a meta event past the track", {0x00, 0xFF, 0x51, 0x03, 0x07}, ""},
      {"data past the track", {0x00, 0x90, 0x3C}, ""},
      {"a data byte with its high bit", {0x00, 0x90, 0x3C, 0x80}, ""},
      {"a status no file holds", {0x00, 0xF8, 0x00, 0x90, 0x3C, 0x40}, ""},
      {"a delta without its event", {0x00, 0x90, 0x3C, 0x40, 0x81}, "0:403C90"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(file_of({c.body})), c.events) << c.what;
}

TEST(MidiFileReader, TracksMergeInTimeOrderAndATrackPastTheFileIsCut) {
  std::vector<uint8_t> a{0x00, 0x90, 0x3C, 0x40, 0x20, 0x80, 0x3C, 0x00};
  std::vector<uint8_t> b{0x10, 0x91, 0x40, 0x40, 0x10, 0x81, 0x40, 0x00, 0x10, 0x91, 0x41, 0x40};
  // The tracks' times are 0, 32 and 16, 32, 48. At 32 both have an event, and the first track's
  // comes first because a later track is taken only when its time is strictly lower.
  EXPECT_EQ(read_all(file_of({a, b})), "0:403C90 16:404091 32:3C80 32:4081 48:404191");
  // A track that says it is longer than the file: read to the file's end.
  EXPECT_EQ(read_all(file_of({a}, 1000)), "0:403C90 32:3C80");
  // Chunks of another kind are stepped over.
  std::vector<uint8_t> f = file_of({a});
  std::vector<uint8_t> with_other(f.begin(), f.begin() + 14);
  // A whole chunk of 10 bytes between the header and the track: the reader must use its length of
  // 2 to land on the MTrk after it.
  with_other.insert(with_other.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
  with_other.insert(with_other.end(), f.begin() + 14, f.end());
  // The low byte of the track count. It now says two, but only one MTrk is there, so the reader
  // stops at the file's end with one track.
  with_other[11] = 2;
  EXPECT_EQ(read_all(with_other), "0:403C90 32:3C80");
}

TEST(MidiFileReader, FilesThatAreNotSongsAreRefused) {
  // 26 bytes, with no end-of-track event: the track ends when its bytes run out.
  std::vector<uint8_t> good = file_of({{0x00, 0x90, 0x3C, 0x40}});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"empty", {}},
      {"no MThd",
       [&] {
         // Each case changes its own copy, so the good file stays intact for the last check.
         auto f = good;
         f[0] = 'X';
         return f;
       }()},
      {"no track", file_of({})},
      {"a header chunk past the file",
       [&] {
         auto f = good;
         // The header length becomes 64, more than the 18 bytes that follow its length field.
         f[7] = 0x40;
         return f;
       }()},
      {"a time division of 0",
       [&] {
         auto f = good;
         f[12] = f[13] = 0;
         return f;
       }()},
      {"a time division in frames",
       [&] {
         auto f = good;
         // The high bit of the division marks time in frames, not ticks a quarter.
         f[12] = 0xE7;
         return f;
       }()},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
      {"a track chunk of another name",
       [&] {
         auto f = good;
         // The chunk is now stepped over as unknown, which leaves the song with no track.
         f[15] = 'x';
         return f;
       }()},
  };
  for (const auto& r : refused) EXPECT_EQ(read_all(r.bytes), "refused") << r.what;
  // The unchanged file reads, so each refusal above comes from what its case altered.
  EXPECT_EQ(read_all(good), "0:403C90");
}

}  // namespace
