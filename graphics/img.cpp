// The picture loader: identifies PCX and BMP files, checks their headers and decodes them.
#include "graphics/img.h"

#include <cstring>

#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_state.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"

// Loads PCX and BMP pictures into a memory block as 8-bit indices, packed 1- or 4-bit rows or
// 16-bit pixels. The load functions lead to load_picture, which reads the start of the file, has
// img_ParseHeader check it against the file's length, allocates, reads the whole file and passes
// it to img_DecodeImage. The decoders rely on those checks and use the header's offsets and row
// sizes as they stand. The channel masks in img_Info are shared state and must be set before a
// 16-bit load, or its pixels pack to 0. Palette and result fields are written only after a
// successful decode.
uint8_t pal_ImagePalette[768];
_IMAGE_INFO img_Info;

namespace {

constexpr uint32_t PCX_MAGIC = 0x0801050A;
constexpr int32_t PCX_HEADER = 128;
constexpr int32_t PCX_PALETTE = 768;
constexpr int32_t BMP_FILE_HEADER = 14;
constexpr int32_t BMP_INFO_HEADER = 40;
// Largest picture side and block the loader accepts; anything larger is a bad header.
constexpr int32_t MAX_SIDE = 16384;
constexpr int64_t MAX_BYTES = 64 * 1024 * 1024;
// Bytes of a file the header check reads.
constexpr int32_t HEAD_BYTES = 256;

bool parse_pcx(const uint8_t* head, int32_t file_size, int32_t bits, _IMAGE_HEADER* h) {
  if (file_size < PCX_HEADER + 1 + PCX_PALETTE) return false;
  if (head[65] != 1) return false;  // one colour plane: 256-colour pictures only
  int32_t y_min = int16_t(bytes_U16(head + 6));
  int32_t y_max = int16_t(bytes_U16(head + 10));
  // The width is the bytes-per-line field, not x max - x min + 1, so a line's padding counts as
  // pixels and the decoder has nothing to skip. With y from 0 to 8 the height is 9.
  int32_t width = int32_t(bytes_U16(head + 66));
  int32_t height = y_max - y_min + 1;
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
  // Each pair of data bytes gives at most 63 pixels.
  int64_t data = file_size - PCX_HEADER - 1 - PCX_PALETTE;
  int64_t pixels = int64_t(width) * height;
  // 32 is 63 / 2 rounded up, so this refuses only data that cannot fill the picture, before a
  // block is taken for it. A 40 x 6 picture has 240 pixels: 7 data bytes allow 224 and are
  // refused, 8 allow 256 and pass.
  if (pixels > data * 32) return false;
  h->kind = IMG_PCX;
  h->width = width;
  h->height = height;
  h->file_bits = 8;
  h->entries = 256;
  h->delivered_bits = bits;
  h->row_bytes = width * bits / 8;
  h->data_offset = PCX_HEADER;
  h->colour_table = file_size - PCX_PALETTE;
  h->stride = width;
  h->top_down = 1;
  return pixels * (bits / 8) <= MAX_BYTES;
}

bool parse_bmp(const uint8_t* head, int32_t head_size, int32_t file_size, int32_t bits, _IMAGE_HEADER* h) {
  if (head_size < BMP_FILE_HEADER + BMP_INFO_HEADER || file_size < BMP_FILE_HEADER + BMP_INFO_HEADER) return false;
  uint32_t data_offset = bytes_U32(head + 10);
  uint32_t info_size = bytes_U32(head + 14);
  int32_t width = int32_t(bytes_U32(head + 18));
  int32_t height = int32_t(bytes_U32(head + 22));
  uint32_t planes = bytes_U16(head + 26);
  int32_t file_bits = int32_t(bytes_U16(head + 28));
  uint32_t compression = bytes_U32(head + 30);
  uint32_t used = bytes_U32(head + 46);
  // Info headers longer than 40 bytes pass too: the fields read here lie within the first 40, and
  // the colour table is found through info_size.
  if (info_size < BMP_INFO_HEADER || info_size > uint32_t(file_size) || planes != 1 || compression != 0) return false;
  if (file_bits != 1 && file_bits != 4 && file_bits != 8 && file_bits != 24) return false;
  // A true-colour picture has no indices to hand back at 8 bits.
  if (file_bits == 24 && bits == 8) return false;
  int32_t top_down = 0;
  if (height < 0) {
    if (height == INT32_MIN) return false;
    height = -height;
    top_down = 1;
  }
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
  int32_t entries = 0;
  if (file_bits <= 8) {
    // A count of 0 stands for the full table, 16 entries at 4 bits. Counts above 256 become 257,
    // more than 1 << file_bits at each palette depth, so the cast cannot turn a huge value into a
    // negative one that passes.
    entries = used == 0 ? 1 << file_bits : int32_t(used > 256 ? 257 : used);
    if (entries > (1 << file_bits)) return false;
  }
  int64_t colour_table = BMP_FILE_HEADER + int64_t(info_size);
  int64_t table_end = colour_table + 4 * int64_t(entries);
  int64_t stride = ((int64_t(width) * file_bits + 31) / 32) * 4;
  // The pixels must begin after the colour table and end inside the file, since decode_bmp reads
  // its rows without further checks. The sum is 64 bits wide, so an offset near 4 GB cannot wrap
  // round and pass.
  if (data_offset < table_end || int64_t(data_offset) + stride * height > file_size) return false;
  // Below 8 bits the rows stay packed whatever depth was asked for: 10 pixels of 1 bit come back
  // as (10 + 7) / 8 = 2 bytes a row, without the file's padding to 4.
  int32_t delivered = file_bits < 8 ? file_bits : bits;
  int64_t row_bytes = (int64_t(width) * delivered + 7) / 8;
  if (row_bytes * height > MAX_BYTES) return false;
  h->kind = IMG_BMP;
  h->width = width;
  h->height = height;
  h->file_bits = file_bits;
  h->entries = entries;
  h->delivered_bits = delivered;
  h->row_bytes = int32_t(row_bytes);
  h->colour_table = int32_t(colour_table);
  h->data_offset = int32_t(data_offset);
  h->stride = int32_t(stride);
  h->top_down = top_down;
  return true;
}

void fill_pixel_table(const uint8_t* palette, uint16_t* table) {
  // Index 0 becomes pixel 0 whatever colour the palette gives it. The 24-bit path packs its
  // colours directly and does not use the table.
  table[0] = 0;
  for (int32_t i = 1; i < 256; ++i) table[i] = img_PackColour(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
}

bool decode_pcx(const uint8_t* file, int32_t file_size, const _IMAGE_HEADER* h, void* out, uint8_t* palette) {
  // The palette is the last 768 bytes; the marker byte before it is not checked.
  std::memcpy(palette, file + file_size - PCX_PALETTE, PCX_PALETTE);
  const uint8_t* source = file + PCX_HEADER;
  const int32_t left = file_size - PCX_HEADER - PCX_PALETTE;
  // The data is one stream of width x height pixels: a run may go on into the next row.
  const int32_t count = h->width * h->height;
  if (h->delivered_bits == 8) return img_DecodePcxRle(source, left, static_cast<uint8_t*>(out), count) >= 0;
  // 16 bits: the indices are decoded into the block's second half, then widened forwards
  // (pixel i is written only over indices already read).
  uint16_t table[256];
  fill_pixel_table(palette, table);
  uint16_t* pixels = static_cast<uint16_t*>(out);
  const uint8_t* indices = static_cast<uint8_t*>(out) + count;
  if (img_DecodePcxRle(source, left, static_cast<uint8_t*>(out) + count, count) < 0) return false;
  // With count 4 the indices sit in bytes 4 to 7. Pixel 3 goes to bytes 6 and 7 after index 3 was
  // read from byte 7; going backwards, it would overwrite index 2 in byte 6 too early.
  for (int32_t i = 0; i < count; ++i) pixels[i] = table[indices[i]];
  return true;
}

bool decode_bmp(const uint8_t* file, const _IMAGE_HEADER* h, void* out, uint8_t* palette) {
  // Entries past the file's colour table, and the whole palette of a 24-bit picture, stay black.
  std::memset(palette, 0, 768);
  for (int32_t i = 0; i < h->entries; ++i) {
    const uint8_t* e = file + h->colour_table + i * 4;
    palette[i * 3] = e[2];
    palette[i * 3 + 1] = e[1];
    palette[i * 3 + 2] = e[0];
  }
  uint16_t table[256];
  fill_pixel_table(palette, table);
  for (int32_t y = 0; y < h->height; ++y) {
    // Output rows run from top to bottom, so in a bottom-up file of 2 rows output row 0 comes from
    // stored row 1.
    const uint8_t* src = file + h->data_offset + int64_t(h->top_down ? y : h->height - 1 - y) * h->stride;
    uint8_t* dst = static_cast<uint8_t*>(out) + int64_t(y) * h->row_bytes;
    if (h->delivered_bits != 16) {
      std::memcpy(dst, src, h->row_bytes);
      continue;
    }
    uint16_t* pixels = reinterpret_cast<uint16_t*>(dst);
    if (h->file_bits == 8) {
      for (int32_t x = 0; x < h->width; ++x) pixels[x] = table[src[x]];
    } else {
      for (int32_t x = 0; x < h->width; ++x) pixels[x] = img_PackColour(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
    }
  }
  return true;
}

// Splits a mask into shift and width: 0x7E0 gives shift 5 and width 6. A zero mask returns early
// because the search for its lowest bit would find nothing to stop at.
_IMAGE_CHANNEL channel_of(uint32_t mask) {
  _IMAGE_CHANNEL c{mask, 0, 0};
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  while (c.shift + c.width < 32 && ((mask >> (c.shift + c.width)) & 1)) ++c.width;
  return c;
}

// Keeps the top bits of an 8-bit value: in a 6-bit channel at shift 5, 255 >> 2 is 63 and lands as
// 0x7E0. A zero-width channel adds nothing.
int32_t pack(const _IMAGE_CHANNEL& c, int32_t value) {
  if (c.width == 0) return 0;
  int32_t bits = c.width > 8 ? 8 : c.width;
  return ((value & 255) >> (8 - bits)) << c.shift;
}

// The loader behind Pcx_loadimage and img_LoadUnpacked; a packed picture (fewer bits a
// pixel than asked for) is refused like a bad one unless packed_ok.
void* load_picture(const char* name, int32_t bits, bool packed_ok);

}  // namespace

bool img_ParseHeader(const uint8_t* head, int32_t head_size, int32_t file_size, int32_t bits, _IMAGE_HEADER* header) {
  if (!head || !header || head_size < 4 || file_size < head_size || (bits != 8 && bits != 16)) return false;
  _IMAGE_HEADER h{};
  bool ok = false;
  if (bytes_U32(head) == PCX_MAGIC) {
    // parse_pcx reads up to byte 67 of head without being told its length, so the full 128-byte
    // header is required here; parse_bmp checks head_size itself.
    ok = head_size >= PCX_HEADER && parse_pcx(head, file_size, bits, &h);
  } else if (bytes_U16(head) == 0x4D42) {
    ok = parse_bmp(head, head_size, file_size, bits, &h);
  }
  if (!ok) return false;
  h.byte_size = h.row_bytes * h.height;
  *header = h;
  return true;
}

bool img_DecodeImage(const uint8_t* file, int32_t file_size, const _IMAGE_HEADER* header, void* out, uint8_t* palette) {
  if (!file || !header || !out || !palette) return false;
  if (header->kind == IMG_PCX) return decode_pcx(file, file_size, header, out, palette);
  if (header->kind == IMG_BMP) return decode_bmp(file, header, out, palette);
  return false;
}

void img_SetColourMasks(uint32_t red, uint32_t green, uint32_t blue) {
  img_Info.red = channel_of(red);
  img_Info.green = channel_of(green);
  img_Info.blue = channel_of(blue);
}

uint16_t img_PackColour(int32_t red, int32_t green, int32_t blue) {
  return uint16_t(pack(img_Info.red, red) | pack(img_Info.green, green) | pack(img_Info.blue, blue));
}

// The channel masks are cleared with the rest, so img_SetColourMasks has to run again before the
// next 16-bit load.
void img_ClearResult() {
  std::memset(pal_ImagePalette, 0, sizeof pal_ImagePalette);
  img_Info = _IMAGE_INFO{};
}

void* Pcx_loadimage(const char* name, int32_t bits) { return load_picture(name, bits, true); }

void* img_LoadImage8(const char* name) { return Pcx_loadimage(name, 8); }

void* img_LoadUnpacked(const char* name, int32_t bits) { return load_picture(name, bits, false); }

namespace {

void* load_picture(const char* name, int32_t bits, bool packed_ok) {
  if (!name || (bits != 8 && bits != 16)) return nullptr;
  // Header and size first: the picture's block is taken before the file's working copy.
  if (file_OpenEx(name) <= 0) return nullptr;
  int32_t file_size = file_SeekEx(0, 2);
  file_SeekEx(0, 0);
  uint8_t head[HEAD_BYTES];
  int32_t head_size = file_size < HEAD_BYTES ? file_size : HEAD_BYTES;
  _IMAGE_HEADER h;
  bool ok = head_size > 0 && file_ReadEx(head, head_size) == head_size &&
            img_ParseHeader(head, head_size, file_size, bits, &h);
  file_CloseEx();
  if (!ok || (!packed_ok && h.delivered_bits != bits)) return nullptr;

  void* block = mem_Alloc(uint32_t(h.byte_size), 4, 0, "PCX Image");
  if (!block) {
    plat_MessageBox(app_State.main_window, "No Mem", "Pcx loadimage", MB_OK);
    return nullptr;
  }
  uint8_t* work = static_cast<uint8_t*>(mem_Alloc(uint32_t(file_size), 4, 0, bits == 16 ? "PcxWork" : nullptr));
  ok = work && file_OpenEx(name) > 0;
  if (ok) {
    ok = file_ReadEx(work, file_size) == file_size;
    file_CloseEx();
  }
  // The palette and table are built aside, so a refused picture changes no result field.
  uint8_t palette[768];
  ok = ok && img_DecodeImage(work, file_size, &h, block, palette);
  if (work) mem_Free(work);
  if (!ok) {
    mem_Free(block);
    return nullptr;
  }
  std::memcpy(pal_ImagePalette, palette, sizeof palette);
  img_Info.width = h.width;
  img_Info.height = h.height;
  img_Info.byte_size = h.byte_size;
  // A PCX load leaves the entry count of an earlier BMP in place.
  img_Info.entries = h.kind == IMG_BMP ? h.entries : img_Info.entries;
  img_Info.file_bits = h.file_bits;
  // Takes the delivered depth: a 4-bit BMP asked for at 16 bits leaves 4 here.
  img_Info.requested_bits = h.delivered_bits;
  if (bits == 16) fill_pixel_table(palette, img_Info.pixel_table);
  return block;
}

}  // namespace
