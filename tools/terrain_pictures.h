// Picture writers of the terrain art: 8-bit PCX, 1-bit and 24-bit BMP, built in memory.
#pragma once
#include <cstdint>
#include <vector>

// An 8-bit run-length PCX of width x height indices with a 768-byte red, green, blue palette.
std::vector<uint8_t> tartw_Pcx(int32_t width, int32_t height, const uint8_t* pixels, const uint8_t* rgb768);
// A bottom-up 1-bit BMP from top-down rows of width / 8 bytes (most significant bit first),
// with a two-entry colour table (0 and 1 as red, green, blue).
std::vector<uint8_t> tartw_Bmp1(int32_t width, int32_t height, const uint8_t* rows, const uint8_t rgb0[3],
                                const uint8_t rgb1[3]);
// A bottom-up 24-bit BMP from top-down red, green, blue triples.
std::vector<uint8_t> tartw_Bmp24(int32_t width, int32_t height, const uint8_t* rgb);
