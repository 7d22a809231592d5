// PCX and BMP pictures: loading into 8-bit indices or 16-bit pixels, the run-length code, saving as PCX.
#pragma once
#include <cstdint>

#include "common/pcx_rle.h"

// One channel of the 16-bit output of a load.
struct _IMAGE_CHANNEL {
  uint32_t mask;
  int32_t shift;  // position of the lowest mask bit (0 for a zero mask)
  int32_t width;  // consecutive mask bits from there
};

// The loader's result fields beside pal_ImagePalette; cleared by pal_ClearImagePalette.
struct _IMAGE_INFO {
  int32_t width, height;            // of the last picture read (or set by a caller before saving)
  int32_t byte_size;                // bytes of pixel data as delivered
  int32_t entries;                  // colour table entries (BMP only)
  int32_t file_bits;                // bits per pixel of the file's pixels
  _IMAGE_CHANNEL red, green, blue;  // set by img_SetColourMasks
  int32_t requested_bits;           // 8 or 16 for the current load
  uint16_t pixel_table[256];        // image palette through the masks; entry 0 always 0
};

// The palette of the last picture read: 256 red, green, blue triples.
extern uint8_t pal_ImagePalette[768];
extern _IMAGE_INFO img_Info;

// What a file's first bytes say it is.
enum : int32_t { IMG_UNKNOWN = 0, IMG_PCX = 1, IMG_BMP = 2 };

// A picture's header, checked against the file's size.
struct _IMAGE_HEADER {
  int32_t kind;            // IMG_PCX or IMG_BMP
  int32_t width, height;   // height positive; top_down tells the BMP row order
  int32_t file_bits;       // 8 for PCX; 1, 4, 8 or 24 for BMP
  int32_t entries;         // BMP colour table entries
  int32_t delivered_bits;  // bits per pixel of the block handed back
  int32_t byte_size;       // bytes of the block handed back
  int32_t row_bytes;       // bytes of one delivered row
  int32_t colour_table;    // BMP: file offset of the colour table
  int32_t data_offset;     // file offset of the pixel data
  int32_t stride;          // BMP: bytes of one stored row (padded to 4)
  int32_t top_down;        // BMP: 1 when the rows are stored top to bottom
};

// Reads the header from the file's first head_size bytes (at least what the header needs)
// for a load at bits (8 or 16); false when the picture is unknown or its header is bad.
bool img_ParseHeader(const uint8_t* head, int32_t head_size, int32_t file_size, int32_t bits, _IMAGE_HEADER* header);
// Decodes the whole file held in memory into out (header->byte_size bytes) and its palette
// into palette (768 bytes); 16-bit loads go through the loader's masks. False on truncated
// or bad data.
bool img_DecodeImage(const uint8_t* file, int32_t file_size, const _IMAGE_HEADER* header, void* out, uint8_t* palette);

// Loads a PCX or BMP by name into a "PCX Image" block of 8-bit indices (bits 8) or 16-bit
// pixels (bits 16); null when missing, unknown, bad or out of memory ("No Mem" box). A 1- or
// 4-bit BMP comes back packed at its own bits (img_Info.byte_size tells the block's size).
void* Pcx_loadimage(const char* name, int32_t bits);
void* img_LoadImage8(const char* name);
// As Pcx_loadimage, for callers that take one value a pixel: a 1- or 4-bit BMP, which the
// loader hands back packed, is refused (null, no result field changed).
void* img_LoadUnpacked(const char* name, int32_t bits);
// Masks, shifts and widths of the 16-bit output.
void img_SetColourMasks(uint32_t red, uint32_t green, uint32_t blue);
// The 16-bit pixel of an 8-bit colour through the loader's masks.
uint16_t img_PackColour(int32_t red, int32_t green, int32_t blue);

// Encodes one row into out (room for 2 x count bytes) by the saving rules; answers the bytes written.
int32_t img_EncodePcxRow(const uint8_t* row, int32_t count, uint8_t* out);

// Writes pixels (img_Info.width x img_Info.height bytes) as an 8-bit PCX with the image
// palette; 0, or -1 when the file cannot be created or written.
int32_t img_SavePcx(const char* name, const uint8_t* pixels);
// Keeps every second pixel of every second row in place; halves the stored width and height.
void img_HalveImage(uint8_t* pixels);
// Clears the image palette and the result fields.
void img_ClearResult();
