// Picture writers of the terrain art: 8-bit PCX, 1-bit and 24-bit BMP.
#include "tools/terrain_pictures.h"

#include "tools/kvf_writer.h"

namespace {

// Builds complete PCX and BMP files in memory and returns their bytes, leaving the writing to the
// caller. Multi-byte header fields go out low byte first. The PCX path packs each row separately
// between a 128-byte header and a trailing palette, while both BMP forms share one header routine
// and append uncompressed rows, last row first.
void put_u16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// One row by the PCX rules: runs of up to 63 as (0xC0 | count, value), single bytes below
// 0xC0 bare, and the row's last run always as a pair.
void encode_row(const uint8_t* row, int32_t count, std::vector<uint8_t>* out) {
  int32_t i = 0;
  while (i < count) {
    uint8_t value = row[i];
    int32_t run = 1;
    while (i + run < count && run < 63 && row[i + run] == value) run++;
    bool last = i + run == count;
    // A bare byte of 0xC0 or more would be read as a run count, so it needs a pair even when
    // single. The row 5, 5, 5, 200, 7 becomes C3 05, C1 C8, C1 07.
    if (run == 1 && value < 0xC0 && !last) {
      out->push_back(value);
    } else {
      out->push_back(static_cast<uint8_t>(0xC0 | run));
      out->push_back(value);
    }
    i += run;
  }
}

void bmp_headers(std::vector<uint8_t>* out, int32_t width, int32_t height, int32_t bits, uint32_t entries,
                 uint32_t pixel_bytes) {
  // The 14-byte file header and 40-byte info header come first, then four bytes a palette entry:
  // pixels start at 62 with two entries and at 54 with none.
  uint32_t offset = 54 + 4 * entries;
  out->push_back('B');
  out->push_back('M');
  kvfw_PutU32(out, offset + pixel_bytes);
  kvfw_PutU32(out, 0);
  kvfw_PutU32(out, offset);
  kvfw_PutU32(out, 40);
  kvfw_PutU32(out, static_cast<uint32_t>(width));
  kvfw_PutU32(out, static_cast<uint32_t>(height));
  put_u16(out, 1);
  put_u16(out, static_cast<uint32_t>(bits));
  kvfw_PutU32(out, 0);
  kvfw_PutU32(out, pixel_bytes);
  kvfw_PutU32(out, 2835);
  kvfw_PutU32(out, 2835);
  kvfw_PutU32(out, entries);
  kvfw_PutU32(out, 0);
}

}  // namespace

std::vector<uint8_t> tartw_Pcx(int32_t width, int32_t height, const uint8_t* pixels, const uint8_t* rgb768) {
  std::vector<uint8_t> out = {0x0A, 5, 1, 8};
  // The window's corners are inclusive, so a width of 512 is stored as 511.
  for (uint32_t v : {0u, 0u, static_cast<uint32_t>(width - 1), static_cast<uint32_t>(height - 1), 0u, 0u})
    put_u16(&out, v);
  out.resize(64, 0);
  out.push_back(0);
  out.push_back(1);
  put_u16(&out, static_cast<uint32_t>(width));
  put_u16(&out, 1);
  put_u16(&out, 12);
  put_u16(&out, 10);
  out.resize(128, 0);
  for (int32_t r = 0; r < height; r++) encode_row(pixels + static_cast<size_t>(r) * width, width, &out);
  // Readers find the 256-colour palette by this marker, 769 bytes before the end of the file, so
  // nothing may follow the colours.
  out.push_back(12);
  out.insert(out.end(), rgb768, rgb768 + 768);
  return out;
}

std::vector<uint8_t> tartw_Bmp1(int32_t width, int32_t height, const uint8_t* rows, const uint8_t rgb0[3],
                                const uint8_t rgb1[3]) {
  // Rows are copied without padding, yet BMP rows fill whole groups of four bytes, so width must
  // be a multiple of 32; 512 gives 64 bytes.
  int32_t row_bytes = width / 8;
  std::vector<uint8_t> out;
  bmp_headers(&out, width, height, 1, 2, static_cast<uint32_t>(row_bytes * height));
  for (const uint8_t* c : {rgb0, rgb1}) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  for (int32_t r = height - 1; r >= 0; r--)
    out.insert(out.end(), rows + static_cast<size_t>(r) * row_bytes, rows + static_cast<size_t>(r + 1) * row_bytes);
  return out;
}

std::vector<uint8_t> tartw_Bmp24(int32_t width, int32_t height, const uint8_t* rgb) {
  // Rounds the row up to a multiple of four: 5 pixels take 15 bytes and get one zero byte of
  // padding.
  int32_t stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out;
  bmp_headers(&out, width, height, 24, 0, static_cast<uint32_t>(stride * height));
  for (int32_t r = height - 1; r >= 0; r--) {
    const uint8_t* row = rgb + static_cast<size_t>(r) * width * 3;
    for (int32_t c = 0; c < width; c++) {
      out.push_back(row[c * 3 + 2]);
      out.push_back(row[c * 3 + 1]);
      out.push_back(row[c * 3]);
    }
    out.resize(out.size() + static_cast<size_t>(stride - width * 3), 0);
  }
  return out;
}
