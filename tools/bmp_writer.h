// The BMP writer of the content builder: 24-bit and indexed (1, 4, 8-bit) bottom-up pictures with padded rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture as red, green, blue triples, row by row from the top.
struct BMPW_PICTURE {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The file's bytes: the 14-byte file header, the 40-byte information header (2834 pixels
// per metre), then the rows bottom-up, blue, green, red, each padded to 4 bytes.
std::vector<uint8_t> bmpw_Build(const BMPW_PICTURE& picture);
bool bmpw_Write(const std::string& path, const BMPW_PICTURE& picture, std::string* error);

// An indexed picture: one colour-table index a pixel, row by row from the top, and the
// colour table as red, green, blue triples (at most 1 << bits of them).
struct BMPW_INDEXED {
  int32_t width = 0, height = 0;
  int32_t bits = 8;  // 1, 4 or 8 bits a pixel in the file
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;
};

// The file's bytes: the two headers (colours used = the table's entries), the colour table
// as blue, green, red, 0, then the rows bottom-up, packed from the high bits of each byte,
// each padded to 4 bytes.
std::vector<uint8_t> bmpw_BuildIndexed(const BMPW_INDEXED& picture);
