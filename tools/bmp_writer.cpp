// The BMP writer: 24-bit and indexed pictures as the game's readers and other tools take them.
#include "tools/bmp_writer.h"

#include "tools/kvf_writer.h"

namespace {

// Writes pictures as BMP bytes: both builders work out the padded row size first, since the sizes
// in the headers depend on it, then emit headers, any colour table and the rows from last to
// first. The builders take the picture's size and pixels as given; bmpw_Write checks them for
// 24-bit pictures before building and writing the file.
void put16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(uint8_t(value));
  out->push_back(uint8_t(value >> 8));
}

}  // namespace

std::vector<uint8_t> bmpw_Build(const BMPW_PICTURE& p) {
  // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
  const uint32_t stride = (uint32_t(p.width) * 3 + 3) / 4 * 4;
  const uint32_t data = stride * uint32_t(p.height);
  std::vector<uint8_t> out;
  out.reserve(54 + data);
  out.push_back('B');
  out.push_back('M');
  kvfw_PutU32(&out, 54 + data);
  kvfw_PutU32(&out, 0);
  kvfw_PutU32(&out, 54);
  kvfw_PutU32(&out, 40);
  kvfw_PutU32(&out, uint32_t(p.width));
  kvfw_PutU32(&out, uint32_t(p.height));
  put16(&out, 1);
  put16(&out, 24);
  kvfw_PutU32(&out, 0);
  kvfw_PutU32(&out, data);
  kvfw_PutU32(&out, 2834);
  kvfw_PutU32(&out, 2834);
  kvfw_PutU32(&out, 0);
  kvfw_PutU32(&out, 0);
  for (int32_t y = p.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const uint8_t* c = p.rgb.data() + (size_t(y) * p.width + x) * 3;
      out.push_back(c[2]);
      out.push_back(c[1]);
      out.push_back(c[0]);
    }
    for (uint32_t pad = uint32_t(p.width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> bmpw_BuildIndexed(const BMPW_INDEXED& p) {
  const uint32_t entries = uint32_t(p.palette.size() / 3);
  // Rounds the row's bits up to whole 32-bit words: 10 pixels of 4 bits are 40 bits, so 8 bytes.
  const uint32_t stride = (uint32_t(p.width) * uint32_t(p.bits) + 31) / 32 * 4;
  const uint32_t table = 4 * entries;
  const uint32_t data = stride * uint32_t(p.height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  kvfw_PutU32(&out, 54 + table + data);
  kvfw_PutU32(&out, 0);
  // The pixels start after the colour table, so 16 colours put them at 54 + 64 = 118.
  kvfw_PutU32(&out, 54 + table);
  kvfw_PutU32(&out, 40);
  kvfw_PutU32(&out, uint32_t(p.width));
  kvfw_PutU32(&out, uint32_t(p.height));
  put16(&out, 1);
  put16(&out, uint32_t(p.bits));
  kvfw_PutU32(&out, 0);
  kvfw_PutU32(&out, data);
  kvfw_PutU32(&out, 2834);
  kvfw_PutU32(&out, 2834);
  kvfw_PutU32(&out, entries);
  kvfw_PutU32(&out, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    out.push_back(p.palette[i * 3 + 2]);
    out.push_back(p.palette[i * 3 + 1]);
    out.push_back(p.palette[i * 3]);
    out.push_back(0);
  }
  for (int32_t y = p.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < p.width; ++x) {
      // The mask keeps an index too large for the pixel's bits from spilling into its neighbours
      // when it is ORed in.
      const uint32_t index = p.indices[size_t(y) * p.width + x] & ((1u << p.bits) - 1);
      const uint32_t bit = uint32_t(x) * uint32_t(p.bits);
      // At 4 bits, pixel 0 shifts by 4 and pixel 1 by 0, sharing byte 0. Since 1, 4 and 8 divide
      // 8, no pixel straddles two bytes; the row must start zeroed for the OR.
      row[bit / 8] |= uint8_t(index << (8 - p.bits - bit % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

bool bmpw_Write(const std::string& path, const BMPW_PICTURE& picture, std::string* error) {
  // bmpw_Build indexes rgb by width and height alone, so the sizes must agree before it runs.
  if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != size_t(picture.width) * picture.height * 3) {
    if (error) *error = path + ": the picture's size and pixels disagree";
    return false;
  }
  return kvfw_WriteFile(path, bmpw_Build(picture), error);
}
