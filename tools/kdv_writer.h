// The KDV writer of the content builder: the header, palettes, mono and stereo sample chunks,
// and frames of 8-bit indices or 24-bit colours coded against the previous frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How often the encoder chose each block kind, over the whole movie.
struct KDVW_STATS {
  int32_t solid = 0, two_colour = 0, four_colour = 0, raw = 0, repeat = 0;
  int32_t cached = 0;  // 24-bit colours written as cache references
};

// A movie being written. The encoder keeps the picture the player shows after each frame.
struct KDVW_MOVIE {
  std::vector<uint8_t> bytes;
  int32_t width = 0, height = 0;
  bool colour24 = false;
  KDVW_STATS stats;
  // The shown picture: 8-bit indices, or per pixel the 24-bit colour as stored (blue halved,
  // green, red) and the conversion the player used (0 truncated, 1 biased).
  std::vector<uint8_t> shown8;
  std::vector<uint32_t> shown24;
  std::vector<uint8_t> shown_biased;
};

// Starts a movie with its header: frames of width x height (multiples of 4), period ticks
// of the 120-a-second clock, 8-bit or 24-bit colour.
void kdvw_Begin(KDVW_MOVIE* movie, int32_t width, int32_t height, int32_t period, bool colour24);
// A header chunk of any contents (version as written: 0x22, bit 31 for 24-bit colour).
void kdvw_Header(KDVW_MOVIE* movie, int32_t width, int32_t height, int32_t period, uint32_t version);
// 256 red, green, blue triples; the player applies them at its next present.
void kdvw_Palette(KDVW_MOVIE* movie, const uint8_t* rgb768);
// Unsigned 8-bit samples (128 silence) with their volume shifts.
void kdvw_MonoSound(KDVW_MOVIE* movie, const uint8_t* samples, uint32_t count, uint8_t level);
void kdvw_StereoSound(KDVW_MOVIE* movie, const uint8_t* left, const uint8_t* right, uint32_t count, uint8_t left_level,
                      uint8_t right_level);
// One frame of width x height palette indices 1-255 (0 is the player's "unchanged").
void kdvw_Frame8(KDVW_MOVIE* movie, const uint8_t* indices);
// One frame of width x height red, green, blue triples.
void kdvw_Frame24(KDVW_MOVIE* movie, const uint8_t* rgb);
// Any chunk as given: four token bytes in file order and the data after the 8-byte header.
void kdvw_Chunk(KDVW_MOVIE* movie, const char* token, const std::vector<uint8_t>& data);

// The 16-bit picture the player shows after the last frame, through the display's masks;
// pixels no frame wrote are 0.
std::vector<uint16_t> kdvw_Shown16(const KDVW_MOVIE& movie, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);

bool kdvw_Write(const std::string& path, const KDVW_MOVIE& movie, std::string* error);
