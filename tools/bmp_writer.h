// The BMP writer of the content builder: 24-bit bottom-up pictures with padded rows.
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
