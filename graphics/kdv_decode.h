// The KDV frame decoders: 4 x 4 blocks of 8-bit palette indices or of 24-bit colours shown
// as 16-bit pixels, written straight into a locked surface.
#pragma once
#include <cstdint>

// Where a frame goes: the first pixel of its top row, the row pitch in bytes, the frame's
// size in pixels, and the 16-bit display's channel masks (24-bit frames only).
struct KDV_TARGET {
  uint8_t* pixels;
  int32_t pitch;
  int32_t width, height;
  uint32_t red_mask, green_mask, blue_mask;
};

// Decodes one frame's data (size bytes) over what the target shows. False when the data
// ends before the last block: the blocks read so far stay drawn, nothing is written
// outside the frame.
bool kdv_Decode8(const uint8_t* data, uint32_t size, const KDV_TARGET& target);
bool kdv_Decode24(const uint8_t* data, uint32_t size, const KDV_TARGET& target);

// The two 16-bit conversions of a 24-bit colour (blue halved, green, red), for the display's
// masks: truncated and biased. 0 is transparent; a visible colour never converts to 0.
void kdv_ConvertColour(uint8_t half_blue, uint8_t green, uint8_t red, const KDV_TARGET& target, uint16_t* truncated,
                       uint16_t* biased);
